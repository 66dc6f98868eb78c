#pragma once

#include "network/settings/brask_client_config.h"

namespace Brask {

/// The version of the wire and definition schema that this client was built against.
struct GeneratedCodeVersion {
    static constexpr int MAJOR_VERSION = 0;
    static constexpr int MINOR_VERSION = 6;

    using VersionInfo = Brask::VersionInfo;
    enum class VersionCompareResult { VersionMatch, VersionMismatch };

    static String GetVersionString() { return fmt::format("{}.{}", MAJOR_VERSION, MINOR_VERSION); }
    static VersionCompareResult CompareVersion(const VersionInfo& info) {
        const bool matches = info.major == MAJOR_VERSION && info.minor == MINOR_VERSION;
        return matches ? VersionCompareResult::VersionMatch : VersionCompareResult::VersionMismatch;
    }
};

}  // namespace Brask
