/*
 * Registers the types of the style system: the definitions, the sheets and sets that hold styles,
 * and the appliers that put them on components. A definition's name is computed from its style
 * class, while most appliers are given theirs as a string.
 */
#include "ui/presentation/styles/register_types.h"

#include "core/type_registry.h"
#include "ui/presentation/styles/style_appliers.h"
#include "ui/presentation/styles/style_assets.h"

namespace Brask {
namespace {

/// Content knows a definition by its kind, as in "ImageStyleDefinition".
template <class... Kind>
void AddDefinitions(TypeRegistry& types) {
    (types.Add<StyleDefinitionBase<Kind>>(TypeName<Kind>() + "Definition"), ...);
}

// Only the first two go in without a name. The others are registered under exactly the string
// given here, so a renamed class keeps its registered name as long as the string stays.
void AddAppliers(TypeRegistry& types) {
    types.Add<SpriteStyleApplier, ButtonStyleApplier>();
    types.Add<LabelStyleApplier>("LabelStyleApplier");
    types.Add<WorldTextStyleApplier>("WorldTextStyleApplier");
    types.Add<RichTextStyleApplier>("RichTextStyleApplier");
    types.Add<RichTextCanvasStyleApplier>("RichTextCanvasStyleApplier");
    types.Add<GradientStyleApplier>("GradientStyleApplier");
    types.Add<ColorTransitionStyleApplier>("ColorTransitionStyleApplier");
    types.Add<AnimationTransitionStyleApplier>("AnimationTransitionStyleApplier");
    types.Add<ImageStyleApplier>("ImageStyleApplier");
    types.Add<DropdownStyleApplier>("DropdownStyleApplier");
    types.Add<InputFieldStyleApplier>("InputFieldStyleApplier");
    types.Add<ScrollbarStyleApplier>("ScrollbarStyleApplier");
    types.Add<SliderStyleApplier>("SliderStyleApplier");
    types.Add<ToggleStyleApplier>("ToggleStyleApplier");
    types.Add<TransitionStyleApplier>("TransitionStyleApplier");
    types.Add<SpriteSwapTransitionStyleApplier>("SpriteSwapTransitionStyleApplier");
}

}  // namespace

void RegisterStyleTypes(TypeRegistry& types) {
    AddDefinitions<TextElementStyle, RichTextElementStyle, ImageStyle, GradientStyle>(types);
    AddDefinitions<TransitionStyle, ColorTransitionStyle, AnimationTransitionStyle, SpriteSwapTransitionStyle>(types);
    // The pack expands to one registration for each kind: `ButtonStyle` becomes
    // `StyleDefinitionBase<ButtonStyle>` under the name "ButtonStyleDefinition".
    AddDefinitions<ButtonStyle, DropdownStyle, InputFieldStyle, ScrollbarStyle, SliderStyle, ToggleStyle>(types);
    types.Add<StyleSheet, StyleSet, ImageTransition>();
    AddAppliers(types);
}

}  // namespace Brask
