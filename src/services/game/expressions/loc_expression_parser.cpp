/*
 * Splits a localized text into plain pieces and embedded expressions, and joins them into one node
 * that gives the finished text.
 */
#include "services/game/expressions/loc_expression_parser.h"

#include "services/game/expressions/expression_nodes.h"

namespace Brask {

Ref<IExpression> LocExpressionParser::TryParseLocString(std::string_view locString) const {
    std::vector<Ref<IExpression>> pieces;
    auto addText = [&](std::string_view text) {
        if (!text.empty()) pieces.push_back(Make<ExpressionConstant>(text, false));
    };
    while (auto step = TryExtractExpressionFromLocString(locString)) {
        addText(step->LeadingText);
        pieces.push_back(step->Expression);
        locString = step->FollowingText;
    }
    // This test must come before the remaining text is added, or a text without expressions would
    // not give null.
    if (pieces.empty()) return nullptr;
    addText(locString);
    // A lone expression is returned unjoined and keeps its type, so "${[0] == 1}" gives a bool.
    if (pieces.size() == 1) return pieces.front();
    return Make<ConcatenationOperator>(std::move(pieces));
}

std::optional<ExpressionExtractionResult> LocExpressionParser::TryExtractExpressionFromLocString(
    std::string_view locString) const {
    const size_t start = locString.find(EXPRESSION_DELIMITER_START);
    if (start == locString.npos) return std::nullopt;
    const std::string_view rest = locString.substr(start + EXPRESSION_DELIMITER_START.size());
    // The first "}" ends the expression, even inside quotes. "Hi ${[0]}!" is cut into "Hi ", "[0]"
    // and "!".
    const size_t end = rest.find(EXPRESSION_DELIMITER_END);
    auto expression = end == rest.npos ? nullptr : TryParseExpression(rest.substr(0, end));
    if (!expression) return std::nullopt;
    return {{locString.substr(0, start), expression, rest.substr(end + EXPRESSION_DELIMITER_END.size())}};
}

}  // namespace Brask
