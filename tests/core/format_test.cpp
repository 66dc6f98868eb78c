#include "core/format.h"

#include <gmock/gmock.h>

#include "core/date_time.h"
#include "core/numbers.h"
#include "core/pattern.h"

namespace Brask {
namespace {

BRASK_ENUM(Side, Left, Right = 1 << 2, Both = Left | Right | 0x10, Below = -1);

TEST(Format, WritesValuesByPattern) {
    const DateTime date(2024, 2, 29, 15, 4, 5, 60);
    const std::tuple<const char*, Value, const char*> cases[] = {
        {"{{{0}}}", 5, "{5}"},
        {"[{0,4}|{0,-4}]", "é", "[   é|é   ]"},
        {"{0}", true, "True"},
        {"{0}", nullptr, ""},
        {"{0}", 0.1f, "0.1"},
        {"{0}", 1.0f / 3, "0.3333333"},
        {"{0}", 3.4e38f, "3.4E+38"},
        {"{0}", 0.0001, "0.0001"},
        {"{0}", 0.00001, "1E-05"},
        {"{0:n0}", INT64_MIN, "-9,223,372,036,854,775,808"},
        {"{0:n3}", 1234.5, "1,234.500"},
        {"{0:n0}", 999.5, "1,000"},
        {"{0:F1}", 0.25f, "0.3"},
        {"{0:F1}", -0.04, "0.0"},
        {"{0:X2}", 10, "0A"},
        {"{0:x}", -1, "ffffffff"},
        {"{0:d3}", -7, "-007"},
        {"{0:c}", 1234.5, "¤1,234.50"},
        {"{0:00}", 123, "123"},
        {"{0:00}", 0, "00"},
        {"{0:0.##}", 2.004, "2"},
        {"{0:0.##}", 0.056, "0.06"},
        {"{0:#,0.0}", -1234567.89, "-1,234,567.9"},
        {"{0:0.#%}", 0.125, "12.5%"},
        {"{0:+#;-#;0}", 3, "+3"},
        {"{0:+#;-#;0}", -3, "-3"},
        {"{0:+#;-#;0}", -0.2, "0"},
        {"{0} {0:d}", Side::Both, "Both 20"},
        {"{0}", static_cast<Side>(9), "9"},
        {"{0:yyyy/MM/dd HH:mm:ss}", date, "2024/02/29 15:04:05"},
        {"{0:ddd d MMM, h:mm tt}", date.AddYears(1), "Fri 28 Feb, 3:04 PM"},
        {"{0:c}", TimeSpan::FromHours(-25.5), "-1.01:30:00"},
    };
    for (const auto& [pattern, value, expected] : cases) EXPECT_EQ(Format(pattern, value), expected) << pattern;
    EXPECT_EQ(Format(Culture::FromName("de-DE"), "{0:n1} {1:d}", 1234.5, date), "1.234,5 29.02.2024");
}

TEST(Format, RefusesBadPatterns) {
    for (const char* pattern :
         {"{", "}", "{0", "{}", "{1}", "{-1}", "{a}", "{0,x}", "{0:q}", "{0:d}", "{0:n9999999999}"}) {
        EXPECT_THROW(Format(pattern, 1.5), FormatError) << pattern;
    }
}

TEST(DateTime, ParsesOffsetsAndSaturates) {
    EXPECT_EQ(DateTime::TryParse("2024-03-01T01:30:00.25+02:00"), DateTime(2024, 2, 29, 23, 30, 0, 250));
    EXPECT_FALSE(DateTime::TryParse("2023-02-29"));
    EXPECT_EQ(DateTime::FromUnixMilliseconds(INT64_MAX).Year(), 9999);
    EXPECT_EQ(DateTime(2001, 9, 9, 1, 46, 40).ToUnixSeconds(), 1'000'000'000);
}

TEST(Numbers, NeverOverflow) {
    EXPECT_EQ(ToInt(UnsetFloat), INT32_MAX);
    EXPECT_EQ(ToLong(-UnsetDouble), INT64_MIN);
    EXPECT_EQ(ToInt(std::nanf("")), 0);
    EXPECT_EQ(Divide(UnsetInt, -1), UnsetInt);
    EXPECT_THROW(Divide(1, 0), DivideByZeroError);
    EXPECT_FALSE(TryParseInt("2147483648"));
}

TEST(String, CutsFallOnWholeCharacters) {
    EXPECT_EQ(String("aé😀").Substring(0, 2), "a");
    EXPECT_EQ(TruncateUtf16("aé😀", 3), "aé");
    EXPECT_EQ(FromUtf16(ToUtf16("aé😀\xFF")), "aé😀\uFFFD");
    EXPECT_EQ(Pattern("x*").Replace("éxb", "-"), "-é--b-");
}

}  // namespace
}  // namespace Brask
