/*
 * Both queries run through `CastAll`, which filters the colliders and passes each exact hit to a
 * callback; one callback keeps the nearest and the other collects them all.
 */
#include "engine/physics/physics.h"

#include "engine/scene/scene_object.h"

namespace Brask::Engine {

namespace {

template <class OnHit>
void CastAll(const Ray& ray, float maxDistance, int layerMask, TriggerInteraction triggers, OnHit onHit) {
    // Written as a negation so that NaN is turned away along with negative distances.
    if (!(maxDistance >= 0)) return;
    // A hit may destroy or add colliders, so the cast walks a copy.
    const std::vector<Ref<Collider>> colliders = Physics::Colliders();
    for (const Ref<Collider>& collider : colliders) {
        // The list is a copy, so a collider in it may have been disabled since the cast began.
        if (!collider->IsActiveAndEnabled()) continue;
        if (collider->IsTrigger && triggers == TriggerInteraction::Ignore) continue;
        if (!RenderLayers::Contains(layerMask, collider->GetSceneObject()->Layer())) continue;
        // The world box is a cheap first test that spares most misses the inverse matrix and the
        // triangle tree.
        const Bounds bounds = collider->WorldBounds();
        const auto entry = bounds.Raycast(ray);
        if (!entry || *entry > maxDistance) continue;
        if (auto hit = collider->Raycast(ray, maxDistance)) onHit(std::move(*hit));
    }
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                           TriggerInteraction triggers) {
    std::optional<RaycastHit> nearest;
    CastAll(ray, maxDistance, layerMask, triggers, [&](RaycastHit hit) {
        // At equal distances the collider that comes first in the list wins.
        if (!nearest || hit.Distance < nearest->Distance) nearest = std::move(hit);
    });
    return nearest;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            TriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    CastAll(ray, maxDistance, layerMask, triggers, [&](RaycastHit hit) { hits.push_back(std::move(hit)); });
    return hits;
}

}  // namespace Brask::Engine
