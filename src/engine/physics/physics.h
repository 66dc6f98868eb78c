#pragma once

#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/render_layers.h"

namespace Brask::Engine {

BRASK_ENUM(TriggerInteraction, Ignore, Collide);

/// Ray casts against the active and enabled colliders of every loaded scene. Distances are in world units, masks have
/// one bit for each layer (see `RenderLayers`).
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// The nearest hit on the layers of the mask, or nothing.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Infinity,
                                             int layerMask = RenderLayers::DefaultRaycastMask,
                                             TriggerInteraction triggers = TriggerInteraction::Ignore);
    /// Every collider that the ray hits, once each at its nearest point, in no particular order.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = RenderLayers::DefaultRaycastMask,
                                              TriggerInteraction triggers = TriggerInteraction::Ignore);
    /// The colliders that take part, for diagnostics and the camera's limits.
    static const std::vector<Ref<Collider>>& Colliders();
};

}  // namespace Brask::Engine
