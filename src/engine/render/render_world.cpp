#include "engine/render/render_world.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/visibility_query.h"
#include "engine/scene/scene.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {
namespace {

RenderView ViewOf(const Camera& camera) {
    return {.Viewport = PixelRect::Round(camera.ScreenRect()),
            .WorldToView = camera.WorldToView(),
            .Projection = camera.Projection(),
            .ClearColor = camera.Clear == CameraClear::Color ? std::optional(camera.BackgroundColor) : std::nullopt,
            .ClearDepth = camera.Clear != CameraClear::Nothing};
}

/// Where points show through a camera, in whole screen pixels with one more on each side for what rounding puts on the
/// edge, cut to the viewport (empty where they miss it); unset where one reaches behind the camera, whose picture of
/// them then has no bounds. `each` calls back with every point in the world.
template <class EachPoint>
std::optional<PixelRect> PixelsOfPoints(const Matrix4& worldToClip, const Rect& viewport, const EachPoint& each) {
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
    bool isBehind = false;
    each([&](const Vector4& point) {
        const Vector4 clip = worldToClip * point;
        if (!(clip.w > 1e-4f)) isBehind = true;
        const float x = viewport.X + (clip.x / clip.w * 0.5f + 0.5f) * viewport.Width;
        const float y = viewport.Y + (clip.y / clip.w * 0.5f + 0.5f) * viewport.Height;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    });
    if (isBehind) return std::nullopt;
    const float x0 = std::max(std::floor(left) - 1, std::floor(viewport.X));
    const float y0 = std::max(std::floor(bottom) - 1, std::floor(viewport.Y));
    const float x1 = std::min(std::ceil(right) + 1, std::ceil(viewport.XMax()));
    const float y1 = std::min(std::ceil(top) + 1, std::ceil(viewport.YMax()));
    if (!(x1 > x0 && y1 > y0)) return PixelRect{static_cast<int>(x0), static_cast<int>(y0), 0, 0};
    return PixelRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

/// Where a box shows through a camera, as `PixelsOfPoints` gives it for its corners.
std::optional<PixelRect> PixelsOf(const Matrix4& worldToClip, const Rect& viewport, const Bounds& box) {
    return PixelsOfPoints(worldToClip, viewport, [&](const auto& take) {
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            take(Vector4(box.Center + sign * box.Extents, 1));
        }
    });
}

/// The most corners of a mesh that a partial frame projects one by one to find where it shows; a bigger one is bounded
/// by the corners of its box, moved with it.
constexpr int MostProjectedVertices = 4096;

/// Whether the shader draws a mesh's corners where the mesh puts them, so that they bound what it covers.
bool KeepsCornersInPlace(const Material* material) {
    const Shader* shader = (material ? material : Material::Default().Get())->GetShader().Get();
    return shader && !shader->MovesCorners();
}

/// Where a mesh at a pose shows through a camera: round its corners where there are few enough and the shader leaves
/// them in place, else round the corners of its own box at that pose, which the box in the world holds.
std::optional<PixelRect> PixelsOfMesh(const Matrix4& worldToClip, const Rect& viewport, const Mesh& mesh,
                                      const Material* material, const Matrix4& pose) {
    const Matrix4 localToClip = worldToClip * pose;
    if (mesh.VertexCount() > 0 && mesh.VertexCount() <= MostProjectedVertices && KeepsCornersInPlace(material)) {
        return PixelsOfPoints(localToClip, viewport, [&](const auto& take) {
            for (const Vector3& vertex : mesh.Vertices()) take(Vector4(vertex, 1));
        });
    }
    return PixelsOf(localToClip, viewport, mesh.GetBounds());
}

/// Whether a draw that can reach `reach` (everywhere where unset) overlaps none of the parts of the screen drawn again.
bool MissesEveryPart(std::span<const PixelRect> parts, const std::optional<PixelRect>& reach) {
    return reach && std::ranges::none_of(parts, [&](const PixelRect& part) {
               return reach->X < part.X + part.Width && part.X < reach->X + reach->Width &&
                      reach->Y < part.Y + part.Height && part.Y < reach->Y + reach->Height;
           });
}

bool Reaches(const Frustum& frustum, const Bounds& bounds) {
    for (const Plane& plane : frustum.Planes) {
        // Written so that a box at an absurd place (NaN) reaches nothing.
        if (!(plane.DistanceTo(bounds.Center) >= -glm::dot(glm::abs(plane.Normal), bounds.Extents))) return false;
    }
    return true;
}

/// `Reaches` for many boxes against one frustum, to the same result: its planes laid out a number at a time, so that
/// a box is tested against all of them at once, without a branch for each. A frame culls every drawable.
class FrustumPlanes {
public:
    explicit FrustumPlanes(const Frustum& frustum) {
        for (size_t lane = 0; lane < Lanes; ++lane) {
            // The lanes past the six planes test the first ones again.
            const Plane& plane = frustum.Planes[lane % frustum.Planes.size()];
            m_x[lane] = plane.Normal.x;
            m_y[lane] = plane.Normal.y;
            m_z[lane] = plane.Normal.z;
            m_distance[lane] = plane.Distance;
            m_absX[lane] = std::abs(plane.Normal.x);
            m_absY[lane] = std::abs(plane.Normal.y);
            m_absZ[lane] = std::abs(plane.Normal.z);
        }
    }

