#pragma once

namespace Brask {

class TypeRegistry;

/// The fleets, their paths and the sector and galaxy map views.
void RegisterWorldMapTypes(TypeRegistry& types);

}  // namespace Brask
