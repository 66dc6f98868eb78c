/*
 * Turns values into text by composite patterns such as "{0,8:N2}", under the separators and date
 * patterns of a culture. FormatList copies the literal text and gives each hole to AppendHole,
 * which pads what FormatValue returns; FormatValue picks the route by the value's kind. Most
 * numbers become a Decimal, so that rounding works on decimal digits, and are then written by a
 * letter format or by a Picture. Patterns with "|" choose a plural form by ICU's rules instead.
 * Malformed patterns end in FormatError, and cultures are filled from ICU's locale data.
 */
#include "core/format.h"

#include <unicode/coll.h>
#include <unicode/dcfmtsym.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cctype>

#include "core/containers.h"
#include "core/date_time.h"
#include "core/numbers.h"

namespace Brask {
namespace {

// The highest precision that may follow a format letter, as in "F99".
constexpr int MaxPrecision = 99;
// Bounds the padding that a single hole can ask for, on either side.
constexpr int MaxWidth = 10'000;

[[noreturn]] void ThrowBadPattern(std::string_view pattern) {
    throw FormatError(fmt::format("The format '{}' is not valid.", pattern));
}

/// A number as decimal digits: 0.Digits times ten to the power of Point. Zero has no digits.
struct Decimal {
    static Decimal FromWhole(int64_t value) {
        // Negating after the cast to unsigned keeps the lowest int64_t from overflowing: its
        // magnitude, 9223372036854775808, fits only the unsigned type.
        const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
        return FromMagnitude(magnitude, value < 0);
    }
    static Decimal FromMagnitude(uint64_t magnitude, bool isNegative) {
        Decimal number{.IsNegative = isNegative, .Digits = std::to_string(magnitude)};
        // The point starts behind the last digit, and dropping trailing zeros does not move it:
        // 1200 becomes Digits "12" with Point 4.
        number.Point = CountOf(number.Digits);
        number.Normalize();
        return number;
    }

    // Keeps `precision` significant digits, which must be at least 1. With 3, 0.00123 prints as
    // "1.23e-03" and becomes Digits "123" with Point -2, because the exponent counts from behind
    // the first digit and Point from before it.
    static Decimal FromReal(double value, int precision) {
        const std::string text = fmt::format("{:.{}e}", std::abs(value), precision - 1);
        const size_t exponent = text.find('e');
        Decimal number{.IsNegative = value < 0, .Digits = text.substr(0, exponent)};
        std::erase(number.Digits, '.');
        number.Point = ParseInt(text.substr(exponent + 1)) + 1;
        number.Normalize();
        return number;
    }

    void Normalize() {
        // For zeros alone the search gives npos, and npos + 1 wraps to 0, which empties the text.
        Digits.resize(Digits.find_last_not_of('0') + 1);
        // Resets sign and point too, so a negative number that rounds to zero prints without a
        // minus.
        if (Digits.empty()) *this = {};
    }

    /// Rounds half away from zero.
    void KeepDigits(int count) {
        // Past this line `count` is below the number of digits, so reading Digits[count] is in
        // range once it is not negative. A negative count means that the rounding place lies above
        // the first digit by more than one position, and the result is zero.
        if (count >= CountOf(Digits)) return;
        const bool roundsUp = count >= 0 && Digits[count] >= '5';
        Digits.resize(std::max(count, 0));
        if (roundsUp) {
            // Trailing nines would carry, so they are dropped and the digit before them is raised:
            // 1.996 kept to three digits becomes 2. If only nines were kept, a new leading digit
            // moves the point: 9.96 kept to two digits becomes "1" with Point 2, which is 10.
            Digits.resize(Digits.find_last_not_of('9') + 1);
            if (Digits.empty()) {
                Digits = "0";
                ++Point;
            }
            ++Digits.back();
        }
        Normalize();
    }

    // Zero keeps Point 0, which the writing functions rely on.
    void Scale(int powerOfTen) { Point += Digits.empty() ? 0 : powerOfTen; }
    // Positions outside the stored digits read as '0', which supplies the zeros around them: 0.05
    // has Digits "5" and Point -1, so its first decimal is at index -1.
    char DigitAt(int index) const { return index >= 0 && index < CountOf(Digits) ? Digits[index] : '0'; }
    const char* Sign() const { return IsNegative ? "-" : ""; }

