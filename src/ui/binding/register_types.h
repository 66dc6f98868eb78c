#pragma once

namespace Brask {

class TypeRegistry;

/// The binding containers, binders and controls, and the widgets that they drive.
void RegisterBindingTypes(TypeRegistry& types);

}  // namespace Brask
