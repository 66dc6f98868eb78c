#include "engine/render/render_world.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/visibility_query.h"
#include "engine/scene/scene.h"

namespace Brask::Engine {
namespace {

RenderView ViewOf(const Camera& camera) {
    return {.Viewport = PixelRect::Round(camera.ScreenRect()),
            .WorldToView = camera.WorldToView(),
            .Projection = camera.Projection(),
            .ClearColor = camera.Clear == CameraClear::Color ? std::optional(camera.BackgroundColor) : std::nullopt,
            .ClearDepth = camera.Clear != CameraClear::Nothing};
}

}  // namespace

RenderWorld& RenderWorld::Get() {
    return Global<RenderWorld>::Get();
}

void RenderWorld::Add(Drawable& drawable) {
    if (drawable.m_listIndex >= 0) return;
    drawable.m_listIndex = CountOf(m_drawables);
    m_drawables.emplace_back(&drawable);
}

void RenderWorld::Remove(Drawable& drawable) {
    if (drawable.m_listIndex < 0) return;
    m_drawables.back()->m_listIndex = drawable.m_listIndex;
    std::swap(m_drawables[std::exchange(drawable.m_listIndex, -1)], m_drawables.back());
    m_drawables.pop_back();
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
    for (size_t i = 0; i < Cameras.size(); ++i) {
        const Ref<Camera> camera = Cameras[i];
        CatchAndLog("drawing with a camera", [&] {
            renderer.SetView(ViewOf(*camera));
            Gather(*camera);
            DrawGathered(renderer, *camera);
        });
        m_items.clear();
        m_gathered.clear();
    }
    ReportVisibility();
}

void RenderWorld::SortCameras() {
    const auto depthOf = [](const Ref<Camera>& camera) { return camera->Depth; };
    if (!std::ranges::is_sorted(Cameras, {}, depthOf)) Cameras = Camera::All();
}

void RenderWorld::Gather(const Camera& camera) {
    const Frustum frustum = camera.GetFrustum();
    const Plane eye(camera.GetTransform()->Forward(), camera.GetTransform()->Position());
    const auto orderOf = [&](const Ref<Material>& material, const Bounds& bounds, int layer, int order, int id) {
        const int queue = (material ? material : Material::Default())->RenderQueue();
        const bool transparent = queue >= RenderQueues::Transparent;
        const float distance = eye.DistanceTo(bounds.Center);
        const float depth = std::isnan(distance) ? 0 : transparent ? -distance : distance;
        return std::tuple(transparent, layer, order, queue, depth, id);
    };

    for (const auto& held : m_drawables) {
        // Checked once here: the list holds only drawables that are alive and enabled.
        Drawable& drawable = *held;
        if (!drawable.IsSeenBy(camera, frustum)) continue;
        drawable.m_wasSeen = true;
        m_items.push_back({orderOf(drawable.SharedMaterial(), drawable.WorldBounds(), drawable.SortingLayer(),
                                   drawable.SortingOrder(), drawable.InstanceId()),
                           CountOf(m_gathered)});
        m_gathered.push_back(held);
    }
    for (int index = 0; index < CountOf(LooseMeshes); ++index) {
        const LooseMesh& loose = LooseMeshes[index];
        const Bounds bounds = loose.Shape->GetBounds().Transformed(loose.LocalToWorld);
        if (!camera.SeesLayer(loose.Layer) || !frustum.Intersects(bounds)) continue;
        m_items.push_back({orderOf(loose.Surface, bounds, 0, 0, index), -1 - index});
    }
    std::ranges::sort(m_items, {}, &DrawItem::Order);
}

void RenderWorld::DrawGathered(IRenderer& renderer, const Camera& camera) {
    for (const DrawItem& item : m_items) {
        if (item.Slot < 0) {
            const LooseMesh& loose = LooseMeshes[static_cast<size_t>(-1 - item.Slot)];
            renderer.DrawMesh(loose.Shape, {.Surface = loose.Surface, .LocalToWorld = loose.LocalToWorld});
        } else if (const Ref<Drawable>& source = m_gathered[static_cast<size_t>(item.Slot)]) {
            CatchAndLog("drawing", [&] { source->Draw(renderer, camera); });
        }
    }
}

void RenderWorld::ReportVisibility() {
    for (const auto& drawable : m_drawables) {
        if (std::exchange(drawable->m_wasSeen, false) != drawable->m_isVisible) m_changed.push_back(drawable);
    }
    for (const auto& drawable : m_changed) {
        if (drawable->IsActiveAndEnabled()) drawable->SetVisible(!drawable->m_isVisible);
    }
    m_changed.clear();
}

}  // namespace Brask::Engine
