#pragma once

#include "core/value.h"
#include "flow/flow.h"

// A step here waits until the named state, or a state below it, is the current one of its navspace.

namespace Brask {

class PropertyBlock;

/// Fails after ten seconds.
class WaitForNavigationStateStep : public BaseStep {
public:
    WaitForNavigationStateStep(IServiceContext& services, String stateName, String navspaceId);

    void Update(float deltaTime) override;
    void Reset() override { m_runningTime = 0; }

protected:
    void OnStart() override { Reset(); }
    bool IsInDestination() const;

private:
    String m_stateName;
    String m_navspaceId;
    float m_runningTime = 0;
};

/// Sets properties and requests a transition first.
class NavigationStep final : public WaitForNavigationStateStep {
public:
    NavigationStep(IServiceContext& services, String transitionName, String destinationState, String navspaceId,
                   Ref<PropertyBlock> properties = nullptr);

private:
    void OnStart() override;

    String m_transitionName;
    Ref<PropertyBlock> m_properties;
};

/// Triggers a UI action first, and fails if that is not valid. It waits without a limit.
class ActionNavigationStep final : public WaitForNavigationStateStep {
public:
    ActionNavigationStep(IServiceContext& services, String actionName, String destinationState, String navspaceId,
                         Values actionParams = {});

    void Update(float deltaTime) override;

private:
    void OnStart() override;

    String m_actionName;
    Values m_actionParams;
};

/// Sets the tab model at a key, in its first update.
class SelectTabStep final : public BaseStep {
public:
    SelectTabStep(IServiceContext& services, String selectedTabModel, String tabName);

    void Update(float deltaTime) override;

private:
    String m_selectedTabModel;
    String m_tabName;
};

/// Builds and follows a goto link only when its turn comes, and succeeds however that ends.
class ChainedGotoStep final : public BaseStep {
public:
    ChainedGotoStep(IServiceContext& services, String gotoString)
        : BaseStep(services), m_gotoString(std::move(gotoString)) {}

    void Update(float deltaTime) override;
    void Cancel() override;

private:
    void OnStart() override;

    String m_gotoString;
    Ref<IFlow> m_flow;
};

}  // namespace Brask
