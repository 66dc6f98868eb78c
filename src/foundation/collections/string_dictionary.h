#pragma once

#include "core/containers.h"

namespace Brask {

/// A text that keeps its spelling, but compares and hashes without regard to case.
struct CaselessKey {
    template <std::convertible_to<String> T>
    CaselessKey(T text) : Text(std::move(text)) {}

    bool operator==(const CaselessKey& other) const { return ToUpper(Text) == ToUpper(other.Text); }

    struct Hash {
        size_t operator()(const CaselessKey& key) const { return std::hash<String>()(ToUpper(key.Text)); }
    };

    String Text;
};

/// A map in which keys that differ only in case are the same key.
template <class T>
using StringDictionary = Map<CaselessKey, T, CaselessKey::Hash>;

}  // namespace Brask
