#pragma once

#include "core/containers.h"
#include "core/object.h"
#include "foundation/event_dispatcher.h"
#include "states/state_event.h"

namespace Brask {

class IServiceContext;

BRASK_ERROR(TransitionNotFoundException, Error);

/// A node of the code-built state machine that runs the client's outer life. A state owns its children, through a
/// table of transitions whose names match in any letter case. A transition only marks a child as pending; the switch
/// happens in the next `Update` that reaches the state.
class State : public virtual Object {
public:
    explicit State(Ref<IServiceContext> serviceContext);
    ~State() override;

    IServiceContext& Services() const;

    /// Throws for a name that is already there.
    void AddTransition(std::string_view transition, Ref<State> state);
    /// Adds the child that is entered when no other is pending.
    void SetDefaultTransition(std::string_view transition, Ref<State> state);
    void RemoveTransition(std::string_view transition);
    bool TryRemoveTransition(std::string_view transition);

    /// Throws `TransitionNotFoundException` for a name that neither this state nor an ancestor knows.
    virtual void DoTransition(std::string_view transition);
    /// Null for such a name.
    virtual Ref<State> TryGetTransitionState(std::string_view transition) const;
    void SetPendingState(Ref<State> pendingState) { m_pendingState = std::move(pendingState); }
    void DoDefaultTransition() { Enter(); }

    /// Offers the event to this state and then to its ancestors; true when one handled it.
    virtual bool TriggerEvent(const Ref<StateEvent>& stateEvent);

    /// The nearest state of that class, from this one upwards.
    template <class T>
    Ref<T> GetStateFromHierarchy() {
        Ref<State> state(this);
        while (state && !state.Is<T>()) state = state->m_parent.Lock();
        return state.As<T>();
    }
    /// The deepest entered state at or below this one.
    Ref<State> ActiveState();

    /// The update pass, called on the root once a frame.
    void Update(float deltaTime);
    void Enter();
    /// Leaves the active chain, deepest first.
    void Leave();

protected:
    /// A child state, over its parent's services.
    explicit State(State& parent);

    virtual bool OnEvent(const Ref<StateEvent>& /*stateEvent*/) { return false; }
    virtual void OnUpdate(float /*deltaTime*/) {}
    virtual void OnEnter() {}
    virtual void OnLeave() {}

    /// Whether `OnUpdate` also runs while a child is active.
    bool m_bUpdateWithChild = false;
    WeakRef<State> m_parent;

private:
    void SwitchToPendingState();

    Map<String, Ref<State>> m_transitions;  // By upper-case name.
    Ref<State> m_defaultState;
    Ref<State> m_activeState;
    Ref<State> m_pendingState;
    bool m_bEntered = false;
    Ref<IServiceContext> m_services;
};

/// A state below a `T`, to which it passes the transitions and events that it does not know.
template <class T>
class HierarchicalState : public State {
public:
    explicit HierarchicalState(T& parent) : State(static_cast<State&>(parent)) {}

    Ref<T> Parent() const { return m_parent.Lock().template As<T>(); }
};

/// Sent through the event dispatcher by every state that was just entered.
class StateChangeEvent final : public IEvent {
public:
    explicit StateChangeEvent(Ref<Brask::State> state) : State(std::move(state)) {}

    Ref<Brask::State> State;
};

}  // namespace Brask