    bool Reaches(const Bounds& bounds) const {
        const Vector3& center = bounds.Center;
        const Vector3& extents = bounds.Extents;
        bool reaches = true;
        for (size_t lane = 0; lane < Lanes; ++lane) {
            // As `Plane::DistanceTo` and `glm::dot` add up.
            const float distance =
                m_x[lane] * center.x + m_y[lane] * center.y + m_z[lane] * center.z + m_distance[lane];
            const float reach = m_absX[lane] * extents.x + m_absY[lane] * extents.y + m_absZ[lane] * extents.z;
            reaches &= distance >= -reach;
        }
        return reaches;
    }

private:
    static constexpr size_t Lanes = 8;
    alignas(32) std::array<float, Lanes> m_x, m_y, m_z, m_distance, m_absX, m_absY, m_absZ;
};

}  // namespace

RenderWorld::RenderWorld() {
    SetCurrent(this);
}

RenderWorld::~RenderWorld() {
    if (IDrawableTracker::Instance() == this) SetCurrent(nullptr);
}

RenderWorld& RenderWorld::Instance() {
    return Global<RenderWorld>::Get();
}

void RenderWorld::Add(Drawable& drawable) {
    if (drawable.m_listIndex >= 0) return;
    drawable.m_listIndex = CountOf(m_drawables);
    m_drawables.emplace_back(&drawable);
    m_culls.push_back({.Layer = drawable.GetSceneObject()->Layer(),
                       .IsPlainMesh = drawable.IsPlainMesh(),
                       .IsVisible = drawable.m_isVisible});
    m_entries.push_back({.Id = drawable.InstanceId()});
    m_held.emplace_back();
    m_poseSources.emplace_back();
    m_sortHints.push_back(-1);
    m_isDirty.push_back(true);
    m_dirty.push_back(drawable.m_listIndex);
    if (Transform* transform = drawable.GetTransform().Get()) {
        drawable.m_nextOnTransform = std::exchange(transform->m_drawables, &drawable);
        drawable.m_linkedTransform = transform;
    }
}

void RenderWorld::Remove(Drawable& drawable) {
    const int index = std::exchange(drawable.m_listIndex, -1);
    if (index < 0) return;
    // A plain mesh that goes between frames is drawn over where the last frame showed it, as a move is; anything
    // else marks a change that shows anywhere.
    const Cull& cull = m_culls[index];
    if (m_isDrawing || !cull.IsPlainMesh) {
        ShownChanges::Mark();
    } else if (cull.IsVisible) {
        ListShown(Gone, Shown{.WorldBounds = cull.WorldBounds, .Layer = cull.Layer});
    }
    Unlink(drawable);
    if (!m_isDrawing) return RemoveAt(index);
    m_culls[index].IsRemoved = true;
    m_hasRemoved = true;
}

void RenderWorld::Unlink(Drawable& drawable) {
    Transform* transform = std::exchange(drawable.m_linkedTransform, nullptr);
    if (!transform) return;
    for (Drawable** link = &transform->m_drawables; *link; link = &(*link)->m_nextOnTransform) {
        if (*link != &drawable) continue;
        *link = drawable.m_nextOnTransform;
        break;
    }
    drawable.m_nextOnTransform = nullptr;
}

void RenderWorld::RemoveAt(int index) {
    const auto last = static_cast<int>(m_drawables.size()) - 1;
    // The meshes listed as worked out anew keep their places in the list: the one that goes is gone, but where it was
    // shown stays with it, and the last one takes its slot.
    for (int& listed : m_refreshed) {
        if (listed == index) {
            listed = Gone;
        } else if (listed == last) {
            listed = index;
        }
    }
    if (index != last) {
        m_drawables[index] = std::move(m_drawables[last]);
        m_culls[index] = m_culls[last];
        m_entries[index] = m_entries[last];
        m_held[index] = std::move(m_held[last]);
        m_poseSources[index] = m_poseSources[last];
        m_sortHints[index] = m_sortHints[last];
        m_isDirty[index] = m_isDirty[last];
        if (!m_culls[index].IsRemoved) m_drawables[index]->m_listIndex = index;
        if (m_isDirty[index]) m_dirty.push_back(index);
    }
    m_drawables.pop_back();
    m_culls.pop_back();
    m_entries.pop_back();
    m_held.pop_back();
    m_poseSources.pop_back();
    m_sortHints.pop_back();
    m_isDirty.pop_back();
}

void RenderWorld::FreeRemoved() {
    if (!std::exchange(m_hasRemoved, false)) return;
    // From the end, so that what takes a freed slot has been looked at already.
    for (int index = CountOf(m_entries) - 1; index >= 0; --index) {
        if (m_culls[index].IsRemoved) RemoveAt(index);
    }
}

void RenderWorld::MarkMoved(Drawable* first) {
    for (Drawable* drawable = first; drawable; drawable = drawable->m_nextOnTransform) MarkMoved(*drawable);
}

void RenderWorld::MarkMoved(Drawable& drawable) {
    const int index = drawable.m_listIndex;
    if (index < 0 || std::exchange(m_isDirty[index], true)) return;
    m_dirty.push_back(index);
}

void RenderWorld::MarkChanged(Drawable& drawable) {
    if (drawable.m_listIndex >= 0) m_entries[drawable.m_listIndex].IsChanged = true;
    MarkMoved(drawable);
}

