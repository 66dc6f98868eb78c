#pragma once

#include "engine/canvas/canvas.h"
#include "engine/canvas/quad_mesh.h"
#include "engine/render/i_renderer.h"

namespace Brask::Engine {

class CanvasGroup;

/// What one canvas draws: its graphics in order, and their meshes in one vertex list.
///
/// Each graphic has a slot in that list with a little room to grow, so a change rewrites one slot and nothing else.
/// Neighbours with one texture and material make one batch. The vertices are flat and already clipped; they lie in
/// "pixel space", which is the screen's for overlay and camera canvases, and the root's own for a world canvas.
class CanvasBatcher final : public Object {
public:
    /// Overlays last; then by the camera's depth, the sorting layer, the sorting order and age.
    using SortKey = std::tuple<bool, float, int, int, int>;

    explicit CanvasBatcher(const Ref<Canvas>& owner);
    ~CanvasBatcher() override;

    Ref<Canvas> Owner() const { return m_owner.Lock(); }
    const SortKey& Order() const { return m_order; }
    bool IsOverlay() const { return m_view.Mode == CanvasMode::Overlay; }
    float ReferencePixelsPerUnit() const { return m_view.ReferencePixelsPerUnit; }

    void InvalidateList() { m_isListDirty = true; }
    void QueueSlot(int slot) { m_queue.push_back(slot); }
    void Update();

    void Draw(IRenderer& renderer) const;
    /// The topmost ray-cast target, as of the last update.
    Ref<Graphic> Raycast(const Vector2& screenPoint);

private:
    /// What every slot depends on.
    struct View {
        bool operator==(const View&) const = default;

        CanvasMode Mode = CanvasMode::Overlay;
        float ScaleFactor = 1;
        float ReferencePixelsPerUnit = 100;
        /// From the groups above this canvas.
        float OuterAlpha = 1;
        bool OuterBlocksRaycasts = true;
        bool IsShown = false;
        int AtlasGeneration = 0;
    };
    /// The nearest group and clip rectangle around something, as indices or -1.
    struct Scope {
        int Group = -1;
        int Clip = -1;
    };
    struct GroupNode {
        Ref<CanvasGroup> Group;
        int Parent;
    };
    struct ClipNode {
        Ref<RectTransform> Source;
        int Parent;
        Rect Area{};
        int MeasuredInUpdate = -1;
    };
    /// From an element's own space to pixel space.
    struct Affine {
        Vector2 Apply(const Vector2& point) const { return Origin + AxisX * point.x + AxisY * point.y; }

        Vector2 Origin, AxisX, AxisY;
    };
    struct Slot {
        Ref<Graphic> Source;
        Scope Around;
        Affine ToPixels{};
        Rect LocalRect{};
        int Batch = -1;
        // In quads.
        int First = 0;
        int Capacity = 0;
        int Used = 0;
    };
    struct Batch {
        Ref<Material> Surface;
        Ref<Texture> MainTexture;
        // In quads.
        int First = 0;
        int Capacity = 0;
        int Used = 0;
        /// Round every quad written to it since it was batched, in pixel space.
        Vector2 Min{std::numeric_limits<float>::max()};
        Vector2 Max{std::numeric_limits<float>::lowest()};
    };

    void RefreshView();
    void CollectAll();
    void Collect(const Ref<SceneObject>& object, Scope scope);
    void Rebatch();
    /// False when the graphic no longer fits its slot. With `changed`, adds the pixels of the screen that the slot's
    /// change touches.
    bool Refill(Slot& slot, std::vector<PixelRect>* changed);
    /// Leaves the graphic's visible quads in `m_placed`, and returns their texture.
    Ref<Texture> Place(Slot& slot);
    void Write(Slot& slot);
    Affine AffineOf(const RectTransform& rect) const;
    const Rect& ClipArea(int clip);
    /// The alpha of the groups from one outwards, and whether they all stop touches.
    std::pair<float, bool> GroupEffect(int group) const;
    bool IsHit(const Slot& slot, const Vector2& point);

    WeakRef<Canvas> m_owner;
    View m_view;
    SortKey m_order;
    Matrix4 m_worldToPixels{1};
    Matrix4 m_pixelsToWorld{1};
    std::vector<Slot> m_slots;
    std::vector<GroupNode> m_groups;
    std::vector<ClipNode> m_clips;
    std::vector<Batch> m_batches;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<int> m_queue;
    QuadMesh m_placed;
    int m_updateCount = 0;
    bool m_isListDirty = true;
};

}  // namespace Brask::Engine
