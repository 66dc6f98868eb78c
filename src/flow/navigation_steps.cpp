/*
 * Lets a flow drive the UI's navigation. The steps with a destination trigger their move once, at
 * the start, and then ask the navigation service in each update whether the destination has been
 * reached. The tab and goto steps do not look at states: one sends a single data action, the other
 * runs a second flow and polls whether it still runs.
 */
#include "flow/navigation_steps.h"

#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/engine_log.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "states/stately/stately_state.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

constexpr float NavigationTimeoutMillis = 10'000;

WaitForNavigationStateStep::WaitForNavigationStateStep(IServiceContext& services, String stateName, String navspaceId)
    : BaseStep(services), m_stateName(std::move(stateName)), m_navspaceId(std::move(navspaceId)) {}

bool WaitForNavigationStateStep::IsInDestination() const {
    // Climbs from the current state through the state machines around it. If `Inner` is current
    // inside `Outer`, a wait for `Outer` matches after one climb; past the outermost state the
    // result is null.
    auto state = Services().GetProvider<INavigationService>()->GetCurrentState(m_navspaceId);
    while (state && state->Name() != m_stateName) state = state->StateMachine();
    return state != nullptr;
}

void WaitForNavigationStateStep::Update(float deltaTime) {
    if (IsInDestination()) return Succeed();
    // The limit is tested before this update's time is added. Updates of 4000 ms compare 0, 4000,
    // 8000 and 12000, so the fourth one fails, unless the destination is reached by then.
    if (m_runningTime > NavigationTimeoutMillis) return Fail();
    m_runningTime += deltaTime;
}

NavigationStep::NavigationStep(IServiceContext& services, String transitionName, String destinationState,
                               String navspaceId, Ref<PropertyBlock> properties)
    : WaitForNavigationStateStep(services, std::move(destinationState), std::move(navspaceId)),
      m_transitionName(std::move(transitionName)),
      m_properties(std::move(properties)) {}

void NavigationStep::OnStart() {
    // This override replaces the base start, so it has to clear the running time itself for a step
    // that is started again.
    Reset();
    const auto navigation = Services().GetProvider<INavigationService>();
    if (m_properties) navigation->PropertyBlock()->Apply(*m_properties);
    // A refused request fails at once instead of waiting out the time limit.
    if (!navigation->HandleNavigationRequest(m_transitionName)) Fail();
}

ActionNavigationStep::ActionNavigationStep(IServiceContext& services, String actionName, String destinationState,
                                           String navspaceId, Values actionParams)
    : WaitForNavigationStateStep(services, std::move(destinationState), std::move(navspaceId)),
      m_actionName(std::move(actionName)),
      m_actionParams(std::move(actionParams)) {}

void ActionNavigationStep::OnStart() {
    const auto actions = Services().GetProvider<IUIActionRegistry>();
    if (actions->GetActionContext(m_actionName)->Context() != ActionContextValue::Valid) return Fail();
    actions->TriggerAction(m_actionName, m_actionParams);
}

void ActionNavigationStep::Update(float) {
    if (IsInDestination()) Succeed();
}

SelectTabStep::SelectTabStep(IServiceContext& services, String selectedTabModel, String tabName)
    : BaseStep(services), m_selectedTabModel(std::move(selectedTabModel)), m_tabName(std::move(tabName)) {}

void SelectTabStep::Update(float) {
    // A model string that yields no key is passed over, and the step still succeeds, so the flow
    // goes on.
    if (const auto key = UIDataKeyRoot::GetDataKeyFromString(m_selectedTabModel)) {
        Services().GetProvider<IUIDataProvidingService>()->HandleDataAction(key->GetFullKey(), "Set", {m_tabName});
    }
    Succeed();
}

void ChainedGotoStep::OnStart() {
    // Cleared first, so that a link that cannot be built leaves no flow from an earlier start
    // behind; the next update then succeeds.
    m_flow = nullptr;
    CatchAndLog(m_gotoString, [this] {
        m_flow = Services().GetProvider<INavigationFlowService>()->BuildGotoFlow(m_gotoString);
        m_flow->Start(nullptr);
    });
}

void ChainedGotoStep::Update(float) {
    if (!m_flow || !m_flow->IsRunning()) Succeed();
}

void ChainedGotoStep::Cancel() {
    // The goto flow is not among the steps of the flow around this one, so it has to be cancelled
    // from here.
    if (m_flow) m_flow->CancelFlow();
    BaseStep::Cancel();
}

}  // namespace Brask
