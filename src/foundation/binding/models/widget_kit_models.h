/*
 * Holds the state of single controls as plain properties that tell their listeners about changes.
 * Nearly every setter goes through WidgetKitModel::Change, which ignores equal values, stores the
 * new one and raises an event under the property's name constant; the progress bar has its own
 * setter for the current value because it cuts it first. The event carries the name, so a listener
 * reads the value from the getter. Initial values raise nothing, so a view has to read the getters
 * once when it attaches.
 */
#pragma once

#include "core/string.h"
#include "engine/render/sprite.h"
#include "foundation/binding/bindable.h"

namespace Brask {

/// A flat view model of one control, observed directly: it has no name and no keys, and reports each change at once.
class WidgetKitModel : public PropertyChangeBase {
protected:
    using SpriteRef = Ref<Engine::Sprite>;

    template <class T>
    void Change(T& member, const T& value, std::string_view eventName) {
        // Equal writes stay silent, which ends the echo when a view writes back the value it was
        // just told of. Floats are compared exactly, so a tiny difference counts as a change, and
        // NaN, which never equals itself, raises an event on each write.
        if (member == value) return;
        // Stored before the event, so that a listener calling the getter sees the new value.
        member = value;
        OnPropertyChanged(eventName);
    }
};

/// A picture with a caption.
class ImageTextModel final : public WidgetKitModel {
public:
    // These texts are what listeners receive as the event name. Changing one breaks any listener
    // that compares with a literal instead of the constant.
    static constexpr const char* IMAGE_SPRITE = "ImageSprite";
    static constexpr const char* TEXT_STRING = "TextString";

    const SpriteRef& ImageSprite() const { return m_imageSprite; }
    void SetImageSprite(const SpriteRef& value) { Change(m_imageSprite, value, IMAGE_SPRITE); }
    const String& TextString() const { return m_textString; }
    void SetTextString(const String& value) { Change(m_textString, value, TEXT_STRING); }

private:
    // Empty until it is set, so a view must cope with no sprite. The Ref shares ownership, and
    // setting another sprite lets go of this one.
    SpriteRef m_imageSprite;
    String m_textString = "";
};

// Screens have bindable models of some of these names.
namespace WidgetKit {

/// A button.
class ButtonModel final : public WidgetKitModel {
public:
    static constexpr const char* TEXT = "Text";
    static constexpr const char* ICON = "Icon";

    const String& Text() const { return m_text; }
    void SetText(const String& value) { Change(m_text, value, TEXT); }
    const SpriteRef& Icon() const { return m_icon; }
    void SetIcon(const SpriteRef& value) { Change(m_icon, value, ICON); }

private:
    String m_text;
    SpriteRef m_icon;
};

/// One choice of a dropdown. It raises no events.
struct DropdownOptionModel {
    String Text;
    Ref<Engine::Sprite> Image;
};

/// A row of a dropdown.
class ExtendedDropdownItemModel final : public WidgetKitModel {
public:
    static constexpr const char* OPTION_TEXT = "OptionText";
    static constexpr const char* BACKGROUND_IMAGE = "BackgroundImage";
    static constexpr const char* CHECKMARK_IMAGE = "CheckmarkImage";
    static constexpr const char* ICON_IMAGE = "IconImage";

    const String& OptionText() const { return m_optionText; }
    void SetOptionText(const String& value) { Change(m_optionText, value, OPTION_TEXT); }
    const SpriteRef& BackgroundImage() const { return m_backgroundImage; }
    void SetBackgroundImage(const SpriteRef& value) { Change(m_backgroundImage, value, BACKGROUND_IMAGE); }
    const SpriteRef& CheckmarkImage() const { return m_checkmarkImage; }
    void SetCheckmarkImage(const SpriteRef& value) { Change(m_checkmarkImage, value, CHECKMARK_IMAGE); }
    const SpriteRef& IconImage() const { return m_iconImage; }
    void SetIconImage(const SpriteRef& value) { Change(m_iconImage, value, ICON_IMAGE); }

private:
    String m_optionText = "";
    SpriteRef m_backgroundImage;
    SpriteRef m_checkmarkImage;
    SpriteRef m_iconImage;
};

/// An input field.
class InputFieldModel final : public WidgetKitModel {
public:
    static constexpr const char* TEXT_ENTRY = "TextEntry";
    static constexpr const char* PLACEHOLDER_TEXT = "PlaceholderText";
    static constexpr const char* BACKGROUND_SPRITE = "BackgroundSprite";
    static constexpr const char* CHARACTER_LIMIT = "CharacterLimit";

    const String& TextEntry() const { return m_textEntry; }
    // The text is stored whole: with a CharacterLimit of 3, "hello" is kept as "hello".
    void SetTextEntry(const String& value) { Change(m_textEntry, value, TEXT_ENTRY); }
    const String& PlaceholderText() const { return m_placeholderText; }
    void SetPlaceholderText(const String& value) { Change(m_placeholderText, value, PLACEHOLDER_TEXT); }
    const SpriteRef& BackgroundSprite() const { return m_backgroundSprite; }
    void SetBackgroundSprite(const SpriteRef& value) { Change(m_backgroundSprite, value, BACKGROUND_SPRITE); }
    int CharacterLimit() const { return m_characterLimit; }
    // Affects neither the stored text nor its event; a lower limit leaves a longer text as it is.
    void SetCharacterLimit(int value) { Change(m_characterLimit, value, CHARACTER_LIMIT); }

private:
    String m_textEntry = "";
    String m_placeholderText = "";
    SpriteRef m_backgroundSprite;
    int m_characterLimit = 0;
};

/// A slider. Nothing keeps its value between the limits.
class SliderModel final : public WidgetKitModel {
public:
    // Other controls use the same text for their background, so the event name alone does not tell
    // which control has changed.
    static constexpr const char* BACKGROUND_SPRITE = "BackgroundSprite";
    static constexpr const char* HANDLE_SPRITE = "HandleSprite";
    static constexpr const char* FILL_SPRITE = "FillSprite";
    static constexpr const char* MIN_VALUE = "MinValue";
    static constexpr const char* MAX_VALUE = "MaxValue";
    static constexpr const char* CURRENT_VALUE = "CurrentValue";
    static constexpr const char* WHOLE_NUMBERS_ONLY = "WholeNumbersOnly";

