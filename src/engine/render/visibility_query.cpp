/*
 * Reports when spheres change visibility or distance band. A query enters itself in the render
 * world's list when made; each evaluation then measures every sphere, compares it with the state
 * stored under its index and calls `StateChanged` on a difference. Camera and reference are held
 * weakly, so a query keeps neither alive.
 */
#include "engine/render/visibility_query.h"

#include "core/engine_log.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

VisibilityQuery::VisibilityQuery() {
    RenderWorld::Instance().Queries.emplace_back(this);
}

Ref<Camera> VisibilityQuery::TargetCamera() const {
    return m_camera.Lock();
}

void VisibilityQuery::SetTargetCamera(const Ref<Camera>& camera) {
    m_camera = camera;
}

void VisibilityQuery::SetDistanceReference(const Ref<Transform>& reference) {
    m_reference = reference;
}

void VisibilityQuery::OnDispose() {
    StateChanged = nullptr;
}

void VisibilityQuery::Evaluate(const Frustum& frustum) {
    // The callback may change the spheres, so nothing is kept across it.
    for (int index = 0; index < CountOf(Spheres) && !IsDisposed(); ++index) {
        // States belong to indices, not spheres: new indices start invisible in band 0, and after
        // a removal from the middle the later spheres inherit their neighbours' states.
        m_states.resize(Spheres.size());
        const SphereState now = Measure(Spheres[index], frustum);
        // Stored before the callback runs, so a callback that fails is not given the same change
        // again.
        const SphereState before = std::exchange(m_states[index], now);
        if (now == before) continue;
        const VisibilityEvent event{index, now.IsVisible, before.IsVisible, now.Band, before.Band};
        CatchAndLog("a visibility callback", [&] { StateChanged(event); });
    }
}

VisibilityQuery::SphereState VisibilityQuery::Measure(const BoundingSphere& sphere, const Frustum& frustum) const {
    const Ref<Transform> reference = m_reference.Lock();
    if (!reference || DistanceBands.empty()) return {frustum.Intersects(sphere), 0};
    // Negative when the reference is inside the sphere. With bands 10 and 20, a centre 25 away and
    // radius 6 give 19, so band 1; a centre 27 away gives 21, so band 2, past the last and
    // invisible.
    const float distance = glm::distance(reference->Position(), sphere.Center) - sphere.Radius;
    const auto band = std::ranges::find_if(DistanceBands, [&](float limit) { return distance <= limit; });
    return {band != DistanceBands.end() && frustum.Intersects(sphere), static_cast<int>(band - DistanceBands.begin())};
}

}  // namespace Brask::Engine
