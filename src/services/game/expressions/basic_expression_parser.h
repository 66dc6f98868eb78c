#pragma once

#include "services/game/expressions/expression_parser.h"

namespace Brask {

/// Literals are words, quoted texts, "[n]" and numbers. Operators and parentheses end one even inside quotes.
class BasicVariableValidator final : public IVariableValidator {
public:
    size_t GetLength(std::string_view text, const OperatorCheck& isOperator) const override;
};

/// The language in which content writes conditions and computed texts, such as `[0] == 1 ? ship : ships`.
///
/// From the loosest to the tightest: "&&" and "||"; "?"; ":"; the comparisons; "-"; "+"; "*"; "/"; "^". So 10 - 4 + 1
/// is 5. Main thread only.
class BasicExpressionParser : public Object {
public:
    BasicExpressionParser();

    /// Null for a malformed text.
    Ref<IExpression> TryParseExpression(std::string_view contents) const;
    /// The same, but each distinct text is parsed once, a malformed one too.
    Ref<IExpression> TryGetOrParseExpression(std::string_view contents);
    /// How many distinct texts the cache holds, well-formed or not.
    int CachedTextCount() const { return m_cache.Count(); }

private:
    ExpressionParser m_parser;
    Map<String, Ref<IExpression>> m_cache;
};

/// Hands out the parser whose cache all screens share.
class IBasicExpressionParserService : public virtual Object {
public:
    virtual Ref<BasicExpressionParser> GetExpressionParser() const = 0;
};

/// Owns the shared parser.
class BasicExpressionParserService final : public IBasicExpressionParserService {
public:
    Ref<BasicExpressionParser> GetExpressionParser() const override { return m_basicExpressionParser; }

private:
    Ref<BasicExpressionParser> m_basicExpressionParser = Make<BasicExpressionParser>();
};

}  // namespace Brask
