#pragma once

namespace Brask {

class TypeRegistry;

/// Adds this folder's classes that content may name.
void RegisterFoundationTypes(TypeRegistry& types);

}  // namespace Brask
