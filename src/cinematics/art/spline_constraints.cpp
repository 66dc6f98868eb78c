/*
 * Places objects on Bezier splines and rolls the skybox as the game camera moves. SplineConstraint
 * poses its own object every frame from a position on a scale of 0 to 100, while
 * SplineConstraintMixer poses a timeline's bound transform from clips whose positions run from 0
 * to 1. SkyboxRoll finds the camera once, in OnStart, and then turns its own transform by the
 * distance that camera moved since the last frame.
 */
#include "cinematics/art/spline_constraints.h"

#include <cmath>

#include "cinematics/art/timeline_tracks.h"
#include "contracts/world/i_game_camera.h"
#include "engine/math/rotation.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/geometry/bezier_spline.h"

namespace Brask {

void SplineConstraint::Describe(Fields<SplineConstraint>& fields) {
    fields.Base<Engine::Component>()
        .Add("Spline", &SplineConstraint::Spline)
        .Add("PositionPercent", &SplineConstraint::PositionPercent)
        .Add("UseMultipleSplines", &SplineConstraint::UseMultipleSplines)
        .Add("SelectedSpline", &SplineConstraint::SelectedSpline)
        .Add("Splines", &SplineConstraint::Splines)
        .Add("RotationOffset", &SplineConstraint::RotationOffset);
}

void SplineConstraint::OnStart() {
    m_myTransform = GetSceneObject()->GetTransform();
}

Ref<BezierSpline> SplineConstraint::CurrentSpline() const {
    if (!UseMultipleSplines) return Spline;
    if (Splines.empty()) return nullptr;
    // With three splines, a selection of 7 gives the last and -1 the first. The empty check above
    // keeps the upper bound from falling below 0.
    return Splines[static_cast<size_t>(std::clamp(SelectedSpline, 0, static_cast<int32_t>(Splines.size()) - 1))];
}

void SplineConstraint::Apply() {
    const auto spline = CurrentSpline();
    const auto transform = GetSceneObject()->GetTransform();
    if (!spline) return;
    float t = PositionPercent;
    if (!spline->Closed()) {
        t = std::clamp(t, 0.0F, 100.0F);
    } else {
        // A closed spline wraps instead of stopping at its ends: 130 becomes 30, and -30 becomes
        // 100 - 30 = 70.
        t = t >= 0 ? std::fmod(t, 100.0F) : 100.0F - std::fmod(std::abs(t), 100.0F);
    }
    const Vector3 position = spline->GetPoint(t / 100);
    transform->SetPosition(position);
    // The facing comes from a short chord, at 50 from fraction 0.5 to 0.5001. Close to 100 the
    // point ahead would pass the end, so the chord from 0.9999 to 1 stands in.
    const Vector3 tangent = t + FORWARD_PERCENT > 100
                                ? spline->GetPoint(1.0F) - spline->GetPoint(0.9999F)
                                : spline->GetPoint((t + FORWARD_PERCENT) / 100) - spline->GetPoint(t / 100);
    transform->LookAt(position + 5.0F * Engine::Normalized(tangent));
    // Comes after LookAt, which sets the facing that this offset turns on from.
    transform->Rotate(RotationOffset);
}

void SplineConstraintPlayable::Describe(Fields<SplineConstraintPlayable>& fields) {
    fields.Add("Spline", &SplineConstraintPlayable::Spline)
        .Add("StartPercent", &SplineConstraintPlayable::StartPercent)
        .Add("EndPercent", &SplineConstraintPlayable::EndPercent);
}

void SplineConstraintMixer::ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs,
                                         float) {
    const auto transform = binding.As<Engine::Transform>();
    if (!transform || !transform->GetSceneObject()->ActiveInHierarchy()) return;
    Vector3 position = transform->Position();
    Quaternion rotation = transform->Rotation();
    for (const auto& input : inputs) {
        const auto clip = input.Playable.As<SplineConstraintPlayable>();
        if (!clip || !clip->Spline || AboutEqual(input.Duration, 0)) continue;
        float u = clip->StartPercent + (clip->EndPercent - clip->StartPercent) * (input.LocalTime / input.Duration);
        // Closed splines keep only the place within a lap: 1.25 becomes 0.25 and -0.25 becomes
        // 0.75.
        if (clip->Spline->Closed()) u = u < 0 ? 1 - (std::abs(u) - std::floor(std::abs(u))) : u - std::floor(u);
        const Vector3 point = clip->Spline->GetPoint(u);
        Quaternion target = Engine::LookRotation(clip->Spline->GetDirection(u));
        if (const auto& offset = clip->Spline->RotationOffset())
            target = target * Engine::FromEuler(offset->GetRotationOffset(u));
        // Each clip pulls the running pose toward its own, so their order counts: two clips at
        // weight 0.5 leave a quarter of the starting position, a quarter of the first and half of
        // the second.
        position = glm::mix(position, point, input.Weight);
        rotation = Engine::Lerp(rotation, target, input.Weight);
    }
    transform->SetPosition(position);
    transform->SetRotation(rotation);
}

void SkyboxRoll::Describe(Fields<SkyboxRoll>& fields) {
    fields.Base<Engine::Component>()
        .Add("SkyboxCamera", &SkyboxRoll::SkyboxCamera)
        .Add("CameraUp", &SkyboxRoll::CameraUp)
        .Add("RollSpeed", &SkyboxRoll::RollSpeed);
}

void SkyboxRoll::OnStart() {
    m_transform = GetSceneObject()->GetTransform();
    // Inverted once so that OnFrame can multiply: 10000 units per degree gives 0.0001 degrees per
    // unit. A speed of 0 switches the roll off instead of dividing by zero.
    m_rollSpeed = RollSpeed != 0 ? 1 / RollSpeed : 0;
    const auto game = IGameCamera::Active();
    if (const auto camera = game ? game->Camera() : nullptr) m_rollTransform = camera->GetSceneObject()->GetTransform();
}

void SkyboxRoll::OnFrame() {
    const auto camera = m_rollTransform.Lock();
    const auto own = m_transform.Lock();
    if (!camera || !own || !SkyboxCamera || !CameraUp) return;
    const Vector3 at = camera->Position();
    const Vector3 axis = CameraUp->Position() - SkyboxCamera->Position();
    own->RotateAround(own->Position(), axis, (at.x - m_moveX) * m_rollSpeed);
    const Vector3 euler = Engine::ToEuler(SkyboxCamera->Rotation());
    // A zero vector has no direction to normalize, so this second turn is skipped for it.
    if (glm::length(euler) > 0)
        own->RotateAround(own->Position(), -Engine::Normalized(euler), (at.z - m_moveY) * m_rollSpeed);
    m_moveX = at.x;
    m_moveY = at.z;
}

}  // namespace Brask
