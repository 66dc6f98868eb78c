#pragma once

#include "engine/canvas/selectable.h"
#include "engine/canvas/widget_event.h"

namespace Brask::Engine {

class CanvasText;
struct Keystroke;

/// Which characters an input field takes. `Password` takes all and shows them as dots.
BRASK_ENUM(InputContentType, Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password);

/// A text that the player edits. It has the focus from being selected until it is deselected or disabled, or Enter (on
/// a single line) or Escape is pressed. Escape is the phone's back key, which puts its keyboard away and keeps what was
/// typed, so it ends the edit as Enter does. Positions count characters.
class InputField : public Selectable, public IDragHandler {
public:
    /// Given the text, a position and a character, gives the character to insert there, or 0 for none.
    using Validator = Delegate<char32_t(const String& text, int position, char32_t character)>;

    static void Describe(Fields<InputField>& fields);

    const String& Text() const { return m_text; }
    /// The characters are validated like typed ones. A differing result raises `ValueChanged` before this returns.
    void SetText(std::string_view text);
    Ref<CanvasText> TextComponent() const { return m_textComponent.Lock(); }
    void SetTextComponent(const Ref<CanvasText>& text);
    /// Shown while the text is empty.
    Ref<Graphic> Placeholder() const { return m_placeholder.Lock(); }

    bool IsFocused() const { return m_isFocused; }
    /// Takes the focus, with the whole text selected.
    void Activate();
    /// Gives up the focus and raises `EditEnded`.
    void Deactivate();
    void SetSelection(int anchor, int caret);

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;

    InputContentType ContentType = InputContentType::Standard;
    /// While set, it takes the place of the content type's check.
    Validator Validate;
    /// 0 for none.
    int CharacterLimit = 0;
    bool IsMultiLine = false;
    /// Blinks a second; 0 for a steady caret.
    float CaretBlinkRate = 0.85f;
    /// In pixels.
    int CaretWidth = 1;
    Color SelectionColor{0.3f, 0.55f, 0.9f, 0.6f};

    /// "OnValueChanged" and "OnEndEdit" in content.
    WidgetEvent<const String&> ValueChanged;
    WidgetEvent<const String&> EditEnded;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void HandleKey(const Keystroke& stroke);
    void HandleShortcut(const Keystroke& stroke);
    void Erase(int direction);
    void MoveCaret(int position, bool extend);
    void ReplaceSelection(std::string_view typed);
    /// Inserts what validation lets through, and returns the position after it.
    int InsertValid(std::u32string& text, int position, std::string_view typed) const;
    char32_t CheckContentType(const std::u32string& text, int position, char32_t character) const;
    void Commit(const std::u32string& text, int caret);
    void RefreshLabel();
    void RefreshMarks();

    String m_text = "";
    WeakRef<CanvasText> m_textComponent;
    WeakRef<Graphic> m_placeholder;
    int m_caret = 0;
    int m_anchor = 0;
    float m_blinkStart = 0;
    bool m_isFocused = false;
};

}  // namespace Brask::Engine
