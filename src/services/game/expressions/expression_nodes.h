/*
 * Defines the nodes that an expression tree is made of. Leaves hold a ready value or the index of
 * a parameter; the others hold their operands and evaluate them on demand. The operators with two
 * operands share one class that switches on an operation value, and the aliases give each
 * operation a type that is built from its operands alone. A conditional is two such nodes: a "?"
 * whose right operand is a ":".
 */
#pragma once

#include "services/game/expressions/expression.h"

namespace Brask {

/// A literal, converted once.
class ExpressionConstant final : public IExpression {
public:
    explicit ExpressionConstant(ExpressionResult result) : m_result(std::move(result)) {}
    // The parser passes true for a quoted literal and false for a bare one. The conversion happens
    // here, so Evaluate only hands out the result.
    ExpressionConstant(String text, bool forceString)
        : m_result(ExpressionResult::Preconverted(std::move(text), forceString)) {}

    ExpressionResult Evaluate(const IExpressionContext&) const override { return m_result; }

private:
    ExpressionResult m_result;
};

/// "[n]". A parameter that is missing, or is no bool, text, whole number or float, reads as the number 0.
class ExpressionParameter final : public IExpression {
public:
    explicit ExpressionParameter(int parameterIndex) : m_parameterIndex(parameterIndex) {}

    ExpressionResult Evaluate(const IExpressionContext& context) const override;

private:
    // Counts from 0. The constructor takes any int, even a negative one; Evaluate checks the
    // range.
    int m_parameterIndex;
};

// BinaryExpression::Evaluate has no case for And and Or, which end in its default branch. A value
// added here without a case of its own would give its right operand as a bool.
enum class BinaryOperation {
    Addition,
    Subtraction,
    Multiplication,
    Division,
    Exponent,
    And,
    Or,
    Equal,
    NotEqual,
    GreaterThan,
    GreaterThanOrEqual,
    LessThan,
    LessThanOrEqual,
    Question,
    Colon
};

/// Two operands and what is done with them. The left one is evaluated first, and only those that matter are.
class BinaryExpression : public IExpression {
public:
    BinaryExpression(BinaryOperation operation, Ref<IExpression> left, Ref<IExpression> right)
        : m_operation(operation), m_leftExpression(std::move(left)), m_rightExpression(std::move(right)) {}

    ExpressionResult Evaluate(const IExpressionContext& context) const override;

private:
    // Runs for Question only. If the right operand is a Colon node, it evaluates one of that
    // node's two operands instead of the node itself.
    ExpressionResult Choose(const IExpressionContext& context) const;

    BinaryOperation m_operation;
    // Evaluate uses the operands without a null check, so neither may be null.
    Ref<IExpression> m_leftExpression;
    Ref<IExpression> m_rightExpression;
};

/// The node of one operation.
template <BinaryOperation Operation>
class BinaryOperatorNode final : public BinaryExpression {
public:
    BinaryOperatorNode(Ref<IExpression> left, Ref<IExpression> right)
        : BinaryExpression(Operation, std::move(left), std::move(right)) {}
};

using AdditionOperator = BinaryOperatorNode<BinaryOperation::Addition>;
using SubtractionOperator = BinaryOperatorNode<BinaryOperation::Subtraction>;
using MultiplicationOperator = BinaryOperatorNode<BinaryOperation::Multiplication>;
using DivisionOperator = BinaryOperatorNode<BinaryOperation::Division>;
using ExponentOperator = BinaryOperatorNode<BinaryOperation::Exponent>;
using BooleanAndOperator = BinaryOperatorNode<BinaryOperation::And>;
using BooleanOrOperator = BinaryOperatorNode<BinaryOperation::Or>;
using BooleanEqualOperator = BinaryOperatorNode<BinaryOperation::Equal>;
using BooleanNotEqualOperator = BinaryOperatorNode<BinaryOperation::NotEqual>;
using BooleanGreaterThanOperator = BinaryOperatorNode<BinaryOperation::GreaterThan>;
using BooleanGreaterThanOrEqualOperator = BinaryOperatorNode<BinaryOperation::GreaterThanOrEqual>;
using BooleanLessThanOperator = BinaryOperatorNode<BinaryOperation::LessThan>;
using BooleanLessThanOrEqualOperator = BinaryOperatorNode<BinaryOperation::LessThanOrEqual>;
using ConditionalQuestionOperator = BinaryOperatorNode<BinaryOperation::Question>;
using ConditionalColonOperator = BinaryOperatorNode<BinaryOperation::Colon>;

/// The texts of its pieces, joined.
class ConcatenationOperator final : public IExpression {
public:
    explicit ConcatenationOperator(std::vector<Ref<IExpression>> pieces) : m_pieces(std::move(pieces)) {}

    ExpressionResult Evaluate(const IExpressionContext& context) const override;

private:
    // In the order in which their texts are joined.
    std::vector<Ref<IExpression>> m_pieces;
};

/// Minus its operand.
class NumericNegationOperator final : public IExpression {
public:
    explicit NumericNegationOperator(Ref<IExpression> right) : m_rightExpression(std::move(right)) {}

    ExpressionResult Evaluate(const IExpressionContext& context) const override {
        // The operand is read as a number first, so the result is a number whatever the operand's
        // type.
        return ExpressionResult::FromNumber(-m_rightExpression->Evaluate(context).AsNumber());
    }

private:
    Ref<IExpression> m_rightExpression;
};

/// "condition ? trueOption : falseOption", for trees that are built in code.
class ConditionalOperator final : public BinaryExpression {
public:
    // Builds the shape that BinaryExpression::Choose looks for, so only the chosen option is
    // evaluated.
    ConditionalOperator(Ref<IExpression> condition, Ref<IExpression> trueOption, Ref<IExpression> falseOption)
        : BinaryExpression(BinaryOperation::Question, std::move(condition),
                           Make<ConditionalColonOperator>(std::move(trueOption), std::move(falseOption))) {}
};

}  // namespace Brask