void RenderWorld::LayerChanged(const SceneObject& object) {
    ShownChanges::Mark();
    for (Drawable* drawable = object.GetTransform()->m_drawables; drawable; drawable = drawable->m_nextOnTransform) {
        if (drawable->m_listIndex >= 0) m_culls[drawable->m_listIndex].Layer = object.Layer();
    }
}

void RenderWorld::MoveDrawables(Transform& from, Transform& to) {
    Drawable** tail = &to.m_drawables;
    while (*tail) tail = &(*tail)->m_nextOnTransform;
    *tail = std::exchange(from.m_drawables, nullptr);
    for (Drawable* drawable = *tail; drawable; drawable = drawable->m_nextOnTransform) {
        drawable->m_linkedTransform = &to;
        if (drawable->m_listIndex >= 0) {
            m_entries[drawable->m_listIndex].Place = &to;
            m_poseSources[drawable->m_listIndex] = {};
        }
        MarkMoved(*drawable);
    }
}

bool RenderWorld::HasUndrawnChanges() {
    if (!LooseMeshes.empty() || Mesh::BoundsEpoch() != m_meshBoundsEpoch) return true;
    // The bounds are needed for the frame anyway; drawing works them out again only for what moves meanwhile.
    m_isListingRefreshed = true;
    RefreshBounds();
    m_isListingRefreshed = false;
    if (m_isOtherMarked) return true;
    if (m_refreshed.empty()) return false;
    for (const Ref<Camera>& camera : Cameras) {
        const Frustum frustum = camera->GetFrustum();
        for (const int index : m_refreshed) {
            if (index == Gone) return true;
            if (index >= CountOf(m_entries) || m_culls[index].IsRemoved) continue;
            if (m_culls[index].IsVisible) return true;
            if (camera->SeesLayer(m_culls[index].Layer) && Reaches(frustum, m_culls[index].WorldBounds)) return true;
        }
    }
    // Nothing listed was shown or is seen: the list starts afresh, so that what flies out of view while no frame is
    // drawn (the escorts on their high loop) does not pile up for the next frame that is.
    ClearRefreshed();
    return false;
}

void RenderWorld::ListShown(int index, std::optional<Shown> shown) {
    m_refreshed.push_back(index);
    if (m_isRefreshedFromCut) return;
    if (shown && ++m_shownListed > MostShownListed()) {
        m_isRefreshedFromCut = true;
        return;
    }
    m_refreshedFrom.push_back(std::move(shown));
}

void RenderWorld::ClearRefreshed() {
    m_refreshed.clear();
    m_refreshedFrom.clear();
    m_shownListed = 0;
    m_isRefreshedFromCut = false;
}

std::vector<Ref<Drawable>> RenderWorld::UndrawnDrawables() const {
    std::vector<Ref<Drawable>> found;
    for (const Ref<Camera>& camera : Cameras) {
        const Frustum frustum = camera->GetFrustum();
        for (const int index : m_refreshed) {
            if (index == Gone || index >= CountOf(m_entries) || m_culls[index].IsRemoved) continue;
            const Cull& cull = m_culls[index];
            if (!cull.IsVisible && !(camera->SeesLayer(cull.Layer) && Reaches(frustum, cull.WorldBounds))) continue;
            if (std::ranges::find(found, m_drawables[index]) == found.end()) found.push_back(m_drawables[index]);
        }
    }
    return found;
}

namespace {

/// The smallest rectangle round both.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.X, b.X);
    const int bottom = std::min(a.Y, b.Y);
    return {left, bottom, std::max(a.X + a.Width, b.X + b.Width) - left,
            std::max(a.Y + a.Height, b.Y + b.Height) - bottom};
}

/// Whether they overlap, or come within `gap` pixels of each other.
bool AreNear(const PixelRect& a, const PixelRect& b, int gap) {
    return a.X - gap < b.X + b.Width && b.X - gap < a.X + a.Width && a.Y - gap < b.Y + b.Height &&
           b.Y - gap < a.Y + a.Height;
}

int64_t AreaOf(const PixelRect& rect) {
    return static_cast<int64_t>(rect.Width) * rect.Height;
}

/// Joins the parts until none overlaps another, so that each pixel is drawn once, and there are at most `most`: first
/// those that are near each other, where one part costs hardly more than two, then the two whose joining adds least.
void Join(std::vector<PixelRect>& parts, size_t most) {
    constexpr int Gap = 16;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < parts.size() && !joined; ++i) {
            for (size_t j = i + 1; j < parts.size() && !joined; ++j) {
                if (!AreNear(parts[i], parts[j], Gap)) continue;
                parts[i] = Union(parts[i], parts[j]);
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
        }
        if (joined || parts.size() <= most) continue;
        size_t best = 0, other = 1;
        int64_t added = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const int64_t more = AreaOf(Union(parts[i], parts[j])) - AreaOf(parts[i]) - AreaOf(parts[j]);
                if (more < added) std::tie(added, best, other) = std::tuple(more, i, j);
            }
        }
        parts[best] = Union(parts[best], parts[other]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(other));
        joined = true;
    }
}

}  // namespace

/// The most parts a frame is drawn again in: enough for the beacons of a base's buildings, which blink in step.
constexpr size_t MostParts = 8;

std::vector<PixelRect> RenderWorld::JoinApart(std::vector<PixelRect> parts) {
    Join(parts, MostParts);
    return parts;
}

