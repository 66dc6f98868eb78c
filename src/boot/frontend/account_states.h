#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

/// Resumes a first session that was begun on this device; without one it takes "advance".
class FTUEAccountCheckState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
};

/// Takes "advance" with a first-session account, and otherwise goes to profile creation.
class FTUEEndAccountCheckState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
};

/// Takes the boot UI away one frame after a panel has appeared in front of it.
class LoginLoadingRemoverState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<LoginLoadingRemoverState>& fields);

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void RemoveBootUI() const;

    String m_panelName;
    /// Hides the boot UI rather than unloading it.
    bool m_deactiveOnly = false;
    bool m_updateNeeded = false;
    bool m_removePanel = false;
};

/// Keeps a loading screen up until the authentication service is ready.
class LoginPageState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;

    bool m_isShowingLoadingScreen = false;
};

}  // namespace Brask
