/*
 * Turns the elements below a canvas into vertex batches, draws them and answers hit tests. Update
 * reads the root's settings, lists the graphics in drawing order when the list is stale, and then
 * either refills the slots of queued graphics in place or, if one no longer fits, batches
 * everything anew. Each slot owns a run of quads in the shared vertex array; Place computes its
 * quads into one scratch mesh, which Write must copy before the next Place. Vertices are in canvas
 * pixels, and a matrix takes them to the world when drawn. Draw and Raycast rely on what the last
 * Update left.
 */
#include "engine/canvas/canvas_batcher.h"

#include "core/engine_log.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/graphic.h"
#include "engine/render/camera.h"
#include "engine/scene/shown_changes.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {
namespace {

/// The quads that a text may grow by before the canvas is batched anew.
constexpr int SpareQuads = 3;
/// Rounds to the nearest pixel; the excess keeps a centred text from flickering between two.
constexpr float SnapBias = 0.52f;

bool IsTransparent(const Quad& quad) {
    return (quad[0].Tint.A | quad[1].Tint.A | quad[2].Tint.A | quad[3].Tint.A) == 0;
}

/// The whole pixels round some points, with one more on each side for what rounding puts on the edge.
class PixelBounds {
public:
    void Add(const Vector2& point) {
        m_min = glm::min(m_min, point);
        m_max = glm::max(m_max, point);
    }
    // Points from 10.2 to 20.7 give 9 to 22, a width of 13. Without points there is no area.
    std::optional<PixelRect> Pixels() const {
        if (m_min.x > m_max.x) return std::nullopt;
        const Vector2 low = glm::floor(m_min) - 1.0f, high = glm::ceil(m_max) + 1.0f;
        return PixelRect{static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x - low.x),
                         static_cast<int>(high.y - low.y)};
    }

private:
    Vector2 m_min{std::numeric_limits<float>::max()};
    Vector2 m_max{std::numeric_limits<float>::lowest()};
};

float Cross(const Vector2& left, const Vector2& right) {
    return left.x * right.y - left.y * right.x;
}

}  // namespace

CanvasBatcher::CanvasBatcher(const Ref<Canvas>& owner) : m_owner(owner) {
    ShownChanges::Mark();
}

CanvasBatcher::~CanvasBatcher() {
    ShownChanges::Mark();
}

void CanvasBatcher::Update() {
    ++m_updateCount;
    const View view = m_view;
    const SortKey order = m_order;
    const Matrix4 pixelsToWorld = m_pixelsToWorld;
    RefreshView();
    // A hidden canvas keeps its marks until it shows again, which is a change of its view.
    const bool isMarked =
        m_view != view || m_order != order || m_pixelsToWorld != pixelsToWorld || (m_view.IsShown && m_isListDirty);
    if (isMarked) ShownChanges::Mark();
    if (!m_view.IsShown) return;
    // Read before CollectAll clears the flag: a new list has new slots, which must be batched as a
    // whole.
    bool fits = !m_isListDirty;
    if (m_isListDirty) CollectAll();
    // Elements that changed in place on a canvas over the screen change only the pixels that they covered and cover.
    const bool hasChanges = !m_queue.empty();
    std::vector<PixelRect> areas;
    std::vector<PixelRect>* changed = fits && !isMarked && IsOverlay() ? &areas : nullptr;
    // Stops at the first slot that does not fit. Rebatch places all slots, so the rest of the
    // queue is covered too.
    for (size_t i = 0; fits && i < m_queue.size(); ++i) fits = Refill(m_slots[m_queue[i]], changed);
    m_queue.clear();
    if (!fits) Rebatch();
    if (isMarked || !hasChanges) return;
    if (!fits || !changed) return ShownChanges::Mark();
    for (const PixelRect& area : areas) ShownChanges::MarkArea(area);
}

