#pragma once

#include <compare>
#include <nlohmann/json_fwd.hpp>

#include "core/string.h"

namespace Brask {

/// "major.minor.point", limited to what fits an Android version code. The constructors throw `OutOfRangeError`.
class VersionNumber {
public:
    static constexpr int MajorPad = 10'000'000;
    static constexpr int MinorPad = 10'000;

    VersionNumber() = default;
    VersionNumber(int major, int minor, int point);
    /// Missing parts are 0; parts after the third are ignored.
    explicit VersionNumber(std::string_view version);

    int Major() const { return m_major; }
    int Minor() const { return m_minor; }
    int Point() const { return m_point; }
    /// The Android version code.
    int ToInt() const { return static_cast<int>(Code()); }
    String ToString() const;
    int32_t GetHashCode() const;
    int CompareTo(const VersionNumber& other) const;
    auto operator<=>(const VersionNumber&) const = default;

private:
    int64_t Code() const;
    void Validate() const;

    int m_major = 0;
    int m_minor = 0;
    int m_point = 0;
};

/// An object with "Major", "Minor" and "Point".
void ReadJson(const nlohmann::ordered_json& json, VersionNumber& version);
void WriteJson(nlohmann::ordered_json& json, const VersionNumber& version);

}  // namespace Brask
