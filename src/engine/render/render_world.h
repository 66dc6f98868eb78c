#pragma once

#include "engine/render/drawable.h"
#include "engine/render/i_renderer.h"
#include "engine/render/mesh.h"
#include "engine/scene/drawable_tracker.h"

namespace Brask::Engine {

class SceneObject;
class Transform;
class VisibilityQuery;

/// Knows the enabled cameras and drawables, and turns them into a frame. Internal to the engine.
class RenderWorld final : public IDrawableTracker {
public:
    struct LooseMesh {
        Ref<Mesh> Shape;
        Ref<Material> Surface;
        Matrix4 LocalToWorld;
        int Layer;
    };

    RenderWorld();
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    static RenderWorld& Instance();

    void Add(Drawable& drawable);
    void Remove(Drawable& drawable);
    /// The drawables of a transform moved: their bounds are worked out anew before the next frame is drawn.
    void MarkMoved(Drawable* first) override;
    void MarkMoved(Drawable& drawable);
    /// Its mesh, material or sorting changed, and so perhaps its bounds: all of it is read again.
    void MarkChanged(Drawable& drawable);
    void LayerChanged(const SceneObject& object) override;
    /// A transform took the place of another on its object.
    void MoveDrawables(Transform& from, Transform& to) override;
    void PoseSharingChanged() override { ++m_sharingEpoch; }

    /// Drawables were added, moved or changed since the last frame was drawn where a camera saw them before or sees
    /// them now, or loose meshes wait: the next frame shows something new. What moved out of every view, or within
    /// none, changes nothing. Removals are counted in `ShownChanges`.
    bool HasUndrawnChanges();
    /// Where on the screen, in pixels, the changes that `HasUndrawnChanges` found lie: a few rectangles that do not
    /// overlap, round what the drawables that moved or changed covered in the last frame drawn and cover now, through
    /// every camera: a plain mesh round its corners where they are few and its shader leaves them in place (a craft
    /// that flies at a slant covers much less than its box in the world), else round the corners of its box. Unset
    /// where that cannot be bounded: loose meshes, a mesh whose bounds changed in place, a drawable of another kind
    /// than a plain mesh that was marked, bounds that reach behind a camera, or too many moved. `marked` are more such
    /// rectangles, of changes made elsewhere, joined with them.
    std::optional<std::vector<PixelRect>> UndrawnAreas(std::vector<PixelRect> marked = {}) const;
    /// Joins rectangles until none overlaps another, so that each pixel is drawn once, and there are at most eight.
    static std::vector<PixelRect> JoinApart(std::vector<PixelRect> parts);
    /// The drawables whose moves or changes `HasUndrawnChanges` found, that a camera saw before or sees now: what
    /// wakes a still screen, for the frame timer.
    std::vector<Ref<Drawable>> UndrawnDrawables() const;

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
        /// Transparency, sorting layer, sorting order and queue, packed so that one comparison orders them; then, for
        /// what the depth buffer orders, the material and the mesh, so that repeated meshes come in a row and are drawn
        /// together; then the distance, and an id that keeps ties from flickering.
        uint64_t Rank = 0;
        uint64_t Group = 0;
        float Depth = 0;
        int Id = 0;
        int Slot = 0;

        bool operator<(const DrawItem& other) const {
            if (Rank != other.Rank) return Rank < other.Rank;
            if (Group != other.Group) return Group < other.Group;
            if (Depth != other.Depth) return Depth < other.Depth;
            return Id < other.Id;
        }
    };

    /// What culling reads of each drawable, side by side with `m_drawables` and packed tight, so that a frame walks one
    /// flat list and touches a drawable only once it is seen.
    struct Cull {
        Bounds WorldBounds;
        int Layer = 0;
        /// The frustum that the bounds were last tested against (see `m_frusta`; 0 for none since they were written),
        /// and whether they reached into it.
        uint32_t TestedWith = 0;
        bool Reached = false;
        bool IsPlainMesh = false;
        /// Disabled while a frame was being drawn; the slot is freed once it is over.
        bool IsRemoved = false;
        /// Seen by a camera in the frame being drawn, and what the drawable was last told. Kept here, not with the
        /// entry, so that telling the drawables walks this list only.
        bool WasSeen = false;
        bool IsVisible = false;
    };

    /// A frustum that culled, by the number that culls tested against it keep: a still camera tests only what moved.
    struct KnownFrustum {
        Frustum Planes;
        uint32_t Number = 0;
    };
    uint32_t NumberOf(const Frustum& frustum);

    /// One line of what every frame reads of a drawable that is seen, to order and draw it, and of what a move reads;
    /// then its pose, which the drawing reads too. Aligned, so that each part lies in one line: with a thousand fleets
    /// in a sector the frame waits on memory more than on work.
    struct alignas(64) Entry {
        // Kept for plain meshes, and read anew only once they moved or changed. Held in `m_held`.
        Mesh* Shape = nullptr;
        Material* Surface = nullptr;
        Transform* Place = nullptr;
        int SortingLayer = 0;
        int SortingOrder = 0;
        int Id = 0;
        /// More than its pose changed since it was last read.
        bool IsChanged = true;
        /// The mesh's own bounds, for one that only moved.
        Bounds LocalBounds;
        /// Its pose when its bounds were worked out, which the drawing takes while the entry is not dirty again.
        alignas(64) Matrix4 LocalToWorld{1};
    };
    static_assert(sizeof(Entry) == 128, "an entry is its first line and its pose");