    bool IsNegative = false;
    std::string Digits;
    int Point = 0;
};

// Rounds its own copy, then writes sign, prefix, whole part and exactly `decimals` places.
// 1234.567 grouped with two decimals keeps six digits and gives "1,234.57" where the separators
// are "," and ".". The prefix follows the sign, as in "-$5.00".
std::string Fixed(Decimal number, int decimals, bool isGrouped, const Culture& culture, std::string_view prefix = "") {
    number.KeepDigits(number.Point + decimals);
    std::string text = number.Sign();
    text += prefix;
    if (number.Point <= 0) text += '0';
    for (int i = 0; i < number.Point; ++i) {
        if (isGrouped && i > 0 && (number.Point - i) % 3 == 0) text += culture.GroupSeparator;
        text += number.DigitAt(i);
    }
    if (decimals > 0) text += culture.DecimalSeparator;
    for (int i = 0; i < decimals; ++i) text += number.DigitAt(number.Point + i);
    return text;
}

std::string Scientific(Decimal number, int decimals, char letter, int exponentDigits, const Culture& culture) {
    // Rounding comes before the exponent is taken, since it can add a digit: 9.996 with two
    // decimals becomes 10 and is written "1.00E+001", not "10.00E+000".
    number.KeepDigits(decimals + 1);
    const int exponent = number.Digits.empty() ? 0 : number.Point - 1;
    number.Scale(-exponent);
    // The width has one more place than the exponent's digits, for the sign that is always shown.
    return fmt::format("{}{}{:+0{}}", Fixed(number, decimals, false, culture), letter, exponent, exponentDigits + 1);
}

std::string General(Decimal number, int precision, char letter, const Culture& culture) {
    number.KeepDigits(precision);
    const int count = CountOf(number.Digits);
    // Fixed notation holds from 0.0001 (Point -3) up to `precision` whole digits. 0.00001 has
    // Point -4 and becomes "1E-05"; 1234567 at precision 3 becomes "1.23E+06".
    if (number.Point > precision || number.Point < -3) return Scientific(number, count - 1, letter, 2, culture);
    return Fixed(number, std::max(count - number.Point, 0), false, culture);
}

/// One ";"-separated section of a picture such as "#,0.0".
struct Picture {
    struct Token {
        char Character;
        bool IsLiteral;
    };

    // Quoted text and a character after a backslash become literals, so a ";" there does not
    // split. An unclosed quote runs to the end, and a backslash that ends the pattern stands for
    // itself. There is at least one section, even for an empty pattern.
    static std::vector<Picture> ParseSections(std::string_view pattern) {
        std::vector<Picture> sections(1);
        char quote = 0;
        for (size_t i = 0; i < pattern.size(); ++i) {
            const char character = pattern[i];
            if (quote ? character == quote : character == '\'' || character == '"') {
                quote = quote ? 0 : character;
            } else if (quote || (character == '\\' && i + 1 < pattern.size())) {
                sections.back().Tokens.push_back({quote ? character : pattern[++i], true});
            } else if (character == ';') {
                sections.emplace_back();
            } else {
                sections.back().Add(character);
            }
        }
        return sections;
    }

    void Add(char character) {
        const bool isDigit = character == '0' || character == '#';
        if (isDigit && HasPoint) {
            ++Decimals;
            // A '0' also makes the places before it mandatory: "0.#0" shows at least two decimals.
            if (character == '0') MinDecimals = Decimals;
        } else if (isDigit) {
            ++WholeDigits;
            // From the first '0' on, a '#' counts as mandatory too, so "0#" shows at least two
            // digits.
            if (character == '0' || MinWholeDigits > 0) ++MinWholeDigits;
            // A comma turns out to mean grouping only once another whole digit follows it. Those
            // still pending at the end divide by a thousand each.
            IsGrouped |= std::exchange(TrailingCommas, 0) > 0;
        } else if (character == ',') {
            if (WholeDigits > 0 && !HasPoint) ++TrailingCommas;
            return;
        } else if (character == '.' && std::exchange(HasPoint, true)) {
            return;
        } else if (character == '%') {
            ++Percents;
        }
        // The point and the digit places are kept as tokens that Write fills in. Other characters,
        // '%' among them, are copied.
        Tokens.push_back({character, !isDigit && character != '.'});
    }

