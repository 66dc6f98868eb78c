#include "processors/scene/active_camera.h"

#include "contracts/world/i_game_camera.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace Brask {

Ref<Engine::Camera> GetActiveCamera() {
    const auto game = IGameCamera::Active();
    return game ? game->Camera() : nullptr;
}

std::optional<Vector3> GetActiveCameraFocus() {
    const auto game = IGameCamera::Active();
    const auto touch = game ? game->GetTouchCamera() : nullptr;
    const auto mode = touch ? touch->CurrentCameraMode() : nullptr;
    if (mode) return mode->DestinationData().LookAt;
    const auto camera = GetActiveCamera();
    return camera ? std::optional(camera->GetTransform()->Position()) : std::nullopt;
}

}  // namespace Brask
