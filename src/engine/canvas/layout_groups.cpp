/*
 * Arranges the children of a rectangle in a row, a column or a grid. The horizontal input pass
 * must run first, since it collects the child list that the other passes walk. Each input pass
 * stores the sizes that the group reports to whatever lays it out. The handing-out passes read the
 * size that the group's own rectangle really got and place the children through their rect
 * transforms.
 */
#include "engine/canvas/layout_groups.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/math/scalar.h"

namespace Brask::Engine {

void Insets::Describe(Fields<Insets>& fields) {
    fields.Add("Left", &Insets::Left)
        .Add("Right", &Insets::Right)
        .Add("Top", &Insets::Top)
        .Add("Bottom", &Insets::Bottom);
}

void LayoutGroup::Describe(Fields<LayoutGroup>& fields) {
    fields.Base<Component>()
        .Add("Padding", &LayoutGroup::m_padding)
        .Add("ChildAlignment", &LayoutGroup::m_childAlignment);
}

// The list is built afresh each time, so a child that was hidden, or whose object has no
// `RectTransform`, takes no room and leaves no gap.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    m_children.clear();
    for (const auto& child : GetSceneObject()->Children()) {
        if (!child->ActiveInHierarchy()) continue;
        Ref<RectTransform> rect = RectTransform::Of(child);
        if (rect && !Layout::IsIgnored(rect)) m_children.push_back(std::move(rect));
    }
}

// The minimum and preferred sizes are expected with the padding already in them; the flexible
// value is a share, not a length.
void LayoutGroup::SetLayoutInput(int axis, float min, float preferred, float flexible) {
    m_min[axis] = min;
    m_preferred[axis] = preferred;
    m_flexible[axis] = flexible;
}

// The surplus is split by the alignment's fraction. In a width of 200 with 10 of padding on each
// side, content of 100 leaves 80, so a fraction of 0.5 starts it at 10 + 40 = 50. Content larger
// than the room makes the surplus negative, and any fraction above 0 then starts it before the
// padding's inner edge.
float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
    const float surplus = GetRectTransform()->Size()[axis] - m_padding.Along(axis) - requiredSpace;
    return (axis == 0 ? m_padding.Left : m_padding.Top) + surplus * AlignmentFraction(m_childAlignment, axis);
}

// Dropping the list keeps a disabled group from holding on to its children.
void LayoutGroup::OnDisable() {
    m_children.clear();
    LayoutComponent::OnDisable();
}

void LayoutGroup::OnChildrenChanged() {
    SetDirty();
}

void LinearLayoutGroup::Describe(Fields<LinearLayoutGroup>& fields) {
    fields.Base<LayoutGroup>()
        .Add("Spacing", &LinearLayoutGroup::m_spacing)
        .Add("ControlChildWidth", &LinearLayoutGroup::m_controlWidth)
        .Add("ControlChildHeight", &LinearLayoutGroup::m_controlHeight)
        .Add("ExpandChildWidth", &LinearLayoutGroup::m_expandWidth)
        .Add("ExpandChildHeight", &LinearLayoutGroup::m_expandHeight);
}

void LinearLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    Gather(0);
}

// An uncontrolled child gives its own size as both minimum and preferred, so a lack of room never
// squeezes its cell. `SizeDelta` equals the size only where the two anchors coincide, which
// `PlaceInCell` brings about.
LinearLayoutGroup::Wish LinearLayoutGroup::WishOf(const Ref<RectTransform>& child, int axis) const {
    const float ownSize = child->SizeDelta()[axis];
    Wish wish{ownSize, ownSize, 0};
    if (Controls(axis)) {
        wish = {Layout::MinSize(child, axis), Layout::PreferredSize(child, axis), Layout::FlexibleSize(child, axis)};
    }
    if (axis == 0 ? m_expandWidth : m_expandHeight) wish.Flexible = std::max(wish.Flexible, 1.0f);
    return wish;
}