    /// The transform whose pose an entry's transform has (itself, or the ancestor it shares its pose with), as it was
    /// found while `m_sharingEpoch` had that number: a moved mesh's pose is read from it without a walk up the objects
    /// between, which at a thousand fleets each wait on memory. Apart from the entries, as only a move reads it.
    struct PoseSource {
        const Transform* Owner = nullptr;
        uint64_t Epoch = 0;
    };

    /// What keeps an entry's mesh and material alive, apart from it, as only a change reads it: a mesh or material
    /// that a drawable let go of while a frame is drawn stays until the entry is read again.
    struct Held {
        Ref<Mesh> Shape;
        Ref<Material> Surface;
    };

    void SortCameras();
    void RefreshBounds();
    void Gather(const Camera& camera);
    void Sort();
    void DrawGathered(IRenderer& renderer, const Camera& camera);
    /// A mesh small enough, and plain enough, to be drawn in a batch with others of its material.
    static bool IsBatchable(const Mesh& mesh);
    static constexpr int MaxBatchedVertices = 1024;
    /// The gathered items from `begin` to `end`, plain meshes of one material that can be batched, in one call.
    void DrawBatch(IRenderer& renderer, DrawState& state, size_t begin, size_t end, const Camera& camera);
    void ReportVisibility();
    void Unlink(Drawable& drawable);
    void RemoveAt(int index);
    void FreeRemoved();

    std::vector<Ref<Drawable>> m_drawables;
    std::vector<Cull> m_culls;
    std::vector<Entry> m_entries;
    std::vector<Held> m_held;
    std::vector<PoseSource> m_poseSources;
    /// Counts the changes of which transforms share their parent's pose; 0 is never current.
    uint64_t m_sharingEpoch = 1;
    /// Where each entry stood in the last sorted list that held it: most of a frame's order is the last one's. Apart
    /// from the entries, as the sort reads and writes them in the order drawn, not the order listed.
    std::vector<int> m_sortHints;
    /// Whether each entry's bounds may be out of date. Apart from the entries, as a move marks them long before the
    /// frame reads the entries, and at a thousand fleets an entry would be fetched twice.
    std::vector<uint8_t> m_isDirty;
    /// Entries whose bounds may be out of date; some may have gone since.
    std::vector<int> m_dirty;
    /// The plain meshes whose bounds were worked out anew since the last frame was drawn, while it was asked whether
    /// they changed what is shown; and whether any other drawable was marked meanwhile.
    std::vector<int> m_refreshed;
    /// Where the last frame drawn showed a mesh: its bounds then and, for one whose mesh stayed, its pose.
    struct Shown {
        Bounds WorldBounds;
        int Layer = 0;
        std::optional<Matrix4> Pose;
    };
    /// In `m_refreshed`, a plain mesh that was shown in the last frame drawn and has gone since.
    static constexpr int Gone = -1;
    /// Side by side with `m_refreshed`, until it is cut short: where the last frame drawn showed each, if it did.
    std::vector<std::optional<Shown>> m_refreshedFrom;
    /// Past a few dozen moved meshes in view of a camera, `UndrawnAreas` has the frame drawn whole.
    static constexpr size_t MostMoved = 48;
    /// Of more than that many shown meshes for each camera, one camera saw more than `MostMoved`: where the rest were
    /// shown is not listed, as no part of the screen will be drawn on its own. At a thousand fleets in flight the list
    /// would write a pose for each, every frame.
    size_t MostShownListed() const { return MostMoved * std::max<size_t>(1, Cameras.size()); }
    void ListShown(int index, std::optional<Shown> shown);
    void ClearRefreshed();
    size_t m_shownListed = 0;
    bool m_isRefreshedFromCut = false;
    bool m_isListingRefreshed = false;
    bool m_isOtherMarked = false;
    uint64_t m_meshBoundsEpoch = 0;
    /// The last few frustums that culled, the newest last, and the number the next new one gets.
    std::vector<KnownFrustum> m_frusta;
    uint32_t m_nextFrustum = 1;
    /// While a frame is drawn, a removed drawable keeps its slot, so that the frame's list stays good.
    bool m_isDrawing = false;
    bool m_hasRemoved = false;
    // Kept between frames for their storage.
    std::vector<DrawItem> m_items;
    std::vector<DrawItem> m_placed;
    std::vector<DrawItem> m_unplaced;
    std::vector<Ref<Drawable>> m_changed;
    std::vector<Matrix4> m_poses;
    /// Side by side with `m_poses` while parts of the screen are drawn again: what each reaches.
    std::vector<PixelRect> m_poseReaches;
    std::vector<Matrix4> m_partPoses;
    std::vector<Vertex> m_batchVertices;
    std::vector<uint32_t> m_batchIndices;
};

}  // namespace Brask::Engine
