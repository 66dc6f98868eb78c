#pragma once

#include "ui/presentation/popups/brask_popup.h"

namespace Brask {

namespace Engine {
class InputField;
}

class GenericTextInputDialogInitData final : public BraskPopupInitializationDetails {
public:
    explicit GenericTextInputDialogInitData(TextInputDialogOptions dialog);

    String ToString() const override { return "GenericTextInputDialogInitData: " + Dialog.Title.Text.Str(); }

    TextInputDialogOptions Dialog;
};

/// Asks for one text. Its content wires the input field and the button to the two handlers.
class GenericTextInputDialog final : public BraskPopup {
public:
    static void Describe(Fields<GenericTextInputDialog>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;
    void OnInputFieldUpdated();
    void OnCompleteButtonPressed();

    Ref<Engine::Button> CloseButton;
    Ref<Engine::InputField> TextInputField;
    Ref<Engine::Button> CompleteButton;
    Ref<Engine::CanvasText> Title;
    Ref<Engine::CanvasText> Placeholder;
    Ref<Engine::CanvasText> ButtonLabel;

private:
    Ref<GenericTextInputDialogInitData> m_initData;
};

using AccountCreationDelegate = Delegate<void(const String& userName)>;

class CreateAccountDialogInitData final : public BraskPopupInitializationDetails {
public:
    CreateAccountDialogInitData(bool showCloseButton, AccountCreationDelegate advanceCallback, Action cancelCallback);

    AccountCreationDelegate AdvanceCallback;
    bool ShowCloseButton;
};

/// Asks for the name of a new account. Its content wires the input field and the button to the two handlers.
class CreateAccountDialog final : public BraskPopup {
public:
    static constexpr size_t MIN_USERNAME_LENGTH = 3;

    static void Describe(Fields<CreateAccountDialog>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;
    bool HandleLayerEvent(int eventId, const Values& eventParameters) override;
    void OnInputFieldUpdated();
    void OnCreateButtonPressed();

    Ref<Engine::Button> CloseButton;
    Ref<Engine::InputField> NameInputField;
    Ref<Engine::Button> CreateButton;

private:
    bool IsNameLongEnough() const;

    Ref<CreateAccountDialogInitData> m_initData;
};

}  // namespace Brask
