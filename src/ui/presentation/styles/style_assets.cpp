/*
 * Gives the field names under which style sheets and style sets are loaded, and looks up keys in a
 * set. The names are the content's, so renaming one here cuts off the data written under it.
 */
#include "ui/presentation/styles/style_assets.h"

#include "ui/presentation/styles/graphic_styles.h"
#include "ui/presentation/styles/transition_styles.h"
#include "ui/presentation/styles/widget_styles.h"

namespace Brask {

void StyleSheet::Describe(Fields<StyleSheet>& fields) {
    fields.Add("ThemeId", &StyleSheet::ThemeId)
        .Add("TextElementStyles", &StyleSheet::TextElementStyles)
        .Add("ImageStyles", &StyleSheet::ImageStyles)
        .Add("ColorTransitionStyles", &StyleSheet::ColorTransitionStyles)
        .Add("AnimationTransitionStyles", &StyleSheet::AnimationTransitionStyles)
        .Add("SpriteSwapTransitionStyles", &StyleSheet::SpriteSwapTransitionStyles)
        .Add("TransitionStyles", &StyleSheet::TransitionStyles)
        .Add("ButtonStyles", &StyleSheet::ButtonStyles)
        .Add("DropdownStyles", &StyleSheet::DropdownStyles)
        .Add("InputFieldStyles", &StyleSheet::InputFieldStyles)
        .Add("ScrollbarStyles", &StyleSheet::ScrollbarStyles)
        .Add("SliderStyles", &StyleSheet::SliderStyles)
        .Add("ToggleStyles", &StyleSheet::ToggleStyles)
        .Add("GradientStyles", &StyleSheet::GradientStyles);
}

void StyleSet::Describe(Fields<StyleSet>& fields) {
    fields.Add("KeyList", &StyleSet::KeyList).Add("ValueList", &StyleSet::ValueList);
}

// The two lists are matched by position and may differ in length. With keys A, B and the single
// value X, A has index 0 and gives X, while B has index 1, which is not below the count of 1, and
// gives a null string.
String StyleSet::Get(std::string_view key) const {
    const int index = IndexOf(KeyList, key);
    return index >= 0 && index < CountOf(ValueList) ? ValueList[index] : String();
}

}  // namespace Brask
