/*
 * Enters the types of the presentation layer into a `TypeRegistry`. `RegisterPresentationTypes` is
 * the one entry point: it adds layers, panels and popups itself and passes the same registry to
 * four local helpers for the remaining groups. The types go in without an explicit name, in
 * contrast to most style appliers, which have their own registration function. A new type needs an
 * entry in one of these lists and its header included above.
 */
#include "ui/presentation/register_types.h"

#include "core/type_registry.h"
#include "ui/presentation/anchors/brask_cross_layer_anchor_provider.h"
#include "ui/presentation/anchors/managed_anchors.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"
#include "ui/presentation/canvasless/canvasless_ui_container.h"
#include "ui/presentation/framelet/framelet_frame.h"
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
#include "ui/presentation/tooltips/brask_tooltip.h"
#include "ui/presentation/tooltips/tooltip_control.h"
#include "ui/presentation/widgets/custom_components.h"
#include "ui/presentation/widgets/element_animators.h"
#include "ui/presentation/widgets/formatted_input_field.h"
#include "ui/presentation/widgets/tabs.h"

namespace Brask {
namespace {

void AddAnchorsAndTooltips(TypeRegistry& types) {
    // `CrossLayerAnchor` and its named form each have a matching point type, so the four belong
    // together.
    types.Add<CrossLayerAnchor, CrossLayerAnchorPoint, NamedCrossLayerAnchor, NamedCrossLayerAnchorPoint>();
    types.Add<DynamicAnchorPoint, BraskCrossLayerAnchorProvider, BraskTooltip, TooltipControl>();
}

void AddWidgets(TypeRegistry& types) {
    types.Add<BraskTab, BraskTabGroup, FormattedInputField, ProportionalGridLayoutGroup, Touchable>();
    types.Add<BoundedCanvasScaler, CenterScrollRectOnChild, DragThresholdController, HighDPIDragCorrector>();
    types.Add<FadingHidableUIElement, FlexibleScrollRectVisibilityToggler, LookAtObject2D, LookAtParent2D>();
    types.Add<RectAnimator, SpinAnimator, TypeOutAnimator>();
}

// Sprites and texts each have two controllers, one of them for order, and both need an entry.
void AddCanvaslessUI(TypeRegistry& types) {
    types.Add<BraskCanvaslessUIContainer, CanvaslessUISpriteOrderController, CanvaslessUISpriteController>();
    types.Add<CanvaslessUITextOrderController, CanvaslessUITextController>();
}

// Each framelet kind comes as three types: the element, its `Template` and its `Settings`. Adding
// a kind therefore takes three entries.
void AddFramelets(TypeRegistry& types) {
    types.Add<FrameletButton, FrameletButtonTemplate, FrameletButtonSettings>();
    types.Add<FrameletLabel, FrameletLabelTemplate, FrameletLabelSettings>();
    types.Add<FrameletHeader, FrameletHeaderTemplate, FrameletHeaderSettings>();
    types.Add<FrameletFrame, FrameletFrameTemplate, FrameletFrameSettings>();
}

}  // namespace

// Keeps no state of its own, so calling it twice passes every type to the registry twice.
void RegisterPresentationTypes(TypeRegistry& types) {
    types.Add<HidableUIElement, AnimatedHidableUIElement, UICoreAnimationEndstate, LayerContent>();
    types.Add<UILayer, BraskUILayer, BraskScrim, ImageScrim, TooltipScrim, ScrimProvider>();
    types.Add<DataBoundPanel, BraskPanel, PanelManifest>();
    // `BraskPopupProvider` searches a loaded scene for a `BraskPopup`, and `PopupManifest` holds a
    // list of them.
    types.Add<BraskPopup, BraskPopupProvider, PopupManifest>();
    types.Add<GenericMessageBox, BootflowMessageBox, RememberPrefMessageBox, GenericTextInputDialog>();
    types.Add<CreateAccountDialog, RewardsListBox, CustomMailMessagePopup, AccountConflictPopup>();
    types.Add<AppRatingPopup, BannedPlayerPopup, LoginReminderPopup>();
    AddAnchorsAndTooltips(types);
    AddWidgets(types);
    AddCanvaslessUI(types);
    AddFramelets(types);
}

}  // namespace Brask
