#pragma once

#include "core/fields.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// Calls `visit` for every engine object that the described fields of `owner` refer to, through records and lists too.
/// Where it returns false, the member lets go. Properties are only read.
void VisitReferences(Object& owner, const std::function<bool(const EngineObject&)>& visit);

}  // namespace Brask::Engine