// Sizes add up along the main axis, and the largest counts across it. In a row, preferred widths
// of 50, 80 and 30 with a spacing of 10 and 10 of padding in total give 160 + 20 + 10 = 190.
void LinearLayoutGroup::Gather(int axis) {
    auto combine = [&](float total, float part) { return axis == m_mainAxis ? total + part : std::max(total, part); };
    Wish total{0, 0, 0};
    for (const auto& child : LayoutChildren()) {
        const Wish wish = WishOf(child, axis);
        total = {combine(total.Min, wish.Min), combine(total.Preferred, wish.Preferred),
                 combine(total.Flexible, wish.Flexible)};
    }
    // Without the lower bound an empty group would count -1 gaps and take one spacing off its
    // padding.
    const int gaps = axis == m_mainAxis ? std::max(CountOf(LayoutChildren()) - 1, 0) : 0;
    const float fixed = Padding().Along(axis) + m_spacing * static_cast<float>(gaps);
    SetLayoutInput(axis, total.Min + fixed, total.Preferred + fixed, total.Flexible);
}

void LinearLayoutGroup::Distribute(int axis) {
    const float room = GetRectTransform()->Size()[axis];
    const float padding = Padding().Along(axis);
    // The children's hooks may lay the group out again, which refills the list.
    const auto& children = LayoutChildren();
    if (axis != m_mainAxis) {
        for (size_t i = 0; i < children.size(); ++i) {
            // The copy keeps the child alive if the list is refilled during the call.
            const Ref<RectTransform> child = children[i];
            const Wish wish = WishOf(child, axis);
            // The child fills the room but stops at its preferred size unless it is flexible. With
            // a minimum of 20 and a preferred size of 60, a room of 100 gives 60, or 100 if
            // flexible; a room of 10 gives 20, which sticks out.
            const float size = Clamp(room - padding, wish.Min, wish.Flexible > 0 ? Infinity : wish.Preferred);
            PlaceInCell(*child, axis, StartOffset(axis, size), size);
        }
        return;
    }

    // These are the totals that `Gather` stored for this axis, padding and spacing included, so
    // they compare directly with the whole room.
    const Wish total = axis == 0 ? Wish{MinWidth(), PreferredWidth(), FlexibleWidth()}
                                 : Wish{MinHeight(), PreferredHeight(), FlexibleHeight()};
    const float surplus = std::max(room - total.Preferred, 0.0f);
    const float perShare = total.Flexible > 0 ? surplus / total.Flexible : 0;
    // Every child goes the same part of the way from minimum to preferred. Two children of 40 to
    // 90 with a spacing of 20 total 100 to 200; a room of 150 gives 0.5, so each gets 65, and 65 +
    // 20 + 65 fills it.
    const float towardsPreferred = InverseLerp(total.Min, total.Preferred, room);
    // Flexible children use up the surplus, so they start at the padding. Otherwise the alignment
    // shifts the whole run by its part of the surplus.
    float position = StartOffset(axis, room - padding - (total.Flexible > 0 ? 0 : surplus));
    for (size_t i = 0; i < children.size(); ++i) {
        const Ref<RectTransform> child = children[i];
        const Wish wish = WishOf(child, axis);
        const float size = Lerp(wish.Min, wish.Preferred, towardsPreferred) + wish.Flexible * perShare;
        PlaceInCell(*child, axis, position, size);
        position += size + m_spacing;
    }
}

// A cell can be larger than an uncontrolled child, which is then aligned inside it: a child of 60
// in a cell of 100 that starts at 20 lands at 40 for a fraction of 0.5.
void LinearLayoutGroup::PlaceInCell(RectTransform& child, int axis, float start, float size) const {
    const float childSize = Controls(axis) ? size : child.SizeDelta()[axis];
    child.SetInsetAndSize(axis, start + (size - childSize) * AlignmentFraction(ChildAlignment(), axis), childSize);
}

void GridLayoutGroup::Describe(Fields<GridLayoutGroup>& fields) {
    fields.Base<LayoutGroup>()
        .Add("CellSize", &GridLayoutGroup::m_cellSize)
        .Add("Spacing", &GridLayoutGroup::m_spacing)
        .Add("StartCorner", &GridLayoutGroup::m_startCorner)
        .Add("StartAxis", &GridLayoutGroup::m_startAxis)
        .Add("Constraint", &GridLayoutGroup::m_constraint)
        .Add("ConstraintCount", &GridLayoutGroup::m_constraintCount);
}