    Decimal Round(Decimal number) const {
        // Scaling precedes rounding, so the places count in what is shown: 0.256 under "0%"
        // becomes 26, and 1234567 under "#,##0," becomes 1,235.
        number.Scale(2 * Percents - 3 * TrailingCommas);
        number.KeepDigits(number.Point + Decimals);
        return number;
    }

    std::string Write(const Decimal& number, const Culture& culture) const {
        // `number` must come from Round, which leaves no more decimals than the picture has
        // places. Those beyond the mandatory ones appear only if the number has digits for them.
        const int decimals = std::max(MinDecimals, CountOf(number.Digits) - number.Point);
        int wholeLeft = std::max({number.Point, MinWholeDigits, 0});
        int placesLeft = WholeDigits, decimalsWritten = -1;
        std::string text;
        // Writes whole digits until no more are left than places to come, so the first place takes
        // the surplus: 1234 under "0-00" puts "12" at the first place and gives "12-34". With
        // fewer digits than places, optional places stay empty until the digits line up at the
        // right.
        auto writeWholeDigits = [&] {
            for (; wholeLeft > placesLeft; --wholeLeft) {
                text += number.DigitAt(number.Point - wholeLeft);
                if (IsGrouped && wholeLeft > 1 && wholeLeft % 3 == 1) text += culture.GroupSeparator;
            }
        };
        for (const Token& token : Tokens) {
            if (token.IsLiteral) {
                text += token.Character;
            } else if (token.Character == '.') {
                // Flushes the whole digits of a picture such as ".00", which has no place for them
                // before its point.
                writeWholeDigits();
                if (decimals > 0) text += culture.DecimalSeparator;
                decimalsWritten = 0;
            } else if (decimalsWritten < 0) {
                --placesLeft;
                writeWholeDigits();
            } else if (decimalsWritten < decimals) {
                text += number.DigitAt(number.Point + decimalsWritten++);
            }
        }
        return text;
    }

    std::vector<Token> Tokens;
    int WholeDigits = 0, MinWholeDigits = 0, Decimals = 0, MinDecimals = 0, TrailingCommas = 0, Percents = 0;
    bool HasPoint = false, IsGrouped = false;
};

std::string FormatByPicture(const Decimal& number, std::string_view pattern, const Culture& culture) {
    const auto sections = Picture::ParseSections(pattern);
    // Sections are positive, negative and zero, in that order. A missing or empty one falls back
    // to the first.
    auto sectionOrFirst = [&](size_t index) -> const Picture& {
        return sections[index < sections.size() && !sections[index].Tokens.empty() ? index : 0];
    };
    const Picture& section = sectionOrFirst(number.IsNegative ? 1 : 0);
    const Decimal rounded = section.Round(number);
    // The zero section is chosen after rounding, so 0.004 under "0.00;-0.00;none" gives "none".
    if (rounded.Digits.empty()) return sectionOrFirst(2).Write(rounded, culture);
    // The sign is added only when the first section serves a negative number. A negative section
    // brings its own marks: -5 under "0;(0)" gives "(5)".
    return (&section == &sections[0] ? rounded.Sign() : "") + section.Write(rounded, culture);
}

icu::Locale LocaleOf(std::string_view name) {
    // ICU separates the parts of a locale name with underscores, so "de-DE" is looked up as
    // "de_DE".
    return icu::Locale(Replace(name, "-", "_").CStr());
}

/// A number's plural form, by a pattern such as "one:point|other:points": the form of the category that the culture's
/// plural rules give it ("zero", "one", "two", "few", "many" or "other"), else the "other" form, which every such
/// pattern has. The invariant culture counts as English does.
std::string PluralForm(double number, std::string_view pattern, const Culture& culture) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(LocaleOf(culture.Name.IsNullOrEmpty() ? "en" : culture.Name.Str()), status));
    std::string category = "other";
    if (U_SUCCESS(status)) {
        category.clear();
        rules->select(number).toUTF8String(category);
    }
    std::optional<std::string_view> chosen, other;
    // Runs through to start == size, so a pattern that ends in "|" has an empty last form and is
    // refused. The forms are all checked, even after one matches, and only the first colon splits
    // a form, so its text may hold more.
    for (size_t start = 0; start <= pattern.size();) {
        const size_t end = std::min(pattern.find('|', start), pattern.size());
        const auto form = pattern.substr(start, end - start);
        const size_t colon = form.find(':');
        if (colon == form.npos || colon == 0) ThrowBadPattern(pattern);
        if (form.substr(0, colon) == category) chosen = form.substr(colon + 1);
        if (form.substr(0, colon) == "other") other = form.substr(colon + 1);
        start = end + 1;
    }
    if (!other) ThrowBadPattern(pattern);
    return std::string(chosen.value_or(*other));
}

