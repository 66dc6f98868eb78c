#pragma once

#include "engine/scene/scene_object.h"
#include "world/cameras/camera_mode_base.h"
#include "world/cameras/camera_utils.h"

namespace Brask {

class CameraBounds;
class PointerData;

/// The orbit camera that the player drags, pinches, twists and tilts, with inertia after release, limits on every
/// degree of freedom and a lift over the terrain below it.
class UserCameraMode final : public CameraModeBase {
public:
    static constexpr CameraModeAttribute Mode{CameraModes::UserControlled};
    static constexpr float LARGE_ANGLE_STEP = 14;
    /// The physics layer of the terrain.
    static constexpr int HEIGHT_LAYER_MASK = 18;

    UserCameraMode();

    void Start(const CameraData& cameraData) override;
    void Update() override;

    static float TouchDistanceToScreenPercentVertical(float distance);
    static float TouchDistanceToScreenPercentHorizontal(float distance);
    /// Counter-clockwise from +x, in [0, 360).
    static float AngleBetweenPoints(const Vector2& a, const Vector2& b);
    static int NumTouches();

    /// Whose `CameraBounds`, or else whose box colliders, limit the look-at point.
    WeakRef<Engine::SceneObject> BoundsRoot;
    /// The look-at point, before the terrain lift.
    Vector3 Position{0};
    float Zoom = 0;
    float Tilt = 0;
    /// The absolute yaw.
    float Rotation = 0;

private:
    bool ShouldUpdateTouches() const;
    void UpdateTouches();
    void UpdateWheel();
    void UpdateSinglePointer(const PointerData& pointer);
    void UpdateTwoTouches(const PointerData& first, const PointerData& second);
    void ApplyVelocity();
    void ResetVelocity();
    void Clamp();
    void ClampPosition();
    void ClampRotation();
    void ClampTilt();
    void ClampZoom();
    /// The terrain under the point, as a lift.
    Vector3 GetCameraHeight(const Vector3& cameraPosition) const;
    const std::vector<Ref<Engine::BoxCollider>>& BoxColliders();
    Ref<CameraBounds> Bounds();

    Vector2 m_startPosition{0};
    float m_inertiaTime = 0;
    float m_previousAngle = 0;
    float m_previousDistance = 0;
    bool m_startPositionValid = false;
    std::optional<std::vector<Ref<Engine::BoxCollider>>> m_boxColliders;
    Ref<CameraBounds> m_bounds;
    Ref<CameraVelocity> m_panVelocity = Make<CameraVelocity>();
    Ref<FloatVelocity> m_tiltVelocity = Make<FloatVelocity>();
    Ref<FloatVelocity> m_zoomVelocity = Make<FloatVelocity>();
    Ref<FloatVelocity> m_rotationVelocity = Make<FloatVelocity>();
};

}  // namespace Brask