// Division rounded up: 7 children at 3 to a line take 6 / 3 + 1 = 3 lines, and 6 take 5 / 3 + 1 =
// 2.
int GridLayoutGroup::LinesFor(int cellsPerLine) const {
    const int count = CountOf(LayoutChildren());
    return count == 0 ? 0 : (count - 1) / std::max(cellsPerLine, 1) + 1;
}

int GridLayoutGroup::CellsAlong(int axis) const {
    if (m_constraint != GridConstraint::Flexible) {
        const int fixedAxis = m_constraint == GridConstraint::FixedColumnCount ? 0 : 1;
        return axis == fixedAxis ? ConstraintCount() : LinesFor(ConstraintCount());
    }
    const float step = m_cellSize[axis] + m_spacing[axis];
    // Cells that do not advance never fill the room, so there is no limit, and the division below
    // is avoided.
    if (step <= 0) return std::numeric_limits<int>::max();
    const float room = GetRectTransform()->Size()[axis] - Padding().Along(axis);
    // The last cell needs no gap after it, hence the added spacing: cells of 100 with gaps of 10
    // in a room of 320 give 330 / 110 = 3. The small extra keeps rounding from losing a cell that
    // just fits.
    return std::max(FloorToInt((room + m_spacing[axis] + 0.001f) / step), 1);
}

float GridLayoutGroup::SpaceFor(int axis, int cells) const {
    return cells > 0 ? (m_cellSize[axis] + m_spacing[axis]) * static_cast<float>(cells) - m_spacing[axis] : 0;
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const bool isFlexible = m_constraint == GridConstraint::Flexible;
    const int fewest = isFlexible ? 1 : CellsAlong(0);
    // Aims at a roughly square grid: 10 children prefer 4 columns.
    const int preferred = isFlexible ? CeilToInt(std::sqrt(CountOf(LayoutChildren()))) : fewest;
    const float padding = Padding().Horizontal();
    SetLayoutInput(0, padding + SpaceFor(0, fewest), padding + SpaceFor(0, preferred), -1);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    // A flexible grid counts its columns from the width set in the horizontal handing-out pass, so
    // this must run after it.
    const int rows = m_constraint == GridConstraint::Flexible ? LinesFor(CellsAlong(0)) : CellsAlong(1);
    const float height = Padding().Vertical() + SpaceFor(1, rows);
    SetLayoutInput(1, height, height, -1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    // The columns may depend on the height, which is not known yet; the children need only their widths for now.
    for (int i = 0; i < CountOf(LayoutChildren()); ++i) Ref(LayoutChildren()[i])->SetSizeAlong(0, m_cellSize.x);
}

void GridLayoutGroup::SetLayoutVertical() {
    const int main = m_startAxis == GridAxis::Horizontal ? 0 : 1;
    // Capping at the number of children makes the block only as long as its filled cells, so that
    // two children in a room for five are still aligned as two. It also bounds the unlimited
    // result of `CellsAlong`.
    const int perLine = Clamp(CellsAlong(main), 1, std::max(CountOf(LayoutChildren()), 1));
    glm::ivec2 cells;
    cells[main] = perLine;
    cells[1 - main] = LinesFor(perLine);
    const Vector2 start(StartOffset(0, SpaceFor(0, cells.x)), StartOffset(1, SpaceFor(1, cells.y)));

    for (int i = 0; i < CountOf(LayoutChildren()); ++i) {
        glm::ivec2 cell;
        cell[main] = i % perLine;
        cell[1 - main] = i / perLine;
        // Mirroring the column index makes filling begin at the right: in 3 columns, child 0 goes
        // to column 2.
        if (m_startCorner == GridCorner::UpperRight || m_startCorner == GridCorner::LowerRight) {
            cell.x = cells.x - 1 - cell.x;
        }
        if (m_startCorner == GridCorner::LowerLeft || m_startCorner == GridCorner::LowerRight) {
            cell.y = cells.y - 1 - cell.y;
        }
        const Vector2 inset = start + (m_cellSize + m_spacing) * Vector2(cell);
        const Ref<RectTransform> child = LayoutChildren()[i];
        // Both axes are set here, as the horizontal pass gave the children only their widths.
        for (int axis = 0; axis < 2; ++axis) child->SetInsetAndSize(axis, inset[axis], m_cellSize[axis]);
    }
}

}  // namespace Brask::Engine
