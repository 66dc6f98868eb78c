#pragma once

namespace Brask {

class TypeRegistry;

/// Connects the game's automation points to the test framework's exchange and registers the game's own tests.
void RegisterAutomationTypes(TypeRegistry& types);

/// Lets the game's automation points register their handlers with the framework's exchange and answer through it.
void ConnectAutomationToFramework();

}  // namespace Brask
