/*
 * Gives the built-in schema version as text and checks a reported version against it.
 */
#include "network/http/generated_code_version.h"

#include "core/fields.h"

namespace Brask {

void GeneratedCodeVersion::VersionInfo::Describe(Fields<VersionInfo>& fields) {
    fields.Add("major", &VersionInfo::major).Add("minor", &VersionInfo::minor);
}

String GeneratedCodeVersion::GetVersionString() {
    return fmt::format("{}.{}", MAJOR_VERSION, MINOR_VERSION);
}

// Both numbers must be equal: against 0.6, 0.7 is a mismatch just as 1.6 is.
GeneratedCodeVersion::VersionCompareResult GeneratedCodeVersion::CompareVersion(const VersionInfo& info) {
    const bool matches = info.major == MAJOR_VERSION && info.minor == MINOR_VERSION;
    return matches ? VersionCompareResult::VersionMatch : VersionCompareResult::VersionMismatch;
}

}  // namespace Brask
