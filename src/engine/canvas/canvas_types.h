#pragma once

namespace Brask {
class TypeRegistry;
}

namespace Brask::Engine {

/// Registers the components and assets of the canvas and of text.
void RegisterCanvasTypes(TypeRegistry& registry);

}  // namespace Brask::Engine