void CanvasBatcher::RefreshView() {
    const Ref<Canvas> owner = Owner();
    const Ref<Canvas> root = owner->RootCanvas();
    const Ref<Camera> camera = root->EventCamera();
    const bool isOverlay = root->m_mode != CanvasMode::World && !camera;
    View view{.Mode = isOverlay ? CanvasMode::Overlay : root->m_mode,
              .ScaleFactor = root->m_scaleFactor,
              .ReferencePixelsPerUnit = root->m_referencePixelsPerUnit,
              .IsShown = root->IsActiveAndEnabled(),
              .AtlasGeneration = GlyphAtlas::Instance().Generation()};
    // Collect starts at the owner, so the groups above it are gathered here: alphas of 0.5 and 0.8
    // give 0.4. A disabled group is passed over, and one that ignores its parents ends the climb.
    for (auto above = owner->GetSceneObject()->Parent(); above; above = above->Parent()) {
        const auto group = above->GetComponent<CanvasGroup>();
        if (!group || !group->IsActiveAndEnabled()) continue;
        view.OuterAlpha *= group->Alpha();
        view.OuterBlocksRaycasts &= group->BlocksRaycasts();
        if (group->IgnoresParentGroups()) break;
    }
    if (view.ScaleFactor != m_view.ScaleFactor || view.ReferencePixelsPerUnit != m_view.ReferencePixelsPerUnit ||
        view.AtlasGeneration != m_view.AtlasGeneration) {
        for (const Slot& slot : m_slots) slot.Source->m_isMeshDirty = true;
    }
    if (std::exchange(m_view, view) != view) m_isListDirty = true;

    // A NaN never equals itself, so it would count as a change of order in each update.
    const float depth = camera && !std::isnan(camera->Depth) ? camera->Depth : 0;
    m_order = {isOverlay, depth, isOverlay ? 0 : owner->SortingLayer(), owner->SortingOrder(), owner->InstanceId()};
    if (isOverlay) {
        m_worldToPixels = m_pixelsToWorld = Matrix4(1);
        return;
    }
    // A camera canvas has its origin at the middle of the view, so the centre is added: with a
    // centre of (960, 540) and a scale of 2, local (10, 0) becomes pixel (980, 540). A world
    // canvas counts pixels from its own origin.
    const Vector3 center = view.Mode == CanvasMode::Camera ? Vector3(camera->ScreenRect().Center(), 0) : Vector3(0);
    const Vector3 scale(view.ScaleFactor);
    m_worldToPixels = ComposeMatrix(center, IdentityRotation, scale) * root->GetTransform()->WorldToLocal();
    // The reverse of the matrix above, applied when drawing, so that a canvas that only moves
    // needs no new vertices.
    m_pixelsToWorld = root->GetTransform()->LocalToWorld() * ComposeInverseMatrix(center, IdentityRotation, scale);
}

void CanvasBatcher::CollectAll() {
    m_isListDirty = false;
    const std::vector<Slot> previous = std::exchange(m_slots, {});
    m_slots.reserve(previous.size());
    m_groups.clear();
    m_clips.clear();
    Collect(Owner()->GetSceneObject(), {});
    for (const Slot& slot : previous) {
        Graphic& graphic = *slot.Source;
        // The slot number may be stale or belong to another batcher's list, so it is checked
        // against this list first.
        const bool isListed = graphic.m_slot < CountOf(m_slots) && m_slots[graphic.m_slot].Source == slot.Source;
        if (!isListed && graphic.m_batcher.Lock() == this) graphic.m_batcher = nullptr;
    }
}

// The scope is a copy, so what an object adds to it reaches its subtree but not its siblings.
void CanvasBatcher::Collect(const Ref<SceneObject>& object, Scope scope) {
    const Ref<RectTransform> rect = RectTransform::Of(object);
    const Ref<Canvas> canvas = rect ? rect->m_canvas.Lock() : nullptr;
    // Leaves out the subtree of a nested canvas that draws on its own or is disabled. The owner
    // passes because its batcher is this one.
    if (canvas && canvas->m_batcher != this && (canvas->m_batcher || !canvas->IsActiveAndEnabled())) return;

    if (const auto group = object->GetComponent<CanvasGroup>(); group && group->IsActiveAndEnabled()) {
        // The new entry takes the old scope as its parent, and its own index becomes the scope:
        // the first group gets index 0, and one nested in it gets index 1 with parent 0.
        m_groups.push_back({group, std::exchange(scope.Group, CountOf(m_groups))});
    }
    if (const auto clip = object->GetComponent<ClipRect>(); rect && clip && clip->IsActiveAndEnabled()) {
        m_clips.push_back({rect, std::exchange(scope.Clip, CountOf(m_clips))});
    }
    if (const Ref<Graphic> graphic = rect ? rect->m_graphic.Lock() : nullptr;
        graphic && graphic->IsActiveAndEnabled()) {
        // A newcomer may have been meshed for another atlas or scale.
        if (graphic->m_batcher.Lock() != this) graphic->m_isMeshDirty = true;
        graphic->m_batcher = this;
        graphic->m_slot = CountOf(m_slots);
        m_slots.push_back({graphic, scope});
    }
    for (const auto& child : object->Children()) {
        if (child->ActiveInHierarchy()) Collect(child, scope);
    }
}

