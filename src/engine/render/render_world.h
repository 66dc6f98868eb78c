#pragma once

#include "engine/render/drawable.h"
#include "engine/render/mesh.h"

namespace Brask::Engine {

class VisibilityQuery;

/// Knows the enabled cameras and drawables, and turns them into a frame. Internal to the engine.
class RenderWorld {
public:
    struct LooseMesh {
        Ref<Mesh> Shape;
        Ref<Material> Surface;
        Matrix4 LocalToWorld;
        int Layer;
    };

    static RenderWorld& Get();

    void Add(Drawable& drawable);
    void Remove(Drawable& drawable);

    void EvaluateQueries();
    /// Draws with every camera, and tells the objects that became visible or invisible.
    void Draw(IRenderer& renderer);

    std::vector<Ref<Camera>> Cameras;
    std::vector<WeakRef<VisibilityQuery>> Queries;
    std::vector<LooseMesh> LooseMeshes;

private:
    /// The drawable at `Slot` of the gathered ones or, for a negative slot, the loose mesh at `-1 - Slot`. Kept small,
    /// without references, as a frame sorts many.
    struct DrawItem {
        /// Transparency, sorting layer, sorting order, queue, distance, and an id that keeps ties from flickering.
        std::tuple<bool, int, int, int, float, int> Order;
        int Slot = 0;
    };

    void SortCameras();
    void Gather(const Camera& camera);
    void DrawGathered(IRenderer& renderer, const Camera& camera);
    void ReportVisibility();

    std::vector<Ref<Drawable>> m_drawables;
    // Kept between frames for their storage.
    std::vector<DrawItem> m_items;
    /// Held while they are drawn, so that one drawable's drawing may disable another.
    std::vector<Ref<Drawable>> m_gathered;
    std::vector<Ref<Drawable>> m_changed;
};

}  // namespace Brask::Engine
