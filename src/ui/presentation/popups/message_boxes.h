#pragma once

#include "engine/math/color.h"
#include "ui/presentation/popups/brask_popup.h"

namespace Brask {

namespace Engine {
class CanvasImage;
class Toggle;
class Tween;
}  // namespace Engine

/// The details of a message box.
class GenericMessageBoxInitData : public BraskPopupInitializationDetails {
public:
    explicit GenericMessageBoxInitData(MessageBoxOptions box) : Box(std::move(box)) {
        CloseAction = Box.CloseAction;
        if (Box.BackButton) {
            OverrideAndroidBackButtonHandling = true;
            AndroidBackButtonHandling = *Box.BackButton;
        }
    }

    String ToString() const override;

    MessageBoxOptions Box;
};

class RememberPrefMessageBoxInitData final : public GenericMessageBoxInitData {
public:
    RememberPrefMessageBoxInitData(MessageBoxOptions box, RememberPrefOptions rememberPref)
        : GenericMessageBoxInitData(std::move(box)), RememberPref(std::move(rememberPref)) {}

    RememberPrefOptions RememberPref;
};

/// One button slot of a message box.
struct GenericMessageBoxButton {
    static void Describe(Fields<GenericMessageBoxButton>& fields);

    Ref<Engine::SceneObject> Container;
    Ref<Engine::Button> Button;
    Ref<Engine::CanvasText> Label;
};

/// What the message boxes share: a title, a message that may be typed in, and a button for each option as far as the
/// slots go.
class MessageBoxBase : public BraskPopup {
public:
    static void Describe(Fields<MessageBoxBase>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;
    void CleanUp() override;

    Ref<Engine::CanvasText> TitleLabel;
    Ref<Engine::CanvasText> TextOnlyMessageLabel;
    std::vector<GenericMessageBoxButton> OptionButtons;

    /// With it, the button of the option that the back key takes has `DefaultOptionColor` and the others
    /// `OtherOptionColor`, so that the button that stands out is the one the box falls back on: the Cancel of a
    /// question whose yes cannot be undone, not the yes. A box whose options mark none shows its first so.
    bool HighlightDefaultOption = false;
    Engine::Color DefaultOptionColor = Engine::Color::White;
    Engine::Color OtherOptionColor = Engine::Color::White;

protected:
    /// Shows all but the title and the buttons. False for details of the wrong kind.
    virtual bool SetUpBody(const Ref<GenericMessageBoxInitData>& details) = 0;
    virtual void SetupButtons(const std::vector<GenericMessageBoxOption>& options);

    /// Shows the message as it stands, and follows a live one while the box is shown.
    void ShowMessage(const Ref<Engine::CanvasText>& label, const MessageBoxOptions& box);
    /// Gives the tween that types the message in, if the box asks for that; a live message is not typed in.
    Ref<Engine::Tween> SetMessage(const Ref<Engine::CanvasText>& label, const MessageBoxOptions& box,
                                  float secondsPerCharacter);
    bool CompleteAnimation() override;

private:
    void StopTyping();

    Ref<Engine::Tween> m_typing;
};

/// The usual message box, with an optional subtext and image.
class GenericMessageBox final : public MessageBoxBase {
public:
    static constexpr float TYPE_DURATION_PER_CHARACTER = 0.04f;

    static void Describe(Fields<GenericMessageBox>& fields);

    Ref<Engine::SceneObject> CloseButtonContainer;
    Ref<Engine::SceneObject> TextOnlyContainer;
    Ref<Engine::SceneObject> TextWithImageContainer;
    Ref<Engine::CanvasText> TextWithImageMessageLabel;
    Ref<Engine::CanvasImage> TextWithImageImage;
    Ref<Engine::SceneObject> SubtextContainer;
    Ref<Engine::CanvasText> SubtextLabel;

private:
    bool SetUpBody(const Ref<GenericMessageBoxInitData>& details) override;
};

/// The message box of the boot flow: text only.
class BootflowMessageBox final : public MessageBoxBase {
public:
    static constexpr float TYPE_DURATION_PER_CHARACTER = 0.05f;

    static void Describe(Fields<BootflowMessageBox>& fields);

    Ref<Engine::Button> CloseButton;
    Ref<Engine::SceneObject> TextOnlyContainer;

private:
    bool SetUpBody(const Ref<GenericMessageBoxInitData>& details) override;
};

/// A message box with a toggle for keeping the choice.
class RememberPrefMessageBox final : public MessageBoxBase {
public:
    static void Describe(Fields<RememberPrefMessageBox>& fields);

    Ref<Engine::Button> CloseButton;
    Ref<Engine::Toggle> RememberPrefToggle;
    Ref<Engine::CanvasText> RememberPrefLabel;

private:
    bool SetUpBody(const Ref<GenericMessageBoxInitData>& details) override;
};

}  // namespace Brask
