#pragma once

#include "core/fields.h"

namespace Brask {

// A set of texts is saved as a list, in its order.
void ReadJson(const Json& json, Set<String>& value);
void WriteJson(Json& json, const Set<String>& value);

}  // namespace Brask
