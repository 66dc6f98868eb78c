/*
 * Schedules its object's destruction on waking, after the particle system's duration, or with no
 * delay if it has none.
 */
#include "world/common/destroy_self_particle.h"

#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"

namespace Brask {

void DestroySelfParticle::OnWake() {
    const auto particles = GetComponent<Engine::ParticleSystem>();
    Engine::Destroy(GetSceneObject(), particles ? particles->Duration : 0);
}

}  // namespace Brask
