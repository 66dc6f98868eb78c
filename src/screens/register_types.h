#pragma once

namespace Brask {

class TypeRegistry;

/// The shared models and providers of the screens.
void RegisterScreenTypes();
/// The scene components of the screens.
void RegisterScreenComponentTypes(TypeRegistry& types);

}  // namespace Brask