std::string FormatNumber(const Value& value, std::string_view pattern, const Culture& culture) {
    if (pattern.find('|') != pattern.npos) return PluralForm(value.ToDouble(), pattern, culture);
    // Unsigned values are taken apart from the others because the upper half of their range does
    // not fit int64_t.
    const auto unsignedWhole = value.TryAs<uint64_t>();
    // Compares positions in Value::Kind, so reordering that enumeration changes which kinds count
    // as whole.
    const bool isWhole = value.GetKind() <= Value::Kind::Long || value.GetKind() == Value::Kind::Char || unsignedWhole;
    const bool isSingle = value.GetKind() == Value::Kind::Float;
    if (unsignedWhole && pattern.empty()) return std::to_string(*unsignedWhole);
    if (isWhole && pattern.empty()) return std::to_string(value.ToInt64());
    const double real = value.ToDouble();
    // Returns before FromReal, which needs digits and an exponent that these values do not print.
    if (!std::isfinite(real)) return std::isnan(real) ? "NaN" : real > 0 ? "Infinity" : "-Infinity";

    // Reals are cut to the decimal digits their type holds reliably, which hides binary noise: 0.1
    // + 0.2 shows as 0.3. Places beyond them print as zeros, whatever precision is asked for.
    const int digits = isWhole ? 19 : isSingle ? 7 : 15;
    Decimal number = unsignedWhole ? Decimal::FromMagnitude(*unsignedWhole, false)
                     : isWhole     ? Decimal::FromWhole(value.ToInt64())
                                   : Decimal::FromReal(real, digits);
    if (pattern.empty()) pattern = "G";
    const auto letter = static_cast<unsigned char>(pattern[0]);
    // Only a letter followed by nothing but digits is a letter format. "N2" is one, while "N2 m"
    // is read as a picture in which N is literal.
    if (!std::isalpha(letter) || pattern.find_first_not_of("0123456789", 1) != pattern.npos) {
        return FormatByPicture(number, pattern, culture);
    }

    const std::optional<int> precision = TryParseInt(pattern.substr(1));
    // Digits that give no int count as INT32_MAX, so they are refused like a precision above the
    // limit. A bare letter passes and takes its default below.
    if (pattern.size() > 1 && precision.value_or(INT32_MAX) > MaxPrecision) ThrowBadPattern(pattern);
    const char exponentLetter = std::isupper(letter) ? 'E' : 'e';
    switch (std::tolower(letter)) {
        case 'c': return Fixed(number, precision.value_or(2), true, culture, culture.CurrencySymbol);
        case 'e': return Scientific(number, precision.value_or(6), exponentLetter, 3, culture);
        case 'f': return Fixed(number, precision.value_or(2), false, culture);
        // Precision 0 means the type's own digits, so General gets at least 1.
        case 'g': return General(number, precision.value_or(0) > 0 ? *precision : digits, exponentLetter, culture);
        case 'n': return Fixed(number, precision.value_or(2), true, culture);
        // 0.256 moves two places and gives "25.60 %" by default.
        case 'p': number.Scale(2); return Fixed(number, precision.value_or(2), true, culture) + " %";
        // Goes back to the value itself, since `number` has already lost digits that a round trip
        // needs.
        case 'r': return isSingle ? fmt::to_string(value.As<float>()) : fmt::to_string(real);
        case 'd':
            if (!isWhole) break;
            // The precision becomes a picture of that many zeros: 42 under "D5" gives "00042", and
            // -42 gives "-00042".
            return FormatByPicture(number, std::string(std::max(precision.value_or(1), 1), '0'), culture);
        case 'x': {
            if (!isWhole) break;
            // A negative number shows its two's complement in its own width.
            const uint64_t bits = unsignedWhole                          ? *unsignedWhole
                                  : value.GetKind() == Value::Kind::Long ? static_cast<uint64_t>(value.ToInt64())
                                                                         : static_cast<uint32_t>(value.ToInt64());
            const std::string hex = fmt::format("{:0{}x}", bits, precision.value_or(1));
            return letter == 'X' ? ToUpper(hex).Str() : hex;
        }
    }
    // Reached by unknown letters and by "D" or "X" on a number that is not whole.
    ThrowBadPattern(pattern);
}