std::optional<std::vector<PixelRect>> RenderWorld::UndrawnAreas(std::vector<PixelRect> marked) const {
    if (!LooseMeshes.empty() || Mesh::BoundsEpoch() != m_meshBoundsEpoch || m_isOtherMarked || m_isRefreshedFromCut)
        return std::nullopt;
    // Past a few dozen moved meshes in view the parts would cover most of the screen anyway, and joining them costs;
    // those that no camera sees, then or now, are passed over by their boxes, however many.
    const size_t most = 2 * MostMoved + marked.size();
    std::vector<PixelRect> parts = std::move(marked);
    // False where the box reaches behind the camera.
    const auto cover = [&](const std::optional<PixelRect>& pixels) {
        if (pixels && pixels->Width > 0 && pixels->Height > 0) parts.push_back(*pixels);
        return pixels.has_value();
    };
    for (const Ref<Camera>& camera : Cameras) {
        const Matrix4 worldToClip = camera->Projection() * camera->WorldToView();
        const Rect viewport = camera->ScreenRect();
        const Frustum frustum = camera->GetFrustum();
        // Counted by their boxes first, so that a frame where many moved in view, as in a sector of fleets in flight,
        // is drawn whole without projecting the corners of each.
        size_t inView = 0;
        for (size_t at = 0; at < m_refreshed.size() && inView <= MostMoved; ++at) {
            const int index = m_refreshed[at];
            const std::optional<Shown>& was = m_refreshedFrom[at];
            const bool isHere = index != Gone && index < CountOf(m_entries) && !m_culls[index].IsRemoved;
            const int layer = isHere ? m_culls[index].Layer : was ? was->Layer : 0;
            if (!(isHere || was) || !camera->SeesLayer(layer)) continue;
            inView += was || Reaches(frustum, m_culls[index].WorldBounds);
        }
        if (inView > MostMoved) return std::nullopt;
        for (size_t at = 0; at < m_refreshed.size(); ++at) {
            const int index = m_refreshed[at];
            if (index == Gone) {
                const std::optional<Shown>& was = m_refreshedFrom[at];
                if (was && camera->SeesLayer(was->Layer) && !cover(PixelsOf(worldToClip, viewport, was->WorldBounds)))
                    return std::nullopt;
                continue;
            }
            if (index >= CountOf(m_entries) || m_culls[index].IsRemoved) continue;
            const Cull& cull = m_culls[index];
            if (!camera->SeesLayer(cull.Layer)) continue;
            const Entry& entry = m_entries[index];
            if (const std::optional<Shown>& was = m_refreshedFrom[at]) {
                const std::optional<PixelRect> pixels =
                    was->Pose && entry.Shape
                        ? PixelsOfMesh(worldToClip, viewport, *entry.Shape, entry.Surface, *was->Pose)
                        : PixelsOf(worldToClip, viewport, was->WorldBounds);
                if (!cover(pixels)) return std::nullopt;
            }
            if (Reaches(frustum, cull.WorldBounds)) {
                const std::optional<PixelRect> pixels =
                    entry.Shape && entry.Place
                        ? PixelsOfMesh(worldToClip, viewport, *entry.Shape, entry.Surface, entry.LocalToWorld)
                        : PixelsOf(worldToClip, viewport, cull.WorldBounds);
                if (!cover(pixels)) return std::nullopt;
            }
            if (parts.size() > most) return std::nullopt;
        }
    }
    Join(parts, MostParts);
    return parts;
}

void RenderWorld::EvaluateQueries() {
    Ref<Camera> frustumOwner;
    Frustum frustum;
    for (size_t i = 0, count = Queries.size(); i < count; ++i) {
        const Ref<VisibilityQuery> query = Queries[i].Lock();
        const Ref<Camera> camera = query && query->Enabled ? query->TargetCamera() : nullptr;
        if (!camera || !camera->IsActiveAndEnabled()) continue;
        if (std::exchange(frustumOwner, camera) != camera) frustum = camera->GetFrustum();
        query->Evaluate(frustum);
    }
    std::erase_if(Queries, [](const auto& query) { return !query || query->IsDisposed(); });
}

void RenderWorld::Draw(IRenderer& renderer) {
    renderer.SetLighting(RenderSettings::Effective());
    SortCameras();
    RefreshBounds();
    struct DrawingScope {
        explicit DrawingScope(RenderWorld& world) : World(world) { World.m_isDrawing = true; }
        ~DrawingScope() {
            World.m_isDrawing = false;
            World.FreeRemoved();
        }
        RenderWorld& World;
    } scope(*this);
    for (size_t i = 0; i < Cameras.size(); ++i) {
        const Ref<Camera> camera = Cameras[i];
        CatchAndLog("drawing with a camera", [&] {
            renderer.SetView(ViewOf(*camera));
            Gather(*camera);
            Sort();
            DrawGathered(renderer, *camera);
        });
        m_items.clear();
    }
    ReportVisibility();
    ClearRefreshed();
    m_isOtherMarked = false;
}

void RenderWorld::SortCameras() {
    const auto depthOf = [](const Ref<Camera>& camera) { return camera->Depth; };
    if (!std::ranges::is_sorted(Cameras, {}, depthOf)) Cameras = Camera::All();
}

