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
        /// Transparency, sorting layer, sorting order and queue, packed so that one comparison orders them; then the
        /// distance, and an id that keeps ties from flickering.
        uint64_t Rank = 0;
        float Depth = 0;
        int Id = 0;
        int Slot = 0;

        bool operator<(const DrawItem& other) const {
            if (Rank != other.Rank) return Rank < other.Rank;
            if (Depth != other.Depth) return Depth < other.Depth;
            return Id < other.Id;
        }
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
