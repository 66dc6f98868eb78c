#pragma once

#include "engine/scene/scene.h"

namespace Brask::Engine {

class HierarchyBuilder;

/// Builds a document's objects and returns its lighting. Throws `JsonError`. Internal to the engine.
SceneLighting ReadDocument(const SceneDocument& document, HierarchyBuilder& builder);

}  // namespace Brask::Engine
