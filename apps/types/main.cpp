// brask-types prints the classes that content may name, with their fields, as JSON. The packer checks content by it.

#include <iostream>

#include "app/register_types.h"
#include "core/json.h"
#include "core/type_registry.h"
#include "engine/register_types.h"

int main() {
    using namespace Brask;
    TypeRegistry types;
    Engine::RegisterTypes(types);
    RegisterTypes(types);
    std::cout << PrintJson(types.Schema(), JsonStyle::Indented) << '\n';
}
