/*
 * Converts between tick counts, calendar dates and text. A DateTime holds ticks since the start of
 * year 1, kept within years 1 to 9999, and its calendar parts are worked out from them through
 * std::chrono on each call. Formatting turns a standard one-letter format into a picture, which
 * ExpandPicture walks while a callback supplies the text for each run of letters; TimeSpan shares
 * that walk with a callback of its own. Parsing goes through one regular expression and brings any
 * offset to UTC.
 */
#include "core/date_time.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/format.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/pattern.h"

namespace Brask {
namespace {

namespace chrono = std::chrono;

// Days from 1 January of year 1 to 1 January 1970, where std::chrono starts counting.
constexpr int DaysTo1970 = 719'162;
// The last tick of 31 December 9999, as 3,652,059 days lie between the starts of years 1 and
// 10000.
constexpr int64_t MaxTicks = 3'652'059 * TimeSpan::TicksPerDay - 1;
constexpr std::string_view MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

chrono::year_month_day CalendarDate(int64_t ticks) {
    return chrono::sys_days(chrono::days(ticks / TimeSpan::TicksPerDay - DaysTo1970));
}

// The offset of the system's time zone at that moment, daylight saving included, or zero if it
// cannot be worked out.
TimeSpan LocalOffsetAt(DateTime utc) {
    const time_t seconds = utc.ToUnixSeconds();
    tm local{};
    return localtime_r(&seconds, &local) ? TimeSpan::FromSeconds(local.tm_gmtoff) : TimeSpan();
}

std::string Padded(int number, size_t width) {
    return fmt::format("{:0{}}", number, width);
}

std::string Repeated(std::string_view text, size_t times) {
    std::string repeated;
    for (size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// Cuts rather than rounds: a quarter of a second is "2500000", and three digits of it are "250".
// More than seven digits still give seven.
std::string Fraction(int64_t ticks, size_t digits) {
    return Padded(std::abs(ticks % TimeSpan::TicksPerSecond), 7).substr(0, digits);
}

/// Copies a picture, giving each run of one letter to `expand`. Quoted and escaped text is kept as it is.
String ExpandPicture(std::string_view picture, const std::function<std::optional<std::string>(char, size_t)>& expand) {
    std::string text;
    for (size_t i = 0; i < picture.size();) {
        const char letter = picture[i];
        if (letter == '\'' || letter == '"') {
            const size_t end = picture.find(letter, i + 1);
            if (end == picture.npos) throw FormatError(fmt::format("The format '{}' has an open quote.", picture));
            text += picture.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (letter == '\\') {
            // A backslash at the very end adds nothing, as substr may start at the end of the
            // text, and the loop then stops.
            text += picture.substr(i + 1, 1);
            i += 2;
        } else {
            const size_t run = std::min(picture.find_first_not_of(letter, i), picture.size()) - i;
            // A percent sign is dropped. It makes a picture of one letter longer than one
            // character, so that DateTime reads "%d" as the day and not as the standard format
            // "d". Letters that `expand` does not know are copied.
            if (letter != '%') text += expand(letter, run).value_or(std::string(run, letter));
            i += run;
        }
    }
    return text;
}

String StandardPicture(std::string_view pattern, const Culture& culture) {
    switch (pattern.empty() ? 'G' : pattern[0]) {
        case 'd': return culture.ShortDatePattern;
        case 'D': return "dddd, dd MMMM yyyy";
        case 't': return culture.ShortTimePattern;
        case 'T': return culture.LongTimePattern;
        case 'g': return culture.ShortDatePattern + " " + culture.ShortTimePattern;
        case 'G': return culture.ShortDatePattern + " " + culture.LongTimePattern;
        case 's': return "yyyy-MM-dd'T'HH:mm:ss";
        case 'u': return "yyyy-MM-dd HH:mm:ss'Z'";
        case 'o':
        case 'O': return "yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'";
        default: throw FormatError(fmt::format("The date format '{}' is not valid.", pattern));
    }
}

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    // Clamping before the multiplication keeps the product within 64 bits.
    constexpr int64_t limit = INT64_MAX / TicksPerMillisecond;
    return TimeSpan(std::clamp(ToLong(std::round(milliseconds)), -limit, limit) * TicksPerMillisecond);
}

// Stops at the smallest or largest span instead of wrapping. A sum overflows only when both sides
// have the same sign, so the left one tells the direction.
TimeSpan TimeSpan::operator+(TimeSpan other) const {
    int64_t sum;
    return TimeSpan(!__builtin_add_overflow(m_ticks, other.m_ticks, &sum) ? sum : m_ticks < 0 ? INT64_MIN : INT64_MAX);
}

// A difference overflows only when the signs differ, so here too the left side tells the
// direction.
TimeSpan TimeSpan::operator-(TimeSpan other) const {
    int64_t rest;
    return TimeSpan(!__builtin_sub_overflow(m_ticks, other.m_ticks, &rest) ? rest
                    : m_ticks < 0                                          ? INT64_MIN
                                                                           : INT64_MAX);
}

String TimeSpan::ToString(std::string_view pattern) const {
    if (pattern.empty() || pattern == "c") {
        // Builds a picture with just the parts needed and formats by that: a day, two hours and
        // three minutes use "d.hh:mm:ss" and give "1.02:03:00". The minus sign has to be in the
        // picture because the letters print absolute values; a caller's own picture shows no sign.
        return ToString(fmt::format("{}{}hh:mm:ss{}", m_ticks < 0 ? "-" : "", Days() != 0 ? "d." : "",
                                    m_ticks % TicksPerSecond != 0 ? ".fffffff" : ""));
    }
    return ExpandPicture(pattern, [this](char letter, size_t run) -> std::optional<std::string> {
        switch (letter) {
            case 'd': return Padded(std::abs(Days()), run);
            case 'h': return Padded(std::abs(Hours()), run);
            case 'm': return Padded(std::abs(Minutes()), run);
            case 's': return Padded(std::abs(Seconds()), run);
            case 'f': return Fraction(m_ticks, run);
            default: return std::nullopt;
        }
    });
}

// Ticks out of range are moved to the nearest end and do not throw, unlike the parts given to the
// next constructor.
DateTime::DateTime(int64_t ticks) : m_ticks(std::clamp<int64_t>(ticks, 0, MaxTicks)) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    auto within = [](int value, int min, int max) { return value >= min && value <= max; };
    // DaysInMonth comes first as it also throws for a bad year or month, before either is used
    // below.
    if (!within(day, 1, DaysInMonth(year, month)) || !within(hour, 0, 23) || !within(minute, 0, 59) ||
        !within(second, 0, 59) || !within(millisecond, 0, 999)) {
        throw OutOfRangeError("There is no such date or time.");
    }
    const int64_t days = chrono::sys_days(chrono::year(year) / month / day).time_since_epoch().count() + DaysTo1970;
    m_ticks = ((((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + millisecond) * TimeSpan::TicksPerMillisecond;
}

int DateTime::DaysInMonth(int year, int month) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) throw OutOfRangeError("There is no such month.");
    return static_cast<unsigned>((chrono::year(year) / month / chrono::last).day());
}

DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds) {
    // A double is exact up to 2^53, far more than the milliseconds from 1970 to the end of year
    // 9999.
    return UnixEpoch().AddMilliseconds(static_cast<double>(milliseconds));
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    // Groups 1 to 3 are the date, 4 to 7 the time with its fraction, and 8 to 10 the sign, hours
    // and minutes of the offset. All but the date may be absent.
    static const Pattern form(R"(^\s*(\d{4})[-/](\d\d?)[-/](\d\d?)(?:[T ](\d\d?):(\d\d)(?::(\d\d)(?:\.(\d+))?)?)?)"
                              R"(\s*(?:Z|([-+])(\d\d):?(\d\d)?)?\s*$)");
    const auto match = form.Find(text);
    if (!match) return std::nullopt;
    // An absent part counts as 0, so a date alone means midnight.
    auto part = [&](int group) { return TryParseInt(match->Groups[group]).value_or(0); };
    // Zeros on the right scale the digits to ticks: "25" becomes 2500000, a quarter of a second.
    // Digits after the seventh are dropped.
    const TimeSpan fraction(ParseLong((match->Groups[7] + "0000000").Substring(0, 7)));
    const auto offset = TimeSpan::FromMinutes((match->Groups[8] == "-" ? -1 : 1) * (part(9) * 60 + part(10)));
    try {
        // Subtracting the offset gives UTC: 10:00+02:00 becomes 08:00. The constructor throws for
        // dates such as 30 February, which fit the expression but do not exist.
        return DateTime(part(1), part(2), part(3), part(4), part(5), part(6)) + fraction - offset;
    } catch (const OutOfRangeError&) {
        return std::nullopt;
    }
}

int DateTime::Year() const {
    return static_cast<int>(CalendarDate(m_ticks).year());
}
int DateTime::Month() const {
    return static_cast<unsigned>(CalendarDate(m_ticks).month());
}
int DateTime::Day() const {
    return static_cast<unsigned>(CalendarDate(m_ticks).day());
}

DateTime DateTime::ToLocalTime() const {
    return *this + LocalOffsetAt(*this);
}
DateTime DateTime::ToUniversalTime() const {
    // Offsets are looked up by UTC, which is not known yet, so a first guess finds the right one.
    // If a zone goes from +1 to +2 at 01:00 UTC, local 01:30 is first taken as +2, giving 23:30;
    // the offset there is +1, so the result is 00:30.
    return *this - LocalOffsetAt(*this - LocalOffsetAt(*this));
}

DateTime DateTime::AddMonths(int count) const {
    // Counts months from year 0, so 12 is January of year 1 and the upper limit December 9999.
    // January 2023 plus one is 24277, which splits into year 2023 and month 2.
    const auto months = std::clamp<int64_t>(Year() * 12L + Month() - 1 + count, 12, 9999 * 12 + 11);
    const int year = months / 12, month = months % 12 + 1;
    // The day is capped to the new month's length, so 31 January plus a month is the last of
    // February.
    return DateTime(year, month, std::min(Day(), DaysInMonth(year, month))) + TimeOfDay();
}

DateTime DateTime::AddYears(int count) const {
    return AddMonths(ToInt(count * 12L));
}

String DateTime::ToString(std::string_view pattern) const {
    return ToString(pattern, Culture::Invariant());
}

String DateTime::ToString(std::string_view pattern, const Culture& culture) const {
    auto numberOrName = [](int number, std::string_view name, size_t run) {
        // One or two letters give the number, three the short name, more the full name.
        return run <= 2 ? Padded(number, run) : std::string(run == 3 ? name.substr(0, 3) : name);
    };
    // An empty pattern or a single character names a standard format; anything longer is a picture
    // already.
    const String picture = pattern.size() <= 1 ? StandardPicture(pattern, culture) : String(pattern);
    return ExpandPicture(picture, [&](char letter, size_t run) -> std::optional<std::string> {
        switch (letter) {
            case 'y': return Padded(run <= 2 ? Year() % 100 : Year(), run);
            case 'M': return numberOrName(Month(), MonthNames[Month() - 1], run);
            case 'd': return numberOrName(Day(), DayNames[DayOfWeek()], run);
            case 'H': return Padded(Hour(), run);
            // Maps 0 to 12, 12 to 12 and 13 to 1.
            case 'h': return Padded((Hour() + 11) % 12 + 1, run);
            case 'm': return Padded(Minute(), run);
            case 's': return Padded(Second(), run);
            case 'f': return Fraction(m_ticks, run);
            case 't': return std::string(Hour() < 12 ? "AM" : "PM").substr(0, run);
            case '/': return Repeated(culture.DateSeparator, run);
            case ':': return Repeated(culture.TimeSeparator, run);
            default: return std::nullopt;
        }
    });
}

void ReadJson(const Json& json, DateTime& value) {
    const auto parsed = DateTime::TryParse(FromJson<String>(json));
    if (!parsed) throw JsonError("Expected a date in " + PrintJson(json).Str());
    // Assigned only after parsing succeeds, so a failure leaves `value` as it was.
    value = *parsed;
}

void WriteJson(Json& json, const DateTime& value) {
    // The "Z" is literal text and nothing is converted, so the value has to be in UTC already.
    // Seven fraction digits keep it exact to the tick.
    json = value.ToString("o");
}

}  // namespace Brask
