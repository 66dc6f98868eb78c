#pragma once

#include "engine/canvas/canvas_batcher.h"
#include "engine/canvas/layout.h"

namespace Brask::Engine {

class EventSystem;
class WorldText;

/// The canvas's part in the frame: it runs the event system, lays out and meshes what was marked, and draws the
/// overlays. It keeps its lists from frame to frame, so a frame without changes allocates nothing.
class CanvasUpdater final : public Object {
public:
    static CanvasUpdater& Instance();

    CanvasUpdater();
    ~CanvasUpdater() override;

    void QueueLayout(const Ref<RectTransform>& root);
    void QueueWorldText(const Ref<WorldText>& text);
    void AddListener(const Ref<IRebuildListener>& listener);
    void RemoveListener(const Ref<IRebuildListener>& listener);

    /// Does nothing when it is already running.
    void Update();
    bool IsRebuildingLayout() const { return m_isRebuildingLayout; }

    /// One for each canvas that draws on its own, from back to front as of the last update.
    std::vector<Ref<CanvasBatcher>> Batchers;
    /// The enabled ones, oldest first.
    std::vector<Ref<EventSystem>> EventSystems;

private:
    void ProcessInput();
    void FitCanvases();
    void RebuildLayout();
    void DrainLayoutQueue();
    void RebuildMeshes();
    void DrawOverlays();

    std::vector<Ref<RectTransform>> m_layoutQueue;
    std::vector<std::pair<int, Ref<RectTransform>>> m_rootsByDepth;
    std::vector<Ref<IRebuildListener>> m_listeners;
    std::vector<Ref<WorldText>> m_worldTexts;
    bool m_isUpdating = false;
    bool m_isRebuildingLayout = false;
};

}  // namespace Brask::Engine
