/*
 * Gathers frame time and turns the transform in one step once enough has passed. `Init` derives
 * the step time; becoming visible, or being enabled without a drawable, starts the turning and
 * registers for `Execute`. Hiding or disabling only clears the active flag, and the next `Execute`
 * then unregisters.
 */
#include "foundation/scene/rotator.h"

#include "core/fields.h"
#include "engine/math/random.h"
#include "engine/render/drawable.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {
namespace {

constexpr float StepTimeAtRest = 3600;

}  // namespace

void Rotator::Describe(Fields<Rotator>& fields) {
    fields.Base<Component>()
        .Add("RotationSpeed", &Rotator::RotationSpeed)
        .Add("RotationToleranceAngle", &Rotator::RotationToleranceAngle);
}

void Rotator::Init() {
    m_quatPow = LinAlgUtils::QuatPow(Engine::FromEuler(RotationSpeed));
    const float degreesPerSecond = m_quatPow.Angle();
    // A tolerance of 0.1 at 20 degrees per second gives a step every 0.005 seconds. Without the
    // test, zero speed would divide by zero.
    m_targetRotationStepTime = degreesPerSecond > 0 ? RotationToleranceAngle / degreesPerSecond : StepTimeAtRest;
}

float Rotator::RotationFps() const {
    return m_targetRotationStepTime > 0 ? 1 / m_targetRotationStepTime : Engine::Infinity;
}

void Rotator::Execute() {
    if (!m_isActive) {
        IApplicationManager::Instance()->RemoveExecutable(this);
        m_isRegisteredForUpdate = false;
        return;
    }
    m_rotationTime += Engine::Time::DeltaTime();
    if (m_rotationTime < m_curRotationStepTime) return;
    // Turns by all the time gathered, not by the nominal step, so long frames do not slow the
    // spin. Normalizing stops rounding errors from piling up.
    m_curRotation = Engine::Normalized(m_curRotation * m_quatPow.Calc(m_rotationTime));
    GetTransform()->SetLocalRotation(m_curRotation);
    m_rotationTime = 0;
    m_curRotationStepTime = m_targetRotationStepTime;
}

void Rotator::OnWake() {
    m_hasRenderer = GetComponent<Engine::Drawable>() != nullptr;
    if (!m_quatPow.IsInitialized()) Init();
}

void Rotator::OnEnable() {
    if (!m_hasRenderer) StartRotating();
}

void Rotator::StartRotating() {
    if (std::exchange(m_isActive, true)) return;
    m_curRotation = GetTransform()->LocalRotation();
    m_rotationTime = 0;
    // So that rotators which start together do not all step in the same frame.
    m_curRotationStepTime = Engine::Random::Range(0.0f, m_targetRotationStepTime);
    // The flag is still set if the object was hidden and shown again before `Execute` ran, and
    // then it must not be added twice.
    if (!std::exchange(m_isRegisteredForUpdate, true)) IApplicationManager::Instance()->AddExecutable(this);
}

}  // namespace Brask
