#pragma once

#include "engine/canvas/pointer_event.h"
#include "engine/canvas/rect_transform.h"
#include "engine/math/color.h"

namespace Brask::Engine {

class CanvasImage;
class Sprite;

BRASK_ENUM(SelectableTransition, None, ColorTint, SpriteSwap, Animation);
BRASK_ENUM(SelectableState, Normal, Highlighted, Pressed, Disabled);

/// The tints of a selectable's states.
struct StateColors {
    static void Describe(Fields<StateColors>& fields);
    bool operator==(const StateColors&) const = default;

    Color Normal = Color::White;
    Color Highlighted{0.96f, 0.96f, 0.96f};
    Color Pressed{0.75f, 0.75f, 0.75f};
    Color Disabled{0.75f, 0.75f, 0.75f, 0.5f};
    float Multiplier = 1;
    float FadeDuration = 0.1f;
};

/// The sprites of a selectable's states; a state without one shows the image's own.
struct StateSprites {
    static void Describe(Fields<StateSprites>& fields);
    bool operator==(const StateSprites&) const = default;

    Ref<Sprite> Highlighted;
    Ref<Sprite> Pressed;
    Ref<Sprite> Disabled;
};

/// The triggers that a selectable fires on its object's animator.
struct StateTriggers {
    static void Describe(Fields<StateTriggers>& fields);
    bool operator==(const StateTriggers&) const = default;

    String Normal = "Normal";
    String Highlighted = "Highlighted";
    String Pressed = "Pressed";
    String Disabled = "Disabled";
};

/// The base of widgets that take input. It shows whether it is hovered, pressed or disabled on its target graphic.
class Selectable : public UIComponent, public IPressHandler, public IHoverHandler, public ISelectionHandler {
public:
    static void Describe(Fields<Selectable>& fields);

    /// Its own flag.
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    /// Its own flag and those of the canvas groups above it.
    bool IsInteractable() const;

    SelectableTransition Transition() const { return m_transition; }
    void SetTransition(SelectableTransition transition);
    const StateColors& Colors() const { return m_colors; }
    void SetColors(const StateColors& colors);
    const StateSprites& Sprites() const { return m_sprites; }
    void SetSprites(const StateSprites& sprites);
    const StateTriggers& Triggers() const { return m_triggers; }
    void SetTriggers(const StateTriggers& triggers);
    /// The graphic on its own object unless another is set.
    Ref<Graphic> TargetGraphic() const;
    void SetTargetGraphic(const Ref<Graphic>& graphic);
    /// The target graphic if that is an image, otherwise null.
    Ref<CanvasImage> TargetImage() const;

    SelectableState State() const;
    /// Becomes the current event system's selected object.
    void Select();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    /// Runs the visual transition to a state.
    virtual void ShowState(SelectableState state, bool instant);
    /// Whether the event is of the left button or a finger, and this is active and interactable.
    bool Accepts(const PointerEvent& event) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;
    void OnFieldsAnimated() override;

private:
    friend class CanvasGroup;

    /// Shows the current state if another is shown: fading between the pointer's states, at once to or from
    /// `Disabled`.
    void RefreshState();
    void ShowStateAgain();
    void ClearShownState();

    bool m_interactable = true;
    SelectableTransition m_transition = SelectableTransition::ColorTint;
    StateColors m_colors;
    StateSprites m_sprites;
    StateTriggers m_triggers;
    WeakRef<Graphic> m_targetGraphic;
    SelectableState m_shownState = SelectableState::Normal;
    bool m_isPointerInside = false;
    bool m_isPointerDown = false;
};

}  // namespace Brask::Engine
