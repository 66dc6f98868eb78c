#pragma once

#include <array>

#include "contracts/world/i_game_camera.h"
#include "engine/math/geometry.h"
#include "engine/scene/component.h"

namespace Brask {

class TouchCamera;

/// The world camera rig of a base or sector scene. The one enabled last is `Active`, through which the rest of the
/// game reaches the world camera; while none is, the blackout covers the screen.
class GameCamera final : public Engine::Component, public IGameCamera {
public:
    static void Describe(Fields<GameCamera>& fields);

    static Ref<GameCamera> Active();
    static void SetActive(const Ref<GameCamera>& camera);

    Ref<Engine::Camera> Camera() const override { return CameraComponent; }
    Ref<ITouchCamera> GetTouchCamera() const override;

    const Ref<Engine::Transform>& CachedTransform() const { return m_cachedTransform; }
    /// The six planes of the camera's view, worked out at most once a frame.
    const std::array<Engine::Plane, 6>& FrustrumPlanes();
    /// How often the planes were worked out, for the frame budget's tests.
    int FrustumComputations() const { return m_frustumComputations; }

    Ref<TouchCamera> TouchCameraComponent;
    Ref<Engine::Camera> CameraComponent;

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override { m_frustumDirty = true; }

    Ref<Engine::Transform> m_cachedTransform;
    std::array<Engine::Plane, 6> m_frustumPlanes{};
    bool m_frustumDirty = true;
    int m_frustumComputations = 0;
};

}  // namespace Brask