void RenderWorld::RefreshBounds() {
    // A mesh's bounds changed in place: which renderers draw it is not known, so every plain mesh looks again.
    if (const uint64_t epoch = Mesh::BoundsEpoch(); std::exchange(m_meshBoundsEpoch, epoch) != epoch) {
        for (int index = 0; index < CountOf(m_entries); ++index) {
            if (!m_culls[index].IsPlainMesh) continue;
            m_entries[index].IsChanged = true;
            if (!std::exchange(m_isDirty[index], true)) m_dirty.push_back(index);
        }
    }
    // A pose is read from the transform that owns it, which is remembered while no transform starts or stops sharing
    // its parent's pose; otherwise it walks up from the moved mesh to the first transform with a pose of its own, and
    // waits on memory at every step. Either way each step is asked for a few meshes ahead of the one that reads it. Of
    // those that share their parent's pose only the marks are read, so a step asks for those; once the step before
    // shows that one has its own pose, the pose.
    const auto prefetch = [&](size_t at, int up) {
        if (at >= m_dirty.size() || m_dirty[at] >= CountOf(m_entries)) return;
        const int index = m_dirty[at];
        if (const PoseSource& source = m_poseSources[index]; source.Epoch == m_sharingEpoch) {
            const Transform* owner = source.Owner;
            if (up == 1) {
                __builtin_prefetch(&owner->m_worldIsStale);
                __builtin_prefetch(&owner->m_parentLink);
            }
            if (up == 3) {
                // A root's pose is its local matrix. The link was asked for two steps before.
                const auto* pose =
                    reinterpret_cast<const char*>(owner->m_parentLink ? &owner->m_localToWorld : &owner->m_localMatrix);
                __builtin_prefetch(pose);
                __builtin_prefetch(pose + sizeof(Matrix4) - 1);
            }
            return;
        }
        const Transform* place = m_entries[index].Place;
        for (; place && up > 0; --up) {
            if (!place->m_sharesParentPose) {
                if (up == 1) place->Prefetch();
                return;
            }
            place = place->m_parentLink;
        }
        if (place) __builtin_prefetch(&place->m_worldIsStale);
    };
    for (size_t at = 0; at < m_dirty.size(); ++at) {
        prefetch(at + 16, 0);
        prefetch(at + 12, 1);
        prefetch(at + 8, 2);
        prefetch(at + 4, 3);
        const int index = m_dirty[at];
        if (index >= CountOf(m_entries)) continue;
        Entry& entry = m_entries[index];
        Cull& cull = m_culls[index];
        if (!std::exchange(m_isDirty[index], false) || cull.IsRemoved) continue;
        if (!cull.IsPlainMesh) {
            m_isOtherMarked = true;
            continue;
        }
        if (m_isListingRefreshed) {
            // Of one that only moved, the pose is kept too, so that where it was shown can be worked out from its
            // mesh.
            const bool isMoved = !entry.IsChanged && entry.Place;
            ListShown(index,
                      cull.IsVisible && !m_isRefreshedFromCut
                          ? std::optional(Shown{.WorldBounds = cull.WorldBounds,
                                                .Layer = cull.Layer,
                                                .Pose = isMoved ? std::optional(entry.LocalToWorld) : std::nullopt})
                          : std::nullopt);
        }
        // One that only moved keeps what was read of its renderer.
        if (std::exchange(entry.IsChanged, false) || !entry.Place) {
            const auto& drawable = static_cast<const MeshRenderer&>(*m_drawables[index].Get());
            Held& held = m_held[index];
            held.Shape = drawable.GetMesh();
            held.Surface = drawable.SharedMaterial();
            entry.Shape = held.Shape.Get();
            entry.Surface = held.Surface.Get();
            entry.Place = drawable.m_linkedTransform;
            m_poseSources[index] = {};
            entry.LocalBounds = entry.Shape ? entry.Shape->GetBounds() : Bounds();
            entry.SortingLayer = drawable.SortingLayer();
            entry.SortingOrder = drawable.SortingOrder();
            if (!entry.Place) {
                cull.WorldBounds = drawable.WorldBounds();
                cull.TestedWith = 0;
                continue;
            }
        }
        // What `MeshRenderer::WorldBounds` gives, without its cache.
        PoseSource& source = m_poseSources[index];
        if (source.Epoch != m_sharingEpoch) source = {.Owner = &entry.Place->PoseOwner(), .Epoch = m_sharingEpoch};
        CopyMatrix(entry.LocalToWorld, source.Owner->LocalToWorld());
        cull.WorldBounds = entry.LocalBounds.Transformed(entry.LocalToWorld);
        cull.TestedWith = 0;
    }
    m_dirty.clear();
}

