#pragma once

#include "foundation/persistence/persistent_data.h"

namespace Brask {

/// `PersistentData` as a service.
class IPersistentDataService : public virtual Object {
public:
    bool Exists(std::string_view path) const { return PersistentData::Exists(path); }
    /// Tells whether the file exists.
    template <class T>
    bool Load(std::string_view path, T& data) const {
        return PersistentData::Load(path, data);
    }
    /// Only the user may read the file.
    template <class T>
    void Write(std::string_view path, const T& data) {
        PersistentData::Write(path, data, FileAccess::OwnerOnly);
    }
};

class PersistentDataService final : public IPersistentDataService {};

}  // namespace Brask