void CanvasBatcher::Rebatch() {
    ++CanvasStatistics::Instance().BatchRebuilds;
    m_batches.clear();
    m_vertices.clear();
    for (Slot& slot : m_slots) {
        const Ref<Texture> texture = Place(slot);
        const Graphic& graphic = *slot.Source;
        // Transparent quads are dropped when placed but may return with a new tint, so room is
        // kept for the whole mesh, or for the placed quads where those are more.
        const int quads = std::max(CountOf(graphic.m_mesh.Quads), CountOf(m_placed.Quads));
        slot.First = CountOf(m_vertices) / 4;
        // A snapping graphic with 5 quads gets room for 8, so that a few more can be refilled in
        // place.
        slot.Capacity = quads > 0 && graphic.SnapsToPixels() ? quads + SpareQuads : quads;
        slot.Used = 0;
        slot.Batch = -1;
        if (slot.Capacity == 0) continue;
        // Only the last batch can take the slot, since joining an earlier one would change the
        // drawing order: textures A, A, B, A make three batches.
        if (m_batches.empty() || m_batches.back().MainTexture != texture ||
            m_batches.back().Surface != graphic.m_material) {
            m_batches.push_back({graphic.m_material, texture, slot.First});
        }
        slot.Batch = CountOf(m_batches) - 1;
        m_batches.back().Capacity += slot.Capacity;
        m_vertices.resize(m_vertices.size() + 4 * static_cast<size_t>(slot.Capacity));
        Write(slot);
    }
    // The list only grows, as the pattern of a quad does not depend on its batch: quad 2 uses the
    // vertices from 8 to 11.
    for (auto quad = static_cast<uint32_t>(m_indices.size() / 6); quad < m_vertices.size() / 4; ++quad) {
        for (const uint32_t corner : QuadTriangles) m_indices.push_back(4 * quad + corner);
    }
}

// Writes a queued slot over its old quads. False, with the vertices untouched, when it needs more
// room, another texture or another material.
bool CanvasBatcher::Refill(Slot& slot, std::vector<PixelRect>* changed) {
    const Ref<Texture> texture = Place(slot);
    if (slot.Batch < 0) return m_placed.Quads.empty();
    const Batch& batch = m_batches[slot.Batch];
    if (CountOf(m_placed.Quads) > slot.Capacity || batch.MainTexture != texture ||
        batch.Surface != slot.Source->m_material) {
        return false;
    }
    if (changed) {
        // What the slot drew and will draw. With as many quads as before, only those that differ count, so that a
        // counter whose last digit ticks draws that digit again and not the whole number; a slot written again with
        // what it held changes nothing.
        const auto held = std::span<const Vertex>(m_vertices)
                              .subspan(4 * static_cast<size_t>(slot.First), 4 * static_cast<size_t>(slot.Used));
        const bool isSameCount = slot.Used == CountOf(m_placed.Quads);
        PixelBounds before, after;
        for (size_t quad = 0; quad < held.size() / 4; ++quad) {
            const std::span<const Vertex> was = held.subspan(4 * quad, 4);
            const auto isKept = [&] {
                return std::ranges::equal(was, m_placed.Quads[quad], [](const Vertex& vertex, const QuadVertex& now) {
                    return Vector2(vertex.Position) == now.Position && vertex.Uv == now.Uv && vertex.Tint == now.Tint;
                });
            };
            if (isSameCount && isKept()) continue;
            for (const Vertex& vertex : was) before.Add(Vector2(vertex.Position));
            if (!isSameCount) continue;
            for (const QuadVertex& corner : m_placed.Quads[quad]) after.Add(corner.Position);
        }
        if (!isSameCount) {
            for (const Quad& quad : m_placed.Quads) {
                for (const QuadVertex& corner : quad) after.Add(corner.Position);
            }
        }
        // Two areas rather than one round both, so that an element that jumps far does not redraw
        // all that lies between.
        if (const auto area = before.Pixels()) changed->push_back(*area);
        if (const auto area = after.Pixels()) changed->push_back(*area);
    }
    // Comes last, since the comparison above reads the vertices that this overwrites.
    Write(slot);
    return true;
}

