/*
 * Edits a string from keystrokes, pointer events and calls, and shows it through a text component.
 * Typing, pasting and erasing replace the selection, pass new characters through validation and
 * end in `Commit`, which `SetText` also uses. `Commit` stores the text, places the caret,
 * refreshes the label and then raises `ValueChanged`. The selection lies between `m_anchor` and
 * `m_caret`, which are equal when nothing is selected. Edits work on UTF-32, so that both are
 * plain indices of characters.
 */
#include "engine/canvas/input_field.h"

#include "core/fields.h"
#include "engine/canvas/canvas_text.h"
#include "engine/math/scalar.h"
#include "engine/platform/input.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

constexpr char32_t PasswordMask = U'•';

int LengthOf(const String& text) {
    return static_cast<int>(CharacterCount(text));
}

}  // namespace

void InputField::Describe(Fields<InputField>& fields) {
    fields.Base<Selectable>()
        .Add("Text", &InputField::m_text)
        .Add("TextComponent", &InputField::m_textComponent)
        .Add("Placeholder", &InputField::m_placeholder)
        .Add("ContentType", &InputField::ContentType)
        .Add("CharacterLimit", &InputField::CharacterLimit)
        .Add("IsMultiLine", &InputField::IsMultiLine)
        .Add("CaretBlinkRate", &InputField::CaretBlinkRate)
        .Add("CaretWidth", &InputField::CaretWidth)
        .Add("SelectionColor", &InputField::SelectionColor)
        .Method("SetText", &InputField::SetText)
        .Method("Activate", &InputField::Activate);
    WidgetEvent<const String&>::AddTo(fields, "OnValueChanged", &InputField::ValueChanged);
    WidgetEvent<const String&>::AddTo(fields, "OnEndEdit", &InputField::EditEnded);
}

void InputField::SetText(std::string_view text) {
    // Setting the same text again leaves the caret and selection where they are.
    if (m_text == text) return;
    std::u32string characters;
    // Validation starts from an empty string, so the old text counts neither towards the limit nor
    // in the checks.
    const int end = InsertValid(characters, 0, text);
    Commit(characters, end);
}

void InputField::SetTextComponent(const Ref<CanvasText>& text) {
    m_textComponent = text;
    RefreshLabel();
}

void InputField::Activate() {
    if (m_isFocused || !IsActive() || !IsInteractable()) return;
    // Set before `Select`, so that an `Activate` arriving through `OnSelect` returns at once.
    m_isFocused = true;
    SetSelection(0, LengthOf(m_text));
    Select();
    Input::SetTextInputActive(true);
}

void InputField::Deactivate() {
    // Clearing the flag first makes a repeated or nested call do nothing, so one edit raises
    // `EditEnded` once.
    if (!std::exchange(m_isFocused, false)) return;
    // Keeps the field alive if a handler drops the last other reference to it.
    const Ref self(this);
    Input::SetTextInputActive(false);
    RefreshMarks();
    // Handlers get a copy, which stays as it was even if one of them calls `SetText`.
    EditEnded.Raise(String(m_text));
}

void InputField::SetSelection(int anchor, int caret) {
    m_anchor = Clamp(anchor, 0, LengthOf(m_text));
    m_caret = Clamp(caret, 0, LengthOf(m_text));
    // Restarting the blink shows the caret at once after a move, rather than in whichever phase it
    // was.
    m_blinkStart = Time::UnscaledNow();
    RefreshMarks();
}

void InputField::OnPointerDown(const PointerEvent& event) {
    // Read before anything here can give the field the focus, since `Activate` sets the flag.
    const bool wasFocused = m_isFocused;
    Selectable::OnPointerDown(event);
    if (!Accepts(event)) return;
    Activate();
    // A tap into a number field selects its number, so that what the player types replaces it, as on a phone; a tap
    // into a field that is being edited, or into a text, puts the caret where it landed.
    const bool isNumber =
        ContentType == InputContentType::IntegerNumber || ContentType == InputContentType::DecimalNumber;
    if (isNumber && !wasFocused) return SetSelection(0, LengthOf(m_text));
    if (const auto label = TextComponent()) MoveCaret(label->CaretAt(event.Position), false);
}

