#include "automation/helpers/base_test_helper.h"

#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "foundation/service_context.h"
#include "taf/taf.h"

namespace Brask::Automation {

void BaseTestHelper::WaitForBaseView() {
    TAFBrask::WaitForGameEvent(GameEvent::BaseView);
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
    Taf::TAF::PollUntil("no loading screen", [] {
        const auto services = BraskTestHelper::Services();
        return services && !services->GetProvider<ITransitionCoordinatorService>()->IsAnyLoadingScreenActive();
    });
}

void BaseTestHelper::EnterBase() {
    TAFBrask::ClickButton("NavButton_Base");
    WaitForBaseView();
}

}  // namespace Brask::Automation