// Only dates and time spans use the pattern; other objects give their own text whatever it says.
String FormatObject(const Ref<Object>& object, std::string_view pattern, const Culture& culture) {
    if (auto date = object.As<Boxed<DateTime>>()) return date->Content.ToString(pattern, culture);
    if (auto span = object.As<Boxed<TimeSpan>>()) return span->Content.ToString(pattern);
    return object->ToString();
}

/// `hole` is "index[,width][:pattern]".
void AppendHole(std::string& text, std::string_view hole, std::span<const Value> args, const Culture& culture) {
    // Only the first colon ends the head, so a pattern may contain colons, as "0:HH:mm" does.
    const auto head = hole.substr(0, hole.find(':'));
    // Without a colon, head.size() + 1 would lie past the end, where substr throws; the bound
    // makes the pattern empty instead.
    const auto pattern = hole.substr(std::min(head.size() + 1, hole.size()));
    const size_t comma = head.find(',');
    const auto index = TryParseInt(head.substr(0, comma));
    const auto width = comma == head.npos ? 0 : TryParseInt(head.substr(comma + 1));
    // The bounds are tested before std::abs below, which could not represent the magnitude of the
    // lowest int.
    if (!index || !width || *width < -MaxWidth || *width > MaxWidth) ThrowBadPattern(hole);
    if (*index < 0 || *index >= CountOf(args)) throw FormatError(fmt::format("There is no argument {}.", *index));

    const String filling = FormatValue(args[*index], pattern, culture);
    // Counts characters rather than UTF-8 bytes, so accented text lines up. A positive width pads
    // on the left and a negative one on the right: "2.5" in width 6 gets three spaces. Longer text
    // is not cut.
    const int padding = *width == 0 ? 0 : std::max(std::abs(*width) - ToInt(CharacterCount(filling)), 0);
    text.append(*width > 0 ? padding : 0, ' ').append(filling).append(*width < 0 ? padding : 0, ' ');
}

String ToUtf8(const icu::UnicodeString& text) {
    std::string bytes;
    return text.toUTF8String(bytes);
}

/// ICU's pattern in our letters.
String PatternOf(icu::DateFormat* made, String fallback) {
    // Takes ownership first, so the format is freed on both returns. A null `made` fails the cast
    // below and gives the fallback.
    const std::unique_ptr<icu::DateFormat> format(made);
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made);
    if (!simple) return fallback;
    icu::UnicodeString pattern;
    const String text = Replace(ToUtf8(simple->toPattern(pattern)), "\u202F", " ");
    // "yy" shrinks to "y" before "y" grows to "yyyy", so "M/d/yy" and "M/d/y" both become
    // "M/d/yyyy"; growing first would double the letters of "yy". The day-period letter changes as
    // in "h:mm a" to "h:mm tt".
    return Replace(Replace(Replace(text, "yy", "y"), "y", "yyyy"), "a", "tt");
}

/// The text between the first two fields of a pattern such as "dd.MM.yyyy", or the fallback.
String SeparatorOf(const String& pattern, const String& fallback) {
    const std::string_view text = pattern.View();
    auto isField = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const auto fieldEnd = std::find_if_not(std::find_if(text.begin(), text.end(), isField), text.end(), isField);
    const auto nextField = std::find_if(fieldEnd, text.end(), isField);
    const std::string_view between(fieldEnd, nextField);
    // Falls back if there is no second field, or if quoted text stands between the two, which is
    // no plain separator.
    if (between.empty() || nextField == text.end() || between.find('\'') != between.npos) return fallback;
    return String(between);
}

}  // namespace

const Culture& Culture::Invariant() {
    static const Culture invariant;
    return invariant;
}

