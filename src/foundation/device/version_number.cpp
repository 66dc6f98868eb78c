/*
 * Checks three-part versions, packs them into one integer, and converts them to and from text and
 * JSON. Both constructors that take arguments end in Validate, so a bad version throws instead of
 * coming into being. Validate relies on Code, the packed form that ToInt narrows to 32 bits.
 */
#include "foundation/device/version_number.h"

#include "core/json.h"
#include "core/numbers.h"

namespace Brask {

VersionNumber::VersionNumber(int major, int minor, int point) : m_major(major), m_minor(minor), m_point(point) {
    Validate();
}

VersionNumber::VersionNumber(std::string_view version) {
    const auto parts = Split(version, ".");
    try {
        m_major = ParseInt(parts.empty() ? "" : parts[0]);
        if (parts.size() > 1) m_minor = ParseInt(parts[1]);
        if (parts.size() > 2) m_point = ParseInt(parts[2]);
    } catch (const FormatError&) {
        // A malformed part surfaces as the same error type as an out-of-range one, with the parse
        // error passed along as its cause.
        throw OutOfRangeError(fmt::format("Could not parse version string {}", version), std::current_exception());
    }
    Validate();
}

String VersionNumber::ToString() const {
    return fmt::format("{}.{}.{}", m_major, m_minor, m_point);
}

int32_t VersionNumber::GetHashCode() const {
    return WrappingMultiply(WrappingMultiply(m_major, 397) ^ m_minor, 397) ^ m_point;
}

int VersionNumber::CompareTo(const VersionNumber& other) const {
    return Compare(*this, other);
}

int64_t VersionNumber::Code() const {
    // Worked in 64 bits so that Validate can see an overflow: 1.2.3 gives 10'000'000 + 20'000 + 3
    // = 10'020'003, and 214.748.3647 gives exactly INT32_MAX.
    return int64_t{m_major} * MajorPad + int64_t{m_minor} * MinorPad + m_point;
}

void VersionNumber::Validate() const {
    if (m_point >= MinorPad)
        throw OutOfRangeError(fmt::format("Point version {} must be less then {}", m_point, MinorPad));
    // The quotient is 1000, so 999 is the highest minor; 1000 would carry into the major's digits.
    if (m_minor >= MajorPad / MinorPad) {
        throw OutOfRangeError(fmt::format("Minor version {}*{} must be less then {}", m_minor, MinorPad, MajorPad));
    }
    if (Code() > INT32_MAX || Code() < INT32_MIN) {
        throw OutOfRangeError(
            fmt::format("Version {} exceeds max int {} when converted to android version code", ToString(), INT32_MAX));
    }
    if (Code() < 0) throw OutOfRangeError("Version cannot be less then 0");
}

void ReadJson(const Json& json, VersionNumber& version) {
    auto part = [&](const char* name) {
        if (!json.contains(name)) throw JsonError(fmt::format("A version needs \"{}\".", name));
        return FromJson<int>(json[name]);
    };
    try {
        version = VersionNumber(part("Major"), part("Minor"), part("Point"));
    } catch (const OutOfRangeError& error) {
        // Readers of JSON get a JsonError for a version out of range, just as for a missing part.
        throw JsonError(error.Message(), std::current_exception());
    }
}

void WriteJson(Json& json, const VersionNumber& version) {
    json = {{"Major", version.Major()}, {"Minor", version.Minor()}, {"Point", version.Point()}};
}

}  // namespace Brask
