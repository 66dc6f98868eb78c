#pragma once

#include <vector>

#include "core/delegate.h"
#include "engine/math/geometry.h"

namespace Brask::Engine {

class Camera;
class Transform;

/// A sphere came into view, left it, or moved to another distance band.
struct VisibilityEvent {
    bool HasBecomeVisible() const { return IsVisible && !WasVisible; }

    int Index = 0;
    bool IsVisible = false;
    bool WasVisible = false;
    /// Band indices; 0 is the nearest.
    int CurrentDistance = 0;
    int PreviousDistance = 0;
};

/// Watches bounding spheres through a camera. It is evaluated once a frame after the late hooks, whether or not
/// anything is drawn, for as long as somebody holds it and has not disposed of it. Spheres start out invisible, in band
/// 0. Without an enabled camera nothing changes.
class VisibilityQuery final : public Disposable {
public:
    VisibilityQuery();

    Ref<Camera> TargetCamera() const;
    void SetTargetCamera(const Ref<Camera>& camera);
    /// Distances are measured from this transform, wherever it moves. Without one, every sphere is in band 0.
    void SetDistanceReference(const Ref<Transform>& reference);

    /// May be changed in place at any time.
    std::vector<BoundingSphere> Spheres;
    /// Ascending. A sphere is in the first band that its nearest point lies within; beyond the last it is invisible.
    std::vector<float> DistanceBands;
    bool Enabled = true;
    Delegate<void(const VisibilityEvent&)> StateChanged;

private:
    friend class RenderWorld;

    struct SphereState {
        bool operator==(const SphereState&) const = default;

        bool IsVisible = false;
        int Band = 0;
    };

    void OnDispose() override;
    void Evaluate(const Frustum& frustum);
    SphereState Measure(const BoundingSphere& sphere, const Frustum& frustum) const;

    WeakRef<Camera> m_camera;
    WeakRef<Transform> m_reference;
    std::vector<SphereState> m_states;
};

}  // namespace Brask::Engine
