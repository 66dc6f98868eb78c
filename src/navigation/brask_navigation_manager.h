#pragma once

#include "navigation/navigation_manager.h"

namespace Brask {

/// The navigation service: runs the graphs "base", "global" and "wipes" over one block of properties, and keeps the
/// stack of entered navigation states.
class BraskNavigationManager final : public NavigationManager, public INavigationService, public Disposable {
public:
    BraskNavigationManager();

    /// Registers itself and starts the graphs; a second call does nothing.
    void RegisterWithServices(IServiceContext& serviceContext) override;

    Ref<StatelyState> GetDefaultBaseState() const override { return DefaultBaseState; }
    Ref<StatelyState> GetDefaultSectorState() const override { return DefaultSectorState; }
    Ref<StatelyState> GetDefaultGalaxyState() const override { return DefaultGalaxyState; }
    bool OnError(const Ref<ErrorInfo>& info) override;
    bool TriggerHierarchicalStateEvent(const Ref<Navigation::StateEvent>& evt) override;
    const std::vector<Ref<HierarchicalNavigationState>>& HierarchichalStateStack() const override {
        return m_hierarchicalStateStack;
    }
    const Ref<Brask::PropertyBlock>& PropertyBlock() const override { return m_properties; }

    Ref<StatelyStateMachine> BaseStateMachine;
    Ref<StatelyStateMachine> GloballyAccessibleStateMachine;
    Ref<StatelyStateMachine> WipesStateMachine;
    Ref<StatelyState> DefaultBaseState;
    Ref<StatelyState> DefaultSectorState;
    Ref<StatelyState> DefaultGalaxyState;

private:
    /// Leaves every state, and stops being the navigation service.
    void OnDispose() override;
    void AddGraph(String navspaceId, const Ref<StatelyStateMachine>& root);
    void HandleNavigationAction(std::string_view actionName, const Values& actionParams);
    void ShowUnansweredRequest(const String& message);
    void RegisterHierarchicalState(const Ref<StatelyState>& enteredState);
    void UnregisterHierarchicalState(const Ref<StatelyState>& exitedState);

    WeakRef<IServiceContext> m_services;
    Ref<Brask::PropertyBlock> m_properties;
    bool m_bInitialized = false;
    std::vector<Ref<HierarchicalNavigationState>> m_hierarchicalStateStack;
    Subscriptions m_subscriptions;
};

/// Carries the navigation manager in the UI's root scene, hands it the graphs and drives it.
class BraskNavigationBehaviour final : public Engine::Component, public INavigationHost {
public:
    static void Describe(Fields<BraskNavigationBehaviour>& fields);

    void RegisterWithServices(IServiceContext& serviceContext) override;

    Ref<StatelyStateMachine> BaseStateMachine;
    Ref<StatelyStateMachine> GloballyAccessibleStateMachine;
    Ref<StatelyStateMachine> WipesStateMachine;
    Ref<StatelyState> DefaultBaseState;
    Ref<StatelyState> DefaultSectorState;
    Ref<StatelyState> DefaultGalaxyState;
    const Ref<BraskNavigationManager> NavigationManager = Make<BraskNavigationManager>();

private:
    void OnEnable() override;
    void OnDisable() override { m_subscriptions.Clear(); }
    void OnFrame() override;
    void OnDestroy() override { NavigationManager->Dispose(); }
    void OnStateChanged(const String& navspaceId, const Ref<StatelyState>& previous, const Ref<StatelyState>& current);
    /// Answers with the active state of the base graph.
    bool TAFQueryCurrentNavState();

    Subscriptions m_subscriptions;
};

}  // namespace Brask
