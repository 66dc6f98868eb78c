/*
 * Keeps a cloud of star particles around a moving object. The first update scatters the stars
 * through the ball; later ones move only those left outside it, then hand the whole list to the
 * particle system. OnStart must have run first, since it caches the transform and the squared
 * distances.
 */
#include "world/fleets/star_field.h"

#include "engine/math/vector.h"
#include "engine/scene/scene_object.h"

namespace Brask {

namespace {

/// Stars are rewritten every frame and never die on their own.
constexpr float STAR_LIFETIME = 1.0e9f;

}  // namespace

void StarField::Describe(Fields<StarField>& fields) {
    fields.Base<Component>()
        .Add("starColor", &StarField::starColor)
        .Add("starsMax", &StarField::starsMax)
        .Add("starSize", &StarField::starSize)
        .Add("starDistance", &StarField::starDistance)
        .Add("starClipDistance", &StarField::starClipDistance);
}

void StarField::OnStart() {
    thisTransform = GetTransform();
    starDistanceSqr = starDistance * starDistance;
    starClipDistanceSqr = starClipDistance * starClipDistance;
}

Vector3 StarField::RandomOnUnitSphere() {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (;;) {
        const Vector3 v(normal(m_random), normal(m_random), normal(m_random));
        // A vector this short has no dependable direction, so another is drawn.
        const float length = glm::length(v);
        if (length > 1e-6f) return v / length;
    }
}

Vector3 StarField::RandomInsideUnitSphere() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Volume grows with the cube of the radius, so the cube root spreads stars evenly: a draw of
    // 0.125 gives radius 0.5, which encloses one eighth of the ball.
    return RandomOnUnitSphere() * std::cbrt(unit(m_random));
}

void StarField::UpdateStars() {
    // UpdateStars is public and may be called before the engine starts the component.
    if (!thisTransform) OnStart();
    const Vector3 centre = thisTransform->Position();
    if (points.empty()) {
        points.resize(static_cast<size_t>(std::max(starsMax, 0)));
        for (auto& star : points) {
            star.Position = centre + RandomInsideUnitSphere() * starDistance;
            star.Tint = Engine::Color32(starColor);
            star.Size = starSize;
            star.RemainingLifetime = star.StartLifetime = STAR_LIFETIME;
        }
    }
    for (auto& star : points) {
        if (Engine::SquaredLength(star.Position - centre) > starDistanceSqr) {
            star.Position = centre + RandomOnUnitSphere() * starDistance;
        }
        const float distanceSqr = Engine::SquaredLength(star.Position - centre);
        if (starClipDistanceSqr > 0 && distanceSqr <= starClipDistanceSqr) {
            // With a clip distance of 15, a star 7.5 away gets 56.25 / 225 = 0.25 as its opacity
            // and a quarter of starSize.
            const float share = distanceSqr / starClipDistanceSqr;
            star.Tint = Engine::Color32(Engine::Color(1, 1, 1, share));
            star.Size = share * starSize;
        }
    }
    if (const auto effect = GetComponent<Engine::ParticleSystem>()) effect->SetParticles(points);
}

}  // namespace Brask
