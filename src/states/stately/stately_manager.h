#pragma once

#include <deque>

#include "core/delegate.h"
#include "states/stately/stately_state.h"

namespace Brask {

using StatelyNavigatorDelegate = Delegate<void(const Ref<StatelyState>&)>;

/// Moves a graph to a destination: it unloads states up to the machine that both share, then loads and enters states
/// down to the destination. It goes on within one call for as long as each state is done at once.
class StatelyNavigator {
public:
    void Initialize(const Ref<StatelyStateMachine>& root);
    void RegisterStatePath(String path, const Ref<StatelyState>& state);

    const Ref<StatelyStateMachine>& Root() const { return m_root; }
    /// The state that last began to load or unload.
    const Ref<StatelyState>& CurrentState() const { return m_currentState; }
    bool IsTransitioning() const { return !m_statesToEnter.empty() || !m_statesToLeave.empty(); }

    Ref<StatelyState> GetTransitionDestination(const StatelyTransitionRequest& request) const;
    bool CanProcessTransition(const StatelyTransitionRequest& request) const;
    /// Whether some state of the graph has a transition of that name to the state or to a machine that holds it: a
    /// request that the active state cannot take may only ask to be where the graph already is, as "close the menu"
    /// does when none is open, or "enter the game" while the game is loading.
    bool LeadsTo(std::string_view transitionName, const Ref<StatelyState>& state) const;

    /// The destination is entered anew even when it is active, and so is any machine above it whose injected
    /// properties would change.
    void NavigateTo(const Ref<StatelyState>& destination);
    void NavigateToPath(std::string_view path);
    /// Goes on if the state that it waits for is done.
    void Update();
    /// Leaves every state at once, deepest first and without waiting: for a graph whose scene is going away.
    void Shutdown();

    // Each is raised before the state's own hook.
    Event<const Ref<StatelyState>&> StateStartLoading;
    Event<const Ref<StatelyState>&> StateEntered;
    Event<const Ref<StatelyState>&> StateStartUnloading;
    Event<const Ref<StatelyState>&> StateUnloaded;

private:
    void LeaveActiveState(const Ref<StatelyStateMachine>& untilParent);
    void StartUnloadingCurrentState();
    void CompleteUnloading();
    void BeginLoadingState(Ref<StatelyState> destination);
    void EnterState(Ref<StatelyState> state);

    std::deque<Ref<StatelyState>> m_statesToEnter;
    std::deque<Ref<StatelyState>> m_statesToLeave;
    Ref<StatelyStateMachine> m_root;
    Ref<StatelyState> m_currentState;
    Map<String, Ref<StatelyState>> m_paths;
};

/// What states and behaviours see of the manager of their graph.
class IStatelyManager : public virtual Object {
public:
    virtual Ref<StatelyState> Active() const = 0;
    virtual StatelyNavigator& Navigator() = 0;
    /// Replaces a request that was not yet taken.
    virtual void QueueTransition(StatelyTransitionRequest request) = 0;
};

/// Runs one graph, taking at most one transition request in each update.
class StatelyManager final : public IStatelyManager {
public:
    /// The root begins to load at once.
    void Initialize(const Ref<StatelyStateMachine>& rootStateMachine, const Ref<StatelyContext>& context);
    void StateUpdate(float deltaTime);

    const Ref<StatelyContext>& Context() const { return m_context; }
    Ref<StatelyState> Active() const override { return m_root->Active(); }
    StatelyNavigator& Navigator() override { return m_navigator; }
    void QueueTransition(StatelyTransitionRequest request) override { m_queuedTransitionRequest = std::move(request); }
    bool CanProcessTransition(const StatelyTransitionRequest& request) const {
        return m_navigator.CanProcessTransition(request);
    }
    void NavigateTo(const Ref<StatelyState>& destination) { m_navigator.NavigateTo(destination); }

private:
    Ref<StatelyContext> m_context;
    Ref<StatelyStateMachine> m_root;
    std::optional<StatelyTransitionRequest> m_queuedTransitionRequest;
    StatelyNavigator m_navigator;
};

}  // namespace Brask
