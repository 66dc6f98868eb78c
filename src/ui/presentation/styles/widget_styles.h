#pragma once

#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "ui/presentation/styles/style_base.h"

// The styles of whole widgets. They mostly name the styles of the widget's parts, which are taken from the same theme.

namespace Brask {

namespace Engine {
class Button;
class CanvasText;
class Dropdown;
class InputField;
}  // namespace Engine

/// A button and its label.
class ButtonStyle final : public StyleBase<ButtonStyle> {
public:
    static void ListSettings(StyleSettings<ButtonStyle>& settings);

    void ApplyStyle(Engine::Button& button, const String& themeName, const Action& done,
                    const Ref<Engine::CanvasText>& textField = nullptr) const;

    StyleSetting<String> TransitionStyleName{.Enabled = true};
    StyleSetting<String> TextStyleName{.Enabled = true};
};

/// A dropdown, its caption and the template of its items.
class DropdownStyle final : public StyleBase<DropdownStyle> {
public:
    static void ListSettings(StyleSettings<DropdownStyle>& settings);

    void ApplyStyle(Engine::Dropdown& dropdown, const String& themeName, const Action& done) const;

    StyleSetting<String> TransitionStyleName{.Enabled = true};
    StyleSetting<String> CaptionTextElementStyleName{.Enabled = true};
    StyleSetting<String> CaptionImageStyleName;
    StyleSetting<String> ItemTextElementStyleName{.Enabled = true};
    StyleSetting<String> ItemImageStyleName;
};

/// An input field, its text and its caret.
class InputFieldStyle final : public StyleBase<InputFieldStyle> {
public:
    static void ListSettings(StyleSettings<InputFieldStyle>& settings);

    void ApplyStyle(Engine::InputField& field, const String& themeName, const Action& done) const;

    StyleSetting<String> TransitionStyleName{.Enabled = true};
    StyleSetting<String> TextComponentStyleName{.Enabled = true};
    StyleSetting<float> CaretBlinkRatePerSecond{0.85f, true};
    StyleSetting<int> CaretWidth{1, true};
    StyleSetting<Engine::Color> SelectionColor{Engine::Color::Cyan, true};
};

/// A scrollbar. Its direction is always applied: the flag only governs merging.
class ScrollbarStyle final : public StyleBase<ScrollbarStyle> {
public:
    static void ListSettings(StyleSettings<ScrollbarStyle>& settings);

    void ApplyStyle(Engine::Scrollbar& scrollbar, const String& themeName, const Action& done) const;

    StyleSetting<String> TransitionStyleName{.Enabled = true};
    StyleSetting<Engine::SlideDirection> Direction{Engine::SlideDirection::LeftToRight, true};
};

/// A slider.
class SliderStyle final : public StyleBase<SliderStyle> {
public:
    static void ListSettings(StyleSettings<SliderStyle>& settings);

    void ApplyStyle(Engine::Slider& slider, const String& themeName, const Action& done) const;

    StyleSetting<String> TransitionStyleName{.Enabled = true};
    StyleSetting<Engine::SlideDirection> Direction{Engine::SlideDirection::LeftToRight, true};
};

/// A toggle and its check mark. It is done when the check mark is.
class ToggleStyle final : public StyleBase<ToggleStyle> {
public:
    static void ListSettings(StyleSettings<ToggleStyle>& settings);

    void ApplyStyle(Engine::Toggle& toggle, const String& themeName, const Action& done) const;

    StyleSetting<String> TransitionStyleName{.Enabled = true};
    StyleSetting<String> CheckMarkImageName{.Enabled = true};
    StyleSetting<Engine::ToggleTransition> ToggleTransition{Engine::ToggleTransition::None, true};
};

}  // namespace Brask
