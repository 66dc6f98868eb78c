/*
 * Runs two dialogs that take one line of text and hand it to a callback. Initialize empties the
 * field, disables the confirm button and refuses details of the wrong type; the input handler then
 * enables the button once the text is long enough. Confirming checks the text, closes the dialog
 * without its default action and calls the callback last. A rejected text opens a message box and
 * leaves the dialog open with what was typed.
 */
#include "ui/presentation/popups/input_dialogs.h"

#include "contracts/ui/i_ui_popup_service.h"
#include "core/fields.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/input_field.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"

namespace Brask {

GenericTextInputDialogInitData::GenericTextInputDialogInitData(TextInputDialogOptions dialog)
    : Dialog(std::move(dialog)) {
    // Cancelling is the default action, which is why a successful confirmation has to close
    // without it.
    DefaultAction = Dialog.CancelCallback;
}

void GenericTextInputDialog::Describe(Fields<GenericTextInputDialog>& fields) {
    fields.Base<BraskPopup>()
        .Add("CloseButton", &GenericTextInputDialog::CloseButton)
        .Add("TextInputField", &GenericTextInputDialog::TextInputField)
        .Add("CompleteButton", &GenericTextInputDialog::CompleteButton)
        .Add("Title", &GenericTextInputDialog::Title)
        .Add("Placeholder", &GenericTextInputDialog::Placeholder)
        .Add("ButtonLabel", &GenericTextInputDialog::ButtonLabel)
        .Method("OnInputFieldUpdated", &GenericTextInputDialog::OnInputFieldUpdated)
        .Method("OnCompleteButtonPressed", &GenericTextInputDialog::OnCompleteButtonPressed);
}

bool GenericTextInputDialog::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    TextInputField->SetText("");
    // Disabled after the field is emptied, so a change event raised by that cannot leave the
    // button enabled from an earlier showing.
    CompleteButton->SetInteractable(false);
    m_initData = details.As<GenericTextInputDialogInitData>();
    // Returns before the labels are touched, as their texts come from these details.
    if (!m_initData) return false;

    const TextInputDialogOptions& dialog = m_initData->Dialog;
    TextInputField->ContentType = dialog.CharacterValidation;
    SetText(Title, dialog.Title);
    SetText(Placeholder, dialog.Placeholder);
    SetText(ButtonLabel, dialog.ButtonText);
    return true;
}

void GenericTextInputDialog::OnInputFieldUpdated() {
    const auto length = static_cast<int>(CharacterCount(TextInputField->Text()));
    // With a minimum of 5, four characters keep the button disabled and the fifth enables it.
    // Deleting one disables it again.
    CompleteButton->SetInteractable(m_initData && length >= m_initData->Dialog.MinNumCharacters);
}

void GenericTextInputDialog::OnCompleteButtonPressed() {
    // A copy, since closing may bring this object back with other details before the callback
    // below is called.
    const TextInputDialogOptions dialog = m_initData->Dialog;
    const String text = TextInputField->Text();
    // Without a validation method, whatever was typed is accepted.
    if (!dialog.ValidationMethod || dialog.ValidationMethod(text)) {
        CloseWithoutAction();
        dialog.CompleteCallback(text);
    } else {
        Services()->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
            {.Title = dialog.ValidationFailTitle, .Message = dialog.ValidationFailMessage});
    }
}

CreateAccountDialogInitData::CreateAccountDialogInitData(bool showCloseButton, AccountCreationDelegate advanceCallback,
                                                         Action cancelCallback)
    : AdvanceCallback(std::move(advanceCallback)), ShowCloseButton(showCloseButton) {
    DefaultAction = std::move(cancelCallback);
}

void CreateAccountDialog::Describe(Fields<CreateAccountDialog>& fields) {
    fields.Base<BraskPopup>()
        .Add("CloseButton", &CreateAccountDialog::CloseButton)
        .Add("NameInputField", &CreateAccountDialog::NameInputField)
        .Add("CreateButton", &CreateAccountDialog::CreateButton)
        .Method("OnInputFieldUpdated", &CreateAccountDialog::OnInputFieldUpdated)
        .Method("OnCreateButtonPressed", &CreateAccountDialog::OnCreateButtonPressed);
}

bool CreateAccountDialog::Initialize(const Ref<PopupInitializationDetails>& details) {
    BraskPopup::Initialize(details);
    NameInputField->SetText("");
    CreateButton->SetInteractable(false);
    // The details decide later whether the back button may close the dialog, so they are kept
    // beyond this call.
    m_initData = details.As<CreateAccountDialogInitData>();
    if (!m_initData) return false;
    CloseButton->GetSceneObject()->SetActive(m_initData->ShowCloseButton);
    return true;
}

bool CreateAccountDialog::HandleLayerEvent(int eventId, const Values& eventParameters) {
    // True just when the base class would close the dialog for this event. Other events and
    // responses go to the base unchanged.
    const bool wouldClose = UILayerEventId(eventId) == UILayerEventId::BackButtonPressed &&
                            GetAndroidBackButtonResponse() == AndroidBackButtonPopupResponse::CloseWithDefaultAction;
    // A dialog with a visible close button can be cancelled, so the base may close it. Without
    // one, the back button must not become a way around the name, and the player is asked about
    // quitting instead.
    if (!wouldClose || !m_initData || m_initData->ShowCloseButton) {
        return BraskPopup::HandleLayerEvent(eventId, eventParameters);
    }
    Services()->GetProvider<IUIPopupService>()->ActivateQuitConfirmationPopup(
        "Back Button Press handled by CreateAccountDialog which could not proceed.");
    // Reports the press as handled, although the dialog stays open.
    return true;
}

void CreateAccountDialog::OnInputFieldUpdated() {
    CreateButton->SetInteractable(IsNameLongEnough());
}

void CreateAccountDialog::OnCreateButtonPressed() {
    // Checked again because this handler is wired by the content and does not rely on the button's
    // state.
    if (!IsNameLongEnough()) return;
    const String name = NameInputField->Text();
    // Lowercasing first makes the match ignore case, and Contains also refuses names that have the
    // word somewhere inside them.
    if (ToLower(name).Contains("grubnik")) {
        Services()->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
            {.Title = PopupText::Plain("That name isn't acceptable."),
             .Message = PopupText::Plain("Please choose a different name.")});
        return;
    }
    // Taken before closing, for m_initData may belong to another request afterwards.
    const AccountCreationDelegate advance = m_initData->AdvanceCallback;
    CloseWithoutAction();
    advance(name);
}

bool CreateAccountDialog::IsNameLongEnough() const {
    // Two characters are too few and three are enough. Both the button state and the final check
    // use this one rule.
    return CharacterCount(NameInputField->Text()) >= MIN_USERNAME_LENGTH;
}

}  // namespace Brask
