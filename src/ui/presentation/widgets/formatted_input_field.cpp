/*
 * Keeps the raw text in m_unformattedText and swaps the displayed text between it and its
 * abbreviated form as focus comes and goes. OnLateFrame notices focus gained; deselection,
 * selected updates and disabling all lead to NoticeLostFocus, after which the typed text becomes
 * the new raw text. m_active records that the raw form is on display.
 */
#include "ui/presentation/widgets/formatted_input_field.h"

#include "contracts/ui/i_localization_service.h"
#include "core/fields.h"
#include "core/format.h"
#include "core/numbers.h"
#include "ui/presentation/localization/number_util.h"

namespace Brask {
namespace {

std::optional<double> TryParseNumber(const String& text, const Culture& culture) {
    // Grouping goes first: where "." groups and "," marks decimals, "1.234,5" becomes "1234,5" and
    // then "1234.5". In the other order the new decimal point would be stripped too, giving 12345.
    const String ungrouped = Replace(text, culture.GroupSeparator, "");
    return TryParseDouble(Replace(ungrouped, culture.DecimalSeparator, "."));
}

}  // namespace

void FormattedInputField::Describe(Fields<FormattedInputField>& fields) {
    fields.Base<InputField>().Add("NumberTruncateType", &FormattedInputField::NumberTruncateType);
}

FormattedInputField::FormattedInputField() {
    Validate = &AllowEverything;
}

void FormattedInputField::SetTextAndFormat(const String& newText) {
    m_unformattedText = newText;
    // A model that echoes each keystroke must not abbreviate the number under the player's hands.
    SetText(m_active ? m_unformattedText : Formatted(m_unformattedText));
}

void FormattedInputField::OnDeselect() {
    InputField::OnDeselect();
    NoticeLostFocus();
}

void FormattedInputField::OnUpdateSelected() {
    InputField::OnUpdateSelected();
    NoticeLostFocus();
}

void FormattedInputField::OnDisable() {
    InputField::OnDisable();
    NoticeLostFocus();
}

void FormattedInputField::OnLateFrame() {
    InputField::OnLateFrame();
    if (!m_active && IsFocused()) OnActivateInputField();
}

void FormattedInputField::OnActivateInputField() {
    Validate = nullptr;
    m_active = true;
    SetText(m_unformattedText);
}

void FormattedInputField::OnDeactivateInputField() {
    Validate = &AllowEverything;
    // Must be cleared before SetTextAndFormat, which would otherwise show the raw text again.
    m_active = false;
    SetTextAndFormat(Text());
}

void FormattedInputField::NoticeLostFocus() {
    // m_active lets just the first of several hooks act; a second run would take the abbreviated
    // text for the raw one.
    if (m_active && !IsFocused()) OnDeactivateInputField();
}

String FormattedInputField::Formatted(const String& text) const {
    const auto localization = BraskBinderUtils::FetchService<ILocalizationService>(GetSceneObject());
    const auto number = localization ? TryParseNumber(text, localization->DeviceCulture()) : std::nullopt;
    // A number implies that the service was found, so it can be dereferenced below.
    if (!number) return text;
    switch (NumberTruncateType) {
        case TruncateNumberType::To4Digits: return NumberUtil::TruncateTo4Digits(*number, *localization);
        case TruncateNumberType::To7Digits: return NumberUtil::TruncateTo7Digits(*number, *localization);
        case TruncateNumberType::To9Digits: return NumberUtil::TruncateTo9Digits(*number, *localization);
        default: return text;
    }
}

}  // namespace Brask
