/*
 * Fills message boxes from one set of options: a title, a body that differs by box type, and a row
 * of buttons. MessageBoxBase::Initialize lets the derived SetUpBody fill the body and may be
 * refused by it, then picks the default action and assigns options to button slots. A message is
 * set at once, follows a live source, or is typed in by a tween that the base keeps and stops.
 * Listeners on live text, buttons and the toggle last for one showing, until CleanUp.
 */
#include "ui/presentation/popups/message_boxes.h"

#include "contracts/ui/i_localization_service.h"
#include "core/fields.h"
#include "engine/animation/tween.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/scene_object.h"

namespace Brask {

String GenericMessageBoxInitData::ToString() const {
    // A live message takes precedence over the fixed one, as it does in ShowMessage.
    const String& message = Box.LiveMessage ? Box.LiveMessage->Text().Text : Box.Message.Text;
    return fmt::format("{}: {}->{}", TypeName(typeid(*this)), Box.Title.Text, message);
}

void GenericMessageBoxButton::Describe(Fields<GenericMessageBoxButton>& fields) {
    fields.Add("Container", &GenericMessageBoxButton::Container)
        .Add("Button", &GenericMessageBoxButton::Button)
        .Add("Label", &GenericMessageBoxButton::Label);
}

void MessageBoxBase::Describe(Fields<MessageBoxBase>& fields) {
    fields.Base<BraskPopup>()
        .Add("TitleLabel", &MessageBoxBase::TitleLabel)
        .Add("TextOnlyMessageLabel", &MessageBoxBase::TextOnlyMessageLabel)
        .Add("OptionButtons", &MessageBoxBase::OptionButtons)
        .Add("HighlightDefaultOption", &MessageBoxBase::HighlightDefaultOption)
        .Add("DefaultOptionColor", &MessageBoxBase::DefaultOptionColor)
        .Add("OtherOptionColor", &MessageBoxBase::OtherOptionColor);
}

bool MessageBoxBase::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    const auto data = details.As<GenericMessageBoxInitData>();
    // A refusal by the derived box stops here, before the title and buttons are changed.
    if (!data || !SetUpBody(data)) return false;
    SetText(TitleLabel, data->Box.Title);

    const auto& options = data->Box.Options;
    const auto byDefault = std::ranges::find_if(options, &GenericMessageBoxOption::IsDefaultAction);
    // The first option marked as default supplies the action. This comes before the buttons are
    // set up, because the lone OK button made for an empty list carries DefaultAction.
    if (byDefault != options.end()) DefaultAction = byDefault->ButtonCallback;
    SetupButtons(options.empty() ? std::vector{GenericMessageBoxOption::Ok(DefaultAction)} : options);
    return true;
}

void MessageBoxBase::CleanUp() {
    BraskPopup::CleanUp();
    StopTyping();
}

void MessageBoxBase::SetupButtons(const std::vector<GenericMessageBoxOption>& options) {
    const auto byDefault = std::ranges::find_if(options, &GenericMessageBoxOption::IsDefaultAction);
    // With No first and Yes marked as default, slot 1 is highlighted. With nothing marked, the
    // first slot is.
    const size_t highlighted = byDefault == options.end() ? 0 : static_cast<size_t>(byDefault - options.begin());
    // Walks the slots rather than the options: two options in three slots fill slots 0 and 1 and
    // hide slot 2, while options beyond the last slot get no button.
    for (size_t i = 0; i < OptionButtons.size(); ++i) {
        const GenericMessageBoxButton& slot = OptionButtons[i];
        if (i < options.size()) {
            SetText(slot.Label, options[i].ButtonText);
            CloseOnClick(slot.Button, options[i].ButtonCallback);
            if (const auto look = HighlightDefaultOption ? slot.Button->TargetGraphic() : nullptr)
                look->SetColor(i == highlighted ? DefaultOptionColor : OtherOptionColor);
        }
        // Set in both directions, since a slot hidden for an earlier message may be needed now.
        slot.Container->SetActive(i < options.size());
    }
}

void MessageBoxBase::ShowMessage(const Ref<Engine::CanvasText>& label, const MessageBoxOptions& box) {
    const auto live = box.LiveMessage;
    if (!live) return SetText(label, box.Message);
    // Shows the current text right away, as the listener below runs just for later changes.
    SetText(label, live->Text());
    // The popup is captured weakly, but the live message is held by its own listener until the
    // showing's subscriptions are cleared.
    m_showingSubscriptions.Add(live->Changed, [self = WeakRef(this), label, live] {
        if (const auto box = self.Lock()) box->SetText(label, live->Text());
    });
}

