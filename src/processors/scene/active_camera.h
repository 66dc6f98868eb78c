#pragma once

#include "core/object.h"
#include "core/vectors.h"

namespace Brask {

namespace Engine {
class Camera;
}

/// The camera that the map is seen through, or null.
Ref<Engine::Camera> GetActiveCamera();

}  // namespace Brask