void InputField::OnDrag(const PointerEvent& event) {
    const auto label = TextComponent();
    if (label && m_isFocused && Accepts(event)) MoveCaret(label->CaretAt(event.Position), true);
}

void InputField::OnSelect() {
    Activate();
}

void InputField::OnDeselect() {
    Deactivate();
}

void InputField::OnUpdateSelected() {
    if (m_isFocused && !IsInteractable()) Deactivate();
    for (const Keystroke& stroke : Input::Keystrokes()) {
        // Checked for each stroke, because Enter or Escape can end the edit midway; the strokes
        // after it are then ignored.
        if (m_isFocused) HandleKey(stroke);
    }
}

void InputField::HandleKey(const Keystroke& stroke) {
    // A stroke without a key carries typed text.
    if (stroke.Pressed == Key::None) return ReplaceSelection(stroke.Text);
    const auto [start, end] = std::minmax({m_anchor, m_caret});
    // With 2 to 5 selected, Left without Shift goes to 2 and Right to 5, instead of one step from
    // the caret.
    const bool collapses = start != end && !stroke.Shift;
    // Null on a single line, where Up then goes to the start of the text and Down to its end.
    const Ref<CanvasText> label = IsMultiLine ? TextComponent() : nullptr;
    switch (stroke.Pressed) {
        case Key::Left: return MoveCaret(collapses ? start : m_caret - 1, stroke.Shift);
        case Key::Right: return MoveCaret(collapses ? end : m_caret + 1, stroke.Shift);
        case Key::Up: return MoveCaret(label ? label->CaretOnOtherLine(m_caret, -1) : 0, stroke.Shift);
        case Key::Down: return MoveCaret(label ? label->CaretOnOtherLine(m_caret, 1) : LengthOf(m_text), stroke.Shift);
        case Key::Home: return MoveCaret(0, stroke.Shift);
        case Key::End: return MoveCaret(LengthOf(m_text), stroke.Shift);
        case Key::Backspace: return Erase(-1);
        case Key::Delete: return Erase(1);
        case Key::Return: return IsMultiLine ? ReplaceSelection("\n") : Deactivate();
        case Key::Escape: return Deactivate();
        default:
            if (stroke.Control) HandleShortcut(stroke);
    }
}

void InputField::HandleShortcut(const Keystroke& stroke) {
    if (stroke.Pressed == Key::A) return SetSelection(0, LengthOf(m_text));
    if (stroke.Pressed == Key::V) return ReplaceSelection(Input::Clipboard());
    const auto [start, end] = std::minmax({m_anchor, m_caret});
    if ((stroke.Pressed != Key::C && stroke.Pressed != Key::X) || start == end) return;
    // A password never reaches the clipboard. Cutting one still removes the selected characters.
    if (ContentType != InputContentType::Password)
        Input::SetClipboard(FromUtf32(ToUtf32(m_text).substr(start, end - start)));
    if (stroke.Pressed == Key::X) ReplaceSelection("");
}

void InputField::Erase(int direction) {
    // With nothing selected, the neighbouring character is selected first and then removed like
    // any selection. At either end of the text the clamp leaves the selection empty, and `Commit`
    // finds nothing changed.
    if (m_anchor == m_caret) MoveCaret(m_caret + direction, true);
    ReplaceSelection("");
}

void InputField::MoveCaret(int position, bool extend) {
    SetSelection(extend ? m_anchor : position, position);
}

void InputField::ReplaceSelection(std::string_view typed) {
    const auto [start, end] = std::minmax({m_anchor, m_caret});
    std::u32string characters = ToUtf32(m_text);
    // The selection goes before the new characters are checked, so its room counts as free: with a
    // limit of 5 and 2 of 5 characters selected, two more fit.
    characters.erase(start, end - start);
    const int caret = InsertValid(characters, start, typed);
    // A character that is refused leaves the selection alone.
    if (typed.empty() || caret > start) Commit(characters, caret);
}

