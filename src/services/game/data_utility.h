#pragma once

#include "foundation/persistence/persistent_data.h"

/// Where the definition packages are kept.
namespace Brask::DataUtility {

/// Made when it is missing.
inline Path DataFolder() {
    return PersistentData::CreateDirectory("Data");
}

/// Throws `ArgumentError` for a name that would leave the folder.
inline Path LocalFilePath(std::string_view name) {
    return JoinInside(DataFolder(), name);
}

}  // namespace Brask::DataUtility
