/*
 * Declares the entry point that registers the style types.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterStyleTypes(TypeRegistry& types);

}  // namespace Brask
