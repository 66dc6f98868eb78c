#pragma once

#include <compare>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/string.h"

namespace Brask {

/// A length of time in ticks of 100 ns. Arithmetic saturates.
class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : m_ticks(ticks) {}
    // These round to whole milliseconds.
    static TimeSpan FromMilliseconds(double milliseconds);
    static TimeSpan FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000); }
    static TimeSpan FromMinutes(double minutes) { return FromSeconds(minutes * 60); }
    static TimeSpan FromHours(double hours) { return FromSeconds(hours * 3600); }
    static TimeSpan FromDays(double days) { return FromSeconds(days * 86400); }

    constexpr int64_t Ticks() const { return m_ticks; }
    int Days() const { return static_cast<int>(m_ticks / TicksPerDay); }
    int Hours() const { return static_cast<int>(m_ticks / TicksPerHour % 24); }
    int Minutes() const { return static_cast<int>(m_ticks / TicksPerMinute % 60); }
    int Seconds() const { return static_cast<int>(m_ticks / TicksPerSecond % 60); }
    int Milliseconds() const { return static_cast<int>(m_ticks / TicksPerMillisecond % 1000); }
    double TotalDays() const { return static_cast<double>(m_ticks) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(m_ticks) / TicksPerHour; }
    double TotalSeconds() const { return static_cast<double>(m_ticks) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(m_ticks) / TicksPerMillisecond; }

    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan operator-() const { return TimeSpan() - *this; }
    auto operator<=>(const TimeSpan&) const = default;

    /// "[-][d.]hh:mm:ss[.fffffff]", or by a picture of d, h, m, s and f.
    String ToString(std::string_view pattern = {}) const;

private:
    int64_t m_ticks = 0;
};

struct Culture;

/// A calendar time in ticks since 0001-01-01, kept within the years 1 to 9999. It is UTC unless it came from
/// `ToLocalTime`.
class DateTime {
public:
    constexpr DateTime() = default;
    explicit DateTime(int64_t ticks);
    /// Throws `OutOfRangeError` for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    static DateTime MinValue() { return {}; }
    static DateTime MaxValue() { return DateTime(INT64_MAX); }
    static DateTime UnixEpoch() { return DateTime(1970, 1, 1); }
    static DateTime FromUnixMilliseconds(int64_t milliseconds);
    static DateTime FromUnixSeconds(double seconds) { return UnixEpoch().AddSeconds(seconds); }
    /// Reads "yyyy-MM-dd" (or with "/"), an optional time after "T" or a blank, and an optional "Z" or offset.
    static std::optional<DateTime> TryParse(std::string_view text);
    static int DaysInMonth(int year, int month);

    int64_t Ticks() const { return m_ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    /// 0 for Sunday.
    int DayOfWeek() const { return (TimeSpan(m_ticks).Days() + 1) % 7; }
    int Hour() const { return TimeOfDay().Hours(); }
    int Minute() const { return TimeOfDay().Minutes(); }
    int Second() const { return TimeOfDay().Seconds(); }
    TimeSpan TimeOfDay() const { return TimeSpan(m_ticks % TimeSpan::TicksPerDay); }
    DateTime Date() const { return *this - TimeOfDay(); }

    int64_t ToUnixMilliseconds() const { return (*this - UnixEpoch()).Ticks() / TimeSpan::TicksPerMillisecond; }
    int64_t ToUnixSeconds() const { return (*this - UnixEpoch()).Ticks() / TimeSpan::TicksPerSecond; }
    /// Ticks since 1601-01-01.
    int64_t ToFileTime() const { return (*this - DateTime(1601, 1, 1)).Ticks(); }
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    DateTime AddMilliseconds(double count) const { return *this + TimeSpan::FromMilliseconds(count); }
    DateTime AddSeconds(double count) const { return *this + TimeSpan::FromSeconds(count); }
    DateTime AddDays(double count) const { return *this + TimeSpan::FromDays(count); }
    /// A day that the new month lacks becomes its last.
    DateTime AddMonths(int count) const;
    DateTime AddYears(int count) const;
    DateTime operator+(TimeSpan span) const { return DateTime((TimeSpan(m_ticks) + span).Ticks()); }
    DateTime operator-(TimeSpan span) const { return DateTime((TimeSpan(m_ticks) - span).Ticks()); }
    TimeSpan operator-(DateTime other) const { return TimeSpan(m_ticks - other.m_ticks); }
    auto operator<=>(const DateTime&) const = default;

    /// By the patterns of `FormatValue`.
    String ToString(std::string_view pattern = {}) const;
    String ToString(std::string_view pattern, const Culture& culture) const;

private:
    int64_t m_ticks = 0;
};

void ReadJson(const nlohmann::ordered_json& json, DateTime& value);
void WriteJson(nlohmann::ordered_json& json, const DateTime& value);

}  // namespace Brask
