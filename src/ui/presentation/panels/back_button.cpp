/*
 * Turns a back-button response into one effect: a navigation request, a named UI action or the
 * quit popup. The response alone picks the branch, once the first-session rule has had its say.
 */
#include "ui/presentation/panels/back_button.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/screens/i_hud_element_control.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/service_context.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

bool RespondToBackButton(IServiceContext& services, AndroidBackButtonPanelResponse response, const String& actionName,
                         const String& quitReason) {
    using Response = AndroidBackButtonPanelResponse;
    // During the first session the back button only offers to leave the game.
    if (!HudElementControl::IsPostFTUE()) response = Response::Suspend;
    if (response == Response::NavigationAction) {
        const Value request = Make<NavigationRequest>(actionName);
        services.GetProvider<IUIActionRegistry>()->TriggerAction(BraskNavigationConstants::NAVIGATION_ACTION,
                                                                 {request});
    } else if (response == Response::Action) {
        services.GetProvider<IUIActionRegistry>()->TriggerAction(actionName);
    } else if (response == Response::Suspend) {
        services.GetProvider<IUIPopupService>()->ActivateQuitConfirmationPopup(quitReason);
    }
    // Backtrack and Block match no branch above, so they use the press up without starting
    // anything here. The override has already run, so during the first session even None gives
    // true.
    return response != Response::None;
}

}  // namespace Brask
