#pragma once

#include <vector>

#include "engine/render/particle_system.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class LineRenderer;
}

/// Keeps a mining beam and its impact effect on whatever lies in front of the emitter.
class MiningRaycaster final : public Engine::Component {
public:
    static void Describe(Fields<MiningRaycaster>& fields);

    /// The beam follows only while this is set.
    bool CastARay = false;
    float MaxDistance = 1;
    Ref<Engine::SceneObject> ImpactEffect;
    Ref<Engine::LineRenderer> LaserBeam;

private:
    void OnWake() override;
    void OnFrame() override;

    WeakRef<Engine::Transform> m_thisTransform;
    WeakRef<Engine::Transform> m_impactTransform;
};

/// Pulls the particles of an effect towards a target, and removes them once they arrive.
class ParticleAttractor final : public Engine::Component {
public:
    static void Describe(Fields<ParticleAttractor>& fields);

    Ref<Engine::Transform> Target;
    Ref<Engine::ParticleSystem> AttractedParticleSystem;
    float Force = 10;
    float MaxSpeed = 2;
    /// A particle closer than this to the target is removed.
    float StopZone = 2;

private:
    void OnLateFrame() override;

    /// Made once for the effect's size and reused every frame.
    std::vector<Engine::Particle> m_particles;
};

}  // namespace Brask