void RenderWorld::Gather(const Camera& camera) {
    const Frustum frustum = camera.GetFrustum();
    const Plane eye(camera.GetTransform()->Forward(), camera.GetTransform()->Position());
    // Written field by field where it lies: an item made aside and copied in is read back before its last field has
    // left the store queue.
    const auto add = [&](const Material* material, const Bounds& bounds, int layer, int order, int id, int slot,
                         const Mesh* shape) {
        const Material& surface = material ? *material : *Material::Default();
        const int queue = surface.RenderQueue();
        const bool transparent = queue >= RenderQueues::Transparent;
        // Only where the depth buffer decides what shows may the order follow the material and the mesh rather than
        // the distance.
        const Shader& shader = *surface.GetShader();
        const bool isGrouped =
            !transparent && shader.Blend == BlendMode::Opaque && shader.DepthTest && shader.DepthWrite;
        const uint64_t group = isGrouped ? (static_cast<uint64_t>(static_cast<uint32_t>(surface.InstanceId())) << 32) |
                                               static_cast<uint32_t>(shape ? shape->InstanceId() : 0)
                                         : 0;
        const float distance = eye.DistanceTo(bounds.Center);
        const float depth = std::isnan(distance) ? 0 : transparent ? -distance : distance;
        // Sorting layers and queues are small numbers; the sorting order keeps all of its range.
        const auto layerBits = static_cast<uint64_t>(std::clamp(layer, -16384, 16383) + 16384);
        const auto orderBits = static_cast<uint64_t>(static_cast<uint32_t>(order) ^ 0x80000000u);
        const auto queueBits = static_cast<uint64_t>(std::clamp(queue, 0, 65535));
        const uint64_t rank =
            (static_cast<uint64_t>(transparent) << 63) | (layerBits << 48) | (orderBits << 16) | queueBits;
        DrawItem& item = m_items.emplace_back();
        item.Rank = rank;
        item.Group = group;
        item.Depth = depth;
        item.Id = id;
        item.Slot = slot;
    };

    const uint32_t frustumNumber = NumberOf(frustum);
    const FrustumPlanes planes(frustum);
    for (int index = 0, count = CountOf(m_culls); index < count; ++index) {
        Cull& cull = m_culls[index];
        if (cull.IsRemoved) continue;
        // Plain meshes are culled and ordered by what the render world keeps, without a look at the drawable. Bounds
        // that have not changed since they were tested against the same frustum reach into it as they did.
        if (cull.IsPlainMesh) {
            if (!camera.SeesLayer(cull.Layer)) continue;
            if (cull.TestedWith != frustumNumber) {
                cull.Reached = planes.Reaches(cull.WorldBounds);
                cull.TestedWith = frustumNumber;
            }
            if (!cull.Reached) continue;
            cull.WasSeen = true;
            const Entry& entry = m_entries[index];
            add(entry.Surface, cull.WorldBounds, entry.SortingLayer, entry.SortingOrder, entry.Id, index, entry.Shape);
            continue;
        }
        // The list holds only drawables that are alive and enabled.
        const Drawable& drawable = *m_drawables[index].Get();
        if (!drawable.IsSeenBy(camera, frustum)) continue;
        cull.WasSeen = true;
        add(drawable.SharedMaterial().Get(), drawable.WorldBounds(), drawable.SortingLayer(), drawable.SortingOrder(),
            drawable.InstanceId(), index, nullptr);
    }
    for (int index = 0; index < CountOf(LooseMeshes); ++index) {
        const LooseMesh& loose = LooseMeshes[index];
        const Bounds bounds = loose.Shape->GetBounds().Transformed(loose.LocalToWorld);
        if (!camera.SeesLayer(loose.Layer) || !frustum.Intersects(bounds)) continue;
        add(loose.Surface.Get(), bounds, 0, 0, index, -1 - index, loose.Shape.Get());
    }
}

uint32_t RenderWorld::NumberOf(const Frustum& frustum) {
    const auto same = [&](const KnownFrustum& known) {
        return std::ranges::equal(known.Planes.Planes, frustum.Planes, [](const Plane& a, const Plane& b) {
            return a.Normal == b.Normal && a.Distance == b.Distance;
        });
    };
    if (const auto known = std::ranges::find_if(m_frusta, same); known != m_frusta.end()) return known->Number;
    // A few cameras cull each frame; one that moved brings a new frustum, and the oldest is forgotten.
    constexpr size_t Kept = 8;
    if (m_frusta.size() == Kept) m_frusta.erase(m_frusta.begin());
    // 0 stands for none: after a wrap-around every cull is tested anew.
    if (m_nextFrustum == 0) {
        for (Cull& cull : m_culls) cull.TestedWith = 0;
        m_frusta.clear();
        m_nextFrustum = 1;
    }
    m_frusta.push_back({.Planes = frustum, .Number = m_nextFrustum});
    return m_nextFrustum++;
}

void RenderWorld::Sort() {
    // Things keep their order from frame to frame, give or take a few neighbours: lay the items out in the last
    // frame's order, newcomers at the end, and let an insertion sort mend the rest. When that would take long (a cut,
    // a camera that turned), sort afresh.
    const int count = CountOf(m_items);
    m_placed.assign(static_cast<size_t>(count), DrawItem{.Slot = std::numeric_limits<int>::min()});
    m_unplaced.clear();
    for (const DrawItem& item : m_items) {
        const int hint = item.Slot >= 0 ? m_sortHints[item.Slot] : -1;
        if (hint >= 0 && hint < count && m_placed[hint].Slot == std::numeric_limits<int>::min()) {
            m_placed[hint] = item;
        } else {
            m_unplaced.push_back(item);
        }
    }
    m_items.clear();
    for (const DrawItem& item : m_placed) {
        if (item.Slot != std::numeric_limits<int>::min()) m_items.push_back(item);
    }
    m_items.insert(m_items.end(), m_unplaced.begin(), m_unplaced.end());

    int64_t budget = 8 * static_cast<int64_t>(count) + 64;
    for (int i = 1; i < count && budget >= 0; ++i) {
        const DrawItem item = m_items[i];
        int j = i;
        for (; j > 0 && item < m_items[j - 1] && --budget >= 0; --j) m_items[j] = m_items[j - 1];
        m_items[j] = item;
    }
    if (budget < 0) std::sort(m_items.begin(), m_items.end());
    for (int place = 0; place < count; ++place) {
        if (m_items[place].Slot >= 0) m_sortHints[m_items[place].Slot] = place;
    }
}

