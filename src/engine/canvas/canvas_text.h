#pragma once

#include "engine/canvas/graphic.h"
#include "engine/canvas/text_widget.h"

namespace Brask::Engine {

/// What an input field has drawn along with its text.
struct EditMarks {
    bool operator==(const EditMarks&) const = default;

    /// In characters; -1 while the text is not being edited.
    int Caret = -1;
    /// The other end of the selection.
    int Anchor = -1;
    bool ShowsCaret = false;
    int CaretWidth = 1;
    Color SelectionColor;
};

/// Text on a canvas, drawn for the screen's own pixels. See `TextWidget` for the text and its format.
class CanvasText : public Graphic, public TextWidget, public ILayoutElement {
public:
    static void Describe(Fields<CanvasText>& fields);

    Color TextColor() const override { return GetColor(); }
    void SetTextColor(const Color& color) override { SetColor(color); }

    /// Of the longest line, unwrapped.
    float PreferredWidth() const override;
    /// At the rectangle's present width.
    float PreferredHeight() const override;

    /// The id of the `<link>` under a point of the screen.
    std::optional<String> LinkAt(const Vector2& screenPoint) const;
    /// The place between characters that is nearest to a point of the screen.
    int CaretAt(const Vector2& screenPoint) const;
    /// The caret this many lines further down.
    int CaretOnOtherLine(int caret, int lines) const;
    /// From the first call on, the text is cut off at its rectangle and scrolls to keep the caret in view.
    void SetEditMarks(const EditMarks& marks);

protected:
    void BuildMesh(QuadMesh& mesh) override;
    Ref<Texture> MainTexture() const override;
    bool SnapsToPixels() const override { return true; }
    void OnTextChanged() override;

private:
    const TextLayout& Arranged() const;
    std::optional<Vector2> ToLayoutPoint(const Vector2& screenPoint) const;
    void BuildEditedMesh(QuadMesh& mesh);
    void ScrollToCaret(const Rect& caret);

    std::optional<EditMarks> m_editMarks;
    Vector2 m_scroll{0};
    /// What layout was last told, so that a new text of the same size needs no layout.
    mutable Vector2 m_reportedSize{-1};
};

/// Canvas text that reads tags.
class RichCanvasText : public CanvasText {
public:
    RichCanvasText() { m_format.Markup = true; }
};

}  // namespace Brask::Engine
