#pragma once

namespace Brask {

class TypeRegistry;

/// The providers and models of the tasks, operations, special projects, tutorial and dialogue screens.
void RegisterTasksScreenTypes();
/// Their scene components.
void RegisterTasksScreenComponents(TypeRegistry& types);

}  // namespace Brask
