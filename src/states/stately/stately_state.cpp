/*
 * Carries the states of a graph through loading, active, unloading and inactive, and passes each
 * hook on to their behaviours. Initialize runs first, from the root down, linking each state to
 * its machine and registering its path. Afterwards the navigator starts loading and unloading and
 * asks whether they are done, while StateUpdate descends through the active child of each active
 * machine. Lookups for transitions and events go the other way, from a state up through its
 * machines.
 */
#include "states/stately/stately_state.h"

#include "engine/scene/scene_object.h"
#include "foundation/property_block.h"
#include "states/stately/stately_manager.h"

namespace Brask {

void StateTransition::Describe(Fields<StateTransition>& fields) {
    fields.Add("Target", &StateTransition::Target).Add("TransitionName", &StateTransition::TransitionName);
}

void StatelyState::Describe(Fields<StatelyState>& fields) {
    fields.Base<InjectableBehaviour>().Add("Transitions", &StatelyState::Transitions);
}

// The order matters: Manager() reads the context, and the path is built from the parent link, so
// both are set before registration. Behaviours come last and can already read their state's path.
// They are collected once here; one added to the object later takes no part.
void StatelyState::Initialize(const Ref<StatelyContext>& context, const Ref<StatelyStateMachine>& parent) {
    InjectableBehaviour::Initialize();
    m_behaviours = GetComponents<StatelyBehaviour>();
    m_context = context;
    m_stateMachine = parent;
    m_path = StatelyUtils::CalculatePath(*this);
    Manager()->Navigator().RegisterStatePath(m_path, this);
    for (const auto& behaviour : m_behaviours) behaviour->Initialize(context, this);
}

Ref<IStatelyManager> StatelyState::Manager() const {
    return m_context->Manager.Lock();
}

Ref<StatelyState> StatelyState::GetTransitionDestination(const StatelyTransitionRequest& request) const {
    if (auto transition = GetLocalTransition(request.TransitionName)) return transition->Target.Lock();
    auto machine = StateMachine();
    return machine && machine != this ? machine->GetTransitionDestination(request) : nullptr;
}

std::optional<StateTransition> StatelyState::GetLocalTransition(std::string_view transitionName) const {
    return StatelyUtils::GetTransition(transitionName, Transitions);
}

std::vector<StateTransition> StatelyState::GetInheritedTransitions() const {
    std::vector<StateTransition> list;
    if (auto machine = StateMachine()) machine->AddAllTransitions(list);
    return list;
}

// Duplicate names are kept. Nearer entries come first, so the first match is the one that a lookup
// by name from this state would take.
void StatelyState::AddAllTransitions(std::vector<StateTransition>& list) const {
    list.insert(list.end(), Transitions.begin(), Transitions.end());
    if (auto machine = StateMachine()) machine->AddAllTransitions(list);
}

// The first behaviour that returns true ends the search, so later behaviours and the machines
// above do not see the event. False means that nothing up to the root took it.
bool StatelyState::HandleStateEvent(int eventId, const Values& eventParameters) {
    for (const auto& behaviour : m_behaviours) {
        if (behaviour->HandleStateEvent(eventId, eventParameters)) return true;
    }
    return m_stateMachine && m_stateMachine->HandleStateEvent(eventId, eventParameters);
}

void StatelyState::StateUpdate(float deltaTime) {
    switch (m_mode) {
        case StatelyStateMode::Loading: return OnStateLoadingUpdate(deltaTime);
        case StatelyStateMode::Active: return OnStateUpdate(deltaTime);
        case StatelyStateMode::Unloading: return OnStateUnloadingUpdate(deltaTime);
        case StatelyStateMode::Inactive: return;
    }
}

// The mode changes before the hook, so behaviours that read it there see Loading. The navigator
// checks it again after the call, in case a hook moved the graph.
void StatelyState::StartLoading() {
    m_mode = StatelyStateMode::Loading;
    OnStateStartLoading();
}

void StatelyState::StartUnloading() {
    m_mode = StatelyStateMode::Unloading;
    OnStateStartUnloading();
}

bool StatelyState::NeedsReenter() {
    return IsInjectedPropertyDifferent(*m_context->PropertyBlock) ||
           std::ranges::any_of(m_behaviours, &StatelyBehaviour::NeedsReenter);
}

// With no behaviours this is true, so the navigator enters such a state within the same call.
bool StatelyState::IsDoneLoading() {
    return std::ranges::all_of(m_behaviours, &StatelyBehaviour::IsDoneLoading);
}

bool StatelyState::IsDoneUnloading() {
    return std::ranges::all_of(m_behaviours, &StatelyBehaviour::IsDoneUnloading);
}

void StatelyState::OnStateStartLoading() {
    Inject(*m_context->PropertyBlock);
    for (const auto& behaviour : m_behaviours) behaviour->OnStateStartLoading();
}

void StatelyState::OnStateStartUnloading() {
    for (const auto& behaviour : m_behaviours) behaviour->OnStateStartUnloading();
}

void StatelyState::OnStateEnter() {
    m_mode = StatelyStateMode::Active;
    for (const auto& behaviour : m_behaviours) behaviour->OnStateEnter();
}

void StatelyState::OnStateLeave() {
    m_mode = StatelyStateMode::Inactive;
    for (const auto& behaviour : m_behaviours) behaviour->OnStateLeave();
}

void StatelyState::OnStateLoadingUpdate(float deltaTime) {
    for (const auto& behaviour : m_behaviours) behaviour->OnStateLoadingUpdate(deltaTime);
}

void StatelyState::OnStateUnloadingUpdate(float deltaTime) {
    for (const auto& behaviour : m_behaviours) behaviour->OnStateUnloadingUpdate(deltaTime);
}

void StatelyState::OnStateUpdate(float deltaTime) {
    for (const auto& behaviour : m_behaviours) behaviour->OnStateUpdate(deltaTime);
}

void StatelyStateMachine::Describe(Fields<StatelyStateMachine>& fields) {
    fields.Base<StatelyState>().Add("DefaultState", &StatelyStateMachine::DefaultState);
}

// The machine goes before its children because CalculatePath climbs the parent links. If Shop came
// before Menu was linked to Root, its path would be Menu/Shop instead of Root/Menu/Shop.
void StatelyStateMachine::Initialize(const Ref<StatelyContext>& context, const Ref<StatelyStateMachine>& parent) {
    StatelyState::Initialize(context, parent);
    for (const auto& child : StatelyUtils::GetChildren(*this)) child->Initialize(context, this);
}

// With Root active and Menu loading, the result is Menu. Once Menu is active, the search goes on
// to its started child and gives null if there is none.
Ref<StatelyState> StatelyStateMachine::Active() {
    if (Mode() == StatelyStateMode::Loading || Mode() == StatelyStateMode::Unloading) return this;
    auto machine = m_active.As<StatelyStateMachine>();
    return machine ? machine->Active() : m_active;
}

// Without the reset, a machine entered again would report its former child until the next one
// starts.
void StatelyStateMachine::OnStateLeave() {
    StatelyState::OnStateLeave();
    m_active = nullptr;
}

void StatelyStateMachine::OnStateUpdate(float deltaTime) {
    StatelyState::OnStateUpdate(deltaTime);
    // The local copy keeps the child alive if its update moves the graph and m_active is replaced.
    if (Ref<StatelyState> active = m_active) active->StateUpdate(deltaTime);
}

void StateMachineReference::Describe(Fields<StateMachineReference>& fields) {
    fields.Base<StatelyStateMachine>().Add("Reference", &StateMachineReference::Reference);
}

// The copy is made under this object, so GetChildren finds it, and as the default state it is
// entered after the reference. The copy and its flag must exist before Initialize, which walks the
// children and computes their paths.
void StateMachineReference::OnWake() {
    if (DefaultState) return;  // A copy of a reference already holds its machine.
    auto copy = Engine::Instantiate(Reference, GetSceneObject());
    copy->IsReferenceInstance = true;
    DefaultState = copy;
}

void StatelyBehaviour::Initialize(const Ref<StatelyContext>& context, const Ref<StatelyState>& state) {
    InjectableBehaviour::Initialize();
    m_context = context;
    m_state = state;
}

void StatelyBehaviour::QueueTransition(StatelyTransitionRequest request) {
    m_context->Manager->QueueTransition(std::move(request));
}

bool StatelyBehaviour::NeedsReenter() {
    return IsInjectedPropertyDifferent(*m_context->PropertyBlock);
}

void StatelyBehaviour::OnStateStartLoading() {
    Inject(*m_context->PropertyBlock);
}

namespace StatelyUtils {

std::optional<StateTransition> GetTransition(std::string_view name, const std::vector<StateTransition>& transitions) {
    for (const StateTransition& transition : transitions) {
        if (transition.TransitionName == name) return transition;
    }
    return std::nullopt;
}

std::vector<Ref<StatelyStateMachine>> GetParents(const Ref<StatelyState>& state) {
    std::vector<Ref<StatelyStateMachine>> parents;
    for (auto machine = state ? state->StateMachine() : nullptr; machine; machine = machine->StateMachine()) {
        parents.push_back(machine);
    }
    return parents;
}

// Only direct children count: an object without a state is skipped together with what lies below
// it.
std::vector<Ref<StatelyState>> GetChildren(const StatelyState& state) {
    std::vector<Ref<StatelyState>> children;
    for (const auto& object : state.GetSceneObject()->Children()) {
        if (auto child = object->GetComponent<StatelyState>()) children.push_back(child);
    }
    return children;
}

bool NeedsToBeEntered(StatelyState& state) {
    return state.Mode() == StatelyStateMode::Inactive || state.NeedsReenter();
}

// Root, a reference Menu, its copy and a state Shop inside give Root/Menu/Shop. The copy itself
// yields Root/Menu, the same path as the reference.
String CalculatePath(const StatelyState& state) {
    const auto parent = state.StateMachine();
    if (!parent) return state.Name();
    const auto* machine = dynamic_cast<const StatelyStateMachine*>(&state);
    return machine && machine->IsReferenceInstance ? CalculatePath(*parent)
                                                   : CalculatePath(*parent) + "/" + state.Name();
}

}  // namespace StatelyUtils

}  // namespace Brask
