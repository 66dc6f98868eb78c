/*
 * Declares the one call that registers the cinematics types.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterCinematicsTypes(TypeRegistry& types);

}  // namespace Brask
