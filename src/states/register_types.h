/*
 * Declares the one function that registers the state types.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterStateTypes(TypeRegistry& types);

}  // namespace Brask
