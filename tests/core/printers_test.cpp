#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/enum.h"
#include "core/json.h"
#include "core/string.h"

namespace Brask {
namespace {

BRASK_ENUM(Side, Left, Right = 4);

// A failed comparison says what both sides hold: our text and JSON as text, quoted, and the C string they are compared
// with as text too rather than its address; an enumeration by its member's name, or its number where it has none.
TEST(PrintersTest, AFailedComparisonSaysWhatEachSideHolds) {
    const char* wanted = "wanted";
    const String held = "held";
    const Json json = "held";
    const struct {
        const char* Name;
        std::function<void()> Compare;
        const char* Says;
    } cases[] = {
        {"a text", [&] { EXPECT_EQ(held, wanted); }, "Which is: \"held\""},
        {"a C string beside a text", [&] { EXPECT_EQ(held, wanted); }, "Which is: \"wanted\""},
        {"a null text", [&] { EXPECT_EQ(String(), wanted); }, "Which is: null"},
        {"a C string beside JSON", [&] { EXPECT_EQ(json, wanted); }, "Which is: \"wanted\""},
        {"JSON that is not UTF-8", [&] { EXPECT_EQ(Json(std::string("\xff")), wanted); }, "Which is: \"\xEF\xBF\xBD\""},
        {"a C string beside a view", [&] { EXPECT_EQ(held.View(), wanted); }, "Which is: \"wanted\""},
        {"a named member", [&] { EXPECT_EQ(Side::Right, Side::Left); }, "Which is: Right"},
        {"an undeclared value", [&] { EXPECT_EQ(static_cast<Side>(3), Side::Left); }, "Which is: 3"},
    };
    for (const auto& [name, compare, says] : cases) {
        SCOPED_TRACE(name);
        EXPECT_NONFATAL_FAILURE(compare(), says);
    }
}

}  // namespace
}  // namespace Brask
