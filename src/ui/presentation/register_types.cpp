#include "ui/presentation/register_types.h"

#include "core/type_registry.h"
#include "ui/presentation/layers/scrims.h"
#include "ui/presentation/layers/ui_core_animation_endstate.h"
#include "ui/presentation/layers/ui_layer.h"
#include "ui/presentation/panels/brask_panel.h"
#include "ui/presentation/panels/panel_providers.h"
#include "ui/presentation/popups/input_dialogs.h"
#include "ui/presentation/popups/login_reminder_popup.h"
#include "ui/presentation/popups/message_boxes.h"
#include "ui/presentation/popups/notice_popups.h"
#include "ui/presentation/popups/popup_providers.h"

namespace Brask {

void RegisterPresentationTypes(TypeRegistry& types) {
    types.Add<HidableUIElement, AnimatedHidableUIElement, UICoreAnimationEndstate, LayerContent>();
    types.Add<UILayer, BraskUILayer, BraskScrim, ImageScrim, TooltipScrim, ScrimProvider>();
    types.Add<DataBoundPanel, BraskPanel, PanelManifest>();
    types.Add<BraskPopup, BraskPopupProvider, PopupManifest>();
    types.Add<GenericMessageBox, BootflowMessageBox, RememberPrefMessageBox, GenericTextInputDialog>();
    types.Add<CreateAccountDialog, RewardsListBox, CustomMailMessagePopup, AccountConflictPopup>();
    types.Add<AppRatingPopup, BannedPlayerPopup, LoginReminderPopup>();
}

}  // namespace Brask
