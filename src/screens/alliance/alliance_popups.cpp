/*
 * Builds the message boxes of the alliance and coalition screens and picks the text for a refused
 * pledge. Confirm, ShowError and ShowMessage each fill in options with their own layer and
 * buttons, then hand them to one helper that looks up the popup service.
 */
#include "screens/alliance/alliance_popups.h"

#include "components/messages/alliance_requests.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/service_context.h"

namespace Brask::AlliancePopups {

namespace {

void Show(IServiceContext& services, MessageBoxOptions options) {
    // Without a popup service nothing is shown, and no callback in the options runs.
    if (const auto popups = services.TryGetServiceProvider<IUIPopupService>())
        popups->ActivateGenericMessageBox(std::move(options));
}

}  // namespace

void Confirm(IServiceContext& services, PopupText title, PopupText message, PopupText confirmLabel, Action onConfirm,
             Action onCancel) {
    // An empty onCancel becomes a delegate that does nothing, so the cancel button always has
    // something to call.
    Show(services,
         {.Layer = UILayerId::LocalPopupLayer,
          .Title = std::move(title),
          .Message = std::move(message),
          .ShowCloseButton = false,
          .Options = {{std::move(confirmLabel), std::move(onConfirm)},
                      {"txt_btn_actionbuttons_cancel", onCancel ? std::move(onCancel) : Action([] {}), true}}});
}

void ShowError(IServiceContext& services, PopupText message) {
    Show(services, {.Layer = UILayerId::GlobalPopupLayer,
                    .Title = "txt_general_error_title",
                    .Message = std::move(message),
                    .ShowCloseButton = true});
}

void ShowMessage(IServiceContext& services, UILayerId layer, PopupText title, PopupText message, Action onOk) {
    Show(services, {.Layer = layer,
                    .Title = std::move(title),
                    .Message = std::move(message),
                    .ShowCloseButton = false,
                    .Options = {{"txt_btn_ok", onOk ? std::move(onOk) : Action([] {})}}});
}

const char* PledgeRefusal(const Ref<AlliancePledgeResultData>& result) {
    // A null result is read as UnknownError, which has no case of its own and gets the default
    // text. Only Success gives null, so a caller can test the pointer to learn whether the pledge
    // went through.
    switch (result ? result->Status : AllianceOperationStatus::UnknownError) {
        case AllianceOperationStatus::Success: return nullptr;
        case AllianceOperationStatus::SupportFull: return "txt_err_pledge_alliance_supportfull";
        case AllianceOperationStatus::CoalitionTierFull: return "txt_err_pledge_alliance_tierfull";
        case AllianceOperationStatus::CircularPledge: return "txt_err_pledge_alliance_loop_notallowed";
        default: return "txt_err_join_alliance_general";
    }
}

}  // namespace Brask::AlliancePopups
