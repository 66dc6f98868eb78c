#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

/// Refills the definition database from the packages that the client configuration names, then takes "advance".
class DefinitionDataLoadState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    void RaiseLoadError();

    bool m_hasStartedLoading = false;
    bool m_hasSeenError = false;
};

/// Passes on to "refresh_data".
class RefreshDataState final : public HierarchicalNavigationState {
private:
    void OnEnter() override { DoTransition("refresh_data"); }
};

/// Sends the running game back into the boot flow.
class ClientRestartState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
};

/// Has bundles fetched in the background when its state starts loading.
class TaggedDLCDownloader final : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<TaggedDLCDownloader>& fields);

    void OnStateStartLoading() override;

    std::vector<String> Tags;
};

}  // namespace Brask
