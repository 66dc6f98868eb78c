/*
 * Declares the single function that registers the boot types; the registry is passed by reference,
 * so a forward declaration is enough here.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterBootTypes(TypeRegistry& types);

}  // namespace Brask