    const SpriteRef& BackgroundSprite() const { return m_backgroundSprite; }
    void SetBackgroundSprite(const SpriteRef& value) { Change(m_backgroundSprite, value, BACKGROUND_SPRITE); }
    const SpriteRef& HandleSprite() const { return m_handleSprite; }
    void SetHandleSprite(const SpriteRef& value) { Change(m_handleSprite, value, HANDLE_SPRITE); }
    const SpriteRef& FillSprite() const { return m_fillSprite; }
    void SetFillSprite(const SpriteRef& value) { Change(m_fillSprite, value, FILL_SPRITE); }
    float MinValue() const { return m_minValue; }
    void SetMinValue(float value) { Change(m_minValue, value, MIN_VALUE); }
    float MaxValue() const { return m_maxValue; }
    // Raises MaxValue alone. With a current value of 0.8, a new maximum of 0.5 leaves 0.8 in place
    // and sends no CurrentValue event. The two limits are not compared with each other either.
    void SetMaxValue(float value) { Change(m_maxValue, value, MAX_VALUE); }
    float CurrentValue() const { return m_currentValue; }
    void SetCurrentValue(float value) { Change(m_currentValue, value, CURRENT_VALUE); }
    bool WholeNumbersOnly() const { return m_wholeNumbersOnly; }
    // Only a flag for the view: a current value of 0.4 stays 0.4 when this is turned on, and later
    // writes are not rounded.
    void SetWholeNumbersOnly(bool value) { Change(m_wholeNumbersOnly, value, WHOLE_NUMBERS_ONLY); }

private:
    SpriteRef m_backgroundSprite;
    SpriteRef m_handleSprite;
    SpriteRef m_fillSprite;
    // A new slider runs from 0 to 1 and stands at 0.
    float m_minValue = 0;
    float m_maxValue = 1;
    float m_currentValue = 0;
    bool m_wholeNumbersOnly = false;
};

/// A toggle.
class ToggleModel final : public WidgetKitModel {
public:
    static constexpr const char* CHECK_MARK_SPRITE = "CheckMarkSprite";
    static constexpr const char* BACKGROUND_SPRITE = "BackgroundSprite";
    static constexpr const char* TEXT_STRING = "TextString";
    static constexpr const char* IS_ON = "IsOn";

    const SpriteRef& CheckMarkSprite() const { return m_checkMarkSprite; }
    void SetCheckMarkSprite(const SpriteRef& value) { Change(m_checkMarkSprite, value, CHECK_MARK_SPRITE); }
    const SpriteRef& BackgroundSprite() const { return m_backgroundSprite; }
    void SetBackgroundSprite(const SpriteRef& value) { Change(m_backgroundSprite, value, BACKGROUND_SPRITE); }
    const String& TextString() const { return m_textString; }
    void SetTextString(const String& value) { Change(m_textString, value, TEXT_STRING); }
    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool value) { Change(m_isOn, value, IS_ON); }

private:
    SpriteRef m_checkMarkSprite;
    SpriteRef m_backgroundSprite;
    String m_textString = "";
    bool m_isOn = false;
};

/// A progress bar. A value is cut to the maximum when it is written, but not when the maximum shrinks.
template <class T>
class GenericProgressBarModel : public WidgetKitModel {
public:
    // Derived models raise these names too, so one listener can serve a plain bar and a
    // ProgressButtonModel.
    static constexpr const char* CURRENT_VALUE = "CurrentValue";
    static constexpr const char* MAX_VALUE = "MaxValue";

    const T& CurrentValue() const { return m_currentValue; }
    void SetCurrentValue(const T& value) {
        if (value == m_currentValue) return;
        // Set the maximum first. On a new `int` bar it is 0, so writing 30 stores min(30, 0) = 0,
        // and raising the maximum to 100 afterwards does not bring the 30 back. There is no lower
        // bound: -5 is stored as -5.
        m_currentValue = std::min(value, m_maxValue);
        OnPropertyChanged(CURRENT_VALUE);
    }
    const T& MaxValue() const { return m_maxValue; }
    // At 80 of 100, a new maximum of 50 leaves the current value at 80 and raises MaxValue alone.
    void SetMaxValue(const T& value) { Change(m_maxValue, value, MAX_VALUE); }

private:
    // Braces give built-in types a zero; without them an `int` or `float` would start undefined.
    T m_currentValue{};
    T m_maxValue{};
};

/// A button that fills up.
class ProgressButtonModel final : public GenericProgressBarModel<int> {
public:
    // The event text differs from that of ButtonModel::ICON, so a listener has to compare with the
    // constant of the right class.
    static constexpr const char* ICON = "ButtonIcon";

    const SpriteRef& Icon() const { return m_icon; }
    void SetIcon(const SpriteRef& value) { Change(m_icon, value, ICON); }

private:
    SpriteRef m_icon;
};

}  // namespace WidgetKit
}  // namespace Brask
