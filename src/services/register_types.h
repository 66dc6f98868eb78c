/*
 * Offers the call that adds the service types to a registry.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterServiceTypes(TypeRegistry& types);

}  // namespace Brask
