#include "ui/binding/register_types.h"

#include "core/type_registry.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/binders/color_binders.h"
#include "ui/binding/binders/text_binders.h"
#include "ui/binding/binders/timer_binders.h"
#include "ui/binding/binders/visibility_binders.h"
#include "ui/binding/controls/value_controls.h"

namespace Brask {
namespace {

void RegisterTextBinders(TypeRegistry& types) {
    types.Add<LabelLocalizer, WorldTextLocalizer, RichTextLocalizer, RichTextCanvasLocalizer>();
    types.Add<LabelBinder, WorldTextBinder, RichTextBinder, RichTextCanvasBinder, RichTextCanvasHyperlinkDelegate>();
    types.Add<GenericStringBinder, MultiKeysFormattedLabelBinder, BoolStringIdLabelBinder>();
    types.Add<FactionStringIdLabelLocalizer, LinearGrowthNumberBinder>();
    types.Add<TimerLabelBinder, TimerWorldTextBinder, TimerRichTextBinder, TimerSliderBinder>();
    types.Add<TimeSpanLabelBinder, TimeSpanWorldTextBinder, TimeSpanRichTextBinder>();
}

void RegisterStateBinders(TypeRegistry& types) {
    types.Add<VisibilityBinder, MultiKeysVisibilityBinder, BooleanExpressionVisibilityBinder>();
    types.Add<AdvancedVisibilityBinder, GenericBoolBinder, InteractivityBinder>();
    types.Add<BooleanColorBinder>("BooleanColorBinder");
    types.Add<BooleanColorBinderSprite>("BooleanColorBinderSprite");
    types.Add<BooleanExpressionColorBinder>("BooleanExpressionColorBinder");
    types.Add<BooleanExpressionColorBinderSprite>("BooleanExpressionColorBinderSprite");
    types.Add<DirectColorBinder>("DirectColorBinder");
    types.Add<DirectColorBinderSprite>("DirectColorBinderSprite");
}

void RegisterControls(TypeRegistry& types) {
    types.Add<ButtonControl, CanvaslessButtonControl, CheckboxControl, DropdownControl, InputFieldControl>();
    types.Add<SliderControl, SoftBoundedSliderControl, ScrollRectControl>();
}

}  // namespace

void RegisterBindingTypes(TypeRegistry& types) {
    types.Add<RelativeBindingContainer, PooledRelativeBindingContainer>();
    RegisterTextBinders(types);
    RegisterStateBinders(types);
    RegisterControls(types);
}

}  // namespace Brask