void RenderWorld::DrawGathered(IRenderer& renderer, const Camera& camera) {
    // Plain meshes in a row share one state, so that only the matrix changes between them.
    DrawState state;
    // While only parts of the screen are drawn again, a drawable whose bounds show in none of them is left out, and
    // the others go only to the parts that they reach. Bounds that reach behind the camera, or of a mesh moved since
    // the frame began, reach everywhere.
    const std::vector<PixelRect>& parts = renderer.Statistics().Redrawn;
    const Matrix4 worldToClip = camera.Projection() * camera.WorldToView();
    const Rect viewport = camera.ScreenRect();
    const auto reachOf = [&](const Bounds& bounds) {
        return parts.empty() ? std::nullopt : PixelsOf(worldToClip, viewport, bounds);
    };
    const auto missesEveryPart = [&](const std::optional<PixelRect>& reach) { return MissesEveryPart(parts, reach); };
    // The items come in the order they are drawn, not the order of the entries: the entry a few items ahead is asked
    // for early, its start and its pose.
    const auto prefetch = [&](size_t at) {
        if (at >= m_items.size() || m_items[at].Slot < 0) return;
        const Entry& ahead = m_entries[static_cast<size_t>(m_items[at].Slot)];
        __builtin_prefetch(&ahead);
        __builtin_prefetch(&ahead.LocalToWorld[3]);
    };
    for (size_t at = 0; at < m_items.size(); ++at) {
        prefetch(at + 8);
        const DrawItem& item = m_items[at];
        if (item.Slot < 0) {
            const LooseMesh& loose = LooseMeshes[static_cast<size_t>(-1 - item.Slot)];
            renderer.DrawMesh(loose.Shape, {.Surface = loose.Surface, .LocalToWorld = loose.LocalToWorld});
            continue;
        }
        // A drawable that an earlier one's drawing disabled keeps its slot until the frame is over.
        const Entry& entry = m_entries[item.Slot];
        if (m_culls[item.Slot].IsRemoved) continue;
        if (!m_culls[item.Slot].IsPlainMesh) {
            const Drawable& drawable = *m_drawables[item.Slot];
            if (!parts.empty() && drawable.DrawsWithinBounds() && missesEveryPart(reachOf(drawable.WorldBounds())))
                continue;
            CatchAndLog("drawing", [&] { m_drawables[item.Slot]->Draw(renderer, camera); });
            continue;
        }
        if (!entry.Shape || !entry.Place) continue;
        const Held& held = m_held[item.Slot];
        if (state.Surface.Get() != entry.Surface) state.Surface = held.Surface;
        // Unless something moved it since the frame began (the drawing of another, say), the pose is the one kept.
        const auto poseOf = [&](int slot) {
            const Entry& drawn = m_entries[slot];
            return m_isDirty[slot] ? drawn.Place->LocalToWorld() : drawn.LocalToWorld;
        };
        // The plain meshes that follow with the same mesh and material are drawn with it, in their order, in one call.
        // Drawing a plain mesh runs nothing of ours, so none of them can go meanwhile.
        const auto isSame = [&](const DrawItem& next) {
            if (next.Slot < 0 || m_culls[next.Slot].IsRemoved || !m_culls[next.Slot].IsPlainMesh) return false;
            const Entry& other = m_entries[next.Slot];
            return other.Shape == entry.Shape && other.Surface == entry.Surface && other.Place;
        };
        const auto reachOfSlot = [&](int slot) {
            return m_isDirty[slot] ? std::nullopt : reachOf(m_culls[slot].WorldBounds);
        };
        size_t end = at + 1;
        while (end < m_items.size() && isSame(m_items[end])) ++end;
        // Small meshes of the same material that follow, each of its own (the world texts of a font), are moved into
        // the world here and drawn as one batch of triangles, in their order.
        const auto isBatched = [&](const DrawItem& next) {
            if (next.Slot < 0 || m_culls[next.Slot].IsRemoved || !m_culls[next.Slot].IsPlainMesh) return false;
            const Entry& other = m_entries[next.Slot];
            return other.Surface == entry.Surface && other.Shape && other.Place && IsBatchable(*other.Shape);
        };
        if (end == at + 1 && IsBatchable(*entry.Shape)) {
            while (end < m_items.size() && isBatched(m_items[end])) ++end;
            if (end > at + 1) {
                DrawBatch(renderer, state, at, end, camera);
                at = end - 1;
                continue;
            }
        }
        if (end == at + 1) {
            state.Reach = reachOfSlot(item.Slot);
            if (missesEveryPart(state.Reach)) continue;
            state.LocalToWorld = poseOf(item.Slot);
            CatchAndLog("drawing", [&] { renderer.DrawMesh(held.Shape, state); });
            continue;
        }
        m_poses.clear();
        m_poseReaches.clear();
        // The run reaches what its meshes that are drawn reach together.
        state.Reach.reset();
        bool isBounded = !parts.empty();
        for (size_t next = at; next < end; ++next) {
            prefetch(next + 8);
            const int slot = m_items[next].Slot;
            if (!parts.empty()) {
                const std::optional<PixelRect> reach = reachOfSlot(slot);
                if (missesEveryPart(reach)) continue;
                if (!reach) isBounded = false;
                if (isBounded) {
                    state.Reach = state.Reach ? Union(*state.Reach, *reach) : *reach;
                    m_poseReaches.push_back(*reach);
                }
            }
            CopyMatrix(m_poses.emplace_back(), poseOf(slot));
        }
        if (!isBounded) state.Reach.reset();
        at = end - 1;
        if (m_poses.empty()) continue;
        // Meshes of the run apart on the screen, in parts of their own, go each only to the parts that they reach:
        // each part gets the run's meshes that reach it, in their order, as it would within one call.
        if (isBounded && parts.size() > 1 && m_poses.size() > 1) {
            for (const PixelRect& part : parts) {
                m_partPoses.clear();
                for (size_t pose = 0; pose < m_poses.size(); ++pose) {
                    if (!MissesEveryPart(std::span(&part, 1), m_poseReaches[pose]))
                        m_partPoses.push_back(m_poses[pose]);
                }
                if (m_partPoses.empty()) continue;
                state.Reach = part;
                CatchAndLog("drawing", [&] { renderer.DrawMeshInstances(held.Shape, state, m_partPoses); });
            }
            continue;
        }
        CatchAndLog("drawing", [&] { renderer.DrawMeshInstances(held.Shape, state, m_poses); });
    }
}

