/*
 * Fills a registry with the types of the canvas, one call for each family: the canvas and its
 * rectangles, layout, graphics, controls, then fonts and world text.
 */
#include "engine/canvas/canvas_types.h"

#include "core/type_registry.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_scaler.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/layout_groups.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/canvas/world_text.h"

namespace Brask::Engine {

// Derived types are listed alongside their bases, as `RichCanvasText` is beside `CanvasText`.
// `TextWidget`, which `CanvasText` describes as a base, is in none of the lists.
void RegisterCanvasTypes(TypeRegistry& registry) {
    registry.Add<RectTransform, Canvas, CanvasScaler, CanvasGroup, ClipRect, EventSystem>();
    registry.Add<LayoutElement, ContentSizeFitter, AspectRatioFitter, HorizontalLayoutGroup, VerticalLayoutGroup,
                 GridLayoutGroup>();
    registry.Add<Graphic, GradientEffect, CanvasImage, CanvasText, RichCanvasText>();
    registry.Add<Selectable, Button, Toggle, Slider, Scrollbar, Dropdown, InputField, ScrollView>();
    registry.Add<Font, TextGradient, WorldText, RichWorldText>();
}

}  // namespace Brask::Engine
