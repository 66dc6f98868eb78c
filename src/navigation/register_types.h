#pragma once

namespace Brask {

class TypeRegistry;

/// Lets the navigation graph name the navigation manager, the navigation states' bases and the guidance behaviours.
void RegisterNavigationTypes(TypeRegistry& types);

}  // namespace Brask
