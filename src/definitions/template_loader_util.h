#pragma once

#include "core/numbers.h"
#include "core/object.h"

namespace Brask::TemplateLoaderUtil {

/// Whether a component's field holds something. Flags, enumerations, lists and maps always do.
template <class T>
bool IsNotNull(const T& value) {
    if constexpr (std::is_same_v<T, String>) {
        return !value.IsNull();
    } else if constexpr (IsRef<T>) {
        return value != nullptr;
    } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return IsSet(value);
    } else {
        return true;
    }
}

}  // namespace Brask::TemplateLoaderUtil
