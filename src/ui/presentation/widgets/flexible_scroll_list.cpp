/*
 * Supplies the geometry that the recycling scroll rect needs along one axis. When the bounds
 * change, OnBoundsUpdated measures the room at both ends of the content and has UpdateItems add or
 * remove items, at most once a frame. If something changed, the layout is rebuilt and the bounds
 * are read again. OnWake must have read the layout group before that, since cell size and spacing
 * come from it.
 */
#include "ui/presentation/widgets/flexible_scroll_list.h"

#include "core/numbers.h"
#include "engine/canvas/layout_groups.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {
namespace {

Vector2 ZeroAlong(int axis, Vector2 vector) {
    vector[axis] = 0;
    return vector;
}

}  // namespace

void FlexibleScrollList::OffsetView(float offsetAmount) {
    // A positive amount moves the content up, or to the left in a horizontal list.
    ShiftContent(IsVertical() ? Vector2(0, offsetAmount) : Vector2(-offsetAmount, 0));
}

float FlexibleScrollList::GetScrollItemSizeInScrollDimension(const IScrollListItem& item) const {
    // One gap is counted with each item, so extents can be summed line by line.
    if (m_isGridLayout) return m_gridCellSize[m_axis] + m_spacing[m_axis];
    return (IsVertical() ? item.GetItemHeight() : item.GetItemWidth()) + m_spacing[m_axis];
}

void FlexibleScrollList::ResetContentPosition() {
    Content()->SetAnchoredPosition(ZeroAlong(m_axis, Content()->AnchoredPosition()));
}

void FlexibleScrollList::ResetContentSize() {
    Content()->SetSizeDelta(ZeroAlong(m_axis, Content()->SizeDelta()));
}

float FlexibleScrollList::GetScrollDimensionPivot() const {
    // Both axes are put on one scale: 1 is a pivot at the top or left, 0 at the bottom or right.
    return IsVertical() ? Content()->Pivot().y : 1 - Content()->Pivot().x;
}

void FlexibleScrollList::OnBoundsUpdated(const Engine::Bounds& viewBounds, const Engine::Bounds& contentBounds) {
    const int frame = Engine::Time::FrameNumber();
    // The frame is recorded only when items can be updated, so a blocked call does not use up the
    // frame's one update.
    if (!CanUpdateItems() || std::exchange(m_lastBoundsUpdatedFrame, frame) == frame) return;

    if (m_isFlexibleGrid) {
        const int across = 1 - m_axis;
        const float room = viewBounds.Size()[across] - m_gridCellSize[across];
        const float step = m_gridCellSize[across] + m_spacing[across];
        // The last cell needs no gap, hence the 1 added. A view 320 across with cells of 100 and
        // gaps of 10 gives 220 / 110 + 1 = 3.
        m_numFixedDimensionItems = step > 0 ? std::max(FloorToInt(room / step + 1), 1) : 1;
    }
    // Positive is room to fill, negative is content beyond the preload margin. A view top at 0, a
    // margin of 100 and a content top at 40 leave 60 to fill.
    const float highSpace = viewBounds.Max()[m_axis] + PreloadDistance - contentBounds.Max()[m_axis];
    const float lowSpace = contentBounds.Min()[m_axis] - viewBounds.Min()[m_axis] + PreloadDistance;
    // UpdateItems takes the top or left first: the high end of y, but the low end of x.
    if (IsVertical() ? UpdateItems(highSpace, lowSpace) : UpdateItems(lowSpace, highSpace)) {
        Engine::Layout::RebuildNow(Content());
        m_contentBounds = GetBounds();
    }
}

void FlexibleScrollList::OnWake() {
    using Engine::GridConstraint;
    SetHorizontal(!IsVertical());
    SetVertical(IsVertical());
    FlexibleScrollRect::OnWake();
    if (!Content()) return;

    if (const auto grid = Content()->GetComponent<Engine::GridLayoutGroup>()) {
        m_isGridLayout = true;
        m_isFlexibleGrid = grid->Constraint() == GridConstraint::Flexible;
        m_gridCellSize = grid->CellSize();
        m_spacing = grid->Spacing();
        // A fixed count matters only across the scroll direction; that is how many items share a
        // line.
        if (grid->Constraint() == (IsVertical() ? GridConstraint::FixedColumnCount : GridConstraint::FixedRowCount)) {
            m_numFixedDimensionItems = grid->ConstraintCount();
        }
    } else if (const auto list = Content()->GetComponent<Engine::LinearLayoutGroup>()) {
        m_spacing[m_axis] = list->Spacing();
    }
}

}  // namespace Brask
