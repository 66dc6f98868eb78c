#pragma once

namespace Brask {

class TypeRegistry;

/// Layers, scrims, panels and popups.
void RegisterPresentationTypes(TypeRegistry& types);

}  // namespace Brask
