#pragma once

namespace Brask {
class TypeRegistry;
}

namespace Brask::Engine {

/// Adds the engine's components and assets.
void RegisterTypes(TypeRegistry& types);

}  // namespace Brask::Engine
