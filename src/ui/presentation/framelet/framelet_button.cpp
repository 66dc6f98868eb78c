/*
 * Carries a button's settings into the live copy of its template, and a click back out. Applying
 * settings fills the copy's label, icon, state, handler and sound, and ties its click action to
 * the settings' own event. The handler is introduced to the settings when they wake, separately
 * from their being applied to a widget. What FrameletButton reports to automation is read from the
 * live copy, so without one it is not interactable and has no click target.
 */
#include "ui/presentation/framelet/framelet_button.h"

#include "core/engine_log.h"

namespace Brask {

void FrameletButtonTemplate::Describe(Fields<FrameletButtonTemplate>& fields) {
    fields.Base<Component>()
        .Add("Label", &FrameletButtonTemplate::m_label)
        .Add("Icon", &FrameletButtonTemplate::m_icon)
        .Add("Button", &FrameletButtonTemplate::m_button)
        .Add("ButtonSound", &FrameletButtonTemplate::m_buttonSound);
}

void FrameletButtonTemplate::SetInteractable(bool interactable) {
    if (m_button) m_button->SetInteractable(interactable);
}

void FrameletButtonTemplate::SetButtonSound(const OptionalSound& sound) {
    // Both the flag and the value must be there. Otherwise the copy keeps the sound it has, which
    // may be one that earlier settings gave it.
    if (sound.IsSet && sound.Value) m_buttonSound = sound;
}

void FrameletButtonTemplate::OnEnable() {
    if (!m_button) return EngineLog::Warning("FrameletButtonController is missing m_button");
    // Paired with the Clear in OnDisable, so that switching the object off and on again does not
    // make one click count twice.
    m_clickSubscription.Add(m_button->Clicked, Bind(this, &FrameletButtonTemplate::OnClick));
}

void FrameletButtonTemplate::OnClick() {
    // The handler is held weakly, so it may be gone by now; the configured action runs either way.
    if (const auto handler = m_handler.Lock()) handler->OnButtonPressed();
    m_configuredOnClick();
}

void FrameletButtonSettings::Describe(Fields<FrameletButtonSettings>& fields) {
    using Self = FrameletButtonSettings;
    fields.Base<Component>()
        .Add("ButtonControl", &Self::ButtonControl)
        .Add("Label", &Self::Label)
        .Add("Icon", &Self::Icon)
        .Add("Interactable", &Self::Interactable)
        .Add("ButtonSound", &Self::ButtonSound);
    Engine::WidgetEvent<>::AddTo(fields, "OnClick", &Self::OnClick);
}

Ref<BraskSound> FrameletButtonSettings::TryGetButtonSound() const {
    // The flag alone decides here: with IsSet true and no Value the result is null, and the
    // template's sound is not consulted.
    const OptionalSound sound = ButtonSound.IsSet ? ButtonSound : ButtonSoundFromTemplate();
    return sound.IsSet ? sound.Value : nullptr;
}

OptionalSound FrameletButtonSettings::ButtonSoundFromTemplate() const {
    return m_framelet && m_framelet->Instance() ? m_framelet->Instance()->ButtonSound() : OptionalSound();
}

void FrameletButtonSettings::OnWake() {
    if (ButtonControl) ButtonControl->InitializeButtonHandler(this);
}

bool FrameletButton::IsInteractable() const {
    return Instance() && Instance()->Button() && Instance()->Button()->IsInteractable();
}

Ref<Engine::SceneObject> FrameletButton::ClickTarget() const {
    return Instance() ? Instance()->GetSceneObject() : nullptr;
}

void FrameletButton::ApplySettingsInternal(FrameletButtonSettings& settings) {
    const auto instance = Instance();
    instance->SetLabel(settings.Label);
    instance->SetIcon(settings.Icon);
    instance->SetInteractable(settings.Interactable);
    instance->SetHandler(settings.ButtonControl);
    instance->SetButtonSound(settings.ButtonSound);
    // Bound to these very settings, so applying others to the same copy also changes whose event
    // its clicks raise.
    instance->SetOnClick(Bind(&settings, &FrameletButtonSettings::RaiseClick));
}

}  // namespace Brask
