#pragma once

#include "core/fields.h"
#include "foundation/injectable_behaviour.h"

// The screen graphs are authored in scenes. A state is an object with a `StatelyState`; the child objects of a
// `StatelyStateMachine` are its states; and the `StatelyBehaviour`s on a state's object do its work.

namespace Brask {

class IServiceContext;
class IStatelyManager;
class PropertyBlock;
class StatelyBehaviour;
class StatelyState;
class StatelyStateMachine;

BRASK_ENUM(StatelyStateMode, Inactive, Loading, Active, Unloading);

/// One entry of a state's transition list. Names are case-sensitive.
struct StateTransition {
    static void Describe(Fields<StateTransition>& fields);

    WeakRef<StatelyState> Target;
    String TransitionName;
};

struct StatelyTransitionRequest {
    String TransitionName;
};

/// What the states and behaviours of one graph share.
class StatelyContext final : public Object {
public:
    explicit StatelyContext(Ref<Brask::PropertyBlock> properties) : PropertyBlock(std::move(properties)) {}

    /// May stay unset.
    WeakRef<IServiceContext> Services;
    WeakRef<IStatelyManager> Manager;
    /// Injected into states and behaviours when they start loading.
    Ref<Brask::PropertyBlock> PropertyBlock;
};

/// A state of a graph. It goes from inactive through loading, active and unloading, and passes each step on to its
/// behaviours.
class StatelyState : public InjectableBehaviour {
public:
    static void Describe(Fields<StatelyState>& fields);

    virtual void Initialize(const Ref<StatelyContext>& context, const Ref<StatelyStateMachine>& parent);

    /// The names from the root down, joined by "/".
    const String& Path() const { return m_path; }
    /// The enclosing machine; null for a root.
    Ref<StatelyStateMachine> StateMachine() const { return m_stateMachine.Lock(); }
    StatelyStateMode Mode() const { return m_mode; }
    const Ref<StatelyContext>& Context() const { return m_context; }
    Ref<IStatelyManager> Manager() const;

    /// The first behaviour that is a `T`.
    template <class T>
    Ref<T> GetBehaviour() const {
        for (const auto& behaviour : m_behaviours) {
            if (auto match = behaviour.template As<T>()) return match;
        }
        return nullptr;
    }

    /// The target of the nearest transition of that name, from this state upwards, even if that target is unset.
    virtual Ref<StatelyState> GetTransitionDestination(const StatelyTransitionRequest& request) const;
    virtual std::optional<StateTransition> GetLocalTransition(std::string_view transitionName) const;
    /// The transitions of the enclosing machines, nearest first.
    std::vector<StateTransition> GetInheritedTransitions() const;
    /// Appends this state's transitions, then the inherited ones.
    void AddAllTransitions(std::vector<StateTransition>& list) const;

    /// Offers an event to the behaviours, then to the enclosing machines.
    bool HandleStateEvent(int eventId, const Values& eventParameters);
    void StateUpdate(float deltaTime);
    void StartLoading();
    void StartUnloading();

    /// Whether the graph's properties would change what was injected here.
    virtual bool NeedsReenter();
    virtual bool IsDoneLoading();
    virtual bool IsDoneUnloading();

    std::vector<StateTransition> Transitions;

protected:
    friend class StatelyNavigator;

    virtual void OnStateStartLoading();
    virtual void OnStateStartUnloading();
    virtual void OnStateEnter();
    virtual void OnStateLeave();
    virtual void OnStateLoadingUpdate(float deltaTime);
    virtual void OnStateUnloadingUpdate(float deltaTime);
    virtual void OnStateUpdate(float deltaTime);

private:
    String m_path;
    WeakRef<StatelyStateMachine> m_stateMachine;
    StatelyStateMode m_mode = StatelyStateMode::Inactive;
    std::vector<Ref<StatelyBehaviour>> m_behaviours;
    Ref<StatelyContext> m_context;
};

/// A state that holds states: those on its object's direct children.
class StatelyStateMachine : public StatelyState {
public:
    static void Describe(Fields<StatelyStateMachine>& fields);

    void Initialize(const Ref<StatelyContext>& context, const Ref<StatelyStateMachine>& parent) override;
    void InitializeAsRoot(const Ref<StatelyContext>& context) { Initialize(context, nullptr); }

    /// The deepest state that was started; a machine that is loading or unloading counts as that state itself.
    Ref<StatelyState> Active();
    virtual Ref<StatelyState> GetDefaultState() const { return DefaultState; }

    /// Entered when the machine is entered without a more specific destination.
    Ref<StatelyState> DefaultState;
    /// True for the copy that a `StateMachineReference` made.
    bool IsReferenceInstance = false;

protected:
    friend class StatelyNavigator;

    void OnStateLeave() override;
    void OnStateUpdate(float deltaTime) override;

private:
    Ref<StatelyState> m_active;
};

/// Lets one authored machine appear in several places: it holds a copy, which adds no segment to paths.
class StateMachineReference final : public StatelyStateMachine {
public:
    static void Describe(Fields<StateMachineReference>& fields);

    Ref<StatelyStateMachine> Reference;

private:
    void OnWake() override;
};

/// Does the work of the state on the same object. The state waits in loading and unloading until all its behaviours
/// are done.
class StatelyBehaviour : public InjectableBehaviour {
public:
    virtual void Initialize(const Ref<StatelyContext>& context, const Ref<StatelyState>& state);

    Ref<StatelyState> GetState() const { return m_state.Lock(); }
    const Ref<StatelyContext>& Context() const { return m_context; }
    String Path() const { return m_state->Path(); }
    /// Straight to the graph's manager, which takes it at its next update.
    void QueueTransition(StatelyTransitionRequest request);

    virtual bool NeedsReenter();
    /// Injects the graph's properties: an override calls it first.
    virtual void OnStateStartLoading();
    virtual void OnStateLoadingUpdate(float /*deltaTime*/) {}
    virtual bool IsDoneLoading() { return true; }
    virtual void OnStateEnter() {}
    virtual void OnStateUpdate(float /*deltaTime*/) {}
    virtual void OnStateStartUnloading() {}
    virtual void OnStateUnloadingUpdate(float /*deltaTime*/) {}
    virtual bool IsDoneUnloading() { return true; }
    /// Also called for a state that was unloaded before it was entered.
    virtual void OnStateLeave() {}
    virtual bool HandleStateEvent(int /*eventId*/, const Values& /*eventParameters*/) { return false; }

private:
    Ref<StatelyContext> m_context;
    WeakRef<StatelyState> m_state;
};

namespace StatelyUtils {

std::optional<StateTransition> GetTransition(std::string_view name, const std::vector<StateTransition>& transitions);
/// The enclosing machines, nearest first.
std::vector<Ref<StatelyStateMachine>> GetParents(const Ref<StatelyState>& state);
std::vector<Ref<StatelyState>> GetChildren(const StatelyState& state);
bool NeedsToBeEntered(StatelyState& state);
String CalculatePath(const StatelyState& state);

}  // namespace StatelyUtils

}  // namespace Brask
