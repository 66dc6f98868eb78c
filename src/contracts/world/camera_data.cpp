/*
 * Puts a camera pose into orbit terms by measuring the offset from the look-at point to the
 * camera: its direction gives yaw and tilt, its length the zoom.
 */
#include "contracts/world/camera_data.h"

#include "contracts/world/camera_modes.h"
#include "contracts/world/i_game_camera.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"

namespace Brask {

float CameraData::Rotation() const {
    // Yaw is measured from the forward axis, so a camera on that side of the look-at point reads
    // 0.
    return Engine::ToEuler(Engine::FromToRotation(Engine::Axis::Forward, Position - LookAt)).y;
}

float CameraData::Tilt() const {
    return Engine::ToEuler(Engine::FromToRotation(Engine::Axis::Back, Position - LookAt)).x;
}

float CameraData::Zoom() const {
    const auto game = IGameCamera::Active();
    const auto touch = game ? game->GetTouchCamera() : nullptr;
    const auto settings = touch ? touch->Settings() : nullptr;
    const float min = settings ? settings->MinimumDistanceFromTarget : TouchCameraSettings().MinimumDistanceFromTarget;
    const float max = settings ? settings->MaximumDistanceFromTarget : TouchCameraSettings().MaximumDistanceFromTarget;
    // Equal limits would divide by zero below. With the default 50 and 300, a distance of 175
    // gives 0.5 and 350 gives -0.2.
    if (Approximately(max - min, 0)) return 0;
    return 1 - (glm::length(Position - LookAt) - min) / (max - min);
}

CameraData CameraData::Lerp(const CameraData& start, const CameraData& end, float t, TweenUtils::TweenTypes tween) {
    return {TweenUtils::GetValue(tween, t, start.Position, end.Position),
            TweenUtils::GetValue(tween, t, start.LookAt, end.LookAt),
            TweenUtils::GetValue(tween, t, start.Fov, end.Fov)};
}

}  // namespace Brask
