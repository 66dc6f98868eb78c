/*
 * Drives two visual effects frame by frame. One casts a ray from its object and stretches a beam
 * to the hit point; the other copies an effect's live particles into a reused buffer, steers them
 * towards a target and writes them back after the frame.
 */
#include "world/fleets/activity_view_effects.h"

#include "core/fields.h"
#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace Brask {

void MiningRaycaster::Describe(Fields<MiningRaycaster>& fields) {
    fields.Base<Component>()
        .Add("CastARay", &MiningRaycaster::CastARay)
        .Add("MaxDistance", &MiningRaycaster::MaxDistance)
        .Add("ImpactEffect", &MiningRaycaster::ImpactEffect)
        .Add("LaserBeam", &MiningRaycaster::LaserBeam);
}

void MiningRaycaster::OnWake() {
    m_thisTransform = GetTransform();
    if (ImpactEffect) m_impactTransform = ImpactEffect->GetTransform();
}

void MiningRaycaster::OnFrame() {
    if (!CastARay) return;
    const auto emitter = m_thisTransform.Lock();
    if (!emitter) return;
    const Vector3 origin = emitter->Position();
    const auto hit = Engine::Physics::Raycast(Engine::Ray(origin, emitter->Forward()), MaxDistance);
    const auto impact = ImpactEffect ? ImpactEffect->GetTransform() : nullptr;
    if (!impact || !LaserBeam) return;
    // Without a hit, both ends of the beam fall on the emitter, so it shrinks to nothing and the
    // impact effect waits there.
    const Vector3 end = hit ? hit->Point : origin;
    impact->SetPosition(end);
    if (LaserBeam->PositionCount() < 2) LaserBeam->SetPositionCount(2);
    LaserBeam->SetPosition(0, origin);
    LaserBeam->SetPosition(1, end);
}

void ParticleAttractor::Describe(Fields<ParticleAttractor>& fields) {
    fields.Base<Component>()
        .Add("Target", &ParticleAttractor::Target)
        .Add("AttractedParticleSystem", &ParticleAttractor::AttractedParticleSystem)
        .Add("Force", &ParticleAttractor::Force)
        .Add("MaxSpeed", &ParticleAttractor::MaxSpeed)
        .Add("StopZone", &ParticleAttractor::StopZone);
}

void ParticleAttractor::OnLateFrame() {
    if (!AttractedParticleSystem || !Target) return;
    // A negative maximum is raised to 0 first, since the cast would turn it into a huge size.
    const auto maxParticles = static_cast<size_t>(std::max(AttractedParticleSystem->MaxParticles, 0));
    if (m_particles.size() < maxParticles) m_particles.resize(maxParticles);
    const int count = AttractedParticleSystem->GetParticles(m_particles);
    const Vector3 target = Target->Position();
    const float deltaTime = Engine::Time::DeltaTime();
    for (int i = 0; i < count; ++i) {
        auto& particle = m_particles[static_cast<size_t>(i)];
        // The positions are subtracted without conversion, so particles and target must share one
        // coordinate space.
        const Vector3 towards = target - particle.Position;
        if (glm::length(towards) < StopZone) {
            particle.RemainingLifetime = 0;
        } else if (glm::length(particle.Velocity) > MaxSpeed) {
            // A particle over the limit is slowed in place of being pulled, so speed can overshoot
            // for a frame: 1.9 plus a pull of 10 over 0.02 seconds may reach 2.1, and the next
            // pass cuts it to 2.
            particle.Velocity = Engine::Normalized(particle.Velocity) * MaxSpeed;
        } else {
            particle.Velocity += Engine::Normalized(towards) * Force * deltaTime;
        }
    }
    AttractedParticleSystem->SetParticles(
        std::span<const Engine::Particle>(m_particles.data(), static_cast<size_t>(count)));
}

}  // namespace Brask
