#pragma once

#include "contracts/ui/i_popup_manager.h"
#include "contracts/ui/message_box_types.h"

namespace Generated::DataComponents {
class PlayerTOSStateData;
}

namespace Brask {

/// The way to show a modal popup. Each activation gives the popup's instance id, or `INVALID_ID`.
class IUIPopupService : public virtual IPopupManager {
public:
    virtual int ActivateGenericMessageBox(MessageBoxOptions options) = 0;

    /// This box has no subtext and no image, and does not type its message in.
    virtual int ActivateRememberPrefMessageBox(MessageBoxOptions options, RememberPrefOptions rememberPref) = 0;
    virtual int ActivateGenericTextInputDialog(TextInputDialogOptions options) = 0;

    /// Confirming sends the application to the background, with that reason.
    virtual int ActivateQuitConfirmationPopup(String reason) = 0;
    virtual int ActivateBannedPlayerPopup(UILayerId layerId,
                                          Ref<Generated::DataComponents::PlayerTOSStateData> playerTOSStateData,
                                          Action onBannedOrSuspended, Action onWarned) = 0;

    /// Queues any popup by its id.
    virtual int ActivatePopup(const String& popupId, UILayerId layerId, Ref<BraskPopupInitializationDetails> details,
                              PopupPosition insertionPosition = PopupPosition::Active) = 0;
    virtual bool DeactivatePopup(UILayerId layerId, int popupInstanceId) = 0;
};

}  // namespace Brask
