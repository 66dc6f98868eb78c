/*
 * Works out the value of an expression tree. A node evaluates its child nodes with the same
 * context, then converts their results to the number, bool or text that its operation needs. The
 * types of those results, not of the nodes, decide how "+" and "==" behave. Nothing is stored
 * between calls, so one tree can be evaluated again with other parameters.
 */
#include "services/game/expressions/expression_nodes.h"

#include <cmath>

namespace Brask {
namespace {

using Result = ExpressionResult;

bool EitherIs(ExpressionResultType type, const Result& left, const Result& right) {
    return left.ResultType() == type || right.ResultType() == type;
}

Result Add(const Result& left, const Result& right) {
    // A sum needs a number on one side and no text on the other. Two bools are joined as texts,
    // since neither is a number.
    if (EitherIs(ExpressionResultType::String, left, right) || !EitherIs(ExpressionResultType::Number, left, right)) {
        return Result::FromString(left.AsString() + right.AsString());
    }
    return Result::FromNumber(left.AsNumber() + right.AsNumber());
}

bool AreEqual(const Result& left, const Result& right) {
    if (EitherIs(ExpressionResultType::Number, left, right)) {
        // Two operands that both read as NaN count as equal, unlike in a plain float comparison.
        return left.AsNumber() == right.AsNumber() || (std::isnan(left.AsNumber()) && std::isnan(right.AsNumber()));
    }
    if (EitherIs(ExpressionResultType::Bool, left, right)) return left.AsBool() == right.AsBool();
    return left.AsString() == right.AsString();
}

}  // namespace

ExpressionResult ExpressionParameter::Evaluate(const IExpressionContext& context) const {
    // The index is not checked when the node is made, and the count belongs to the context, so the
    // range is tested on each evaluation.
    if (m_parameterIndex < 0 || m_parameterIndex >= context.IndexedParametersCount()) return Result::FromNumber(0);
    const Value value = context.GetIndexedParameter(m_parameterIndex);
    switch (value.GetKind()) {
        case Value::Kind::Bool: return Result::FromBool(value.As<bool>());
        case Value::Kind::Text: return Result::FromString(value.As<String>());
        case Value::Kind::Int:
        // A float holds every whole number exactly only up to 16777216; 16777217 reads as
        // 16777216.
        case Value::Kind::Long: return Result::FromNumber(static_cast<float>(value.ToInt64()));
        case Value::Kind::ULong: return Result::FromNumber(static_cast<float>(value.ToDouble()));
        case Value::Kind::Float: return Result::FromNumber(value.As<float>());
        default: return Result::FromNumber(0);
    }
}

ExpressionResult BinaryExpression::Evaluate(const IExpressionContext& context) const {
    using enum BinaryOperation;
    // Both cases return before the left operand is evaluated: Choose decides itself whether the
    // condition is needed, and a ":" outside a "?" gives its right operand.
    if (m_operation == Question) return Choose(context);
    if (m_operation == Colon) return m_rightExpression->Evaluate(context);

    const Result left = m_leftExpression->Evaluate(context);
    if (m_operation == And && !left.AsBool()) return Result::FromBool(false);
    if (m_operation == Or && left.AsBool()) return Result::FromBool(true);

    const Result right = m_rightExpression->Evaluate(context);
    const float a = left.AsNumber(), b = right.AsNumber();
    switch (m_operation) {
        case Addition: return Add(left, right);
        case Subtraction: return Result::FromNumber(a - b);
        case Multiplication: return Result::FromNumber(a * b);
        case Division: return Result::FromNumber(a / b);
        case Exponent: return Result::FromNumber(std::pow(a, b));
        case Equal: return Result::FromBool(AreEqual(left, right));
        case NotEqual: return Result::FromBool(!AreEqual(left, right));
        case GreaterThan: return Result::FromBool(a > b);
        case GreaterThanOrEqual: return Result::FromBool(a >= b);
        case LessThan: return Result::FromBool(a < b);
        case LessThanOrEqual: return Result::FromBool(a <= b);
        default: return Result::FromBool(right.AsBool());  // "&&" and "||", which the left side did not decide.
    }
}

ExpressionResult BinaryExpression::Choose(const IExpressionContext& context) const {
    auto options = m_rightExpression.As<BinaryExpression>();
    // Without a ":" on the right there is nothing to choose between, so "a ? b" gives b and leaves
    // a unevaluated.
    if (!options || options->m_operation != BinaryOperation::Colon) return m_rightExpression->Evaluate(context);
    const bool holds = m_leftExpression->Evaluate(context).AsBool();
    return (holds ? options->m_leftExpression : options->m_rightExpression)->Evaluate(context);
}

ExpressionResult ConcatenationOperator::Evaluate(const IExpressionContext& context) const {
    String text = "";
    for (const auto& piece : m_pieces) text += piece->Evaluate(context).AsString();
    return Result::FromString(std::move(text));
}

}  // namespace Brask
