/*
 * Builds expression results so that the truth value and number are fixed at creation, while the
 * text of a computed number or truth value is formatted only when AsString asks for it.
 */
#include "services/game/expressions/expression.h"

#include "core/format.h"
#include "core/numbers.h"

namespace Brask {

ExpressionResult::ExpressionResult(ExpressionResultType type, float number, bool truth, String text)
    : m_type(type), m_floatValue(number), m_boolValue(truth), m_stringValue(std::move(text)) {}

ExpressionResult ExpressionResult::FromString(String text) {
    // Preconverted works out the number and truth value; only the type is then replaced. "12"
    // stays a String but reads as 12.
    ExpressionResult result = Preconverted(std::move(text), false);
    result.m_type = ExpressionResultType::String;
    return result;
}

ExpressionResult ExpressionResult::FromNumber(float number) {
    return {ExpressionResultType::Number, number, number == 1};
}

ExpressionResult ExpressionResult::FromBool(bool value) {
    return {ExpressionResultType::Bool, value ? 1.0f : 0.0f, value};
}

ExpressionResult ExpressionResult::Preconverted(String text, bool forceString) {
    // A null text would tell AsString to format the number instead, so it becomes an empty one.
    if (text.IsNull()) text = "";
    if (forceString) return {ExpressionResultType::String, 0, false, std::move(text)};
    if (auto number = TryParseFloat(text)) return {ExpressionResultType::Number, *number, false, std::move(text)};
    const bool isTrue = EqualsIgnoreCase(text, "true");
    const bool isBoolean = isTrue || EqualsIgnoreCase(text, "false");
    return {isBoolean ? ExpressionResultType::Bool : ExpressionResultType::Unknown, 0, isTrue, std::move(text)};
}

String ExpressionResult::AsString() const {
    if (!m_stringValue.IsNull()) return m_stringValue;
    return m_type == ExpressionResultType::Bool ? FormatValue(m_boolValue) : FormatValue(m_floatValue);
}

}  // namespace Brask
