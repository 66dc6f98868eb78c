#pragma once

namespace Brask {

class TypeRegistry;

/// Adds the test automation's components and its own tests, and starts it when the launch parameters ask.
void RegisterTafTypes(TypeRegistry& types);

}  // namespace Brask
