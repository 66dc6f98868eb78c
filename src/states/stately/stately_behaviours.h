#pragma once

#include "states/stately/stately_manager.h"

namespace Brask {

/// Takes a transition as soon as its state is entered.
class StatelyAutoTransition final : public StatelyBehaviour {
public:
    static void Describe(Fields<StatelyAutoTransition>& fields);

    void OnStateEnter() override { QueueTransition({TransitionName}); }

    String TransitionName;
};

/// Keeps its state loading for some real time; for trying out graphs.
class StatelyDelayedLoader final : public StatelyBehaviour {
public:
    static void Describe(Fields<StatelyDelayedLoader>& fields);

    void OnStateStartLoading() override;
    bool IsDoneLoading() override;

    float TimeToLoad = 5;
    float TimeToBeDoneLoading = 0;
};

/// Logs its state's comings and goings; for trying out graphs.
class StatelyNamePrinter final : public StatelyBehaviour {
public:
    static void Describe(Fields<StatelyNamePrinter>& fields);

    void OnStateEnter() override;
    void OnStateLeave() override;

    String PlayerName;
    String PlayerId;
};

BRASK_ENUM(StatelyHistoryType, StartLoading, Entered, StartUnloading, Unloaded);

struct StatelyHistoryEvent {
    String ToString() const;
    bool operator==(const StatelyHistoryEvent&) const = default;

    Ref<StatelyState> State;
    StatelyHistoryType Type;
};

/// A record of everything that a navigator did, for inspection.
class StatelyNavigationHistory final : public Object {
public:
    explicit StatelyNavigationHistory(StatelyNavigator& navigator);

    /// Oldest first.
    const std::vector<StatelyHistoryEvent>& ReadonlyEvents() const { return m_events; }
    void Clear() { m_events.clear(); }
    /// One line for each event.
    String Print() const;

private:
    template <StatelyHistoryType Type>
    void Record(const Ref<StatelyState>& state) {
        m_events.push_back({state, Type});
    }

    std::vector<StatelyHistoryEvent> m_events;
};

/// Runs one graph by itself, without services, and keeps its history.
class StateMachineRunner final : public Engine::Component {
public:
    static void Describe(Fields<StateMachineRunner>& fields);

    void QueueTransition(StatelyTransitionRequest request) { Manager->QueueTransition(std::move(request)); }

    Ref<StatelyStateMachine> RootState;
    /// The graph's first properties.
    Ref<Brask::PropertyBlock> PropertyBlock;
    // Made at start.
    Ref<StatelyManager> Manager;
    Ref<StatelyNavigationHistory> History;

private:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Brask
