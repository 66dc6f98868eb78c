#pragma once

namespace Brask {

class TypeRegistry;

/// Lets content name the base's slots, building views and the common visual components, and the player base's
/// navigation states; gives the screens' states their touch selection.
void RegisterPlayerBaseTypes(TypeRegistry& types);

}  // namespace Brask