// Each character is checked against the text with those before it already inserted. Pasting
// "1.2.3" into an empty decimal field therefore gives "1.23": the second point is refused and the
// rest goes on.
int InputField::InsertValid(std::u32string& text, int position, std::string_view typed) const {
    for (const char32_t character : ToUtf32(typed)) {
        if (CharacterLimit > 0 && CountOf(text) >= CharacterLimit) break;
        // Control characters are dropped before validation, so a custom validator sees none but
        // the line breaks of a multi-line field.
        if (character < ' ' && !(IsMultiLine && character == '\n')) continue;
        const char32_t accepted =
            Validate ? Validate(FromUtf32(text), position, character) : CheckContentType(text, position, character);
        if (accepted != 0) text.insert(text.begin() + position++, accepted);
    }
    return position;
}

char32_t InputField::CheckContentType(const std::u32string& text, int position, char32_t character) const {
    if (ContentType == InputContentType::Alphanumeric) return IsLetter(character) || IsDigit(character) ? character : 0;
    if (ContentType != InputContentType::IntegerNumber && ContentType != InputContentType::DecimalNumber)
        return character;
    // Nothing may go in front of a minus sign, not even a second one.
    if (position == 0 && text.starts_with('-')) return 0;
    const bool isFirstPoint =
        character == '.' && ContentType == InputContentType::DecimalNumber && text.find('.') == text.npos;
    return (character >= '0' && character <= '9') || (character == '-' && position == 0) || isFirstPoint ? character
                                                                                                         : 0;
}

// The caret moves even when the text stays the same, which collapses the selection. It is set
// after the text because `SetSelection` clamps to the current length, and before the event so that
// handlers find the field up to date.
void InputField::Commit(const std::u32string& text, int caret) {
    const Ref self(this);
    const bool hasChanged = Assign(m_text, FromUtf32(text));
    SetSelection(caret, caret);
    if (!hasChanged) return;
    RefreshLabel();
    ValueChanged.Raise(String(m_text));
}

void InputField::RefreshLabel() {
    if (const auto placeholder = Placeholder()) placeholder->SetEnabled(m_text.IsNullOrEmpty());
    const auto label = TextComponent();
    if (!label) return;
    // What the player types is shown as it is and not read as markup.
    label->SetMarkup(false);
    label->SetWordWrap(IsMultiLine);
    label->SetOverflow(TextOverflow::Overflow);
    const bool isMasked = ContentType == InputContentType::Password;
    // One dot for each character keeps caret positions the same in the label and in the text.
    label->SetText(isMasked ? FromUtf32(std::u32string(CharacterCount(m_text), PasswordMask)) : m_text);
    RefreshMarks();
}

void InputField::RefreshMarks() {
    const auto label = TextComponent();
    if (!label) return;
    if (!m_isFocused) return label->SetEditMarks({});
    // The caret is lit for the first half of each period: at a rate of 0.85 that is about 0.59 of
    // 1.18 seconds. A rate of 0 stays at phase 0 and so always lit.
    const bool isLit = Repeat((Time::UnscaledNow() - m_blinkStart) * CaretBlinkRate, 1) < 0.5f;
    // A selection is shown without a caret.
    label->SetEditMarks({m_caret, m_anchor, isLit && m_caret == m_anchor, CaretWidth, SelectionColor});
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    RefreshLabel();
}

void InputField::OnDisable() {
    // Ends a running edit, so `EditEnded` is raised for a field disabled while it has the focus.
    Deactivate();
    Selectable::OnDisable();
}

void InputField::OnLateFrame() {
    // Moves the blink on, which depends on the time and not on any event.
    if (m_isFocused) RefreshMarks();
}

}  // namespace Brask::Engine
