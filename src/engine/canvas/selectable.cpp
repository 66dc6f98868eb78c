/*
 * Derives one of four states from the interactable flags and two pointer flags, then shows it as a
 * tint, an override sprite or an animator trigger. Pointer, parent and animation callbacks end in
 * `RefreshState`, which acts only if the state differs from `m_shownState`; setters of the look
 * end in `ShowStateAgain`, which repaints regardless. Both do nothing while the component is off,
 * so `OnEnable` repaints to catch up. The old look has to be cleared before the transition or the
 * target changes, since clearing finds its graphic through those same fields.
 */
#include "engine/canvas/selectable.h"

#include "core/fields.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/event_system.h"
#include "engine/render/sprite.h"

namespace Brask::Engine {
namespace {

// A state that matches none of the three tests, `Normal` included, falls through to `normal`.
template <class T>
T Pick(SelectableState state, const T& normal, const T& highlighted, const T& pressed, const T& disabled) {
    using enum SelectableState;
    return state == Highlighted ? highlighted : state == Pressed ? pressed : state == Disabled ? disabled : normal;
}

// All four triggers are reset before one is set, so that a trigger still pending from an earlier
// state cannot compete with the new one. The loop also resets the chosen trigger, hence setting it
// comes last.
void FireTrigger(Animator& animator, const StateTriggers& triggers, SelectableState state) {
    for (const String& name : {triggers.Normal, triggers.Highlighted, triggers.Pressed, triggers.Disabled}) {
        animator.ResetTrigger(name);
    }
    animator.SetTrigger(Pick(state, triggers.Normal, triggers.Highlighted, triggers.Pressed, triggers.Disabled));
}

}  // namespace

void StateColors::Describe(Fields<StateColors>& fields) {
    fields.Add("Normal", &StateColors::Normal)
        .Add("Highlighted", &StateColors::Highlighted)
        .Add("Pressed", &StateColors::Pressed)
        .Add("Disabled", &StateColors::Disabled)
        .Add("Multiplier", &StateColors::Multiplier)
        .Add("FadeDuration", &StateColors::FadeDuration);
}

void StateSprites::Describe(Fields<StateSprites>& fields) {
    fields.Add("Highlighted", &StateSprites::Highlighted)
        .Add("Pressed", &StateSprites::Pressed)
        .Add("Disabled", &StateSprites::Disabled);
}

void StateTriggers::Describe(Fields<StateTriggers>& fields) {
    fields.Add("Normal", &StateTriggers::Normal)
        .Add("Highlighted", &StateTriggers::Highlighted)
        .Add("Pressed", &StateTriggers::Pressed)
        .Add("Disabled", &StateTriggers::Disabled);
}

void Selectable::Describe(Fields<Selectable>& fields) {
    fields.Base<Component>()
        .Property("Interactable", &Selectable::Interactable, &Selectable::SetInteractable)
        .Add("Transition", &Selectable::m_transition)
        .Add("Colors", &Selectable::m_colors)
        .Add("Sprites", &Selectable::m_sprites)
        .Add("Triggers", &Selectable::m_triggers)
        .Add("TargetGraphic", &Selectable::m_targetGraphic)
        .Method("SetInteractable", &Selectable::SetInteractable);
}

void Selectable::SetInteractable(bool interactable) {
    if (Assign(m_interactable, interactable)) RefreshState();
}

// The own flag is tested first, so the canvas groups are asked only when it is true.
bool Selectable::IsInteractable() const {
    return m_interactable && CanvasGroup::AllowsInteraction(GetSceneObject());
}

void Selectable::SetTransition(SelectableTransition transition) {
    if (m_transition == transition) return;
    // Clearing depends on the old `m_transition`: after a change from `SpriteSwap` to `ColorTint`,
    // it would reset the tint and leave the override sprite in place.
    ClearShownState();
    m_transition = transition;
    ShowStateAgain();
}

void Selectable::SetColors(const StateColors& colors) {
    if (Assign(m_colors, colors)) ShowStateAgain();
}

void Selectable::SetSprites(const StateSprites& sprites) {
    if (Assign(m_sprites, sprites)) ShowStateAgain();
}

void Selectable::SetTriggers(const StateTriggers& triggers) {
    if (Assign(m_triggers, triggers)) ShowStateAgain();
}

// The target is held weakly. Once it is gone, or if none was set, the lock gives null and the
// graphic on the own object takes over.
Ref<Graphic> Selectable::TargetGraphic() const {
    const Ref<Graphic> graphic = m_targetGraphic.Lock();
    return graphic ? graphic : GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(const Ref<Graphic>& graphic) {
    // This must run while `m_targetGraphic` still names the old graphic, which would otherwise
    // keep the tint or sprite of the last state.
    ClearShownState();
    m_targetGraphic = graphic;
    ShowStateAgain();
}

Ref<CanvasImage> Selectable::TargetImage() const {
    return TargetGraphic().As<CanvasImage>();
}

// The order of the tests sets the precedence: disabled beats pressed, and pressed beats
// highlighted. A press that is held while the pointer moves off therefore still counts as
// `Pressed`.
SelectableState Selectable::State() const {
    if (!IsInteractable()) return SelectableState::Disabled;
    if (m_isPointerDown) return SelectableState::Pressed;
    return m_isPointerInside ? SelectableState::Highlighted : SelectableState::Normal;
}

void Selectable::Select() {
    if (const auto system = EventSystem::Instance()) system->SetSelectedObject(GetSceneObject());
}

void Selectable::OnPointerDown(const PointerEvent& event) {
    if (!Accepts(event)) return;
    m_isPointerDown = true;
    Select();
    RefreshState();
}

void Selectable::OnPointerUp(const PointerEvent& event) {
    // Only the button is checked here, not `Accepts`: a widget that stopped being interactable
    // during a press must still drop the flag, or it would show `Pressed` when it is enabled
    // again.
    if (event.Button != PointerButton::Left) return;
    m_isPointerDown = false;
    RefreshState();
}

void Selectable::OnPointerEnter(const PointerEvent&) {
    // The hover is recorded even if the widget is not interactable, so that it goes straight to
    // `Highlighted` if it becomes interactable under the pointer.
    m_isPointerInside = true;
    RefreshState();
}

void Selectable::OnPointerExit(const PointerEvent&) {
    m_isPointerInside = false;
    RefreshState();
}

bool Selectable::Accepts(const PointerEvent& event) const {
    return event.Button == PointerButton::Left && IsActive() && IsInteractable();
}

void Selectable::ShowState(SelectableState state, bool instant) {
    if (m_transition == SelectableTransition::ColorTint) {
        const Color tint = Pick(state, m_colors.Normal, m_colors.Highlighted, m_colors.Pressed, m_colors.Disabled);
        if (const auto graphic = TargetGraphic()) {
            graphic->FadeTint(tint * m_colors.Multiplier, instant ? 0 : m_colors.FadeDuration);
        }
    } else if (m_transition == SelectableTransition::SpriteSwap) {
        if (const auto image = TargetImage()) {
            // `Normal` has no sprite in `StateSprites`, so an empty reference is passed, which
            // removes the override just as `ClearShownState` does.
            image->SetOverrideSprite(Pick(state, {}, m_sprites.Highlighted, m_sprites.Pressed, m_sprites.Disabled));
        }
    } else if (m_transition == SelectableTransition::Animation) {
        if (const auto animator = GetComponent<Animator>()) FireTrigger(*animator, m_triggers, state);
    }
}

void Selectable::OnEnable() {
    ShowStateAgain();
}

void Selectable::OnDisable() {
    // Both flags are dropped so that a hover or press from before does not reappear on the next
    // enable.
    m_isPointerInside = m_isPointerDown = false;
    ClearShownState();
    const auto system = EventSystem::Instance();
    // The selection is given up only if this object holds it; another object's selection stays.
    if (system && system->SelectedObject() == GetSceneObject()) system->SetSelectedObject(nullptr);
}

void Selectable::OnParentChanged() {
    // A new parent can bring other canvas groups above this object, and with them another answer
    // from `IsInteractable`.
    RefreshState();
}

void Selectable::OnFieldsAnimated() {
    // An animation may have changed `m_interactable` without passing through `SetInteractable`, so
    // the state is worked out anew.
    RefreshState();
}

void Selectable::RefreshState() {
    if (!IsActiveAndEnabled()) return;
    // The old state is kept because `Assign` overwrites it, and the choice between fading and an
    // instant change needs both: `Normal` to `Pressed` fades, `Disabled` to `Normal` does not.
    const SelectableState shown = m_shownState;
    if (!Assign(m_shownState, State())) return;
    // Only the pointer's states fade into each other. Whether it can be pressed at all shows at once: a screen often
    // enables its buttons just as it appears, and a face that faded in from the disabled tint would show the labels
    // alone for a moment.
    ShowState(m_shownState, shown == SelectableState::Disabled || m_shownState == SelectableState::Disabled);
}

void Selectable::ShowStateAgain() {
    if (!IsActiveAndEnabled()) return;
    // The state is stored without a comparison, so that the next `RefreshState` compares against
    // what is really on show.
    m_shownState = State();
    ShowState(m_shownState, true);
}

// Undoes the tint or the sprite of the current transition without touching `m_shownState`.
// Triggers leave nothing on the graphic to undo here, so `Animation` has no branch.
void Selectable::ClearShownState() {
    if (m_transition == SelectableTransition::ColorTint) {
        if (const auto graphic = TargetGraphic()) graphic->FadeTint(Color::White, 0);
    } else if (m_transition == SelectableTransition::SpriteSwap) {
        if (const auto image = TargetImage()) image->SetOverrideSprite(nullptr);
    }
}

}  // namespace Brask::Engine
