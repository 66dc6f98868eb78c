#pragma once

#include "contracts/world/camera_data.h"
#include "contracts/world/camera_modes.h"

namespace Brask {

namespace Engine {
class Camera;
}

/// Declares which mode a class is. Nothing reads it at run time.
struct CameraModeAttribute {
    CameraModes CameraMode;
};

/// Declares a mode's own blend time. Nothing reads it at run time.
struct CameraTransitionAttribute {
    float TransitionTime;
};

/// What every camera mode shares: a blend from the pose it started at to the pose it computes each frame, and the
/// placing of the engine camera. A mode declares its `CameraModes` value as `Mode`.
class CameraModeBase : public ICameraMode {
public:
    const CameraData& CurrentData() const override { return m_currentData; }
    const CameraData& DestinationData() const override { return m_destinationData; }
    float Fov() const override { return m_fov; }
    void SetFov(float fov) override { m_fov = fov; }
    float CurrentTransitionTime() const override { return m_currentTime; }
    void SetCurrentTransitionTime(float seconds) override { m_currentTime = seconds; }
    float TransitionTime() const override { return m_transitionTime; }
    void SetTransitionTime(float seconds) override { m_transitionTime = seconds; }

    const Vector3& CameraPosition() const { return m_cameraPosition; }
    void SetCameraPosition(const Vector3& position) { m_cameraPosition = position; }
    const Vector3& CameraLookAtPosition() const { return m_cameraLookAtPosition; }
    void SetCameraLookAtPosition(const Vector3& position) { m_cameraLookAtPosition = position; }

    /// The engine camera of the owning touch camera.
    Ref<Engine::Camera> Camera() const;
    /// While the blend from the start pose runs.
    bool Transition() const;

    void Init(const Ref<ITouchCamera>& touchCamera) override;
    void Start(const CameraData& cameraData) override;
    /// Blends towards this frame's pose and places the engine camera there.
    void UpdateCamera() override;
    void FireDone() { Done.Raise(); }

protected:
    /// The owner's settings, or the defaults while it has none.
    const TouchCameraSettings& Settings() const;
    Ref<ITouchCamera> Owner() const { return m_touchCamera.Lock(); }
    /// The orbit offset of the camera from its look-at point.
    static Vector3 OrbitOffset(float distance, float tilt, float yaw);
    /// The orbit distance of a zoom, limited to [0, 1].
    float DistanceForZoom(float zoom) const;

private:
    Vector3 m_cameraPosition{0};
    Vector3 m_cameraLookAtPosition{0};
    float m_fov = 0;
    CameraData m_currentData;
    CameraData m_destinationData;
    float m_transitionTime = 0;
    WeakRef<ITouchCamera> m_touchCamera;
    CameraData m_startData;
    float m_currentTime = 0;
};

}  // namespace Brask
