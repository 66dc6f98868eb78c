/*
 * Turns a button press into up to three effects, in this order: an action, a sound and a request
 * for a tooltip. Waking prepares the action's dispatcher and subscribes to the button on the same
 * object, and destruction drops both. The request carries an absolute key, from which the
 * tooltip's own bindings start.
 */
#include "ui/presentation/tooltips/tooltip_control.h"

#include "core/fields.h"
#include "engine/canvas/button.h"
#include "engine/scene/scene_object.h"
#include "services/game/audio/i_audio_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

void TooltipControl::Describe(Fields<TooltipControl>& fields) {
    using Self = TooltipControl;
    fields.Base<SmartBinderBase>()
        .Add("TooltipAssetName", &Self::TooltipAssetName)
        .Add("Result", &Self::Result)
        .Add("ActionName", &Self::ActionName)
        .Add("AnchorLocation", &Self::AnchorLocation)
        .Add("TooltipAnchorPoint", &Self::TooltipAnchorPoint)
        .Add("KeepOnScreen", &Self::KeepOnScreen)
        .Add("BraskSound", &Self::Sound);
}

void TooltipControl::OnButtonPressed() {
    // A handler of the action may destroy this control, so the reference keeps it alive to the end
    // of the method. The request is built before the action for the same reason: it holds the key
    // as it was at the press.
    const Ref self(this);
    const TooltipInitializeData request{TooltipAssetName, {},          TooltipAnchorPoint, AbsoluteKey(),
                                        AnchorLocation,   KeepOnScreen};
    if (const auto dispatcher = m_buttonActionDispatcher) {
        const bool passesKey = Result == TooltipButtonResult::ActionWithKey;
        dispatcher->TriggerAction(passesKey ? Values{DataKey.GetFullKey(), DataContext()} : Values{});
    }
    if (const auto audio = FetchService<IAudioService>(); audio && Sound) audio->PostEvent(Sound, GetSceneObject());
    if (const auto tooltips = FetchService<ITooltipService>()) tooltips->ActivateTooltip(request);
}

void TooltipControl::OnWake() {
    SmartBinderBase::OnWake();
    // Without an action name, or with `None`, no dispatcher is made. A press then still plays the
    // sound and asks for the tooltip.
    if (!ActionName.IsNullOrEmpty() && Result != TooltipButtonResult::None) {
        if (Result == TooltipButtonResult::DataAction) {
            m_buttonActionDispatcher = AddDataAction(ActionName);
        } else {
            m_buttonActionDispatcher =
                Make<ActionDispatcher>(BraskBinderUtils::GetUIActionRegistry(GetSceneObject()), ActionName);
            AddActionDispatcher(m_buttonActionDispatcher);
        }
    }
    if (const auto button = GetComponent<Engine::Button>()) {
        m_buttonSubscription.Add(button->Clicked, Brask::Bind(this, &TooltipControl::OnButtonPressed));
    }
}

void TooltipControl::OnDestroy() {
    m_buttonActionDispatcher = nullptr;
    m_buttonSubscription.Clear();
    SmartControlBase::OnDestroy();
}

// The tooltip stands in another layer, outside this container, so a relative key has to take the
// container's prefix along. An absolute key, or one with no container above it, is returned
// unchanged.
UIDataKeyRoot TooltipControl::AbsoluteKey() const {
    const auto container = DataKey.IsRelative ? GetComponentInParent<IBindingContainer>() : nullptr;
    return container ? container->GetBindingContainerImplementation()->RelativeKeyPrefix() + DataKey : DataKey;
}

}  // namespace Brask
