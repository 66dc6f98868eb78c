/*
 * Steps several state graphs side by side and carries named navigation requests to them. Requests
 * wait in a queue that is looked at once per update, after the graphs have been stepped, and one
 * is handed out only while no graph is in transition. A request goes to each graph that can take
 * it, whereas a state event goes from the highest priority down until one state handles it. The
 * list of graphs is kept in ascending priority, and the walks from either end rely on that.
 */
#include "navigation/navigation_manager.h"

#include <ranges>

#include "core/engine_log.h"
#include "core/format.h"
#include "states/stately/stately_state.h"

namespace Brask {

void NavigationRequest::Describe(Fields<NavigationRequest>& fields) {
    fields.Add("TransitionName", &NavigationRequest::TransitionName);
}

Ref<StatelyState> Navspace::GetCurrentState() const {
    return Manager->Active();
}

Ref<StatelyStateMachine> Navspace::GetRootState() const {
    return Manager->Navigator().Root();
}

Ref<StatelyManager> NavigationManager::AddNavspace(String navspaceId, const Ref<StatelyStateMachine>& layerStateMachine,
                                                   int eventPriority, const Ref<StatelyContext>& context) {
    auto navspace = Make<Navspace>();
    navspace->ID = std::move(navspaceId);
    navspace->EventPriority = eventPriority;
    navspace->Manager = Make<StatelyManager>();
    // The graph starts before its navspace joins the list, so a lookup by id made while it starts
    // does not find it yet.
    navspace->Manager->Initialize(layerStateMachine, context);
    m_navspaces.push_back(navspace);
    // Equal priorities keep the order in which they were added: adding A with 10, B with 5 and C
    // with 10 gives B, A, C.
    StableSort(m_navspaces,
               [](const auto& left, const auto& right) { return Compare(left->EventPriority, right->EventPriority); });
    return navspace->Manager;
}

void NavigationManager::RemoveNavspaces() {
    // Walks a copy, because leaving a state may run code that touches the list. The queue is
    // cleared last, which also drops requests made during the shutdown.
    for (const auto navspaces = m_navspaces; const auto& navspace : navspaces | std::views::reverse) {
        navspace->Manager->Navigator().Shutdown();
    }
    m_navspaces.clear();
    m_requestQueue.clear();
}

void NavigationManager::Update(float deltaTime) {
    // The size is read again on each turn and the Ref is held locally, since a step may add
    // navspaces or clear the list.
    for (size_t i = 0; i < m_navspaces.size(); ++i) {
        const Ref<Navspace> navspace = m_navspaces[i];
        navspace->Manager->StateUpdate(deltaTime);
        const auto active = navspace->GetCurrentState();
        if (active == navspace->LastActiveState) continue;
        // Only the net change of an update is reported: a graph that passes from A through B to C
        // in one step raises A and C once. LastActiveState is already the new state when the
        // listeners run.
        InvokeLayerStateChanged(navspace->ID, std::exchange(navspace->LastActiveState, active), active);
    }
    ProcessRequestQueue();
}

void NavigationManager::ProcessRequestQueue() {
    auto isMoving = [](const Ref<Navspace>& navspace) { return navspace->Manager->Navigator().IsTransitioning(); };
    // One moving graph holds back the whole queue. As each call hands out at most one request,
    // three waiting requests need at least three updates.
    if (m_requestQueue.empty() || std::ranges::any_of(m_navspaces, isMoving)) return;
    const Ref<NavigationRequest> request = m_lastProcessedRequest = m_requestQueue.front();
    // Taken off before it is processed, so a request made meanwhile simply joins the end.
    m_requestQueue.pop_front();
    ProcessNavigationRequest(*request);
}

void NavigationManager::ProcessNavigationRequest(const NavigationRequest& request) {
    const StatelyTransitionRequest transition{request.TransitionName};
    bool taken = false;
    for (const auto& navspace : m_navspaces) {
        if (!navspace->Manager->CanProcessTransition(transition)) continue;
        // There is no stop at the first taker: several graphs may follow the same request.
        navspace->Manager->QueueTransition(transition);
        taken = true;
    }
    const auto isThere = [&](const Ref<Navspace>& navspace) {
        // A graph that already stands where the transition leads counts as an answer, so asking
        // again for the present screen raises no error.
        return navspace->Manager->Navigator().LeadsTo(request.TransitionName, navspace->GetCurrentState());
    };
    if (taken || std::ranges::any_of(m_navspaces, isThere)) return;
    // A button that leads nowhere is a gap in the content: say where it was pressed, for whoever wires it.
    std::vector<String> states;
    for (const auto& navspace : m_navspaces) {
        const auto state = navspace->GetCurrentState();
        states.push_back(navspace->ID + " in \"" + (state ? state->Path() : String("nothing")) + "\"");
    }
    const String message = Format("No graph has a transition \"{0}\" for the navigation request; tried {1}",
                                  request.TransitionName, states.empty() ? String("no graph") : Join(", ", states));
    EngineLog::Error(message);
    RequestUnanswered.Raise(message);
}

bool NavigationManager::HandleNavigationRequest(String transitionName) {
    return HandleNavigationRequest(Make<NavigationRequest>(std::move(transitionName)));
}

bool NavigationManager::HandleNavigationRequest(const Ref<NavigationRequest>& request) {
    // The request must not be null, as ProcessRequestQueue dereferences it. True means that it was
    // queued, not that a graph will take it.
    m_requestQueue.push_back(request);
    return true;
}

bool NavigationManager::DispatchStateEvent(int eventId, const Values& eventParameters) {
    // The copy lets a handler change the list while the walk goes on.
    for (const auto navspaces = m_navspaces; const auto& navspace : navspaces | std::views::reverse) {
        const auto state = navspace->GetCurrentState();
        if (state && state->HandleStateEvent(eventId, eventParameters)) return true;
    }
    return false;
}

Ref<Navspace> NavigationManager::GetNavspace(std::string_view navspaceId) const {
    const auto isIt = [&](const Ref<Navspace>& each) { return each->ID == navspaceId; };
    const auto found = std::ranges::find_if(m_navspaces | std::views::reverse, isIt);
    return found == m_navspaces.rend() ? nullptr : *found;
}

Ref<StatelyState> NavigationManager::GetCurrentState(std::string_view navspaceId) const {
    // Null can mean an unknown id as well as a navspace without an active state.
    const auto isIt = [&](const Ref<Navspace>& each) { return each->ID == navspaceId; };
    const auto found = std::ranges::find_if(m_navspaces, isIt);
    return found == m_navspaces.end() ? nullptr : (*found)->GetCurrentState();
}

bool NavigationManager::CanStatelyHandleTransition(const StatelyTransitionRequest& request) const {
    return std::ranges::any_of(m_navspaces,
                               [&](const Ref<Navspace>& each) { return each->Manager->CanProcessTransition(request); });
}

void NavigationManager::InvokeLayerStateChanged(const String& navspaceId, const Ref<StatelyState>& previousState,
                                                const Ref<StatelyState>& newState) {
    if (NavspaceStateChanged.HasListeners()) NavspaceStateChanged.Raise(navspaceId, previousState, newState);
}

String NavigationManager::GetStatelyInfo() const {
    String text = "";
    for (const auto& navspace : m_navspaces) {
        const auto state = navspace->Manager->Navigator().CurrentState();
        text += (state ? state->Path() : String("")) + '\n';
    }
    return text;
}

}  // namespace Brask
