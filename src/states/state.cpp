/*
 * Runs a tree of states in which each state has at most one active child. A transition request
 * climbs to the nearest state that knows the name and marks the target there; `Update` later walks
 * down from the root and makes the switches.
 */
#include "states/state.h"

#include "foundation/service_context.h"

namespace Brask {
namespace {

[[noreturn]] void ThrowNotFound(std::string_view transition) {
    throw TransitionNotFoundException(fmt::format("Failed to find transition: {}", transition));
}

}  // namespace

State::State(Ref<IServiceContext> serviceContext) : m_services(std::move(serviceContext)) {}

State::State(State& parent) : m_parent(&parent), m_services(parent.m_services) {}

State::~State() = default;

IServiceContext& State::Services() const {
    return *m_services;
}

void State::AddTransition(std::string_view transition, Ref<State> state) {
    m_transitions.Add(ToUpper(transition), std::move(state));
}

void State::SetDefaultTransition(std::string_view transition, Ref<State> state) {
    AddTransition(transition, state);
    m_defaultState = std::move(state);
}

void State::RemoveTransition(std::string_view transition) {
    if (!TryRemoveTransition(transition)) ThrowNotFound(transition);
}

bool State::TryRemoveTransition(std::string_view transition) {
    return m_transitions.Remove(ToUpper(transition));
}

void State::DoTransition(std::string_view transition) {
    // The target becomes pending on the state that owns the name, not on the caller, so the next
    // switch there replaces the whole branch below it.
    if (const auto* target = m_transitions.Find(ToUpper(transition))) return SetPendingState(*target);
    if (!m_parent) ThrowNotFound(transition);
    m_parent->DoTransition(transition);
}

Ref<State> State::TryGetTransitionState(std::string_view transition) const {
    if (const auto* target = m_transitions.Find(ToUpper(transition))) return *target;
    return m_parent ? m_parent->TryGetTransitionState(transition) : nullptr;
}

bool State::TriggerEvent(const Ref<StateEvent>& stateEvent) {
    // Keeps this state alive if a handler drops the last other reference to it.
    Ref self(this);
    return OnEvent(stateEvent) || (m_parent && m_parent->TriggerEvent(stateEvent));
}

Ref<State> State::ActiveState() {
    return m_activeState ? m_activeState->ActiveState() : Ref(this);
}

void State::Update(float deltaTime) {
    // Going downwards enters a chain of defaults in one pass: a switch to A makes its default B
    // pending, and the next step enters B.
    for (Ref<State> state(this); state; state = state->m_activeState) {
        if (state->m_pendingState) state->SwitchToPendingState();
        if (state->m_bUpdateWithChild || !state->m_activeState) state->OnUpdate(deltaTime);
    }
}

void State::SwitchToPendingState() {
    if (!m_bEntered) Enter();
    if (Ref<State> leaving = m_activeState) leaving->Leave();
    Ref<State> entering = m_activeState = std::exchange(m_pendingState, nullptr);
    entering->Enter();
}

void State::Enter() {
    m_bEntered = true;
    OnEnter();
    // `OnEnter` may already have chosen a child; the default only fills the gap.
    if (!m_pendingState) m_pendingState = m_defaultState;
    m_services->EventDispatcher()->TriggerEvent(Make<StateChangeEvent>(this));
}

void State::Leave() {
    if (Ref<State> child = m_activeState) child->Leave();
    OnLeave();
    m_activeState = nullptr;
}

}  // namespace Brask
