/*
 * Fills a TypeRegistry with the types of the binding UI, one family at a time.
 * RegisterBindingTypes is the way in: it adds the binding containers itself, then hands the same
 * registry to the helpers in the unnamed namespace, which cannot be called from other source
 * files. No state is kept here and nothing is returned, so the whole effect lies in the registry
 * passed in. A new type belongs in the helper of its family, and a new helper takes effect once
 * RegisterBindingTypes calls it.
 */
#include "ui/binding/register_types.h"

#include "core/type_registry.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/binders/animation_binders.h"
#include "ui/binding/binders/asset_binders.h"
#include "ui/binding/binders/color_binders.h"
#include "ui/binding/binders/entity_binding_containers.h"
#include "ui/binding/binders/flexible_list_binder.h"
#include "ui/binding/binders/image_binders.h"
#include "ui/binding/binders/layout_binders.h"
#include "ui/binding/binders/list_binders.h"
#include "ui/binding/binders/notification_list_binder.h"
#include "ui/binding/binders/rename_binders.h"
#include "ui/binding/binders/tab_list_binder.h"
#include "ui/binding/binders/telemetry_menu_tracker.h"
#include "ui/binding/binders/text_binders.h"
#include "ui/binding/binders/timer_binders.h"
#include "ui/binding/binders/visibility_binders.h"
#include "ui/binding/controls/value_controls.h"
#include "ui/presentation/widgets/flexible_scroll_list.h"
#include "ui/presentation/widgets/non_uniform_grid_layout_group.h"

namespace Brask {
namespace {

void RegisterTextBinders(TypeRegistry& types) {
    types.Add<LabelLocalizer, WorldTextLocalizer, RichTextLocalizer, RichTextCanvasLocalizer>();
    types.Add<LabelBinder, WorldTextBinder, RichTextBinder, RichTextCanvasBinder, RichTextCanvasHyperlinkDelegate>();
    types.Add<GenericStringBinder, MultiKeysFormattedLabelBinder, BoolStringIdLabelBinder>();
    types.Add<FactionStringIdLabelLocalizer, LinearGrowthNumberBinder>();
    // The timer and time span rows name a separate type for each kind of text target, so support
    // for a further kind means a further entry in each row.
    types.Add<TimerLabelBinder, TimerWorldTextBinder, TimerRichTextBinder, TimerSliderBinder>();
    types.Add<TimeSpanLabelBinder, TimeSpanWorldTextBinder, TimeSpanRichTextBinder>();
}

void RegisterStateBinders(TypeRegistry& types) {
    types.Add<VisibilityBinder, MultiKeysVisibilityBinder, BooleanExpressionVisibilityBinder>();
    types.Add<AdvancedVisibilityBinder, GenericBoolBinder, InteractivityBinder>();
    types.Add<TelemetryMenuTracker>();
    types.Add<GameObjectRenameBinder, IndexedGameObjectRenamer>();
    // The six colour binders are added one per call with a name passed as text, while the other
    // calls here pass types alone. Nothing ties the text to the type argument: a renamed class
    // would still build with its old text, so the pairs must be kept in step by hand.
    types.Add<BooleanColorBinder>("BooleanColorBinder");
    types.Add<BooleanColorBinderSprite>("BooleanColorBinderSprite");
    types.Add<BooleanExpressionColorBinder>("BooleanExpressionColorBinder");
    types.Add<BooleanExpressionColorBinderSprite>("BooleanExpressionColorBinderSprite");
    types.Add<DirectColorBinder>("DirectColorBinder");
    types.Add<DirectColorBinderSprite>("DirectColorBinderSprite");
}

void RegisterAppearanceBinders(TypeRegistry& types) {
    types.Add<ImageBinder, SpriteBinder, ImageFillBinder, LocalImageBinder>();
    types.Add<AssetBinder, PortraitBinder, MultiKeysAssetBinder, MultiKeysAdvancedAssetBinder>();
    types.Add<LayoutElementPropertyBinder, LayoutElementAnimationBinder, OverviewScaleBinder, FleetPathSizeBinder>();
    types.Add<IntegerAnimationMapBinder, FactionAnimationOverrider, LifecycleEventUIActionDispatcher>();
}

void RegisterLists(TypeRegistry& types) {
    types.Add<StoneleafScrollRect, FlexibleVerticalScrollList, FlexibleHorizontalScrollList>();
    types.Add<FlexibleScrollListItem, FlexibleScrollRectAutoScroller, NonUniformGridLayoutGroup>();
    types.Add<FlexibleListBinder, BoundFlexibleScrollListItem, RelativeListBinder, NotificationListBinder>();
    types.Add<WidgetsBinder, WidgetsList, TabListBinder>();
}

void RegisterControls(TypeRegistry& types) {
    types.Add<ButtonControl, CanvaslessButtonControl, CheckboxControl, DropdownControl, InputFieldControl,
              OptionPickerControl>();
    types.Add<SliderControl, SoftBoundedSliderControl, ScrollRectControl>();
}

}  // namespace

// The helpers share nothing but `types`, and each type is listed once across all the groups.
// Search the other groups before adding one, since the family is not always obvious:
// TelemetryMenuTracker, for example, sits among the state binders.
void RegisterBindingTypes(TypeRegistry& types) {
    types.Add<RelativeBindingContainer, PooledRelativeBindingContainer>();
    types.Add<EntityComponentRelativeBindingComponent, EntityIdRelativeBindingComponent>();
    RegisterTextBinders(types);
    RegisterStateBinders(types);
    RegisterAppearanceBinders(types);
    RegisterLists(types);
    RegisterControls(types);
}

}  // namespace Brask
