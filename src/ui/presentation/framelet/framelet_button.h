#pragma once

#include "engine/canvas/button.h"
#include "ui/presentation/framelet/framelet_base.h"
#include "ui/presentation/framelet/framelet_optionals.h"
#include "ui/presentation/framelet/i_framelet_button_handler.h"

namespace Brask {

/// How automation checks and clicks a framelet.
class IFrameletSelectable : public virtual Object {
public:
    virtual bool IsInteractable() const = 0;
    /// The object that receives the clicks.
    virtual Ref<Engine::SceneObject> ClickTarget() const = 0;
};

/// The look of a button. A click goes to the handler, and then to the configured event.
class FrameletButtonTemplate final : public Engine::Component {
public:
    static void Describe(Fields<FrameletButtonTemplate>& fields);

    const Ref<Engine::Button>& Button() const { return m_button; }
    const OptionalSound& ButtonSound() const { return m_buttonSound; }

    void SetLabel(const OptionalText& label) { label.Apply(m_label); }
    void SetIcon(const OptionalSprite& icon) { icon.Apply(m_icon); }
    void SetInteractable(bool interactable);
    void SetHandler(const Ref<IFrameletButtonHandler>& handler) { m_handler = handler; }
    /// Only a sound that is set replaces its own.
    void SetButtonSound(const OptionalSound& sound);
    void SetOnClick(Action onClick) { m_configuredOnClick = std::move(onClick); }

private:
    void OnEnable() override;
    void OnDisable() override { m_clickSubscription.Clear(); }
    void OnClick();

    Ref<Engine::CanvasText> m_label;
    Ref<Engine::CanvasImage> m_icon;
    Ref<Engine::Button> m_button;
    OptionalSound m_buttonSound;
    WeakRef<IFrameletButtonHandler> m_handler;
    Action m_configuredOnClick;
    Subscriptions m_clickSubscription;
};

/// What one button shows and does.
class FrameletButtonSettings final : public FrameletSettingsOf<FrameletButtonTemplate, FrameletButtonSettings> {
public:
    static void Describe(Fields<FrameletButtonSettings>& fields);

    /// Its own sound, or else the template's, or else null.
    Ref<BraskSound> TryGetButtonSound() const;
    /// Not set until these have been applied to a widget.
    OptionalSound ButtonSoundFromTemplate() const;
    void RaiseClick() const { OnClick.Raise(); }

    Ref<IFrameletButtonHandler> ButtonControl;
    OptionalText Label;
    OptionalSprite Icon;
    bool Interactable = true;
    OptionalSound ButtonSound;
    Engine::WidgetEvent<> OnClick;

private:
    void OnWake() override;
};

/// A button with a label and an icon.
class FrameletButton final : public FrameletOf<FrameletButtonTemplate, FrameletButtonSettings>,
                             public IFrameletSelectable {
public:
    bool IsInteractable() const override;
    Ref<Engine::SceneObject> ClickTarget() const override;

private:
    void ApplySettingsInternal(FrameletButtonSettings& settings) override;
};

}  // namespace Brask
