/*
 * Applies the settings of a style to whole canvas widgets, from buttons to toggles. `ListSettings`
 * gives each setting two keys, one for its value and one for its enabled flag, and `ApplyStyle`
 * writes the settings to a widget. Labels, images and state transitions go through `ApplyNested`,
 * which gets the name of another style and the same theme name. Each `ApplyStyle` passes the
 * caller's `done` to exactly one nested call, so the other parts do not report back.
 */
#include "ui/presentation/styles/widget_styles.h"

#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "ui/presentation/styles/graphic_styles.h"
#include "ui/presentation/styles/transition_styles.h"

namespace Brask {
namespace {

// Adds the one setting that all the styles here share. It returns the result of `Add`, so the
// caller can chain its own settings after it.
template <class Style>
StyleSettings<Style>& WithTransition(StyleSettings<Style>& settings) {
    return settings.Add("TransitionStyleName", "TransitionStyleNameEnabled", &Style::TransitionStyleName);
}

}  // namespace

void ButtonStyle::ListSettings(StyleSettings<ButtonStyle>& settings) {
    WithTransition(settings).Add("TextStyleName", "TextStyleNameEnabled", &ButtonStyle::TextStyleName);
}

// The label comes from the caller and is not looked up on the button. Only the transition carries
// `done`, so the label is not waited for.
void ButtonStyle::ApplyStyle(Engine::Button& button, const String& themeName, const Action& done,
                             const Ref<Engine::CanvasText>& textField) const {
    ApplyNested<TextElementStyle>(TextStyleName, textField, themeName);
    ApplyNested<TransitionStyle>(TransitionStyleName, Ref(&button), themeName, done);
}

void DropdownStyle::ListSettings(StyleSettings<DropdownStyle>& settings) {
    WithTransition(settings)
        .Add("CaptionTextElementStyleName", "CaptionTextElementStyleNameEnabled",
             &DropdownStyle::CaptionTextElementStyleName)
        .Add("CaptionImageStyleName", "CaptionImageStyleNameEnabled", &DropdownStyle::CaptionImageStyleName)
        .Add("ItemTextElementStyleName", "ItemTextElementStyleNameEnabled", &DropdownStyle::ItemTextElementStyleName)
        .Add("ItemImageStyleName", "ItemImageStyleNameEnabled", &DropdownStyle::ItemImageStyleName);
}

// The caption and item parts are styled without a callback. Only the transition, applied last,
// carries `done`, so a slow image does not hold the caller back.
void DropdownStyle::ApplyStyle(Engine::Dropdown& dropdown, const String& themeName, const Action& done) const {
    ApplyNested<TextElementStyle>(CaptionTextElementStyleName, dropdown.CaptionText(), themeName);
    ApplyNested<ImageStyle>(CaptionImageStyleName, dropdown.CaptionImage(), themeName);
    ApplyNested<TextElementStyle>(ItemTextElementStyleName, dropdown.ItemText(), themeName);
    ApplyNested<ImageStyle>(ItemImageStyleName, dropdown.ItemImage(), themeName);
    ApplyNested<TransitionStyle>(TransitionStyleName, Ref(&dropdown), themeName, done);
}

void InputFieldStyle::ListSettings(StyleSettings<InputFieldStyle>& settings) {
    WithTransition(settings)
        .Add("TextComponentStyleName", "TextComponentStyleNameEnabled", &InputFieldStyle::TextComponentStyleName)
        .Add("CaretBlinkRatePerSecond", "CaretBlinkRatePerSecondEnabled", &InputFieldStyle::CaretBlinkRatePerSecond)
        .Add("CaretWidth", "CaretWidthEnabled", &InputFieldStyle::CaretWidth)
        .Add("SelectionColor", "SelectionColorEnabled", &InputFieldStyle::SelectionColor);
}

void InputFieldStyle::ApplyStyle(Engine::InputField& field, const String& themeName, const Action& done) const {
    ApplyNested<TextElementStyle>(TextComponentStyleName, field.TextComponent(), themeName);
    // These three values belong to the field itself, so they are written directly. A disabled
    // setting leaves what the field already has.
    if (CaretBlinkRatePerSecond.Enabled) field.CaretBlinkRate = CaretBlinkRatePerSecond.Value;
    if (SelectionColor.Enabled) field.SelectionColor = SelectionColor.Value;
    if (CaretWidth.Enabled) field.CaretWidth = CaretWidth.Value;
    ApplyNested<TransitionStyle>(TransitionStyleName, Ref(&field), themeName, done);
}

void ScrollbarStyle::ListSettings(StyleSettings<ScrollbarStyle>& settings) {
    WithTransition(settings).Add("Direction", "DirectionEnabled", &ScrollbarStyle::Direction);
}

void ScrollbarStyle::ApplyStyle(Engine::Scrollbar& scrollbar, const String& themeName, const Action& done) const {
    scrollbar.SetDirection(Direction.Value);
    ApplyNested<TransitionStyle>(TransitionStyleName, Ref(&scrollbar), themeName, done);
}

void SliderStyle::ListSettings(StyleSettings<SliderStyle>& settings) {
    WithTransition(settings).Add("Direction", "DirectionEnabled", &SliderStyle::Direction);
}

void SliderStyle::ApplyStyle(Engine::Slider& slider, const String& themeName, const Action& done) const {
    // Here the flag decides: when it is off the slider keeps its own direction, whereas
    // `ScrollbarStyle` writes its direction regardless.
    if (Direction.Enabled) slider.SetDirection(Direction.Value);
    ApplyNested<TransitionStyle>(TransitionStyleName, Ref(&slider), themeName, done);
}

void ToggleStyle::ListSettings(StyleSettings<ToggleStyle>& settings) {
    WithTransition(settings)
        .Add("ToggleTransition", "ToggleTransitionEnabled", &ToggleStyle::ToggleTransition)
        .Add("CheckMarkImageName", "CheckMarkImageNameEnabled", &ToggleStyle::CheckMarkImageName);
}

void ToggleStyle::ApplyStyle(Engine::Toggle& toggle, const String& themeName, const Action& done) const {
    // Unlike in the other widgets, the transition goes without `done`, which is kept for the check
    // mark below. Passing it to both could call it twice for one toggle.
    ApplyNested<TransitionStyle>(TransitionStyleName, Ref(&toggle), themeName);
    if (ToggleTransition.Enabled) toggle.SetCheckTransition(ToggleTransition.Value);
    ApplyNested<ImageStyle>(CheckMarkImageName, toggle.CheckMark().As<Engine::CanvasImage>(), themeName, done);
}

}  // namespace Brask
