#pragma once

#include "core/type_registry.h"

/// Look-ups over all the classes of a registry.
namespace Brask::AppDomainExt {

/// Those whose field table derives from the base's, in order of registration.
inline std::vector<const TypeInfo*> GetAllDerivedTypes(const TypeRegistry& types, const TypeInfo& base) {
    std::vector<const TypeInfo*> derived;
    for (const auto& [name, type] : types.All()) {
        if (Contains(type->Bases, &base)) derived.push_back(type);
    }
    return derived;
}

}  // namespace Brask::AppDomainExt
