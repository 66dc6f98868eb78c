/*
 * Turns a text into a tree of expression nodes by recursive descent. A Reader made for each call
 * eats the text from the front: it reads an operand, then takes binary operators as long as they
 * bind tightly enough, and recurses for each right operand. The operator tables of the parser say
 * what counts as an operator, and its validator says where a literal ends. Operators and validator
 * must therefore be set before the first parse. A null from any step travels up and makes the
 * whole result null.
 */
#include "services/game/expressions/expression_parser.h"

#include "core/numbers.h"
#include "services/game/expressions/expression_nodes.h"

namespace Brask {
namespace {

/// The node of a literal; null for a bad parameter index or a lone quote.
Ref<IExpression> LiteralNode(std::string_view token) {
    const String text = Trim(token);
    if (text.StartsWith("[") && text.EndsWith("]")) {
        // For "[12]" the size is 4, so two characters from position 1 are read: 12.
        auto index = TryParseInt(text.View().substr(1, text.Size() - 2));
        return index ? Make<ExpressionParameter>(*index) : nullptr;
    }
    if (text.StartsWith("\"") && text.EndsWith("\"")) {
        // A lone quote both starts and ends the text, and its size minus 2 would wrap around. The
        // forced string keeps a quoted "12" a text.
        return text.Size() > 1 ? Make<ExpressionConstant>(text.View().substr(1, text.Size() - 2), true) : nullptr;
    }
    return Make<ExpressionConstant>(text, false);
}

/// The least precedence of the operators inside a right operand. A symbol of two characters skips a level, so that
/// "a == b - c" is "(a == b) - c" while "a > b - c" is "a > (b - c)"; content relies on it.
int RightOperandPrecedence(const ParsedBinaryOperator& op) {
    const bool isLeft = op.Associativity == OperatorAssociativity::Left;
    // With level 4 and left associativity, a symbol of one character gives 5 and one of two gives
    // 6. An equal operator further right is then left to the caller, so "a - b - c" is "(a - b) -
    // c". Right associativity adds nothing, so equal operators nest to the right.
    return op.PrecedenceValue + (isLeft ? static_cast<int>(op.Symbol.Size()) : 0);
}

}  // namespace

/// One pass over one text. Each step gives null when the text is malformed.
class ExpressionParser::Reader {
public:
    Reader(const ExpressionParser& parser, std::string_view text) : m_parser(parser), m_rest(text) {}

    Ref<IExpression> ParseAll() {
        auto expression = ParseExpression(0);
        // Text left over, such as an unmatched ")", makes the whole text malformed.
        return m_rest.empty() ? expression : nullptr;
    }

private:
    Ref<IExpression> ParseExpression(int minPrecedence) {
        Ref<IExpression> result = ParseOperand(true);
        while (result) {
            // Blanks go before the operator is looked up, so that on return the callers can test
            // for ")" or the end of the text directly.
            SkipBlanks();
            const auto* op = m_parser.m_binaryOperators.GetMatchingOperatorForString(m_rest);
            // The operator stays in the text, for a caller with a lower limit to take.
            if (!op || op->PrecedenceValue < minPrecedence) break;
            Skip(*op);
            SkipBlanks();
            auto right = ParseExpression(RightOperandPrecedence(*op));
            result = right ? op->Consume(result, right) : nullptr;
        }
        return result;
    }

    Ref<IExpression> ParseOperand(bool takesPostfix) {
        // Groups and prefixed operands count as well as what they contain, so "(1)" uses two of
        // the allowed operands. This also bounds a long run of prefixes or brackets.
        if (m_rest.empty() || ++m_operandCount > MaxOperands) return nullptr;
        if (const auto* prefix = m_parser.m_prefixUnaryOperators.GetMatchingOperatorForString(m_rest)) {
            return ParsePrefixed(*prefix);
        }
        auto operand = StartsGroup() ? ParseGroup() : ParseLiteral();
        const auto* postfix = operand && takesPostfix ? TakePostfix() : nullptr;
        return postfix ? postfix->Consume(operand) : operand;
    }

