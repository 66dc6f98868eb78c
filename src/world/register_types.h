/*
 * Declares the call that registers the world types.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterWorldTypes(TypeRegistry& types);

}  // namespace Brask
