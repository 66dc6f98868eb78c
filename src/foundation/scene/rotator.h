#pragma once

#include "engine/scene/component.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/math/lin_alg_utils.h"

namespace Brask {

/// Spins its object in small steps, and only while it is seen, so that many decorations can turn cheaply.
class Rotator final : public Engine::Component, public IExecutable {
public:
    static void Describe(Fields<Rotator>& fields);

    /// Works the steps out from the two fields; call it after changing them.
    void Init();
    /// Steps per second.
    float RotationFps() const;
    void Execute() override;

    /// Degrees per second about each axis; less than half a turn, since a second's turn is kept as one rotation.
    Vector3 RotationSpeed{0};
    /// Degrees per step.
    float RotationToleranceAngle = 0.1f;

private:
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override { m_isActive = false; }
    void OnBecameVisible() override { StartRotating(); }
    void OnBecameInvisible() override { m_isActive = false; }
    void StartRotating();

    LinAlgUtils::QuatPow m_quatPow;
    Quaternion m_curRotation{1, 0, 0, 0};
    float m_targetRotationStepTime = 0;
    float m_curRotationStepTime = 0;
    float m_rotationTime = 0;
    bool m_hasRenderer = false;
    bool m_isActive = false;
    bool m_isRegisteredForUpdate = false;
};

}  // namespace Brask
