#pragma once

#include <functional>

#include "services/game/expressions/expression.h"

namespace Brask {

enum class OperatorAssociativity { Left, Right };

/// An operator as it is written.
struct ParsedOperator {
    String Symbol;
    int PrecedenceValue = 0;
    OperatorAssociativity Associativity = OperatorAssociativity::Left;
};

// `Consume` makes the operator's node from its operands.
struct ParsedBinaryOperator : ParsedOperator {
    Ref<IExpression> (*Consume)(Ref<IExpression> left, Ref<IExpression> right);
};
struct ParsedPrefixUnaryOperator : ParsedOperator {
    Ref<IExpression> (*Consume)(Ref<IExpression> right);
};
struct ParsedPostfixUnaryOperator : ParsedOperator {
    Ref<IExpression> (*Consume)(Ref<IExpression> left);
};

/// The operators of one kind.
template <class T>
class OperatorStorage {
public:
    void AddOperator(T op) { m_operators.push_back(std::move(op)); }

    /// The longest operator that the text starts with, the earliest added among equals; or null.
    const T* GetMatchingOperatorForString(std::string_view text) const {
        const T* best = nullptr;
        for (const T& op : m_operators) {
            if (text.starts_with(op.Symbol.View()) && (!best || op.Symbol.Size() > best->Symbol.Size())) best = &op;
        }
        return best;
    }

private:
    std::vector<T> m_operators;
};

/// Knows where a literal ends.
class IVariableValidator : public Object {
public:
    /// Tells whether a text starts with an operator.
    using OperatorCheck = std::function<bool(std::string_view text)>;

    /// The length of the literal that the text starts with, or 0.
    virtual size_t GetLength(std::string_view text, const OperatorCheck& isOperator) const = 0;
};

/// A precedence-climbing parser that knows no operator by itself.
class ExpressionParser {
public:
    /// A text with more operands and groups fails to parse. This bounds the recursion of parsing and evaluating.
    static constexpr int MaxOperands = 500;

    /// A binary operator that would read as a postfix one is ignored, and the other way round.
    void AddOperator(ParsedBinaryOperator op);
    void AddOperator(ParsedPostfixUnaryOperator op);
    void AddOperator(ParsedPrefixUnaryOperator op);

    /// Null for a malformed text.
    Ref<IExpression> TryParseExpression(std::string_view expressionText) const;
    /// Whether the text starts with an operator of any kind.
    bool DoesStringMatchOperator(std::string_view text) const;

    Ref<IVariableValidator> VariableValidator;

private:
    class Reader;

    OperatorStorage<ParsedBinaryOperator> m_binaryOperators;
    OperatorStorage<ParsedPrefixUnaryOperator> m_prefixUnaryOperators;
    OperatorStorage<ParsedPostfixUnaryOperator> m_postfixUnaryOperators;
};

}  // namespace Brask
