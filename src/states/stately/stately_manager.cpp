/*
 * Moves a state graph from one state to another, taking one queued request per update. Two queues
 * hold the plan: states to leave, deepest first, and states to enter, outermost first. Unloading
 * works through the first, then loading through the second, each step calling the next directly
 * while states are done at once. A state that is not done ends the chain, and Update takes it up
 * again later. Initialize must come before navigation and updates, since both read the current
 * state.
 */
#include "states/stately/stately_manager.h"

#include <ranges>

#include "core/engine_log.h"
#include "core/format.h"
#include "foundation/automation/taf_brask.h"

namespace Brask {

void StatelyNavigator::Initialize(const Ref<StatelyStateMachine>& root) {
    m_statesToEnter.push_back(root);
    m_root = root;
    BeginLoadingState(root);
}

void StatelyNavigator::RegisterStatePath(String path, const Ref<StatelyState>& state) {
    m_paths.Set(std::move(path), state);
}

Ref<StatelyState> StatelyNavigator::GetTransitionDestination(const StatelyTransitionRequest& request) const {
    return m_currentState->GetTransitionDestination(request);
}

bool StatelyNavigator::CanProcessTransition(const StatelyTransitionRequest& request) const {
    return GetTransitionDestination(request) != nullptr;
}

// A transition whose target is Menu counts for Menu/Shop too, but one to Shop does not count for
// Menu.
bool StatelyNavigator::LeadsTo(std::string_view transitionName, const Ref<StatelyState>& state) const {
    if (!state) return false;
    // A transition to a machine leads to any state inside it.
    std::vector<const StatelyState*> where{state.Get()};
    for (const auto& parent : StatelyUtils::GetParents(state)) where.push_back(parent.Get());
    for (const auto& [path, each] : m_paths) {
        for (const auto& transition : each->Transitions) {
            if (transition.TransitionName != transitionName) continue;
            const auto target = transition.Target.Lock();
            if (target && std::ranges::find(where, target.Get()) != where.end()) return true;
        }
    }
    return false;
}

void StatelyNavigator::NavigateTo(const Ref<StatelyState>& destination) {
    m_statesToEnter.clear();
    const auto parents = StatelyUtils::GetParents(destination);
    for (const auto& machine : parents | std::views::reverse) {
        // A machine that is still loading, or already unloading, has to start over as well.
        const bool isSettled = machine->Mode() == StatelyStateMode::Active && !StatelyUtils::NeedsToBeEntered(*machine);
        // Once one machine is queued, each one inside it must be too. With Root settled and Menu
        // inactive, going to Root/Menu/Shop queues Menu, then Shop, and Root stays active.
        if (!m_statesToEnter.empty() || !isSettled) m_statesToEnter.push_back(machine);
    }
    m_statesToEnter.push_back(destination);
    // Leaving stops at the machine around the first queued state. That is null when the root
    // itself is entered anew, so the root is left as well.
    LeaveActiveState(m_statesToEnter.front()->StateMachine());
}

void StatelyNavigator::NavigateToPath(std::string_view path) {
    if (auto state = m_paths.GetOrDefault(path)) return NavigateTo(state);
    EngineLog::Error(String("Failed to find state for path: ") + path);
}

void StatelyNavigator::Update() {
    if (m_currentState->Mode() == StatelyStateMode::Loading && m_currentState->IsDoneLoading()) {
        EnterState(m_currentState);
    } else if (m_currentState->Mode() == StatelyStateMode::Unloading && m_currentState->IsDoneUnloading()) {
        CompleteUnloading();
    }
}

// Clearing both queues first drops the pending plan. A state that is already unloading skips
// StartUnloading, so its hook does not run twice.
void StatelyNavigator::Shutdown() {
    m_statesToEnter.clear();
    m_statesToLeave.clear();
    for (Ref<StatelyState> state = m_currentState; state; state = state->StateMachine()) {
        if (state->Mode() == StatelyStateMode::Inactive) continue;
        CatchAndLog(state->Path(), [&] {
            if (state->Mode() != StatelyStateMode::Unloading) state->StartUnloading();
            StateUnloaded.Raise(state);
            state->OnStateLeave();
        });
    }
}

// From Root/Menu/Shop up to Root, this queues Shop, then Menu. The queue stays empty when the
// current state is itself the parent to keep, so loading can begin. A state already unloading is
// not started again: CompleteUnloading follows the new queues once it is done.
void StatelyNavigator::LeaveActiveState(const Ref<StatelyStateMachine>& untilParent) {
    m_statesToLeave.clear();
    for (Ref<StatelyState> state = m_currentState; state && state != untilParent; state = state->StateMachine()) {
        m_statesToLeave.push_back(state);
    }
    if (m_statesToLeave.empty()) {
        BeginLoadingState(m_statesToEnter.front());
    } else if (m_currentState->Mode() != StatelyStateMode::Unloading) {
        StartUnloadingCurrentState();
    }
}

void StatelyNavigator::StartUnloadingCurrentState() {
    const Ref<StatelyState> state = m_currentState;
    StateStartUnloading.Raise(state);
    state->StartUnloading();
    if (state->Mode() == StatelyStateMode::Unloading && state->IsDoneUnloading()) CompleteUnloading();
}

void StatelyNavigator::CompleteUnloading() {
    const Ref<StatelyState> state = m_currentState;
    StateUnloaded.Raise(state);
    CatchAndLog(state->Path(), [&] { state->OnStateLeave(); });
    if (!m_statesToLeave.empty()) m_statesToLeave.pop_front();
    if (!m_statesToLeave.empty()) {
        m_currentState = m_statesToLeave.front();
        StartUnloadingCurrentState();
    } else if (!m_statesToEnter.empty()) {
        BeginLoadingState(m_statesToEnter.front());
    }
}

// Takes its argument by value because callers pass the front of the queue, which EnterState pops
// further down the same call chain. The machine's active child is set before StartLoading, so
// Active() already finds the new state in its hooks.
void StatelyNavigator::BeginLoadingState(Ref<StatelyState> destination) {
    StateStartLoading.Raise(destination);
    m_currentState = destination;
    if (auto machine = destination->StateMachine()) machine->m_active = destination;
    destination->StartLoading();
    if (destination->Mode() == StatelyStateMode::Loading && destination->IsDoneLoading()) EnterState(destination);
}

void StatelyNavigator::EnterState(Ref<StatelyState> state) {
    StateEntered.Raise(state);
    TAFBrask::RespondNavStateEnter(TAFBrask::StatePathOf(state->Path()));
    // A behaviour that throws must not leave the graph moving for ever, which would hold up every request.
    CatchAndLog(state->Path(), [&] { state->OnStateEnter(); });
    // StatelyState::OnStateEnter sets the Active mode before it calls behaviours, so a state whose
    // behaviour threw still passes this check.
    if (state != m_currentState || state->Mode() != StatelyStateMode::Active) return;  // A hook moved the graph.
    if (!m_statesToEnter.empty()) m_statesToEnter.pop_front();

    const auto machine = state.As<StatelyStateMachine>();
    if (!machine) return;
    // Going to a machine alone leaves the queue empty here, so its default state comes next: going
    // to Menu with default Shop ends in Shop. Without a default, the machine stays active with no
    // child.
    if (m_statesToEnter.empty()) {
        const auto next = machine->GetDefaultState();
        if (!next) {
            return EngineLog::Error(
                Format("Failed to navigate to next state. {0} is missing the default state", machine->Path()));
        }
        m_statesToEnter.push_back(next);
    }
    BeginLoadingState(m_statesToEnter.front());
}

void StatelyManager::Initialize(const Ref<StatelyStateMachine>& rootStateMachine, const Ref<StatelyContext>& context) {
    m_context = context;
    // Must be set before InitializeAsRoot, where each state registers its path through the
    // context's manager.
    context->Manager = this;
    m_root = rootStateMachine;
    m_root->InitializeAsRoot(context);
    m_navigator.Initialize(m_root);
}

void StatelyManager::StateUpdate(float deltaTime) {
    // The slot is emptied before the request is handled, so one queued by a hook during this
    // navigation is kept for the next update.
    if (const auto request = std::exchange(m_queuedTransitionRequest, std::nullopt)) {
        if (const auto destination = m_navigator.GetTransitionDestination(*request)) {
            NavigateTo(destination);
        } else {
            const Ref<StatelyState> where = Active() ? Active() : m_navigator.CurrentState();
            EngineLog::Error(
                Format("Failed to find state for transition: {0} [{1}]", request->TransitionName, where->Path()));
        }
    }
    m_navigator.Update();
    m_root->StateUpdate(deltaTime);
}

}  // namespace Brask