Ref<Texture> CanvasBatcher::Place(Slot& slot) {
    ++CanvasStatistics::Instance().Placements;
    m_placed.Clear();
    Graphic& graphic = *slot.Source;
    graphic.m_pixelsPerUnit = m_view.ScaleFactor;
    if (graphic.m_isMeshDirty && !graphic.IsDestroyed()) CatchAndLog("meshing", [&] { graphic.RebuildMesh(); });
    graphic.m_isQueued = false;
    const RectTransform* rect = graphic.PeekRect();
    if (!rect) return nullptr;

    // Stored before the return for an invisible tint below, as IsHit needs both: a graphic faded
    // to nothing can still be hit.
    slot.LocalRect = rect->GetRect();
    slot.ToPixels = AffineOf(*rect);
    if (graphic.SnapsToPixels() && m_view.Mode != CanvasMode::World) {
        // An origin of 10.47 goes to 10, while 10.49 and 10.5 both go to 11, so small errors round
        // a half do not shift the graphic.
        slot.ToPixels.Origin = glm::floor(slot.ToPixels.Origin + SnapBias);
    }
    // Plain shapes are drawn from the glyph atlas, so that they share batches with texts.
    Ref<Texture> texture = graphic.MainTexture();
    const bool isPlain = !texture && !graphic.m_material;
    const Vector2 plainUv = isPlain ? GlyphAtlas::Instance().SolidUv().Min() : Vector2(0);
    if (isPlain) texture = GlyphAtlas::Instance().GetTexture();

    // A tint alpha of 200 in a group at 0.5 becomes 100. At 0 nothing is placed.
    const Color32 tint = graphic.m_tint.WithAlpha(graphic.m_tint.A * GroupEffect(slot.Around.Group).first);
    if (tint.A == 0) return texture;
    const bool isTinted = tint != Color32(Color::White);
    const Affine toPixels = slot.ToPixels;
    for (const Quad& source : graphic.m_mesh.Quads) {
        if (IsTransparent(source)) continue;
        Quad& quad = m_placed.Quads.emplace_back(source);
        for (QuadVertex& corner : quad) {
            corner.Position = toPixels.Apply(corner.Position);
            if (isPlain) corner.Uv = plainUv;
            if (isTinted) corner.Tint = Multiply(corner.Tint, tint);
        }
        if (slot.Around.Clip < 0) continue;
        // Copied first, since the pop ends the quad that the reference names. The clip area is in
        // pixels, so clipping must follow the transformation.
        const Quad whole = quad;
        m_placed.Quads.pop_back();
        m_placed.AddClipped(whole, ClipArea(slot.Around.Clip));
    }
    return texture;
}

void CanvasBatcher::Write(Slot& slot) {
    const auto first = m_vertices.begin() + 4 * static_cast<ptrdiff_t>(slot.First);
    auto out = first;
    Batch& batch = m_batches[slot.Batch];
    for (const Quad& quad : m_placed.Quads) {
        for (const QuadVertex& corner : quad) {
            *out++ = {Vector3(corner.Position, 0), corner.Uv, corner.Tint};
            // The bounds grow with each refill and start over only when the batches are made anew,
            // so they may be too large but not too small.
            batch.Min = glm::min(batch.Min, corner.Position);
            batch.Max = glm::max(batch.Max, corner.Position);
        }
    }
    // Quads that are no longer used shrink to a point.
    const int used = CountOf(m_placed.Quads);
    // Going from 5 quads to 3 clears the last two and takes 2 from the batch's count, by which
    // Draw skips empty batches.
    if (used < slot.Used) std::fill(out, first + 4 * static_cast<ptrdiff_t>(slot.Used), Vertex());
    batch.Used += used - std::exchange(slot.Used, used);
}

CanvasBatcher::Affine CanvasBatcher::AffineOf(const RectTransform& rect) const {
    auto flatten = [](const Matrix4& matrix) {
        return Affine{Vector2(matrix[3]), Vector2(matrix[0]), Vector2(matrix[1])};
    };
    return IsOverlay() ? flatten(rect.LocalToWorld()) : flatten(m_worldToPixels * rect.LocalToWorld());
}

const Rect& CanvasBatcher::ClipArea(int clip) {
    ClipNode& node = m_clips[clip];
    if (std::exchange(node.MeasuredInUpdate, m_updateCount) == m_updateCount) return node.Area;
    const Affine toPixels = AffineOf(*node.Source);
    const Rect& local = node.Source->GetRect();
    const Vector2 center = toPixels.Apply(local.Center());
    // This is the upright box round the rectangle, even when that is turned: 100 by 40 turned by
    // 90 degrees gives extents of 20 and 50.
    const Vector2 extents = (glm::abs(toPixels.AxisX) * local.Width + glm::abs(toPixels.AxisY) * local.Height) * 0.5f;
    node.Area = Rect::FromMinMax(center - extents, center + extents);
    if (node.Parent >= 0) node.Area = node.Area.Intersection(ClipArea(node.Parent));
    return node.Area;
}

