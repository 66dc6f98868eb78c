#pragma once

#include <random>

#include "engine/render/particle_system.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace Brask {

/// Stars around the sector camera: a ball of particles that follows its object, each star that falls behind put back
/// on the ball's surface, and stars near the centre fading so that none pops up in front of the camera. It writes the
/// particles of the particle system on its object.
class StarField final : public Engine::Component {
public:
    static void Describe(Fields<StarField>& fields);

    const std::vector<Engine::Particle>& Points() const { return points; }
    /// One frame's work, at the object's present position.
    void UpdateStars();

    Engine::Color starColor = Engine::Color::White;
    int starsMax = 600;
    float starSize = 0.35f;
    float starDistance = 60;
    float starClipDistance = 15;

private:
    void OnStart() override;
    void OnFrame() override { UpdateStars(); }
    Vector3 RandomInsideUnitSphere();
    Vector3 RandomOnUnitSphere();

    Ref<Engine::Transform> thisTransform;
    std::vector<Engine::Particle> points;
    float starDistanceSqr = 0;
    float starClipDistanceSqr = 0;
    std::mt19937 m_random{std::random_device{}()};
};

}  // namespace Brask
