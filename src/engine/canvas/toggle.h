#pragma once

#include "engine/canvas/selectable.h"
#include "engine/canvas/widget_event.h"

namespace Brask::Engine {

BRASK_ENUM(ToggleTransition, None, Fade);

/// A check box: a click flips it, and its check mark shows while it is on.
class Toggle : public Selectable, public IClickHandler {
public:
    static void Describe(Fields<Toggle>& fields);

    bool IsOn() const { return m_isOn; }
    /// A differing value raises `ValueChanged` before this returns.
    void SetIsOn(bool isOn);
    Ref<Graphic> CheckMark() const { return m_checkMark.Lock(); }
    void SetCheckMark(const Ref<Graphic>& graphic);
    ToggleTransition CheckTransition() const { return m_checkTransition; }
    void SetCheckTransition(ToggleTransition transition) { m_checkTransition = transition; }

    void OnPointerClick(const PointerEvent& event) override;

    /// "OnValueChanged" in content.
    WidgetEvent<bool> ValueChanged;

protected:
    void OnEnable() override;

private:
    void ShowCheckMark(bool instant);

    bool m_isOn = false;
    WeakRef<Graphic> m_checkMark;
    ToggleTransition m_checkTransition = ToggleTransition::Fade;
};

}  // namespace Brask::Engine
