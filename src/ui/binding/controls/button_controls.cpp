/*
 * Carries a button press through to a UI action. On waking, a control sets up the dispatcher that
 * its Result calls for. A press must then pass CanProcessButton before it cancels navigation
 * flows, is reported, plays its sound and triggers the dispatcher. In the other direction, the
 * dispatcher's context changes arrive in OnActionContextChangedDeferred, and ShowActionContext
 * lets each kind of button show them in its own way. The frame of the last press is shared by all
 * these controls.
 */
#include "ui/binding/controls/button_controls.h"

#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/telemetry_types.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/fields.h"
#include "core/global.h"
#include "engine/canvas/button.h"
#include "engine/platform/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/scene/scene_object_utils.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/game/audio/i_audio_service.h"
#include "ui/binding/binders/telemetry_menu_tracker.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/framelet/framelet_button.h"

namespace Brask {
namespace {

// Kept in a Global, so one button's press also blocks the others for that frame. The -1 stands for
// no press yet.
struct LastPress {
    int Frame = -1;
};

}  // namespace

void TransitionIntentEntry::Describe(Fields<TransitionIntentEntry>& fields) {
    fields.Add("Key", &TransitionIntentEntry::Key).Add("Value", &TransitionIntentEntry::Value);
}

void ButtonControlBase::Describe(Fields<ButtonControlBase>& fields) {
    using Self = ButtonControlBase;
    fields.Base<SmartBinderBase>()
        .Add("ActionName", &Self::ActionName)
        .Add("Result", &Self::Result)
        .Add("ActionContextEffect", &Self::ActionContextEffect)
        .Add("IsBacktrackTransition", &Self::IsBacktrackTransition)
        .Add("BacktrackLayer", &Self::BacktrackLayer)
        .Add("TransitionName", &Self::TransitionName)
        .Add("URLAlias", &Self::URLAlias)
        .Add("TutorialName", &Self::TutorialName)
        .Add("TransitionIntentData", &Self::TransitionIntentData)
        .Add("SpinningContextObject", &Self::SpinningContextObject)
        .Add("BraskSound", &Self::BraskSound)
        .Method("OnButtonPressed", &Self::OnButtonPressed);
}

void ButtonControlBase::OnButtonPressed() {
    if (!CanProcessButton()) return;
    // Holds the control until the press is done, since the calls below could release the last
    // other reference to it.
    const Ref self(this);
    // Marked before any other work, so that a second press in this frame is refused even if it
    // comes from within the calls below.
    Global<LastPress>::Get().Frame = Engine::Time::FrameNumber();
    // Comes before the action; cancelled afterwards, a flow that the action itself started would
    // be lost too.
    if (const auto flows = FetchService<INavigationFlowService>()) flows->CancelFlows(true);
    ReportPress();
    const auto sound = TryGetButtonSound();
    // The audio service is looked up only when there is a sound. Without either one the press is
    // silent, but the action still follows.
    if (const auto audio = sound ? FetchService<IAudioService>() : nullptr) audio->PostEvent(sound, GetSceneObject());
    TriggerAction();
}

Ref<BraskSound> ButtonControlBase::TryGetButtonSound() const {
    return BraskSound;
}

// Refuses a press while the dispatcher is missing or its context is anything but Valid, when a
// press was already taken in this frame, or while two or more fingers touch the screen.
bool ButtonControlBase::CanProcessButton() const {
    const auto context = m_buttonActionDispatcher ? m_buttonActionDispatcher->CurrentActionContext() : nullptr;
    return context && context->Context() == ActionContextValue::Valid &&
           Global<LastPress>::Get().Frame != Engine::Time::FrameNumber() && Engine::Input::Touches().size() < 2;
}

void ButtonControlBase::OnWake() {
    SmartBinderBase::OnWake();
    // These two results have fixed action names that replace a configured one. This must happen
    // before the dispatcher is made below, because it is given ActionName.
    if (Result == ButtonResult::OpenURL) ActionName = "OpenURL";
    if (Result == ButtonResult::TriggerTutorial) ActionName = "TriggerTutorial";
    // Only these two results work with a data key, so for any other a configured key is dropped.
    if (Result != ButtonResult::DataAction && Result != ButtonResult::ActionWithKey) DataKey.Clear();

    const auto callback = Brask::Bind(this, &ButtonControlBase::OnActionContextChangedDeferred);
    if (Result == ButtonResult::DataAction) {
        // AddDataAction returns the dispatcher for an action on the bound data. The other branch
        // makes its own from the registry found for this object, and so has to add it itself.
        m_buttonActionDispatcher = AddDataAction(ActionName, callback);
    } else {
        m_buttonActionDispatcher = Make<ActionDispatcher>(
            BraskBinderUtils::GetUIActionRegistry(GetSceneObject()),
            Result == ButtonResult::Navigation ? BraskNavigationConstants::NAVIGATION_ACTION : ActionName, callback);
        AddActionDispatcher(m_buttonActionDispatcher);
    }
}

void ButtonControlBase::OnActionContextChangedDeferred(const Ref<ActionContext>& context) {
    // With another effect the button's look does not follow the context, yet CanProcessButton
    // still refuses presses while the context is not Valid.
    if (ActionContextEffect == ButtonActionContextEffect::SetInteractable) ShowActionContext(context->Context());
}

void ButtonControlBase::ReportPress() {
    GameStateLogger::SetKeyValue("last_button_pressed_action_name", ActionName.View());
    GameStateLogger::SetKeyValue("last_button_pressed_transition_name", TransitionName.View());
    const auto parent = GetSceneObject()->Parent();
    // A button without an action name, such as one that only navigates, is reported under its
    // parent's name; with no parent the id stays empty.
    const String objectId = ActionName.IsNullOrEmpty() && parent ? parent->Name() : ActionName;
    BraskTelemetryController::Instance().LogEvent(
        TallyEventNames::UI_INTERACTION,
        BraskTallyEventUIInteraction::GenerateButtonTelemetryEvent(*GetSceneObject(), objectId));
}

// The parameters depend on Result, and their order is what the action's receiver gets:
// ActionWithKey, for example, sends the full key and then the model.
void ButtonControlBase::TriggerAction() {
    Values parameters;
    switch (Result) {
        case ButtonResult::Navigation:
            if (IsBacktrackTransition) return;
            parameters = {Make<NavigationRequest>(TransitionName)};
            break;
        case ButtonResult::ActionWithKey: parameters = {DataKey.GetFullKey(), DataContext()}; break;
        case ButtonResult::OpenURL: parameters = {URLAlias}; break;
        case ButtonResult::TriggerTutorial:
            // Without a tutorial name nothing is triggered, although the press has by now been
            // reported and its sound played.
            if (TutorialName.IsNullOrEmpty()) return;
            parameters = {TutorialName};
            break;
        // The remaining results, DataAction among them, trigger their action without parameters.
        default: break;
    }
    m_buttonActionDispatcher->TriggerAction(parameters);
}

void ButtonControl::Describe(Fields<ButtonControl>& fields) {
    fields.Base<ButtonControlBase>().Add("AlwaysAllowButtonProcessing", &ButtonControl::AlwaysAllowButtonProcessing);
}

// A control serves either an Engine::Button or a framelet button. ShowActionContext would update
// only the first if both were there, so the mix is refused here.
void ButtonControl::InitializeButtonHandler(const Ref<FrameletButtonSettings>& settings) {
    if (GetComponent<Engine::Button>()) {
        throw Error("Button Control has a Engine Button but is trying to initialize a Framelet Button");
    }
    m_frameletSettings = settings;
}

// The framelet's own sound comes first; BraskSound is used when there are no settings or they have
// no sound.
Ref<BraskSound> ButtonControl::TryGetButtonSound() const {
    const auto frameletSound = m_frameletSettings ? m_frameletSettings->TryGetButtonSound() : nullptr;
    return frameletSound ? frameletSound : BraskSound;
}

bool ButtonControl::CanProcessButton() const {
    // Skips every check, including those of the base class for context, frame and touches.
    if (AlwaysAllowButtonProcessing) return true;
    // While any panel comes or goes, what the player sees is still moving, so no button takes a press: the tap is
    // dropped without a word.
    const auto panels = FetchService<IUIPanelService>();
    if (panels && panels->AreAnyPanelsInTransition()) return false;
    return ButtonControlBase::CanProcessButton();
}

// Only Valid makes the button interactable. Spinning therefore disables it and shows the spinning
// object, while any other context hides that object.
void ButtonControl::ShowActionContext(ActionContextValue context) {
    if (m_button) {
        // Framelet settings are used only when there is no Engine::Button. They are held weakly,
        // so they are locked first and skipped if they are gone.
        m_button->SetInteractable(context == ActionContextValue::Valid);
    } else if (const auto settings = m_frameletSettings.Lock()) {
        settings->Interactable = context == ActionContextValue::Valid;
        // Changing the field is not enough; Apply has to follow it.
        settings->Apply();
    }
    if (SpinningContextObject) {
        SceneObjectUtils::SetActiveFast(SpinningContextObject, context == ActionContextValue::Spinning);
    }
}

void ButtonControl::OnWake() {
    ButtonControlBase::OnWake();
    m_button = GetComponent<Engine::Button>();
    // Without an Engine::Button no click is connected here, and the look is left to the framelet
    // settings.
    if (m_button) m_button->Clicked.Add(Brask::Bind(this, &ButtonControl::OnButtonPressed));
}

void CanvaslessButtonControl::Describe(Fields<CanvaslessButtonControl>& fields) {
    fields.Base<ButtonControlBase>().Add("ButtonSpriteRenderer", &CanvaslessButtonControl::ButtonSpriteRenderer);
}

void CanvaslessButtonControl::ShowActionContext(ActionContextValue context) {
    if (!ButtonSpriteRenderer) return;
    const float alpha = context == ActionContextValue::Valid ? 1 : DISABLED_OPACITY;
    // Replaces only the alpha, so the sprite keeps its tint. Spinning looks the same as any other
    // context that is not Valid.
    ButtonSpriteRenderer->SetColor(ButtonSpriteRenderer->GetColor().WithAlpha(alpha));
}

}  // namespace Brask
