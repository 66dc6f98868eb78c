/*
 * Joins the queues of `PopupManager` to the public interface `IUIPopupService`. Layers are typed
 * as `UILayerId` here and reach the base class by name. The queues themselves stay in the base;
 * this class adds only weak references to its collaborators and its subscriptions.
 */
#pragma once

#include "contracts/ui/i_ui_popup_service.h"
#include "ui/presentation/popups/popup_manager.h"

namespace Brask {

class IApplicationManager;
class IUIDataProvidingService;

/// The popup queues, with the game's standard boxes. See `IUIPopupService`.
class PopupService final : public PopupManager, public IUIPopupService, public Disposable {
public:
    // Used while no faction model exists.
    static constexpr const char* POPUP_ID_GENERIC_MESSAGE_BOX = "GenericMessageBox";

    /// In the colours of the player's faction, once that is known.
    static constexpr const char* POPUP_ID_GENERIC_MESSAGE_BOX_STYLED = "GenericMessageBox_Styled";

    PopupService(Ref<IUILayerService> layerManager, const Ref<IUIDataProvidingService>& dataProvidingService,
                 IApplicationManager& applicationManager);

    int ActivateGenericMessageBox(MessageBoxOptions options) override;
    int ActivateRememberPrefMessageBox(MessageBoxOptions options, RememberPrefOptions rememberPref) override;
    int ActivateGenericTextInputDialog(TextInputDialogOptions options) override;
    int ActivateQuitConfirmationPopup(String reason) override;
    int ActivateBannedPlayerPopup(UILayerId layerId,
                                  Ref<Generated::DataComponents::PlayerTOSStateData> playerTOSStateData,
                                  Action onBannedOrSuspended, Action onWarned) override;
    // Callers that leave out the position, as the banned player popup does, get
    // `PopupPosition::Active`.
    int ActivatePopup(const String& popupId, UILayerId layerId, Ref<BraskPopupInitializationDetails> details,
                      PopupPosition insertionPosition = PopupPosition::Active) override;
    bool DeactivatePopup(UILayerId layerId, int popupInstanceId) override;

private:
    void OnDispose() override;

    // Weak, so the service does not keep its collaborators alive.
    WeakRef<IUIDataProvidingService> m_dataProvidingService;
    WeakRef<IApplicationManager> m_applicationManager;
    // Holds the `OnQuit` binding to this object until `OnDispose` clears it.
    Subscriptions m_subscriptions;
};

}  // namespace Brask
