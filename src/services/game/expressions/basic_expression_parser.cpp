/*
 * Configures the general ExpressionParser for the content language and caches what it parses. The
 * constructor supplies the validator, which measures how many characters a literal takes, and the
 * operators, each with a precedence and the node type it builds. TryGetOrParseExpression then
 * answers from the cache or parses and stores the result.
 */
#include "services/game/expressions/basic_expression_parser.h"

#include "services/game/expressions/expression_nodes.h"

namespace Brask {
namespace {

// The order is the precedence, since the values are cast to int: moving a line regroups existing
// content. As ":" binds tighter than "?", a ? b : c becomes a ? (b : c), and the question node
// receives the colon node as its right operand.
enum class OperatorPrecedence {
    BooleanLogic,
    ConditionalQuestion,
    ConditionalColon,
    NumericComparisons,
    Subtraction,
    Addition,
    Multiplication,
    Division,
    Exponent
};

template <class Node>
ParsedBinaryOperator BasicBinaryOperator(String symbol, OperatorPrecedence precedence,
                                         OperatorAssociativity associativity = OperatorAssociativity::Left) {
    return {{std::move(symbol), static_cast<int>(precedence), associativity},
            [](Ref<IExpression> left, Ref<IExpression> right) -> Ref<IExpression> { return Make<Node>(left, right); }};
}

// Counts from the start of the text, leading blanks included: "ship : ships" gives 4 and " ab c"
// gives 3.
size_t VariableLength(std::string_view text, const IVariableValidator::OperatorCheck& isOperator) {
    bool hasBegun = false, inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char character = text[i];
        if (character == ' ' || character == '\t') {
            if (hasBegun && !inQuotes) return i;
            continue;
        }
        if (character == '(' || character == ')' || isOperator(text.substr(i))) return i;
        // The first quote only sets the flag; the second ends the literal and is counted in it, so
        // "a b" with its quotes has length 5.
        if (character == '"' && std::exchange(inQuotes, true)) return i + 1;
        hasBegun = true;
    }
    return text.size();
}

/// This is what makes the minus of "-5" part of a literal.
size_t NumberLength(std::string_view text) {
    // When every character fits, the search gives npos, which the minimum turns into the text's
    // size.
    return std::min(text.find_first_not_of("0123456789-."), text.size());
}

}  // namespace

size_t BasicVariableValidator::GetLength(std::string_view text, const OperatorCheck& isOperator) const {
    const size_t length = VariableLength(text, isOperator);
    // For "-5" the first measure stops at the minus and gives 0, so the number measure decides and
    // gives 2.
    return length > 0 ? length : NumberLength(text);
}

BasicExpressionParser::BasicExpressionParser() {
    using enum OperatorPrecedence;
    m_parser.VariableValidator = Make<BasicVariableValidator>();
    // "&&" and "||" share one precedence and group from the left, so a || b && c means (a || b) &&
    // c.
    m_parser.AddOperator(BasicBinaryOperator<BooleanAndOperator>("&&", BooleanLogic));
    m_parser.AddOperator(BasicBinaryOperator<BooleanOrOperator>("||", BooleanLogic));
    m_parser.AddOperator(BasicBinaryOperator<BooleanEqualOperator>("==", NumericComparisons));
    m_parser.AddOperator(BasicBinaryOperator<BooleanNotEqualOperator>("!=", NumericComparisons));
    m_parser.AddOperator(BasicBinaryOperator<BooleanGreaterThanOperator>(">", NumericComparisons));
    m_parser.AddOperator(BasicBinaryOperator<BooleanGreaterThanOrEqualOperator>(">=", NumericComparisons));
    m_parser.AddOperator(BasicBinaryOperator<BooleanLessThanOperator>("<", NumericComparisons));
    m_parser.AddOperator(BasicBinaryOperator<BooleanLessThanOrEqualOperator>("<=", NumericComparisons));
    // Grouping from the right makes 2 ^ 3 ^ 2 equal 2 ^ 9 = 512.
    m_parser.AddOperator(BasicBinaryOperator<ExponentOperator>("^", Exponent, OperatorAssociativity::Right));
    m_parser.AddOperator(BasicBinaryOperator<DivisionOperator>("/", Division));
    m_parser.AddOperator(BasicBinaryOperator<MultiplicationOperator>("*", Multiplication));
    m_parser.AddOperator(BasicBinaryOperator<AdditionOperator>("+", Addition));
    m_parser.AddOperator(BasicBinaryOperator<SubtractionOperator>("-", Subtraction));
    m_parser.AddOperator(BasicBinaryOperator<ConditionalQuestionOperator>("?", ConditionalQuestion));
    m_parser.AddOperator(BasicBinaryOperator<ConditionalColonOperator>(":", ConditionalColon));
    m_cache.Reserve(100);
}

Ref<IExpression> BasicExpressionParser::TryParseExpression(std::string_view contents) const {
    return m_parser.TryParseExpression(contents);
}

Ref<IExpression> BasicExpressionParser::TryGetOrParseExpression(std::string_view contents) {
    // Find gives a pointer to the entry, so a stored null expression still counts as known and a
    // malformed text is not parsed again.
    if (const auto* known = m_cache.Find(contents)) return *known;
    return m_cache.Add(contents, TryParseExpression(contents));
}

}  // namespace Brask
