/*
 * Checks how values become text and how text and numbers are read back: format patterns, plural
 * forms, dates, JSON, numeric limits and cuts in Unicode text. The larger tests walk a table whose
 * middle column is a Value, which carries each row's type into Format, so one loop covers
 * integers, floats, dates, enumerations and characters. Format without a Culture follows the
 * invariant one; the overload that takes a Culture changes separators, date order and plural
 * rules. A bad pattern throws FormatError, while a number conversion that would overflow stops at
 * the nearest limit.
 */
#include "core/format.h"

#include <gmock/gmock.h>

#include "core/date_time.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/pattern.h"

namespace Brask {
namespace {

// Left is 0 and Right is 4, so Both is 0 | 4 | 16 = 20, which is what {0:d} prints for it below.
BRASK_ENUM(Side, Left, Right = 1 << 2, Both = Left | Right | 0x10, Below = -1);

TEST(Format, WritesValuesByPattern) {
    // The last argument is milliseconds, which none of the date patterns below print.
    const DateTime date(2024, 2, 29, 15, 4, 5, 60);
    // The stored type decides the digits: -1 in hex has eight as an int and sixteen as an int64_t,
    // and 1.0f / 3 stops at float precision. Halves round away from zero, so 0.25f gives 0.3 and
    // 999.5 carries over to 1,000. A negative number that rounds to zero loses its sign, as -0.04
    // does, and in a pattern with three sections it takes the third: -0.2 gives "0", not "-0".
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
        {"{0:x}", int64_t(-1), "ffffffffffffffff"},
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
        {"{0}", date, "02/29/2024 15:04:05"},
        {"{0:D}", date, "Thursday, 29 February 2024"},
        {"{0:t}", date, "15:04"},
        {"{0:T}", date, "15:04:05"},
        {"{0:g}", date, "02/29/2024 15:04"},
        {"{0:s}", date, "2024-02-29T15:04:05"},
        {"{0:yy MMMM}", date, "24 February"},
        {"{0:h tt}", DateTime(2024, 2, 29, 9, 0, 0), "9 AM"},
        {"{0:H\\h}", date, "15h"},
        {"{0:c}", TimeSpan::FromHours(-25.5), "-1.01:30:00"},
        {"{0}", 'A', "A"},
        {"{0}", U'é', "é"},
        {"{0:X2}", 'A', "41"},
        {"{0}", UINT64_MAX, "18446744073709551615"},
        {"{0:n0}", UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& [pattern, value, expected] : cases) EXPECT_EQ(Format(pattern, value), expected) << pattern;
    // German swaps the two separators and puts the day first, in the number and the date alike.
    EXPECT_EQ(Format(Culture::FromName("de-DE"), "{0:n1} {1:d}", 1234.5, date), "1.234,5 29.02.2024");
}

TEST(Format, ChoosesAPluralFormByTheCulturesRules) {
    constexpr const char* points = "{0} {0:one:point|other:points}";
    // The sign does not affect the form, so -1 is singular, but a fraction such as 1.5 takes
    // "other". In Polish 22 goes with 3 because its last digit counts, while 5 belongs to "many".
    const std::tuple<const char*, Value, const char*> cases[] = {
        {"", 1, "1 point"},
        {"", 0, "0 points"},
        {"", 2, "2 points"},
        {"", int64_t(-1), "-1 point"},
        {"", 1.5, "1.5 points"},
        // Polish has a form for a few and one for many; a pattern without them falls back on "other".
        {"pl-PL", 3, "3 punkty"},
        {"pl-PL", 5, "5 punktów"},
        {"pl-PL", 22, "22 punkty"},
    };
    for (const auto& [culture, value, expected] : cases) {
        const std::string_view pattern = *culture ? "{0} {0:one:punkt|few:punkty|many:punktów|other:punktu}" : points;
        EXPECT_EQ(Format(Culture::FromName(culture), pattern, value), expected) << culture << " " << value.ToDouble();
    }
    EXPECT_EQ(Format("{0} {0:one:point|other:points}", 1), "1 point") << "the invariant culture counts as English";
    // A number already written as text, as a label hands its bound value on, keeps its plural; other text counts as
    // many.
    EXPECT_EQ(Format("{0} {0:one:point|other:points}", String("1")), "1 point");
    EXPECT_EQ(Format("{0} {0:one:point|other:points}", String("1,001")), "1,001 points");
    // The dot groups digits in German, so this text is a thousand and not one.
    EXPECT_EQ(Format(Culture::FromName("de-DE"), "{0:one:Punkt|other:Punkte}", String("1.000")), "Punkte");
    EXPECT_EQ(Format("{0:one:point|other:points}", String("—")), "points");
    EXPECT_EQ(Format(Culture::FromName("pl-PL"), "{0:one:punkt|other:punktu}", 5), "punktu");
}

TEST(Value, KeepsCharactersAndUnsignedNumbersApart) {
    const Value letter = 'A';
    EXPECT_EQ(letter.GetKind(), Value::Kind::Char);
    EXPECT_FALSE(letter.IsNumber());
    // The code of 'A' is 65, yet a character and a number are never equal here, even though
    // ToInt64 gives that code.
    EXPECT_NE(letter, Value(65));
    EXPECT_EQ(letter.ToInt64(), 65);

    const Value largest = UINT64_MAX;
    EXPECT_EQ(largest.GetKind(), Value::Kind::ULong);
    EXPECT_TRUE(largest.IsNumber());
    // A plain C++ comparison would convert -1 to UINT64_MAX and call the two equal, so equality
    // has to take the sign into account.
    EXPECT_NE(largest, Value(-1));
    EXPECT_NE(largest, Value(int64_t(-1)));
    // TryAs reports a number that does not fit, whereas ToInt64 clamps it to the largest signed
    // value.
    EXPECT_EQ(largest.TryAs<int64_t>(), std::nullopt);
    EXPECT_EQ(largest.ToInt64(), INT64_MAX);
    EXPECT_EQ(largest.ToDouble(), 18446744073709551615.0);
    // Where they fit, a size and a signed count still read as each other.
    EXPECT_EQ(Value(size_t(5)), Value(int64_t(5)));
    EXPECT_EQ(Value(size_t(5)).As<int64_t>(), 5);
    EXPECT_EQ(Value(int64_t(5)).As<uint64_t>(), 5u);
    EXPECT_EQ(Value(int64_t(-5)).TryAs<uint64_t>(), std::nullopt);

    // Stored as they were: a character as its code, an unsigned number in full.
    EXPECT_EQ(PrintJson(ToJson(letter)), "65");
    EXPECT_EQ(PrintJson(ToJson(largest)), "18446744073709551615");
    // The number is above INT64_MAX, so reading it back as a signed integer or a double would lose
    // its value.
    EXPECT_EQ(FromJson<Value>(ParseJson("18446744073709551615")), largest);
    EXPECT_EQ(FromJson<Value>(ParseJson("7")), Value(7));
}

TEST(Format, RefusesBadPatterns) {
    // These are tried with 1.5, which is why {0:d} is among them: it takes whole numbers. A plural
    // pattern must have an "other" form, since that is what a missing form falls back on.
    for (const char* pattern : {"{", "}", "{0", "{}", "{1}", "{-1}", "{a}", "{0,x}", "{0:q}", "{0:d}",
                                "{0:n9999999999}", "{0:one:a|few:b}", "{0:one|other:b}", "{0::a|other:b}"}) {
        EXPECT_THROW(Format(pattern, 1.5), FormatError) << pattern;
    }
    const DateTime date(2024, 2, 29);
    for (const auto& [pattern, words] : {std::pair{"{0:'d}", "The format ''d' has an open quote."},
                                         std::pair{"{0:Q}", "The date format 'Q' is not valid."}}) {
        EXPECT_THAT([&] { Format(pattern, date); }, testing::ThrowsMessage<FormatError>(testing::StrEq(words)))
            << pattern;
    }
}

TEST(DateTime, ParsesOffsetsAndSaturates) {
    // Half past one at +02:00 is 23:30 UTC on the day before, which in 2024 is 29 February; the
    // fraction .25 becomes 250 milliseconds.
    EXPECT_EQ(DateTime::TryParse("2024-03-01T01:30:00.25+02:00"), DateTime(2024, 2, 29, 23, 30, 0, 250));
    EXPECT_FALSE(DateTime::TryParse("2023-02-29"));
    EXPECT_EQ(DateTime::FromUnixMilliseconds(INT64_MAX).Year(), 9999);
    EXPECT_EQ(DateTime(2001, 9, 9, 1, 46, 40).ToUnixSeconds(), 1'000'000'000);
}

TEST(DateTime, APicturesSlashAndColonAreTheCulturesSeparators) {
    const DateTime date(2027, 1, 2, 3, 4, 5);
    const std::pair<const char*, const char*> cases[] = {{"en-US", "2027/01/02 03:04:05"},
                                                         {"de-DE", "2027.01.02 03:04:05"},
                                                         {"fi-FI", "2027.01.02 03.04.05"},
                                                         {"nl-NL", "2027-01-02 03:04:05"}};
    for (const auto& [culture, text] : cases) {
        EXPECT_EQ(date.ToString("yyyy/MM/dd HH:mm:ss", Culture::FromName(culture)), text) << culture;
    }
    EXPECT_EQ(date.ToString("yyyy/MM/dd HH:mm:ss"), "2027/01/02 03:04:05") << "the invariant culture's";
    EXPECT_EQ(date.ToString("yyyy'/'MM", Culture::FromName("de-DE")), "2027/01") << "quoted, it stays";
}

TEST(Numbers, NeverOverflow) {
    EXPECT_EQ(ToInt(UnsetFloat), INT32_MAX);
    EXPECT_EQ(ToLong(-UnsetDouble), INT64_MIN);
    EXPECT_EQ(ToInt(std::nanf("")), 0);
    // The lowest int divided by -1 has no int result and is undefined for the plain operator, so
    // Divide hands the dividend back.
    EXPECT_EQ(Divide(UnsetInt, -1), UnsetInt);
    EXPECT_THROW(Divide(1, 0), DivideByZeroError);
    EXPECT_FALSE(TryParseInt("2147483648"));
}

TEST(String, CutsFallOnWholeCharacters) {
    // In UTF-8 "a" takes one byte and "é" two, so a cut after two bytes would split "é" and falls
    // back to the end of "a".
    EXPECT_EQ(String("aé😀").Substring(0, 2), "a");
    // Counted in UTF-16 the emoji is a surrogate pair: 1 + 1 + 2 = 4 units, one over the limit, so
    // it goes as a whole.
    EXPECT_EQ(TruncateUtf16("aé😀", 3), "aé");
    EXPECT_EQ(FromUtf16(ToUtf16("aé😀\xFF")), "aé😀\uFFFD");
    // An empty match before "é" steps over the whole character, not one of its bytes. The
    // replacements are the empty match at the start, the "x", the empty match before "b" and the
    // one at the end.
    EXPECT_EQ(Pattern("x*").Replace("éxb", "-"), "-é--b-");
}

}  // namespace
}  // namespace Brask