Ref<Engine::Tween> MessageBoxBase::SetMessage(const Ref<Engine::CanvasText>& label, const MessageBoxOptions& box,
                                              float secondsPerCharacter) {
    // A live message is not typed in, because the tween and the updates would both write to the
    // label.
    if (!box.TypeInText || box.LiveMessage) {
        ShowMessage(label, box);
        return nullptr;
    }
    // Translated first, so that the typing and its duration follow the text the player reads.
    const String text = box.Message.Localize ? Localization()->Translate(box.Message.Text) : box.Message.Text;
    label->SetText("");
    // The time grows with the length: 40 characters at 0.02 seconds each take 0.8 seconds.
    m_typing = Engine::Tween::Text(label, text, static_cast<float>(CharacterCount(text)) * secondsPerCharacter);
    return m_typing;
}

bool MessageBoxBase::CompleteAnimation() {
    // Typing runs on a label, which the base class does not look at. The result therefore tells
    // about the fade alone, and is false when there was just typing to stop.
    StopTyping();
    return BraskPopup::CompleteAnimation();
}

void MessageBoxBase::StopTyping() {
    // Clearing the member first makes a second call harmless, whichever of CleanUp and
    // CompleteAnimation comes first.
    if (const auto typing = std::exchange(m_typing, nullptr)) typing->Kill();
}

void GenericMessageBox::Describe(Fields<GenericMessageBox>& fields) {
    fields.Base<MessageBoxBase>()
        .Add("CloseButtonContainer", &GenericMessageBox::CloseButtonContainer)
        .Add("TextOnlyContainer", &GenericMessageBox::TextOnlyContainer)
        .Add("TextWithImageContainer", &GenericMessageBox::TextWithImageContainer)
        .Add("TextWithImageMessageLabel", &GenericMessageBox::TextWithImageMessageLabel)
        .Add("TextWithImageImage", &GenericMessageBox::TextWithImageImage)
        .Add("SubtextContainer", &GenericMessageBox::SubtextContainer)
        .Add("SubtextLabel", &GenericMessageBox::SubtextLabel);
}

bool GenericMessageBox::SetUpBody(const Ref<GenericMessageBoxInitData>& details) {
    const MessageBoxOptions& box = details->Box;
    CloseButtonContainer->SetActive(box.ShowCloseButton);
    SubtextContainer->SetActive(!box.Subtext.Text.IsNullOrEmpty());
    SetText(SubtextLabel, box.Subtext);

    const bool hasImage = box.ImageSprite != nullptr;
    // Both containers are set every time, so the layout of an earlier message does not remain
    // visible.
    TextOnlyContainer->SetActive(!hasImage);
    TextWithImageContainer->SetActive(hasImage);
    if (hasImage) TextWithImageImage->SetSprite(box.ImageSprite);
    const auto& label = hasImage ? TextWithImageMessageLabel : TextOnlyMessageLabel;
    // Linear easing gives each character the same share of the time. There is no tween when the
    // message was set at once.
    if (const auto typing = SetMessage(label, box, TYPE_DURATION_PER_CHARACTER)) typing->SetEase(Engine::Ease::Linear);
    return true;
}

void BootflowMessageBox::Describe(Fields<BootflowMessageBox>& fields) {
    fields.Base<MessageBoxBase>()
        .Add("CloseButton", &BootflowMessageBox::CloseButton)
        .Add("TextOnlyContainer", &BootflowMessageBox::TextOnlyContainer);
}

// The simple variant: a sprite or subtext in the options is not shown, and the typing keeps the
// tween's own easing.
bool BootflowMessageBox::SetUpBody(const Ref<GenericMessageBoxInitData>& details) {
    CloseButton->GetSceneObject()->SetActive(details->Box.ShowCloseButton);
    TextOnlyContainer->SetActive(true);
    SetMessage(TextOnlyMessageLabel, details->Box, TYPE_DURATION_PER_CHARACTER);
    return true;
}

void RememberPrefMessageBox::Describe(Fields<RememberPrefMessageBox>& fields) {
    fields.Base<MessageBoxBase>()
        .Add("CloseButton", &RememberPrefMessageBox::CloseButton)
        .Add("RememberPrefToggle", &RememberPrefMessageBox::RememberPrefToggle)
        .Add("RememberPrefLabel", &RememberPrefMessageBox::RememberPrefLabel);
}

bool RememberPrefMessageBox::SetUpBody(const Ref<GenericMessageBoxInitData>& details) {
    // Plain message box details lack the toggle's settings, so they are refused and Initialize
    // fails.
    const auto data = details.As<RememberPrefMessageBoxInitData>();
    if (!data) return false;
    CloseButton->GetSceneObject()->SetActive(data->Box.ShowCloseButton);
    // Called directly instead of through SetMessage, so TypeInText has no effect in this box.
    ShowMessage(TextOnlyMessageLabel, data->Box);
    SetText(RememberPrefLabel, data->RememberPref.Message);
    // Set before the callback is subscribed, so applying the default state is not reported as a
    // choice by the player.
    RememberPrefToggle->SetIsOn(data->RememberPref.DefaultState);
    m_showingSubscriptions.Add(RememberPrefToggle->ValueChanged, data->RememberPref.StateChangedCallback);
    return true;
}

}  // namespace Brask
