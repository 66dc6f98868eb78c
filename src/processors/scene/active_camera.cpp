#include "processors/scene/active_camera.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace Brask {

Ref<Engine::Camera> GetActiveCamera() {
    // TODO(GameCamera): the camera of the active game camera.
    return Engine::Camera::Main();
}

std::optional<Vector3> GetActiveCameraFocus() {
    // TODO(TouchCamera): the look-at point of the destination of its current mode.
    const auto camera = GetActiveCamera();
    return camera ? std::optional(camera->GetTransform()->Position()) : std::nullopt;
}

}  // namespace Brask
