/*
 * Passes the changes of a group or clip rectangle on to the graphics and selectables below it. The
 * setters here act only when the value really changes and the component is active and enabled;
 * otherwise the new value waits in its field until enabling spreads it. Enabling and disabling
 * mark the canvas's draw list, while a new alpha or size marks only placements.
 */
#include "engine/canvas/canvas_group.h"

#include "core/fields.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/selectable.h"

namespace Brask::Engine {

bool CanvasGroup::AllowsInteraction(const Ref<SceneObject>& object) {
    for (Ref<SceneObject> above = object; above; above = above->Parent()) {
        const auto group = above->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        // The nearest group that is locked or ignores its parents decides. An unlocked group that
        // ignores its parents gives true even below a locked one; other unlocked groups pass the
        // question upwards.
        if (!group->m_interactable || group->m_ignoresParentGroups) return group->m_interactable;
    }
    return true;
}

void CanvasGroup::Describe(Fields<CanvasGroup>& fields) {
    fields.Base<Component>()
        .Property("Alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
        .Property("Interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
        .Add("BlocksRaycasts", &CanvasGroup::m_blocksRaycasts)
        .Property("IgnoresParentGroups", &CanvasGroup::IgnoresParentGroups, &CanvasGroup::SetIgnoresParentGroups);
}

void CanvasGroup::SetAlpha(float alpha) {
    if (Assign(m_alpha, alpha > 0 ? std::min(alpha, 1.0f) : 0.0f) && IsActiveAndEnabled()) {
        Graphic::InvalidatePlacements(GetSceneObject());
    }
}

void CanvasGroup::SetInteractable(bool interactable) {
    if (Assign(m_interactable, interactable) && IsActiveAndEnabled()) RefreshSelectables();
}

void CanvasGroup::SetIgnoresParentGroups(bool ignores) {
    if (!Assign(m_ignoresParentGroups, ignores) || !IsActiveAndEnabled()) return;
    Graphic::InvalidatePlacements(GetSceneObject());
    RefreshSelectables();
}

void CanvasGroup::OnEnable() {
    Canvas::InvalidateDrawList(GetRectTransform());
    // An unlocked group that heeds its parents cannot change what `AllowsInteraction` returns, so
    // its selectables need no refresh.
    if (!m_interactable || m_ignoresParentGroups) RefreshSelectables();
}

void CanvasGroup::OnDisable() {
    OnEnable();
}

void CanvasGroup::RefreshSelectables() {
    for (const auto& selectable : GetComponentsInChildren<Selectable>()) selectable->RefreshState();
}

void ClipRect::OnEnable() {
    Canvas::InvalidateDrawList(GetRectTransform());
}

void ClipRect::OnDisable() {
    OnEnable();
}

void ClipRect::OnRectSizeChanged() {
    Graphic::InvalidatePlacements(GetSceneObject());
}

}  // namespace Brask::Engine
