#pragma once

#include "engine/canvas/rect_transform.h"

namespace Brask::Engine {

/// Fades, locks or lets touches through everything on and below its object. Nested groups combine.
class CanvasGroup final : public UIComponent {
public:
    /// Whether no enabled group on or above the object forbids interaction.
    static bool AllowsInteraction(const Ref<SceneObject>& object);
    static void Describe(Fields<CanvasGroup>& fields);

    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha);
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }
    bool IgnoresParentGroups() const { return m_ignoresParentGroups; }
    void SetIgnoresParentGroups(bool ignores);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshSelectables();

    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoresParentGroups = false;
};

/// Cuts off whatever is drawn on or below its object outside its rectangle; touches there miss it too.
class ClipRect final : public UIComponent {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectSizeChanged() override;
};

}  // namespace Brask::Engine
