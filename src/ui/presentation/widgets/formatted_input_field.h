#pragma once

#include "engine/canvas/input_field.h"
#include "ui/binding/binders/text_binders.h"

namespace Brask {

/// An input field that shows its number abbreviated, and plain only while the player edits it.
class FormattedInputField final : public Engine::InputField {
public:
    static void Describe(Fields<FormattedInputField>& fields);

    FormattedInputField();

    void SetTextAndFormat(const String& newText);

    void OnDeselect() override;
    void OnUpdateSelected() override;

    TruncateNumberType NumberTruncateType = TruncateNumberType::None;

private:
    /// Lets separators and unit words past the content type's check.
    static char32_t AllowEverything(const String& /*text*/, int /*position*/, char32_t character) { return character; }

    void OnDisable() override;
    void OnLateFrame() override;
    void OnActivateInputField();
    void OnDeactivateInputField();
    void NoticeLostFocus();
    String Formatted(const String& text) const;

    /// The player is editing.
    bool m_active = false;
    String m_unformattedText = "";
};

}  // namespace Brask
