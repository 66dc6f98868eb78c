/*
 * Opens the game's standard popups on top of the popup queues. The specialised methods pack their
 * arguments into an initialization object, pick the popup id and pass both to `ActivatePopup`,
 * which turns the layer enum into the name that `PopupManager` works with. The quit popup is a
 * generic message box with two options, so it takes the same path. When the application quits, the
 * service disposes itself and resets the queues.
 */
#include "ui/presentation/popups/popup_service.h"

#include "foundation/binding/models/model_base.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/frame/i_application_manager.h"
#include "ui/presentation/popups/input_dialogs.h"
#include "ui/presentation/popups/message_boxes.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {

PopupService::PopupService(Ref<IUILayerService> layerManager, const Ref<IUIDataProvidingService>& dataProvidingService,
                           IApplicationManager& applicationManager)
    : PopupManager(std::move(layerManager)),
      m_dataProvidingService(dataProvidingService),
      m_applicationManager(&applicationManager) {
    m_subscriptions.Add(applicationManager.OnQuit, Bind(this, &PopupService::Dispose));
}

int PopupService::ActivateGenericMessageBox(MessageBoxOptions options) {
    const auto factionKey = UIDataKeyRoot::FromNames({"LocalPlayer", "Faction", "Id"});
    // Only the presence of the model counts, not its value. It is looked up for each box, so boxes
    // opened before the faction is known use the plain id and later ones the styled id.
    const bool isFactionKnown = m_dataProvidingService->TryGetModel(factionKey.GetFullKey()) != nullptr;
    // The options are moved into `data`, so layer and position have to be read from `data->Box`
    // afterwards.
    const auto data = Make<GenericMessageBoxInitData>(std::move(options));
    return ActivatePopup(isFactionKnown ? POPUP_ID_GENERIC_MESSAGE_BOX_STYLED : POPUP_ID_GENERIC_MESSAGE_BOX,
                         data->Box.Layer, data, data->Box.Position);
}

int PopupService::ActivateRememberPrefMessageBox(MessageBoxOptions options, RememberPrefOptions rememberPref) {
    const auto data = Make<RememberPrefMessageBoxInitData>(std::move(options), std::move(rememberPref));
    return ActivatePopup("RememberPrefMessageBox", data->Box.Layer, data, data->Box.Position);
}

int PopupService::ActivateGenericTextInputDialog(TextInputDialogOptions options) {
    const auto data = Make<GenericTextInputDialogInitData>(std::move(options));
    return ActivatePopup("GenericTextInputDialog", data->Dialog.Layer, data, data->Dialog.Position);
}

int PopupService::ActivateQuitConfirmationPopup(String reason) {
    // Captures the manager reference and the reason by value, so the action holds no pointer to
    // this service. Confirming sends the application to the background; cancelling has no action
    // of its own.
    const Action quit = [application = m_applicationManager, reason] { application->SendToBackground(reason); };
    return ActivateGenericMessageBox({
        .Title = "txt_message_exitapp_title",
        .Message = "txt_message_exitapp_body",
        .Options = {{"txt_btn_actionbuttons_cancel", nullptr, true}, {"txt_btn_actionbuttons_confirm", quit}},
    });
}

int PopupService::ActivateBannedPlayerPopup(UILayerId layerId,
                                            Ref<Generated::DataComponents::PlayerTOSStateData> playerTOSStateData,
                                            Action onBannedOrSuspended, Action onWarned) {
    const auto details = Make<BannedPlayerPopupInitDetails>();
    details->PlayerTOSStateData = std::move(playerTOSStateData);
    details->OnBannedOrSuspended = std::move(onBannedOrSuspended);
    details->OnWarned = std::move(onWarned);
    return ActivatePopup("BannedPlayerPopup", layerId, details);
}

int PopupService::ActivatePopup(const String& popupId, UILayerId layerId, Ref<BraskPopupInitializationDetails> details,
                                PopupPosition insertionPosition) {
    return PopupManager::ActivatePopup(popupId, EnumName(layerId), std::move(details), insertionPosition);
}

bool PopupService::DeactivatePopup(UILayerId layerId, int popupInstanceId) {
    return PopupManager::DeactivatePopup(EnumName(layerId), popupInstanceId);
}

void PopupService::OnDispose() {
    // Dropping the `OnQuit` subscription ends the binding to `this`.
    m_subscriptions.Clear();
    Reset();
}

}  // namespace Brask
