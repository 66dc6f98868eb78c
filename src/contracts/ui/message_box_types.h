#pragma once

#include "contracts/ui/popup_types.h"
#include "contracts/ui/ui_layer_types.h"

namespace Brask {

namespace Engine {
class Sprite;
enum class InputContentType : int32_t;
}  // namespace Engine

/// A text for a popup: a localization id, unless it is `Plain` or says otherwise.
struct PopupText {
    static PopupText Plain(String text) { return {std::move(text), false}; }

    PopupText() = default;
    PopupText(const char* id) : Text(id) {}
    PopupText(String text, bool localize = true) : Text(std::move(text)), Localize(localize) {}

    String Text;
    bool Localize = true;
};

/// A message that changes while its box is shown, such as a price that falls with the time left: the box shows its
/// latest text and follows each change.
class LivePopupText : public Object {
public:
    explicit LivePopupText(PopupText text = {}) : m_text(std::move(text)) {}

    const PopupText& Text() const { return m_text; }
    void SetText(PopupText text) {
        if (text.Text == m_text.Text && text.Localize == m_text.Localize) return;
        m_text = std::move(text);
        Changed.Raise();
    }

    Event<> Changed;

private:
    PopupText m_text;
};

/// One button of a message box.
struct GenericMessageBoxOption {
    static constexpr const char* DefaultButtonLabel = "txt_btn_ok";

    static GenericMessageBoxOption Ok(Action callback) { return {DefaultButtonLabel, std::move(callback), true}; }

    PopupText ButtonText = {};

    /// Runs before the box closes.
    Action ButtonCallback = nullptr;

    /// The first such option is what the back button runs.
    bool IsDefaultAction = false;
};

/// A message box:
///
///     popups->ActivateGenericMessageBox({.Title = "txt_leave", .Message = PopupText::Plain(name),
///                                        .Options = {{"txt_no", nullptr, true}, {"txt_yes", leave}}});
struct MessageBoxOptions {
    UILayerId Layer = UILayerId::GlobalPopupLayer;
    PopupText Title = {};
    PopupText Message = {};
    /// Shown in place of `Message` when set.
    Ref<LivePopupText> LiveMessage = nullptr;
    PopupText Subtext = {};
    Ref<Engine::Sprite> ImageSprite = nullptr;
    bool ShowCloseButton = false;

    /// Types the message in, character by character.
    bool TypeInText = false;

    /// With none, a single "OK" closes the box.
    std::vector<GenericMessageBoxOption> Options = {};
    PopupPosition Position = PopupPosition::Active;
    /// Runs however the box is closed.
    Action CloseAction = nullptr;
    /// What the back button does for this showing, in place of the box's own response.
    std::optional<AndroidBackButtonPopupResponse> BackButton = std::nullopt;
};

/// The toggle of a message box that lets the player keep the choice.
struct RememberPrefOptions {
    PopupText Message = {};
    bool DefaultState = false;
    Delegate<void(bool)> StateChangedCallback = nullptr;
};

/// A dialog that asks for one text.
struct TextInputDialogOptions {
    UILayerId Layer = UILayerId::GlobalPopupLayer;
    PopupText Title = {};
    PopupText ButtonText = {};
    PopupText Placeholder = {};
    int MinNumCharacters = 0;

    /// A text that it refuses brings up a box with the two texts below.
    Delegate<bool(const String&)> ValidationMethod = nullptr;
    PopupText ValidationFailTitle = {};
    PopupText ValidationFailMessage = {};
    Engine::InputContentType CharacterValidation = {};
    Delegate<void(const String&)> CompleteCallback = nullptr;
    Action CancelCallback = nullptr;
    PopupPosition Position = PopupPosition::Active;
};

}  // namespace Brask
