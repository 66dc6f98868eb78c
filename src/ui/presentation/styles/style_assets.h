#pragma once

#include "engine/scene/engine_object.h"
#include "ui/presentation/styles/style_base.h"

namespace Brask {

class AnimationTransitionStyle;
class ButtonStyle;
class ColorTransitionStyle;
class DropdownStyle;
class GradientStyle;
class ImageStyle;
class InputFieldStyle;
class RichTextElementStyle;
class ScrollbarStyle;
class SliderStyle;
class SpriteSwapTransitionStyle;
class TextElementStyle;
class ToggleStyle;
class TransitionStyle;

/// The kinds of style, for authoring tools; rich text has none.
enum class StyleType {
    TextElement,
    Image,
    Button,
    Transition,
    AnimationTransition,
    ColorTransition,
    SpriteSwapTransition,
    Dropdown,
    Gradient,
    InputField,
    Scrollbar,
    Slider,
    Toggle,
};

// Tags of the fields that hold a style's name, telling a scene editor which definition or kind of style it names;
// they hold nothing.
template <class Definition>
struct StyleDefinitionAttribute {};
template <class Style>
struct StyleNameAttribute {};

/// A named style as it is authored: one for each theme. The asset's name is the style's.
class ConcreteStyleDefinitionBase : public Engine::Asset {
public:
    /// Null for an undeclared id. A theme that content left out takes the default theme's style.
    virtual Ref<IStyle> GetStyleForTheme(ThemeId id) const = 0;
};

/// The definition of a style of the kind `T`.
template <class T>
class StyleDefinitionBase final : public ConcreteStyleDefinitionBase {
public:
    static void Describe(Fields<StyleDefinitionBase>& fields) {
        fields.Add("StyleForDefaultTheme", &StyleDefinitionBase::StyleForDefaultTheme)
            .Add("StyleForCommonwealthTheme", &StyleDefinitionBase::StyleForCommonwealthTheme)
            .Add("StyleForDominionTheme", &StyleDefinitionBase::StyleForDominionTheme);
    }

    Ref<IStyle> GetStyleForTheme(ThemeId id) const override {
        switch (id) {
            case ThemeId::Default: return StyleForDefaultTheme;
            case ThemeId::Dominion: return StyleForDominionTheme ? StyleForDominionTheme : StyleForDefaultTheme;
            case ThemeId::Commonwealth:
                return StyleForCommonwealthTheme ? StyleForCommonwealthTheme : StyleForDefaultTheme;
        }
        return nullptr;
    }

    Ref<T> StyleForDefaultTheme;
    Ref<T> StyleForCommonwealthTheme;
    Ref<T> StyleForDominionTheme;
};

using TextElementStyleDefinition = StyleDefinitionBase<TextElementStyle>;
using ImageStyleDefinition = StyleDefinitionBase<ImageStyle>;
using ColorTransitionStyleDefinition = StyleDefinitionBase<ColorTransitionStyle>;
using AnimationTransitionStyleDefinition = StyleDefinitionBase<AnimationTransitionStyle>;
using SpriteSwapTransitionStyleDefinition = StyleDefinitionBase<SpriteSwapTransitionStyle>;
using TransitionStyleDefinition = StyleDefinitionBase<TransitionStyle>;
using ButtonStyleDefinition = StyleDefinitionBase<ButtonStyle>;
using DropdownStyleDefinition = StyleDefinitionBase<DropdownStyle>;
using InputFieldStyleDefinition = StyleDefinitionBase<InputFieldStyle>;
using ScrollbarStyleDefinition = StyleDefinitionBase<ScrollbarStyle>;
using SliderStyleDefinition = StyleDefinitionBase<SliderStyle>;
using ToggleStyleDefinition = StyleDefinitionBase<ToggleStyle>;
using GradientStyleDefinition = StyleDefinitionBase<GradientStyle>;
using RichTextElementStyleDefinition = StyleDefinitionBase<RichTextElementStyle>;

/// The styles of one kind in a style sheet.
template <class T>
struct StyleCollection {
    static void Describe(Fields<StyleCollection>& fields) {
        fields.Add("DefaultEnabled", &StyleCollection::DefaultEnabled)
            .Add("Default", &StyleCollection::Default)
            .Add("Styles", &StyleCollection::Styles);
    }

    /// The first of that name, or null.
    Ref<T> FindStyleWithDebugName(std::string_view name) const {
        auto found = std::ranges::find_if(Styles, [&](const Ref<T>& style) { return style->DebugStyleName() == name; });
        return found == Styles.end() ? nullptr : *found;
    }

    bool DefaultEnabled = false;
    Ref<T> Default;
    std::vector<Ref<T>> Styles;
};

/// The collections under the names of their kinds.
template <class T>
using SingleStyleCollection = StyleCollection<T>;
using ColorTransitionStyleCollection = StyleCollection<ColorTransitionStyle>;
using AnimationTransitionStyleCollection = StyleCollection<AnimationTransitionStyle>;
using ButtonStyleCollection = StyleCollection<ButtonStyle>;

/// A whole theme in one asset, for tools. The manager fills its themes from definitions only.
class StyleSheet final : public Engine::Asset {
public:
    static void Describe(Fields<StyleSheet>& fields);

    Brask::ThemeId ThemeId = Brask::ThemeId::Default;
    StyleCollection<TextElementStyle> TextElementStyles;
    StyleCollection<ImageStyle> ImageStyles;
    StyleCollection<ColorTransitionStyle> ColorTransitionStyles;
    StyleCollection<AnimationTransitionStyle> AnimationTransitionStyles;
    StyleCollection<SpriteSwapTransitionStyle> SpriteSwapTransitionStyles;
    StyleCollection<TransitionStyle> TransitionStyles;
    StyleCollection<ButtonStyle> ButtonStyles;
    StyleCollection<DropdownStyle> DropdownStyles;
    StyleCollection<InputFieldStyle> InputFieldStyles;
    StyleCollection<ScrollbarStyle> ScrollbarStyles;
    StyleCollection<SliderStyle> SliderStyles;
    StyleCollection<ToggleStyle> ToggleStyles;
    StyleCollection<GradientStyle> GradientStyles;
};

/// Maps keys to style names, so that data can choose a widget's style.
class StyleSet final : public Engine::Asset {
public:
    static void Describe(Fields<StyleSet>& fields);

    /// The value at the place of the first such key; null when there is none.
    String Get(std::string_view key) const;

    std::vector<String> KeyList;
    std::vector<String> ValueList;
};

}  // namespace Brask