Culture Culture::FromName(std::string_view name) {
    using Formats = icu::DateFormat;
    using Symbols = icu::DecimalFormatSymbols;
    Culture culture{.Name = name};
    const icu::Locale locale = LocaleOf(name);
    UErrorCode status = U_ZERO_ERROR;
    const Symbols symbols(locale, status);
    // Leaves the defaults in place under the requested name. ICU's fallback to a broader locale is
    // a warning and not a failure, so it does not end here.
    if (U_FAILURE(status)) return culture;
    culture.DecimalSeparator = ToUtf8(symbols.getSymbol(Symbols::kDecimalSeparatorSymbol));
    culture.GroupSeparator = ToUtf8(symbols.getSymbol(Symbols::kGroupingSeparatorSymbol));
    culture.CurrencySymbol = ToUtf8(symbols.getSymbol(Symbols::kCurrencySymbol));
    culture.ShortDatePattern =
        PatternOf(Formats::createDateInstance(Formats::kShort, locale), culture.ShortDatePattern);
    culture.ShortTimePattern =
        PatternOf(Formats::createTimeInstance(Formats::kShort, locale), culture.ShortTimePattern);
    culture.LongTimePattern = PatternOf(Formats::createTimeInstance(Formats::kMedium, locale), culture.LongTimePattern);
    // The separators are cut from the patterns, so these two lines must follow the ones that set
    // them.
    culture.DateSeparator = SeparatorOf(culture.ShortDatePattern, culture.DateSeparator);
    culture.TimeSeparator = SeparatorOf(culture.LongTimePattern, culture.TimeSeparator);
    return culture;
}

int Culture::Compare(std::string_view left, std::string_view right) const {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(LocaleOf(Name), status));
    // The collator may be used only after a successful status; otherwise the ordinal order stands
    // in.
    return U_SUCCESS(status) ? collator->compareUTF8(left, right, status) : CompareOrdinal(left, right);
}

String FormatValue(const Value& value, std::string_view pattern, const Culture& culture) {
    switch (value.GetKind()) {
        case Value::Kind::Null: return "";
        case Value::Kind::Bool: return value.As<bool>() ? "True" : "False";
        case Value::Kind::Text: {
            // A number that reaches a text already written, as a label's bound value does, still has its plural form.
            if (pattern.find('|') == pattern.npos) return value.As<String>();
            String plain = value.As<String>();
            // Group separators go before the decimal one becomes ".": the German "1.234,5" turns
            // into "1234,5" and then "1234.5". In the other order the new point would be removed
            // as a group separator.
            if (!culture.GroupSeparator.IsNullOrEmpty()) plain = Replace(plain, culture.GroupSeparator, "");
            if (!culture.DecimalSeparator.IsNullOrEmpty()) plain = Replace(plain, culture.DecimalSeparator, ".");
            // Text that is no number counts as 0.5, which takes the "other" form in English.
            return PluralForm(TryParseDouble(plain.Str()).value_or(0.5), pattern, culture);
        }
        case Value::Kind::Char:
            // The character itself, or its code under a number's pattern ("{0:X4}").
            if (pattern.empty()) return FromUtf32(std::u32string(1, value.As<char32_t>()));
            return FormatNumber(value, pattern, culture);
        case Value::Kind::Object: return FormatObject(value.AsObject(), pattern, culture);
        case Value::Kind::Enum: {
            const auto [table, number] = value.As<EnumValue>();
            // "D" gives the number behind the name; any other pattern is ignored.
            return pattern == "d" || pattern == "D" ? String(std::to_string(number)) : table->NameOf(number);
        }
        default: return FormatNumber(value, pattern, culture);
    }
}

String FormatList(std::string_view pattern, std::span<const Value> args, const Culture& culture) {
    std::string text;
    for (size_t position = 0;;) {
        const size_t brace = pattern.find_first_of("{}", position);
        // When no brace is left, the length is far too large and substr clips it to the end of the
        // pattern.
        text += pattern.substr(position, brace - position);
        if (brace == pattern.npos) return text;
        // A doubled brace stands for one: "{{" gives "{" and "}}" gives "}".
        if (brace + 1 < pattern.size() && pattern[brace + 1] == pattern[brace]) {
            text += pattern[brace];
            position = brace + 2;
            continue;
        }
        const size_t end = pattern.find('}', brace);
        // A lone "}" finds itself as the end, and an unclosed "{" finds none. The first "}" closes
        // a hole, so a hole's pattern cannot contain one.
        if (end == brace || end == pattern.npos) ThrowBadPattern(pattern);
        AppendHole(text, pattern.substr(brace + 1, end - brace - 1), args, culture);
        position = end + 1;
    }
}

}  // namespace Brask
