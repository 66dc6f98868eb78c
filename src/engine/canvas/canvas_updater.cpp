/*
 * Runs the canvas's share of each frame in three phases: input, layout with meshing, and the
 * drawing of overlays. `Update` first fits the canvases, then rebuilds layouts, then meshes,
 * because each step uses the sizes that the one before it settled. Work arrives through queues,
 * which are emptied as they are handled. Errors in these steps are caught and logged, so that the
 * updating flags are reset and later frames still run.
 */
#include "engine/canvas/canvas_updater.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/layout_parts.h"
#include "engine/canvas/world_text.h"
#include "engine/render/i_renderer.h"
#include "engine/scene/frame_loop.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {
namespace {

/// A layout can call for another, in a subtree that it resized. What is left after this many rounds waits a frame.
constexpr int MostLayoutRounds = 16;
/// Meshing starts over when the glyph atlas did.
constexpr int MostMeshRounds = 3;

int DepthOf(const RectTransform& rect) {
    int depth = 0;
    for (auto above = rect.GetSceneObject()->Parent(); above; above = above->Parent()) ++depth;
    return depth;
}

int AtlasGeneration() {
    const GlyphAtlas* atlas = Global<GlyphAtlas>::TryGet();
    return atlas ? atlas->Generation() : 0;
}

}  // namespace

CanvasUpdater& CanvasUpdater::Instance() {
    return Global<CanvasUpdater>::Get();
}

CanvasUpdater::CanvasUpdater() {
    FrameLoop::Attach(FramePhase::Input, Bind(this, &CanvasUpdater::ProcessInput));
    FrameLoop::Attach(FramePhase::Layout, Bind(this, &CanvasUpdater::Update));
    FrameLoop::Attach(FramePhase::Draw, Bind(this, &CanvasUpdater::DrawOverlays));
}

CanvasUpdater::~CanvasUpdater() = default;

void CanvasUpdater::QueueLayout(const Ref<RectTransform>& root) {
    // The flag lives with the rectangle, so marking a root many times before its rebuild queues it
    // once.
    if (!std::exchange(LayoutParts::Of(*root).IsQueued, true)) m_layoutQueue.push_back(root);
}

void CanvasUpdater::QueueWorldText(const Ref<WorldText>& text) {
    m_worldTexts.push_back(text);
}

void CanvasUpdater::AddListener(const Ref<IRebuildListener>& listener) {
    if (!Contains(m_listeners, listener)) m_listeners.push_back(listener);
}

void CanvasUpdater::RemoveListener(const Ref<IRebuildListener>& listener) {
    RemoveFirst(m_listeners, listener);
}

void CanvasUpdater::ProcessInput() {
    if (const auto system = EventSystem::Instance()) system->Process();
}

void CanvasUpdater::Update() {
    if (std::exchange(m_isUpdating, true)) return;
    CatchAndLog("fitting a canvas", [this] { FitCanvases(); });
    m_isRebuildingLayout = true;
    RebuildLayout();
    m_isRebuildingLayout = false;
    CatchAndLog("meshing", [this] { RebuildMeshes(); });
    m_isUpdating = false;
}

void CanvasUpdater::FitCanvases() {
    // By index here and below, since hooks may enable and disable canvases.
    for (size_t i = 0; i < Batchers.size(); ++i) Batchers[i]->Owner()->FitToScreen();
}

void CanvasUpdater::RebuildLayout() {
    // Taken out first: listeners added during the rebuild wait for the next update, and the three
    // stages all go through the same ones.
    const auto listeners = std::exchange(m_listeners, {});
    for (const RebuildStage stage : {RebuildStage::PreLayout, RebuildStage::Layout, RebuildStage::PostLayout}) {
        for (const auto& listener : listeners) {
            if (listener) CatchAndLog("layout", [&] { listener->Rebuild(stage); });
        }
        DrainLayoutQueue();
    }
}

void CanvasUpdater::DrainLayoutQueue() {
    for (int round = 0; round < MostLayoutRounds && !m_layoutQueue.empty(); ++round) {
        for (auto& root : m_layoutQueue) {
            if (root) m_rootsByDepth.emplace_back(DepthOf(*root), root);
        }
        // Emptied before any rebuild, so that roots marked meanwhile form the next round.
        m_layoutQueue.clear();
        // Parents come before their children, since a parent's layout can resize them; the id
        // makes the order at equal depth repeatable.
        std::ranges::sort(m_rootsByDepth, {},
                          [](const auto& entry) { return std::pair(entry.first, entry.second->InstanceId()); });
        for (const auto& [depth, root] : m_rootsByDepth) {
            if (root && LayoutParts::Of(*root).IsQueued) CatchAndLog("layout", [&] { LayoutParts::Rebuild(*root); });
        }
        m_rootsByDepth.clear();
    }
}

void CanvasUpdater::RebuildMeshes() {
    for (int round = 0; round < MostMeshRounds; ++round) {
        // A new generation by the end of a round means that meshes built early in it may point at
        // glyph places that no longer hold, so another round follows.
        const int generation = AtlasGeneration();
        for (const auto& text : std::exchange(m_worldTexts, {})) CatchAndLog("meshing", [&] { text->RebuildMesh(); });
        // The extra reference keeps the batcher alive if its update drops it from the list.
        for (size_t i = 0; i < Batchers.size(); ++i) Ref(Batchers[i])->Update();
        if (AtlasGeneration() == generation) break;
    }
    // Sorted after the updates, so that the order is this frame's; drawing goes through the list
    // as it stands.
    std::ranges::sort(Batchers, {}, [](const auto& batcher) { return batcher->Order(); });
}

void CanvasUpdater::DrawOverlays() {
    for (const auto& batcher : Batchers) {
        if (batcher->IsOverlay()) batcher->Draw(IRenderer::Drawing());
    }
}

}  // namespace Brask::Engine