    Ref<IExpression> ParsePrefixed(const ParsedPrefixUnaryOperator& prefix) {
        Skip(prefix);
        SkipBlanks();
        // The postfix is left alone here, because the two precedences below decide which operator
        // applies first.
        auto operand = ParseOperand(false);
        if (!operand) return nullptr;
        const auto* postfix = TakePostfix();
        if (!postfix) return prefix.Consume(operand);
        // A higher prefix applies first, as in "(-a)!"; on a tie the postfix does, as in "-(a!)".
        return prefix.PrecedenceValue > postfix->PrecedenceValue ? postfix->Consume(prefix.Consume(operand))
                                                                 : prefix.Consume(postfix->Consume(operand));
    }

    bool StartsGroup() const {
        const size_t first = m_rest.find_first_not_of(' ');
        return first != m_rest.npos && m_rest[first] == '(';
    }

    Ref<IExpression> ParseGroup() {
        // StartsGroup has made sure that only blanks stand before the "(", so they are dropped
        // with it.
        m_rest.remove_prefix(m_rest.find('(') + 1);
        auto inner = ParseExpression(0);
        if (!m_rest.starts_with(')')) return nullptr;
        m_rest.remove_prefix(1);
        return inner;
    }

    Ref<IExpression> ParseLiteral() {
        const size_t length = m_parser.VariableValidator->GetLength(
            m_rest, [this](std::string_view text) { return m_parser.DoesStringMatchOperator(text); });
        const std::string_view token = m_rest.substr(0, length);
        // The token's own size is used because substr cuts a length that goes past the end, while
        // remove_prefix must not exceed it.
        m_rest.remove_prefix(token.size());
        return token.empty() ? nullptr : LiteralNode(token);
    }

    const ParsedPostfixUnaryOperator* TakePostfix() {
        const auto* postfix = m_parser.m_postfixUnaryOperators.GetMatchingOperatorForString(m_rest);
        if (postfix) Skip(*postfix);
        return postfix;
    }

    void Skip(const ParsedOperator& op) { m_rest.remove_prefix(op.Symbol.Size()); }
    // When only blanks are left the search gives npos, which min turns into the whole size.
    void SkipBlanks() { m_rest.remove_prefix(std::min(m_rest.find_first_not_of(' '), m_rest.size())); }

    const ExpressionParser& m_parser;
    std::string_view m_rest;
    int m_operandCount = 0;
};

void ExpressionParser::AddOperator(ParsedBinaryOperator op) {
    // The order of adding matters: after a postfix "!", a binary "!=" is dropped because it starts
    // with "!".
    if (!m_postfixUnaryOperators.GetMatchingOperatorForString(op.Symbol)) m_binaryOperators.AddOperator(std::move(op));
}

void ExpressionParser::AddOperator(ParsedPostfixUnaryOperator op) {
    if (!m_binaryOperators.GetMatchingOperatorForString(op.Symbol)) m_postfixUnaryOperators.AddOperator(std::move(op));
}

void ExpressionParser::AddOperator(ParsedPrefixUnaryOperator op) {
    // No check is needed against binary operators: a prefix is looked up only where an operand
    // starts, so "-" can be both.
    m_prefixUnaryOperators.AddOperator(std::move(op));
}

Ref<IExpression> ExpressionParser::TryParseExpression(std::string_view expressionText) const {
    // ParseLiteral uses the validator unchecked, so nothing can be parsed without one.
    return VariableValidator ? Reader(*this, expressionText).ParseAll() : nullptr;
}

bool ExpressionParser::DoesStringMatchOperator(std::string_view text) const {
    return m_binaryOperators.GetMatchingOperatorForString(text) ||
           m_prefixUnaryOperators.GetMatchingOperatorForString(text) ||
           m_postfixUnaryOperators.GetMatchingOperatorForString(text);
}

}  // namespace Brask
