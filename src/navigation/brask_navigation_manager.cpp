/*
 * Runs three state graphs over one shared property block and serves as the navigation service for
 * the rest of the program. The behaviour copies its graphs and default states into the manager
 * before it has the manager register, because registration is when the graphs are added. From then
 * on OnFrame advances the manager, and navigation actions from the UI become navigation requests.
 * The entered and unloaded signals of the three navigators maintain one common stack of
 * hierarchical states, which errors and state events search from the newest entry down.
 */
#include "navigation/brask_navigation_manager.h"

#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/navigation/i_navigation_service.h"
#include "engine/scene/time.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/binding/action_context.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "services/game/ui/i_toast_service.h"
#include "states/stately/stately_state.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

using namespace BraskNavigationConstants;

BraskNavigationManager::BraskNavigationManager() : m_properties(Make<Brask::PropertyBlock>()) {}

void BraskNavigationManager::RegisterWithServices(IServiceContext& serviceContext) {
    // The exchange sets the flag and yields its old value in one step, so a repeated call leaves
    // before it can add the graphs and subscriptions twice.
    if (std::exchange(m_bInitialized, true)) return;
    m_services = &serviceContext;
    // The service is registered before the graphs are added, so whatever a graph does while it is
    // added can already look it up.
    serviceContext.Register<INavigationService>(Ref(this));
    const auto actions = serviceContext.GetProvider<IUIActionRegistry>();
    actions->SetActionContext(NAVIGATION_ACTION, ActionContextValue::Valid);
    m_subscriptions.Add(
        actions->Subscribe(NAVIGATION_ACTION, Bind(this, &BraskNavigationManager::HandleNavigationAction)));
    // The order matters. AddGraph passes the current count as the index, so from an empty list
    // base gets 0, global 1 and wipes 2, and TAFQueryCurrentNavState takes the front navspace as
    // the base graph.
    AddGraph(BASE_NAVSPACE_ID, BaseStateMachine);
    AddGraph(GLOBALLY_ACCESSIBLE_NAVSPACE_ID, GloballyAccessibleStateMachine);
    AddGraph(WIPES_NAVSPACE_ID, WipesStateMachine);
#ifndef NDEBUG
    // The development build shows a dropped request where the tap was, as well as in the log.
    m_subscriptions.Add(RequestUnanswered, Bind(this, &BraskNavigationManager::ShowUnansweredRequest));
#endif
}

void BraskNavigationManager::ShowUnansweredRequest(const String& message) {
    const auto services = m_services.Lock();
    const auto toasts = services ? services->TryGetServiceProvider<IToastService>() : nullptr;
    if (toasts) toasts->QueueToast("Navigation request dropped", message, "", 0, true);
}

void BraskNavigationManager::AddGraph(String navspaceId, const Ref<StatelyStateMachine>& root) {
    // Each graph has a context of its own, but all contexts wrap the same property block, so a
    // value set in one graph can be read in the others.
    auto context = Make<StatelyContext>(m_properties);
    context->Services = m_services;
    auto& navigator = AddNavspace(std::move(navspaceId), root, CountOf(Navspaces()), context)->Navigator();
    // The pair is entered and unloaded, not entered and left: a state keeps its place on the stack
    // until its unloaded signal comes.
    m_subscriptions.Add(navigator.StateEntered, Bind(this, &BraskNavigationManager::RegisterHierarchicalState));
    m_subscriptions.Add(navigator.StateUnloaded, Bind(this, &BraskNavigationManager::UnregisterHierarchicalState));
}

void BraskNavigationManager::OnDispose() {
    // The navspaces go first, while the subscriptions still stand, so that unload signals raised
    // by the removal still reach UnregisterHierarchicalState. The clear of the stack then drops
    // whatever is left.
    RemoveNavspaces();
    m_subscriptions.Clear();
    m_hierarchicalStateStack.clear();
    if (m_services) m_services->UnregisterServiceProvider<INavigationService>(this);
}

void BraskNavigationManager::HandleNavigationAction(std::string_view, const Values& actionParams) {
    // Only the first value is read. An empty list, or a first value that yields no request, is
    // ignored.
    if (auto request = actionParams.empty() ? nullptr : actionParams[0].AsObject<NavigationRequest>()) {
        HandleNavigationRequest(request);
    }
}

