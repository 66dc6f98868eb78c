#pragma once

#include "core/delegate.h"
#include "core/fields.h"
#include "engine/scene/component.h"
#include "processors/tasks/tasks_processor.h"

namespace Brask {

namespace Engine {
class Button;
class CanvasGroup;
class SceneObject;
}  // namespace Engine

class FrameletButtonSettings;

/// Placed on a widget: while a task in progress names its guide, it shows an overlay over the widget and locks the
/// controls that it lists, and gives them back their earlier state when the guide ends.
class GuideElement final : public Engine::Component, public IGuideElement {
public:
    static void Describe(Fields<GuideElement>& fields);

    /// The processor that every guide element asks; fetched by the first one to wake, again once it is gone.
    static Ref<TasksProcessor> TaskProcessor();

    void CheckForActive() override;
    bool IsShown() const { return m_shown; }
    const Ref<Engine::SceneObject>& Overlay() const { return m_shownObject; }

    String GuideName;
    Ref<Engine::SceneObject> GuideTemplate;
    std::vector<Ref<FrameletButtonSettings>> DisableFrameletButtons;
    std::vector<Ref<Engine::Button>> DisableButtons;
    std::vector<Ref<Engine::CanvasGroup>> DisableCanvasGroup;

private:
    void OnWake() override;
    void OnDestroy() override;
    void ShowGuideLate();
    void ShowGuide();
    void HideGuide();

    Ref<Engine::SceneObject> m_shownObject;
    bool m_shown = false;
    std::vector<bool> m_cachedFrameletInteractable;
    std::vector<bool> m_cachedButtonInteractable;
    std::vector<bool> m_cachedCanvasInteractable;
    WeakRef<TasksProcessor> m_processor;
    Action m_removeLateShow;
};

}  // namespace Brask
