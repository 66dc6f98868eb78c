/*
 * Lays children out by walking a cell index line by line: each child takes the first wide enough
 * run of free cells at or after the index, so gaps left behind stay empty. The horizontal input
 * pass stores this projection in m_gridLayout, and the vertical input pass and both placement
 * passes read it, so the horizontal one must come first.
 */
#include "ui/presentation/widgets/non_uniform_grid_layout_group.h"

#include <unordered_set>

#include "core/numbers.h"

namespace Brask {
namespace {

constexpr float Tolerance = 0.001f;
/// Keeps a nonsensical size from filling memory with occupied cells.
constexpr int MaxSpan = 1000;

int64_t FindNextOpenPositionForElement(const std::unordered_set<int64_t>& occupied, int64_t index, int cellsPerLine,
                                       int span) {
    for (;; ++index) {
        // An element that would run past the line's end starts on the next line: with 4 cells per
        // line, a span of 2 at index 3 moves to index 4.
        if (index % cellsPerLine + span > cellsPerLine) index += cellsPerLine - index % cellsPerLine;
        int free = 0;
        while (free < span && !occupied.contains(index + free)) ++free;
        if (free == span) return index;
    }
}

}  // namespace

int NonUniformGridLayoutGroup::CalculateCellsPerMainAxis() const {
    const int axis = MainAxis();
    if (Constraint() == Engine::GridConstraint::Flexible) {
        const float step = CellSize()[axis] + Spacing()[axis];
        if (step <= 0) return INT32_MAX;
        // A line has one gap fewer than cells, so one spacing is added: with cells of 100 and
        // spacing 10, a room of 320 gives 330 / 110 = 3. Tolerance keeps rounding from making that
        // 2.
        const float room = GetRectTransform()->Size()[axis] - Padding().Along(axis) + Spacing()[axis] + Tolerance;
        return std::max(1, FloorToInt(room / step));
    }
    const int fixedAxis = Constraint() == Engine::GridConstraint::FixedColumnCount ? 0 : 1;
    if (axis == fixedAxis) return ConstraintCount();
    // Here the constraint sets the number of lines, so the children are divided among them: 10
    // children on 4 lines give 3 cells per line.
    return std::max(1, CeilToInt(static_cast<float>(LayoutChildren().size()) / ConstraintCount() - Tolerance));
}

NonUniformGridLayoutGroup::Projection NonUniformGridLayoutGroup::GetProjectedLayoutForList(
    const std::vector<Ref<Engine::RectTransform>>& elements) const {
    const int main = MainAxis();
    const int perLine = CalculateCellsPerMainAxis();
    Projection projection{.Cells = {}, .CellsPerLine = perLine};
    std::unordered_set<int64_t> occupied;
    int64_t index = 0;
    for (const auto& element : elements) {
        const Vector2 size = element ? element->SizeDelta() : CellSize();
        const int span = SpanAlong(main, size[main]);
        const int lines = SpanAlong(1 - main, size[1 - main]);
        index = FindNextOpenPositionForElement(occupied, index, perLine, span);
        // Starts at 1 because the index moves past the first line's cells anyway. With 4 cells per
        // line, a 2 by 2 element at index 1 marks 5 and 6.
        for (int64_t line = 1; line < lines; ++line) {
            for (int cell = 0; cell < span; ++cell) occupied.insert(index + line * perLine + cell);
        }
        projection.Cells.push_back({ToInt(index % perLine), ToInt(index / perLine), span, lines});
        // A tall element may reach below those after it, so the last one does not settle the
        // count.
        projection.Lines = std::max(projection.Lines, ToInt(index / perLine + lines));
        index += span;
    }
    return projection;
}

void NonUniformGridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    m_gridLayout = GetProjectedLayoutForList(LayoutChildren());
    ReportSize(0);
}

int NonUniformGridLayoutGroup::SpanAlong(int axis, float size) const {
    float cells = size / CellSize()[axis];
    // Takes out the gaps that the child covers: with cells of 100 and spacing 10, a size of 320 is
    // 3.2 cells, but 3 without its two gaps.
    if (cells > 2) cells = (size - (std::trunc(cells) - 1) * Spacing()[axis]) / CellSize()[axis];
    return std::clamp(CeilToInt(cells), 1, MaxSpan);
}

float NonUniformGridLayoutGroup::RequiredSpace(int axis) const {
    const int cells = axis == MainAxis() ? m_gridLayout.CellsPerLine : m_gridLayout.Lines;
    return (CellSize()[axis] + Spacing()[axis]) * static_cast<float>(cells) - Spacing()[axis];
}

void NonUniformGridLayoutGroup::ReportSize(int axis) {
    const float size = Padding().Along(axis) + RequiredSpace(axis);
    SetLayoutInput(axis, size, size, -1);
}

void NonUniformGridLayoutGroup::PlaceChildren(int axis) {
    const float start = StartOffset(axis, RequiredSpace(axis));
    const float step = CellSize()[axis] + Spacing()[axis];
    // Stops at the shorter list, in case the children have changed since the projection.
    for (size_t i = 0; i < std::min(LayoutChildren().size(), m_gridLayout.Cells.size()); ++i) {
        const GridCoordinates& cell = m_gridLayout.Cells[i];
        const int position = axis == MainAxis() ? cell.PosMain : cell.PosSecondary;
        const auto& child = LayoutChildren()[i];
        child->SetInsetAndSize(axis, start + step * static_cast<float>(position), child->SizeDelta()[axis]);
    }
}

}  // namespace Brask
