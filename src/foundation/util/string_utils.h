#pragma once

#include "core/string.h"

namespace Brask::StringUtils {

/// Texts are values, so nothing is pooled: this gives its argument back.
inline String Cache(String text) {
    return text;
}

}  // namespace Brask::StringUtils
