/*
 * Ties a scene component to the guides that the tasks processor currently names. OnWake finds the
 * shared processor, registers the element and, if its guide is already wanted, shows it late in
 * the frame when services exist or at once when they do not. From then on CheckForActive compares
 * the processor's answer with m_shown and calls ShowGuide or HideGuide only on a difference.
 * ShowGuide records each control's state before locking it and HideGuide replays those records by
 * index, so the two must alternate.
 */
#include "screens/tasks/guide_element.h"

#include "core/global.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/presentation/framelet/framelet_button.h"

namespace Brask {
namespace {

// Held weakly so that guide elements do not prolong the processor's life; once it is gone, Lock
// gives null and the next OnWake fetches another.
struct SharedProcessor {
    WeakRef<TasksProcessor> Processor;
};

SharedProcessor& Shared() {
    return Global<SharedProcessor, GuideElement>::Get();
}

}  // namespace

void GuideElement::Describe(Fields<GuideElement>& fields) {
    fields.Base<Component>()
        .Add("GuideName", &GuideElement::GuideName)
        .Add("GuideTemplate", &GuideElement::GuideTemplate)
        .Add("DisableFrameletButtons", &GuideElement::DisableFrameletButtons)
        .Add("DisableButtons", &GuideElement::DisableButtons)
        .Add("DisableCanvasGroup", &GuideElement::DisableCanvasGroup);
}

Ref<TasksProcessor> GuideElement::TaskProcessor() {
    return Shared().Processor.Lock();
}

void GuideElement::OnWake() {
    const auto services = BraskBinderUtils::FetchServices(GetSceneObject());
    // An element without services can still use a processor that an earlier element stored here.
    if (!Shared().Processor.Lock() && services) {
        Shared().Processor = services->EntityManager()->GetProcessor<TasksProcessor>();
    }
    const auto processor = Shared().Processor.Lock();
    if (!processor) return;
    // Each element remembers the processor it registered with, so OnDestroy unregisters from that
    // one even if the shared reference has since been replaced.
    m_processor = processor;
    processor->AddGuideElement(WeakRef<IGuideElement>(this));
    if (!processor->HasGuideElement(GuideName)) return;
    // In the late phase of this frame, once the widgets that it locks have woken too.
    // Outside a scene of the game's there is no frame loop to wait for.
    if (services) {
        m_removeLateShow = services->GetProvider<IApplicationManager>()->OnLateUpdate.Subscribe(
            Bind(this, &GuideElement::ShowGuideLate));
    } else {
        ShowGuide();
    }
}

void GuideElement::ShowGuideLate() {
    // The exchange empties the member before the call, which makes this a one-time callback: it
    // unsubscribes on its first late update.
    if (const auto remove = std::exchange(m_removeLateShow, nullptr)) remove();
    // CheckForActive may have shown the guide between waking and this phase, and the task may have
    // moved on, so both are tested again.
    if (IsDestroyed() || m_shown) return;
    const auto processor = m_processor.Lock();
    if (processor && processor->HasGuideElement(GuideName)) ShowGuide();
}

void GuideElement::OnDestroy() {
    // A pending late callback is bound to this object, so it has to go before the object does.
    if (const auto remove = std::exchange(m_removeLateShow, nullptr)) remove();
    // Controls outside the element would otherwise stay locked for good.
    if (m_shown) HideGuide();
    if (const auto processor = m_processor.Lock()) processor->RemoveGuideElement(WeakRef<IGuideElement>(this));
}

void GuideElement::CheckForActive() {
    const auto processor = m_processor.Lock();
    if (processor && processor->HasGuideElement(GuideName)) {
        if (!m_shown) ShowGuide();
    } else if (m_shown) {
        HideGuide();
    }
}

// Must not run while the guide is already shown: the controls would then be recorded as locked,
// and HideGuide would leave them that way.
void GuideElement::ShowGuide() {
    m_shown = true;
    if (GuideTemplate) m_shownObject = Engine::Instantiate(GuideTemplate, GetSceneObject(), Engine::Keep::Local);
    m_cachedFrameletInteractable.clear();
    for (const auto& button : DisableFrameletButtons) {
        // Null entries still store a false, to keep both lists aligned. For {A, null, B} with A
        // and B enabled the cache is {true, false, true}, and B gets its own state back from index
        // 2.
        m_cachedFrameletInteractable.push_back(button && button->Interactable);
        if (!button) continue;
        button->Interactable = false;
        button->Apply();
    }
    m_cachedButtonInteractable.clear();
    for (const auto& button : DisableButtons) {
        m_cachedButtonInteractable.push_back(button && button->Interactable());
        if (button) button->SetInteractable(false);
    }
    m_cachedCanvasInteractable.clear();
    for (const auto& group : DisableCanvasGroup) {
        m_cachedCanvasInteractable.push_back(group && group->Interactable());
        if (group) group->SetInteractable(false);
    }
}

void GuideElement::HideGuide() {
    m_shown = false;
    if (const auto shown = std::exchange(m_shownObject, nullptr)) Engine::Destroy(shown);
    // Bounded by both sizes because the control lists are public and may have changed length since
    // ShowGuide filled the cache.
    for (size_t index = 0; index < DisableFrameletButtons.size() && index < m_cachedFrameletInteractable.size();
         ++index) {
        const auto& button = DisableFrameletButtons[index];
        if (!button) continue;
        button->Interactable = m_cachedFrameletInteractable[index];
        button->Apply();
    }
    for (size_t index = 0; index < DisableButtons.size() && index < m_cachedButtonInteractable.size(); ++index) {
        if (DisableButtons[index]) DisableButtons[index]->SetInteractable(m_cachedButtonInteractable[index]);
    }
    for (size_t index = 0; index < DisableCanvasGroup.size() && index < m_cachedCanvasInteractable.size(); ++index) {
        if (DisableCanvasGroup[index]) DisableCanvasGroup[index]->SetInteractable(m_cachedCanvasInteractable[index]);
    }
    m_cachedFrameletInteractable.clear();
    m_cachedButtonInteractable.clear();
    m_cachedCanvasInteractable.clear();
}

}  // namespace Brask
