#include "ui/presentation/styles/register_types.h"

#include "core/type_registry.h"
#include "ui/presentation/styles/graphic_styles.h"
#include "ui/presentation/styles/style_assets.h"
#include "ui/presentation/styles/transition_styles.h"
#include "ui/presentation/styles/widget_styles.h"

namespace Brask {
namespace {

/// Content knows a definition by its kind, as in "ImageStyleDefinition".
template <class... Kind>
void AddDefinitions(TypeRegistry& types) {
    (types.Add<StyleDefinitionBase<Kind>>(TypeName<Kind>() + "Definition"), ...);
}

}  // namespace

void RegisterStyleTypes(TypeRegistry& types) {
    AddDefinitions<TextElementStyle, RichTextElementStyle, ImageStyle, GradientStyle>(types);
    AddDefinitions<TransitionStyle, ColorTransitionStyle, AnimationTransitionStyle, SpriteSwapTransitionStyle>(types);
    AddDefinitions<ButtonStyle, DropdownStyle, InputFieldStyle, ScrollbarStyle, SliderStyle, ToggleStyle>(types);
    types.Add<StyleSheet, StyleSet, ImageTransition>();
}

}  // namespace Brask
