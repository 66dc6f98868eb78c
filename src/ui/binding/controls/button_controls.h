#pragma once

#include "foundation/binding/action_context.h"
#include "ui/binding/binders/smart_binder.h"
#include "ui/presentation/framelet/i_framelet_button_handler.h"

namespace Brask {

namespace Engine {
class Button;
class SpriteRenderer;
}  // namespace Engine

class BraskSound;

/// What a press raises: a global action, an action on the model at the key, a navigation transition, a global action
/// with the key and its model, an outside address, or a tutorial.
BRASK_ENUM(ButtonResult, Action, DataAction, Navigation, ActionWithKey, OpenURL, TriggerTutorial);
/// Whether a control shows the state of its action.
BRASK_ENUM(ButtonActionContextEffect, SetInteractable, Ignore);

struct TransitionIntentEntry {
    static void Describe(Fields<TransitionIntentEntry>& fields);

    String Key = "";
    String Value = "";
};

/// Turns presses into an action. Of all buttons, one press a frame is accepted, and only while the action is valid.
class ButtonControlBase : public BraskControlBase<ModelBase> {
public:
    static void Describe(Fields<ButtonControlBase>& fields);

    virtual void OnButtonPressed();

    String ActionName = "";
    ButtonResult Result = ButtonResult::Action;
    ButtonActionContextEffect ActionContextEffect = ButtonActionContextEffect::SetInteractable;
    /// Such a navigation button requests no transition.
    bool IsBacktrackTransition = false;
    int BacktrackLayer = 0;
    String TransitionName = "";
    String URLAlias = "";
    String TutorialName = "";
    std::vector<TransitionIntentEntry> TransitionIntentData;
    /// Shown while the action is spinning.
    Ref<Engine::SceneObject> SpinningContextObject;
    Ref<Brask::BraskSound> BraskSound;

    /// Whether a press now would be taken: its action is valid, no press came this frame, one finger is down. A
    /// press that is not taken is dropped, so whoever presses for the player waits for this.
    virtual bool CanProcessButton() const;

protected:
    /// Null for a silent button.
    virtual Ref<Brask::BraskSound> TryGetButtonSound() const;
    /// Only with the effect `SetInteractable`.
    virtual void ShowActionContext(ActionContextValue /*context*/) {}
    void OnWake() override;

private:
    void OnActionContextChangedDeferred(const Ref<ActionContext>& context);
    void ReportPress();
    void TriggerAction();

    Ref<IActionDispatcher> m_buttonActionDispatcher;
};

/// The control of a canvas button, or of a framelet button.
class ButtonControl final : public ButtonControlBase, public IFrameletButtonHandler {
public:
    static void Describe(Fields<ButtonControl>& fields);

    /// Throws if its object has a canvas button.
    void InitializeButtonHandler(const Ref<FrameletButtonSettings>& settings) override;
    void OnButtonPressed() override { ButtonControlBase::OnButtonPressed(); }

    /// Accepts every press, also while panels come and go.
    bool AlwaysAllowButtonProcessing = false;

    /// Nor while a panel comes or goes.
    bool CanProcessButton() const override;

protected:
    Ref<Brask::BraskSound> TryGetButtonSound() const override;
    void ShowActionContext(ActionContextValue context) override;
    void OnWake() override;

private:
    Ref<Engine::Button> m_button;
    WeakRef<FrameletButtonSettings> m_frameletSettings;
};

/// The control of a button drawn in the world, which the world's touch selection presses.
class CanvaslessButtonControl final : public ButtonControlBase {
public:
    static constexpr float DISABLED_OPACITY = 0.7f;

    static void Describe(Fields<CanvaslessButtonControl>& fields);

    Ref<Engine::SpriteRenderer> ButtonSpriteRenderer;

protected:
    void ShowActionContext(ActionContextValue context) override;
};

}  // namespace Brask
