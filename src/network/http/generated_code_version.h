#pragma once

#include "core/string.h"

namespace Brask {

template <class T>
class Fields;

/// The version of the wire and definition schema that this client was built against.
struct GeneratedCodeVersion {
    static constexpr int MAJOR_VERSION = 0;
    static constexpr int MINOR_VERSION = 6;

    /// A schema version as the server reports its own: `{"major": 0, "minor": 6}`.
    struct VersionInfo {
        static void Describe(Fields<VersionInfo>& fields);

        int major = 0;
        int minor = 0;
    };
    enum class VersionCompareResult { VersionMatch, VersionMismatch };

    /// "0.6".
    static String GetVersionString();
    static VersionCompareResult CompareVersion(const VersionInfo& info);
};

}  // namespace Brask
