/*
 * Keeps a check box's state and its mark in step. A click or a call to SetIsOn stores the state,
 * starts the mark's fade, and only then raises the event.
 */
#include "engine/canvas/toggle.h"

#include "core/fields.h"
#include "engine/canvas/graphic.h"

namespace Brask::Engine {
namespace {

constexpr float FadeDuration = 0.1f;

}  // namespace

void Toggle::Describe(Fields<Toggle>& fields) {
    fields.Base<Selectable>()
        .Add("IsOn", &Toggle::m_isOn)
        .Add("CheckMark", &Toggle::m_checkMark)
        .Add("CheckTransition", &Toggle::m_checkTransition)
        .Method("SetIsOn", &Toggle::SetIsOn);
    WidgetEvent<bool>::AddTo(fields, "OnValueChanged", &Toggle::ValueChanged);
}

void Toggle::SetIsOn(bool isOn) {
    if (!Assign(m_isOn, isOn)) return;
    // A listener may drop the last outside reference to this toggle, and Raise needs its owner
    // held until it returns.
    const Ref self(this);
    ShowCheckMark(m_checkTransition == ToggleTransition::None);
    ValueChanged.Raise(isOn);
}

void Toggle::SetCheckMark(const Ref<Graphic>& graphic) {
    m_checkMark = graphic;
    ShowCheckMark(true);
}

void Toggle::OnPointerClick(const PointerEvent& event) {
    if (Accepts(event)) SetIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // The field table reaches m_isOn directly, not through SetIsOn, so the mark is matched to it
    // here without a fade.
    ShowCheckMark(true);
}

void Toggle::ShowCheckMark(bool instant) {
    if (const auto mark = CheckMark())
        mark->FadeTint(Color::White.WithAlpha(m_isOn ? 1 : 0), instant ? 0 : FadeDuration);
}

}  // namespace Brask::Engine
