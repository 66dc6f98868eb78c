#pragma once

#include "core/enum.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Camera;
}  // namespace Engine

/// Told, after the frame, where the world camera and the galaxy map camera are.
class GameCameraListener : public Engine::Component {
public:
    static constexpr float RotTolerance = 0.99999964f;
    static constexpr float DstTolerance = 1e-5f;

    static void Describe(Fields<GameCameraListener>& fields) { fields.Base<Component>(); }

protected:
    virtual void OnCameraTransformChanged(const Engine::Transform& cameraTransform) = 0;
    const Ref<Engine::Transform>& OwnTransform() const { return m_transform; }

    void OnWake() override;

private:
    void OnLateFrame() override;

    Ref<Engine::Transform> m_transform;
};

/// Faces the camera from wherever it is.
class AtmosphereBillboard final : public GameCameraListener {
public:
    static void Describe(Fields<AtmosphereBillboard>& fields) { fields.Base<GameCameraListener>(); }

private:
    void OnCameraTransformChanged(const Engine::Transform& cameraTransform) override;

    Vector3 m_prevDistance = Vector3(0, 0, 1) * 1e10f;
};

/// Stays upright and turns about the vertical axis with the camera.
class AxisAlignedBillboard final : public GameCameraListener {
public:
    static void Describe(Fields<AxisAlignedBillboard>& fields) { fields.Base<GameCameraListener>(); }

private:
    void OnCameraTransformChanged(const Engine::Transform& cameraTransform) override;

    Quaternion m_prevCameraRotation{0, 0, 0, 0};
};

/// Takes the camera's rotation.
class ScreenAlignedBillboard final : public GameCameraListener {
public:
    static void Describe(Fields<ScreenAlignedBillboard>& fields) { fields.Base<GameCameraListener>(); }

private:
    void OnCameraTransformChanged(const Engine::Transform& cameraTransform) override;
};

/// Looks every frame at the scene object of a name.
class LookAt final : public Engine::Component {
public:
    static void Describe(Fields<LookAt>& fields);

    String TargetName;

private:
    void OnWake() override;
    void OnFrame() override;

    WeakRef<Engine::SceneObject> m_target;
};

BRASK_ENUM(LockAxis, NONE, X, Y, Z);

/// Looks every frame at an object, turned by an offset, and optionally about one axis only.
class LookAtObject final : public Engine::Component {
public:
    static void Describe(Fields<LookAtObject>& fields);

    const Ref<Engine::Transform>& ObjectToLookAt() const { return _objectToLookAt; }
    void SetObjectToLookAt(const Ref<Engine::Transform>& target) { _objectToLookAt = target; }

    Vector3 _lookAtAxis{0, 1, 0};
    LockAxis _lockOnAxis = LockAxis::NONE;
    /// Euler degrees, applied locally.
    Vector3 _rotationOffset{0};
    Ref<Engine::Transform> _objectToLookAt;

private:
    void OnWake() override;
    void OnFrame() override;

    WeakRef<Engine::Transform> _transform;
};

/// Looks at a camera, the main one unless another is given: once, or every frame.
class LookAtCamera final : public Engine::Component {
public:
    static void Describe(Fields<LookAtCamera>& fields);

    void LookAtTheCamera();

    Ref<Engine::Camera> lookAtCamera;
    bool lookOnlyOnAwake = false;

private:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Brask
