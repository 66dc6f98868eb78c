#pragma once

namespace Brask {

class TypeRegistry;

/// Adds every class of the game that content may name. The engine adds its own.
void RegisterTypes(TypeRegistry& types);

}  // namespace Brask
