#pragma once

namespace Brask {

class TypeRegistry;

void RegisterScreenTypes(TypeRegistry& types);

}  // namespace Brask