bool RenderWorld::IsBatchable(const Mesh& mesh) {
    // What a batch's vertices carry: a position, the first texture coordinates and a colour.
    return mesh.VertexCount() <= MaxBatchedVertices && mesh.Normals().empty() && mesh.Uvs(1).empty() &&
           mesh.Uvs(2).empty() && mesh.Uvs(3).empty();
}

void RenderWorld::DrawBatch(IRenderer& renderer, DrawState& state, size_t begin, size_t end, const Camera& camera) {
    m_batchVertices.clear();
    m_batchIndices.clear();
    // While parts of the screen are drawn again, the batch leaves out the meshes that reach none of them, and reaches
    // what the others reach together; a mesh moved since the frame began reaches everywhere.
    const std::vector<PixelRect>& parts = renderer.Statistics().Redrawn;
    const Matrix4 worldToClip = camera.Projection() * camera.WorldToView();
    const Rect viewport = camera.ScreenRect();
    state.Reach.reset();
    bool isBounded = !parts.empty();
    for (size_t at = begin; at < end; ++at) {
        const int slot = m_items[at].Slot;
        const Entry& entry = m_entries[static_cast<size_t>(slot)];
        if (!parts.empty()) {
            const std::optional<PixelRect> reach =
                m_isDirty[slot] ? std::nullopt : PixelsOf(worldToClip, viewport, m_culls[slot].WorldBounds);
            if (MissesEveryPart(parts, reach)) continue;
            if (!reach) isBounded = false;
            if (isBounded) state.Reach = state.Reach ? Union(*state.Reach, *reach) : *reach;
        }
        const Mesh& mesh = *entry.Shape;
        const Matrix4 pose = m_isDirty[slot] ? entry.Place->LocalToWorld() : entry.LocalToWorld;
        const auto first = static_cast<uint32_t>(m_batchVertices.size());
        const auto& positions = mesh.Vertices();
        const auto& uvs = mesh.Uvs();
        const auto& colors = mesh.Colors();
        for (size_t i = 0; i < positions.size(); ++i) {
            Vertex& vertex = m_batchVertices.emplace_back();
            vertex.Position = Vector3(pose * Vector4(positions[i], 1));
            if (i < uvs.size()) vertex.Uv = uvs[i];
            if (i < colors.size()) vertex.Tint = colors[i];
        }
        // A mirrored pose turns its triangles over, which the batch, drawn unmoved, must do itself.
        const bool mirrored = glm::determinant(glm::mat3(pose)) < 0;
        const auto& triangles = mesh.Triangles();
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            if (std::max({a, b, c}) >= positions.size()) continue;
            m_batchIndices.insert(m_batchIndices.end(),
                                  {first + a, first + (mirrored ? c : b), first + (mirrored ? b : c)});
        }
    }
    if (!isBounded) state.Reach.reset();
    if (m_batchIndices.empty()) return;
    state.LocalToWorld = Matrix4(1);
    CatchAndLog("drawing", [&] { renderer.DrawTriangles(m_batchVertices, m_batchIndices, state); });
}

void RenderWorld::ReportVisibility() {
    for (int index = 0, count = CountOf(m_culls); index < count; ++index) {
        Cull& cull = m_culls[index];
        if (!cull.IsRemoved && std::exchange(cull.WasSeen, false) != cull.IsVisible) {
            m_changed.push_back(m_drawables[index]);
        }
    }
    for (const auto& drawable : m_changed) {
        if (drawable->IsActiveAndEnabled()) drawable->SetVisible(!drawable->m_isVisible);
        if (drawable->m_listIndex >= 0) m_culls[drawable->m_listIndex].IsVisible = drawable->m_isVisible;
    }
    m_changed.clear();
}

}  // namespace Brask::Engine
