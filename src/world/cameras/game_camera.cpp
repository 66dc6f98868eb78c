/*
 * Keeps one weak, game-wide reference to the live camera rig and answers screen-to-world questions
 * through it. Enabling a rig makes it the live one and lifts the blackout; disabling the live one
 * clears the reference and brings the blackout back. The blackout itself is left to a registered
 * handler.
 */
#include "world/cameras/game_camera.h"

#include "core/global.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "foundation/scene/render_utils.h"
#include "world/cameras/touch_camera.h"

namespace Brask {
namespace {

WeakRef<GameCamera>& Current() {
    return Global<WeakRef<GameCamera>, GameCamera>::Get();
}

Delegate<void(bool)>& BlackoutHandler() {
    return Global<Delegate<void(bool)>, GameCamera>::Get();
}

}  // namespace

void CameraBlackout::Show() {
    if (const auto& handler = BlackoutHandler()) handler(true);
}

void CameraBlackout::Hide() {
    if (const auto& handler = BlackoutHandler()) handler(false);
}

// The handler is not called here, so one set after a Show or Hide learns nothing of that earlier
// call.
void CameraBlackout::SetHandler(Delegate<void(bool)> setShown) {
    BlackoutHandler() = std::move(setShown);
}

Ref<IGameCamera> IGameCamera::Active() {
    return GameCamera::Active();
}

Vector3 IGameCamera::CenterScreenToPlanePos() {
    return ScreenToPlanePos(Engine::Screen::Size() * 0.5f);
}

Vector3 IGameCamera::ScreenToPlanePos(const Vector2& screenPos) {
    const auto active = Active();
    const auto camera = active ? active->Camera() : nullptr;
    return camera ? ScreenToPlanePos(*camera, screenPos) : Vector3(0);
}

Vector3 IGameCamera::ScreenToPlanePos(const Engine::Camera& camera, const Vector2& screenPos) {
    const Engine::Ray ray = ScreenPosToRay(camera, screenPos);
    const Engine::Plane ground(Engine::Axis::Up, 0.0f);
    const auto distance = ground.Intersect(ray);
    // A ray that misses the ground plane at height 0 yields distance 0, hence the ray's own
    // starting point.
    return ray.GetPoint(distance.value_or(0));
}

Engine::Ray IGameCamera::ScreenPosToRay(const Engine::Camera& camera, const Vector2& screenPos) {
    return camera.ScreenPointToRay(screenPos);
}

Engine::Ray IGameCamera::ScreenPosToRay(const Vector2& screenPos) {
    const auto active = Active();
    const auto camera = active ? active->Camera() : nullptr;
    if (!camera) {
        Engine::Ray none;
        // A zero direction tells the caller that no camera was there to cast from.
        none.Direction = Vector3(0);
        return none;
    }
    return ScreenPosToRay(*camera, screenPos);
}

void GameCamera::Describe(Fields<GameCamera>& fields) {
    fields.Base<Component>()
        .Add("TouchCamera", &GameCamera::TouchCameraComponent)
        .Add("Camera", &GameCamera::CameraComponent);
}

Ref<GameCamera> GameCamera::Active() {
    return Current().Lock();
}

void GameCamera::SetActive(const Ref<GameCamera>& camera) {
    Current() = camera;
}

Ref<ITouchCamera> GameCamera::GetTouchCamera() const {
    return TouchCameraComponent;
}

const std::array<Engine::Plane, 6>& GameCamera::FrustrumPlanes() {
    // OnFrame sets the flag again, so later calls in a frame reuse the array. Without a camera the
    // flag stays set and the old planes are returned.
    if (m_frustumDirty && CameraComponent) {
        GarbageFreeUtils::CalculateFrustumPlanes(*CameraComponent, m_frustumPlanes);
        ++m_frustumComputations;
        m_frustumDirty = false;
    }
    return m_frustumPlanes;
}

void GameCamera::OnEnable() {
    m_cachedTransform = GetTransform();
    SetActive(this);
    CameraBlackout::Hide();
}

void GameCamera::OnDisable() {
    // If rig A is enabled, then B, switching A off finds B active and changes nothing.
    if (Active().Get() != this) return;
    // Only the live rig's going leaves the screen without a world camera; a rig switched off beside it does not.
    SetActive(nullptr);
    CameraBlackout::Show();
}

}  // namespace Brask
