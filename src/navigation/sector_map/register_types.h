#pragma once

namespace Brask {

class TypeRegistry;

/// Lets the navigation graph name the sector and galaxy map states.
void RegisterMapStateTypes(TypeRegistry& types);

}  // namespace Brask
