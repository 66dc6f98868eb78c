// Parses arbitrary text as an expression and as a localized text, and evaluates whatever parses. Neither may throw.

#include "services/game/expressions/loc_expression_parser.h"

using namespace Brask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto parser = Make<LocExpressionParser>();
    static const ExpressionContext context("", {1, 2.5f, true, "text", "-1e38", nullptr, INT64_MIN, 0.5});
    const std::string_view text = AsText({data, size});
    for (const auto& expression : {parser->TryParseExpression(text), parser->TryParseLocString(text)}) {
        if (expression) expression->Evaluate(context).AsString();
    }
    return 0;
}