std::pair<float, bool> CanvasBatcher::GroupEffect(int group) const {
    float alpha = 1;
    bool blocks = true;
    // Climbs from the inner group outwards. One that ignores its parents ends the climb at once
    // and leaves out the groups above the canvas too.
    for (; group >= 0; group = m_groups[group].Parent) {
        const CanvasGroup& each = *m_groups[group].Group;
        alpha *= each.Alpha();
        blocks &= each.BlocksRaycasts();
        if (each.IgnoresParentGroups()) return {alpha, blocks};
    }
    return {alpha * m_view.OuterAlpha, blocks && m_view.OuterBlocksRaycasts};
}

void CanvasBatcher::Draw(IRenderer& renderer) const {
    if (!m_view.IsShown) return;
    // While only parts of the screen are drawn again, a batch over the screen that reaches none of them is left out.
    const std::vector<PixelRect>& parts = renderer.Statistics().Redrawn;
    const auto reachesAPart = [&](const Batch& batch) {
        return std::ranges::any_of(parts, [&](const PixelRect& part) {
            return batch.Min.x <= part.X + part.Width && batch.Max.x >= part.X && batch.Min.y <= part.Y + part.Height &&
                   batch.Max.y >= part.Y;
        });
    };
    for (const Batch& batch : m_batches) {
        if (batch.Used == 0) continue;
        if (!parts.empty() && IsOverlay() && !reachesAPart(batch)) continue;
        const auto first = static_cast<size_t>(batch.First), count = static_cast<size_t>(batch.Capacity);
        // And one that reaches some is drawn in those alone.
        std::optional<PixelRect> reach;
        if (IsOverlay() && batch.Min.x <= batch.Max.x) {
            PixelBounds bounds;
            bounds.Add(batch.Min);
            bounds.Add(batch.Max);
            reach = bounds.Pixels();
        }
        // Indices count from the batch's first vertex, so each batch uses the start of the same
        // index list. Unused quads are passed too and collapse to points.
        renderer.DrawTriangles(std::span(m_vertices).subspan(4 * first, 4 * count),
                               std::span(m_indices).first(6 * count),
                               {.Surface = batch.Surface,
                                .MainTexture = batch.MainTexture,
                                .LocalToWorld = m_pixelsToWorld,
                                .Scissor = std::nullopt,
                                .Reach = reach,
                                .DepthTest = !IsOverlay()});
    }
}

Ref<Graphic> CanvasBatcher::Raycast(const Vector2& screenPoint) {
    if (!m_view.IsShown) return nullptr;
    Vector2 point = screenPoint;
    if (!IsOverlay()) {
        const Ref<Canvas> root = Owner()->RootCanvas();
        const Ref<Camera> camera = root->EventCamera();
        if (!camera || !camera->IsActiveAndEnabled()) return nullptr;
        if (m_view.Mode == CanvasMode::World) {
            const auto local = ScreenToLocalPoint(*root->GetRectTransform(), screenPoint, camera);
            if (!local) return nullptr;
            // Scaling the local units gives the pixels that the slots are measured in. For a
            // camera canvas the screen point is in them already.
            point = *local * m_view.ScaleFactor;
        }
    }
    // Searches from the last drawn to the first, so the topmost hit wins.
    const auto hit =
        std::find_if(m_slots.rbegin(), m_slots.rend(), [&](const Slot& slot) { return IsHit(slot, point); });
    return hit == m_slots.rend() ? nullptr : hit->Source;
}

bool CanvasBatcher::IsHit(const Slot& slot, const Vector2& point) {
    const Affine& toPixels = slot.ToPixels;
    const Vector2 offset = point - toPixels.Origin;
    // Solves origin + x * AxisX + y * AxisY = point. With axes (2, 0) and (0, 2) and an offset of
    // (10, 6) the area is 4 and the local point is (5, 3). An area of 0 means a flattened
    // rectangle, which nothing can hit.
    const float area = Cross(toPixels.AxisX, toPixels.AxisY);
    if (area == 0 ||
        !slot.LocalRect.Contains(Vector2(Cross(offset, toPixels.AxisY), Cross(toPixels.AxisX, offset)) / area)) {
        return false;
    }
    return slot.Source->IsRaycastTarget() && slot.Source->IsActiveAndEnabled() &&
           GroupEffect(slot.Around.Group).second &&
           (slot.Around.Clip < 0 || ClipArea(slot.Around.Clip).Contains(point));
}

}  // namespace Brask::Engine