void BraskNavigationManager::RegisterHierarchicalState(const Ref<StatelyState>& enteredState) {
    // Only states that carry the hierarchical behaviour go on the stack, whereas the first-session
    // service is told the name of every state that comes through here.
    if (auto state = enteredState->GetBehaviour<HierarchicalNavigationState>())
        m_hierarchicalStateStack.push_back(state);
    if (const auto services = m_services.Lock()) {
        if (const auto ftue = services->TryGetServiceProvider<IFTUEService>())
            ftue->OnEnterStatelyState(enteredState->Name());
    }
}

void BraskNavigationManager::UnregisterHierarchicalState(const Ref<StatelyState>& exitedState) {
    // A state without the behaviour gives null here. Null is never pushed, so nothing is removed
    // for it.
    RemoveFirst(m_hierarchicalStateStack, exitedState->GetBehaviour<HierarchicalNavigationState>());
}

bool BraskNavigationManager::OnError(const Ref<ErrorInfo>& info) {
    // The walk uses a copy, because a handler may cause a transition that changes the member and
    // would invalidate its iterators. It stops at the first state that returns true: with A, B, C
    // on the stack and B handling the error, C and B are asked and A is not.
    const auto stack = m_hierarchicalStateStack;
    return std::any_of(stack.rbegin(), stack.rend(), [&](const auto& state) { return state->OnError(info); });
}

bool BraskNavigationManager::TriggerHierarchicalStateEvent(const Ref<Navigation::StateEvent>& evt) {
    // Copied for the same reason as in OnError; the copied references also keep each state alive
    // until the walk ends.
    const auto stack = m_hierarchicalStateStack;
    return std::any_of(stack.rbegin(), stack.rend(), [&](const auto& state) { return state->OnEvent(evt); });
}

void BraskNavigationBehaviour::Describe(Fields<BraskNavigationBehaviour>& fields) {
    fields.Base<Component>()
        .Add("BaseStateMachine", &BraskNavigationBehaviour::BaseStateMachine)
        .Add("GloballyAccessibleStateMachine", &BraskNavigationBehaviour::GloballyAccessibleStateMachine)
        .Add("WipesStateMachine", &BraskNavigationBehaviour::WipesStateMachine)
        .Add("DefaultBaseState", &BraskNavigationBehaviour::DefaultBaseState)
        .Add("DefaultSectorState", &BraskNavigationBehaviour::DefaultSectorState)
        .Add("DefaultGalaxyState", &BraskNavigationBehaviour::DefaultGalaxyState);
}

void BraskNavigationBehaviour::RegisterWithServices(IServiceContext& serviceContext) {
    NavigationManager->BaseStateMachine = BaseStateMachine;
    NavigationManager->GloballyAccessibleStateMachine = GloballyAccessibleStateMachine;
    NavigationManager->WipesStateMachine = WipesStateMachine;
    NavigationManager->DefaultBaseState = DefaultBaseState;
    NavigationManager->DefaultSectorState = DefaultSectorState;
    NavigationManager->DefaultGalaxyState = DefaultGalaxyState;
    NavigationManager->RegisterWithServices(serviceContext);
}

void BraskNavigationBehaviour::OnEnable() {
    m_subscriptions.Add(NavigationManager->NavspaceStateChanged, Bind(this, &BraskNavigationBehaviour::OnStateChanged));
    m_subscriptions.Add(TAFBrask::OnQueryCurrentNavState,
                        Bind(this, &BraskNavigationBehaviour::TAFQueryCurrentNavState));
}

void BraskNavigationBehaviour::OnFrame() {
    NavigationManager->Update(Engine::Time::DeltaTime());
}

bool BraskNavigationBehaviour::TAFQueryCurrentNavState() {
    const auto& navspaces = NavigationManager->Navspaces();
    // Without a navspace or a current state the answer is an empty path, so the query still gets a
    // response.
    const auto current = navspaces.empty() ? nullptr : navspaces.front()->GetCurrentState();
    TAFBrask::RespondCurrentNavState(current ? TAFBrask::StatePathOf(current->Path()) : String(""));
    return true;
}

void BraskNavigationBehaviour::OnStateChanged(const String&, const Ref<StatelyState>& previous,
                                              const Ref<StatelyState>& current) {
    // The navspace id is not looked at, so the graphs share these two keys and the latest change
    // wins. A missing state leaves its key at the earlier value.
    if (previous) GameStateLogger::SetKeyValue("previous_state", previous->Path());
    if (current) GameStateLogger::SetKeyValue("current_state", current->Path());
}

}  // namespace Brask
