/*
 * Runs texts through the expression parsers and compares, as text, what the resulting trees
 * evaluate to. One helper evaluates a tree against fixed arguments and turns a refused text into a
 * marker, so results and refusals fit in the same tables. The grammar has rules of its own, and
 * the tables record them where they differ from usual arithmetic.
 */
#include <gtest/gtest.h>

#include "services/game/expressions/expression_nodes.h"
#include "services/game/expressions/loc_expression_parser.h"

namespace Brask {
namespace {

using Case = std::pair<const char*, const char*>;

// Arguments are reached by place: [0] is 1, [1] is 2.5, [2] is true, [3] is abc, [4] is 3 and [5]
// is 7. A place beyond them, such as [9], is not malformed and counts as 0 in a sum.
String TextOf(const Ref<IExpression>& expression) {
    const ExpressionContext context("", {1, 2.5f, true, "abc", int64_t{3}, uint64_t{7}});
    return expression ? expression->Evaluate(context).AsString() : "<malformed>";
}

TEST(Expression, FollowsItsOwnPrecedenceAndTruthRules) {
    // + binds tighter than -, so 10 - 4 + 1 is 10 - 5. So does >=: 3 >= 2.5 is true, counts as 1,
    // and less 1 gives 0, whereas > waits for the subtraction. || goes before &&. ? : groups from
    // the left: true ? a : false gives a, which is not true, so the result is c.
    const Case cases[] = {
        {"2 ^ 3 ^ 2", "512"},
        {"10 - 4 + 1", "5"},
        {"8 / 2 / 2", "2"},
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"( (1 + 2) ) * -5", "-15"},
        {"[4] > [1] - 1", "True"},
        {"[4] >= [1] - 1", "0"},
        {"[0] == 1 ? one : many", "one"},
        {"[4] == 1 ? one : many", "many"},
        {"true || true && false", "False"},
        {"true ? a : false ? b : c", "c"},
        {"a ? b", "b"},
        {"a : b", "b"},
        {"\"a b\"", "a b"},
        {"\"a-b\"", "0"},  // cut at the operator: "a minus b", two words of number 0
        {"abc == \"abc\"", "True"},
        {"[3] == 0", "True"},
        {"[3] != ABC", "True"},
        {"\"1\" + 1", "11"},
        {"true + true", "truetrue"},
        {"[2] + [2]", "TrueTrue"},
        {"[9] + 1", "1"},
        {"1 ? y : n", "n"},
        {"2 - 1 ? y : n", "y"},
        {"1 + 1 ? y : n", "n"},
        {"0 / 0 == 0 / 0", "True"},
        {"1.5 * 1e3", "1500"},
        {"[2] == true", "True"},
        {"[2] == false", "False"},
        {"false && true", "False"},  // the left side decides, whatever the right
        {"2 <= 2", "True"},
        {"3 <= 2", "False"},
        {"[5] + 1", "8"},
        {"  ", ""},
    };
    auto parser = Make<BasicExpressionParser>();
    for (auto [text, expected] : cases) EXPECT_EQ(TextOf(parser->TryParseExpression(text)), expected) << text;
}

TEST(Expression, RefusesMalformedAndEndlessTexts) {
    auto parser = Make<BasicExpressionParser>();
    for (const char* text : {"", "1 +", "-a", "a b", "()", "(1", "1)", "max(1,2)", "[x]", "[]", "[9999999999]", "\""}) {
        EXPECT_FALSE(parser->TryParseExpression(text)) << text;
    }
    // Both texts are well formed, but 100,000 brackets deep or 100,000 terms long, and either is
    // refused.
    EXPECT_FALSE(parser->TryParseExpression(std::string(100'000, '(') + "1" + std::string(100'000, ')')));
    EXPECT_FALSE(parser->TryParseExpression(Join("+", std::vector<String>(100'000, "1"))));
}

TEST(Expression, CacheGivesTheSameTreeAgainAndKeepsAFailureAsOne) {
    auto parser = Make<BasicExpressionParser>();
    auto first = parser->TryGetOrParseExpression("1 + 1");
    EXPECT_EQ(TextOf(first), "2");
    EXPECT_TRUE(first == parser->TryGetOrParseExpression("1 + 1"));
    EXPECT_EQ(parser->CachedTextCount(), 1);
    // A malformed text is kept as a failure, so that the binders that show it never parse it again.
    for (int again = 0; again < 3; ++again) EXPECT_FALSE(parser->TryGetOrParseExpression("1 +")) << again;
    // Three tries of the same bad text added one entry.
    EXPECT_EQ(parser->CachedTextCount(), 2);
    EXPECT_FALSE(parser->TryGetOrParseExpression("")) << "the empty text too";
    EXPECT_EQ(parser->CachedTextCount(), 3);
}

TEST(Expression, UnaryOperatorsBindByPrecedence) {
    // The postfix operator squares at precedence 1. A prefix at 2 takes the 3 first, (-3) * (-3) =
    // 9; at 0 it takes the square, -(3 * 3) = -9.
    for (auto [prefixPrecedence, expected] : {std::pair{2, "9"}, {0, "-9"}}) {
        using Node = Ref<IExpression>;
        ExpressionParser parser;
        parser.VariableValidator = Make<BasicVariableValidator>();
        parser.AddOperator(ParsedPrefixUnaryOperator{{"~", prefixPrecedence},
                                                     [](Node x) -> Node { return Make<NumericNegationOperator>(x); }});
        parser.AddOperator(
            ParsedPostfixUnaryOperator{{"'", 1}, [](Node x) -> Node { return Make<MultiplicationOperator>(x, x); }});
        EXPECT_EQ(TextOf(parser.TryParseExpression("~3'")), expected);
        EXPECT_EQ(TextOf(parser.TryParseExpression("3'")), "9");
        EXPECT_EQ(TextOf(parser.TryParseExpression("~3")), "-3");
        EXPECT_FALSE(parser.TryParseExpression("~")) << "an operator without its operand";
    }
}

TEST(LocExpression, JoinsTextAndExpressions) {
    // Text outside the braces stays text, so 007 keeps its zeros. From a piece that does not parse
    // onwards, the rest is left as it stands, even a later good piece. A text without a complete
    // piece gives no expression.
    const Case cases[] = {
        {"You have ${[1]} ships", "You have 2.5 ships"},
        {"007${[4] * 2}${[2]}", "0076True"},
        {"A ${[0]} B ${bad ( } C ${[0]}", "A 1 B ${bad ( } C ${[0]}"},
        {"${[2]}", "True"},
        {"plain", "<malformed>"},
        {"${[0]", "<malformed>"},
    };
    auto parser = Make<LocExpressionParser>();
    for (auto [text, expected] : cases) EXPECT_EQ(TextOf(parser->TryParseLocString(text)), expected) << text;
}

}  // namespace
}  // namespace Brask
