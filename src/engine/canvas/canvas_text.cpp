/*
 * Measures, draws and hit-tests text through one shaped layout that these paths share. The
 * preferred sizes are remembered when asked for, so that a later text change can tell whether
 * layout must run again. Points of the screen go through the rectangle's local space, less the
 * scroll, to the layout's own. Plain text adds its glyphs directly, but edited text goes through a
 * temporary mesh that is scrolled and clipped.
 */
#include "engine/canvas/canvas_text.h"

#include "core/fields.h"
#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {

void CanvasText::Describe(Fields<CanvasText>& fields) {
    fields.Base<Graphic>().Base<TextWidget>();
}

float CanvasText::PreferredWidth() const {
    return m_reportedSize.x = Shaped().SizeWithin(Infinity, m_format).x;
}

float CanvasText::PreferredHeight() const {
    return m_reportedSize.y = Shaped().SizeWithin(LocalRect().Width, m_format).y;
}

void CanvasText::OnTextChanged() {
    SetMeshDirty();
    // A copy, because the preferred-size calls below overwrite the remembered sizes. A negative
    // size was never asked for, so it cannot call for a layout.
    const Vector2 before = m_reportedSize;
    if (!IsActiveAndEnabled()) return;
    if ((before.x >= 0 && PreferredWidth() != before.x) || (before.y >= 0 && PreferredHeight() != before.y)) {
        SetLayoutDirty();
    }
}

const TextLayout& CanvasText::Arranged() const {
    TextLayout& layout = Shaped();
    layout.Arrange(LocalRect(), m_format);
    return layout;
}

std::optional<Vector2> CanvasText::ToLayoutPoint(const Vector2& screenPoint) const {
    const Ref<Canvas> canvas = GetCanvas();
    if (!canvas) return std::nullopt;
    const auto local = ScreenToLocalPoint(*GetRectTransform(), screenPoint, canvas->EventCamera());
    return local ? std::optional(*local - m_scroll) : std::nullopt;
}

std::optional<String> CanvasText::LinkAt(const Vector2& screenPoint) const {
    const auto point = ToLayoutPoint(screenPoint);
    return point ? Arranged().LinkAt(*point) : std::nullopt;
}

int CanvasText::CaretAt(const Vector2& screenPoint) const {
    const auto point = ToLayoutPoint(screenPoint);
    return point ? Arranged().CaretAt(*point) : 0;
}

int CanvasText::CaretOnOtherLine(int caret, int lines) const {
    const TextLayout& layout = Arranged();
    const Rect from = layout.CaretRect(caret);
    // Local y grows upwards, so a positive count goes down and a negative one up.
    return layout.CaretAt(from.Center() - Vector2(0, from.Height * LineSpacing() * static_cast<float>(lines)));
}

void CanvasText::SetEditMarks(const EditMarks& marks) {
    if (Assign(m_editMarks, std::optional(marks))) SetMeshDirty();
}

void CanvasText::BuildMesh(QuadMesh& mesh) {
    if (m_editMarks) return BuildEditedMesh(mesh);
    Arranged();
    AddGlyphs(mesh, GetColor(), PixelsPerUnit(), true);
}

void CanvasText::BuildEditedMesh(QuadMesh& mesh) {
    const EditMarks& marks = *m_editMarks;
    const TextLayout& layout = Arranged();
    const Rect solid = GlyphAtlas::Instance().SolidUv();
    QuadMesh whole;
    // A caret and anchor at the same place, -1 and -1 included, give an empty range, so nothing is
    // marked as selected.
    const auto [selectionStart, selectionEnd] = std::minmax(marks.Caret, marks.Anchor);
    for (const TextLine& line : layout.Lines()) {
        for (int i = line.Begin; i < line.End; ++i) {
            const int character = layout.Glyphs()[layout.Placed()[i].Glyph].Character;
            if (character < selectionStart || character >= selectionEnd) continue;
            whole.AddRect(layout.CellOf(line, layout.Placed()[i]), solid, marks.SelectionColor);
        }
    }
    // Added after the selection and before the caret, so that the text covers the one and lies
    // under the other.
    AddGlyphs(whole, GetColor(), PixelsPerUnit(), true);

    Rect caret = layout.CaretRect(marks.Caret);
    caret.Width = static_cast<float>(marks.CaretWidth) / PixelsPerUnit();
    if (marks.ShowsCaret) whole.AddRect(caret, solid, GetColor());
    if (marks.Caret >= 0) {
        ScrollToCaret(caret);
    } else {
        m_scroll = Vector2(0);
    }

    for (Quad& quad : whole.Quads) {
        for (QuadVertex& corner : quad) corner.Position += m_scroll;
        mesh.AddClipped(quad, LocalRect());
    }
}

void CanvasText::ScrollToCaret(const Rect& caret) {
    const Rect box = LocalRect();
    // The caret's width counts as text, or a caret after the last character could not be scrolled
    // fully into view.
    const Vector2 overflow = Shaped().SizeWithin(box.Width, m_format) + Vector2(caret.Width, 0) - box.Size();
    for (int axis = 0; axis < 2; ++axis) {
        // Never further than the text needs, so that it comes back as it gets shorter.
        const float reach = std::max(overflow[axis], 0.0f);
        float scroll = Clamp(m_scroll[axis], -reach, reach);
        // For a box from 0 to 100 and a caret from 120 to 121 the limits are -120 and -21, so a
        // scroll of 0 becomes -21. A caret larger than the box has no such range and is left out.
        if (caret.Size()[axis] <= box.Size()[axis]) {
            scroll = Clamp(scroll, box.Min()[axis] - caret.Min()[axis], box.Max()[axis] - caret.Max()[axis]);
        }
        // Rounded down to whole pixels; the small addition stops 6.9999 pixels from falling to 6.
        m_scroll[axis] = std::floor(scroll * PixelsPerUnit() + 0.01f) / PixelsPerUnit();
    }
}

Ref<Texture> CanvasText::MainTexture() const {
    return GlyphAtlas::Instance().GetTexture();
}

}  // namespace Brask::Engine
