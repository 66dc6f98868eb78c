#pragma once

#include "services/game/expressions/basic_expression_parser.h"

namespace Brask {

/// A text cut at its first embedded expression. The two texts are views into it.
struct ExpressionExtractionResult {
    std::string_view LeadingText;
    Ref<IExpression> Expression;
    std::string_view FollowingText;
};

/// Parses localized texts that embed expressions, such as "${[0]} ${[0] == 1 ? ship : ships}".
class LocExpressionParser final : public BasicExpressionParser {
public:
    static constexpr std::string_view EXPRESSION_DELIMITER_START = "${";
    static constexpr std::string_view EXPRESSION_DELIMITER_END = "}";

    /// The whole text as one expression; null unless its first "${" starts a sound one. From a later unsound one on,
    /// the text stays as it is written.
    Ref<IExpression> TryParseLocString(std::string_view locString) const;
    std::optional<ExpressionExtractionResult> TryExtractExpressionFromLocString(std::string_view locString) const;
};

}  // namespace Brask
