/*
 * Narrows the recycling scroll rect to a single axis, which the two final classes choose through
 * the constructor. Code for both directions is shared by indexing vectors with that axis, and with
 * 1 minus it for the direction across.
 */
#pragma once

#include "ui/presentation/widgets/flexible_scroll_rect.h"

namespace Brask {

/// A `FlexibleScrollRect` along one axis. It reads the geometry of its content's layout group once, when it wakes.
class FlexibleScrollList : public FlexibleScrollRect {
public:
    void OffsetView(float offsetAmount) override;
    float GetScrollItemSizeInScrollDimension(const IScrollListItem& item) const override;

protected:
    /// 0 for x, 1 for y.
    explicit FlexibleScrollList(int axis) : m_axis(axis) {}

    void ResetContentPosition() override;
    void ResetContentSize() override;
    // Grid cells have a set size, so grid items can go into the content without waiting to be
    // measured.
    bool AreItemSizesDynamic() const override { return !m_isGridLayout; }
    float GetScrollDimensionPivot() const override;
    void OnBoundsUpdated(const Engine::Bounds& viewBounds, const Engine::Bounds& contentBounds) override;
    void OnWake() override;

private:
    bool IsVertical() const { return m_axis == 1; }

    // Used as a vector index, so it must be 0 or 1.
    int m_axis;
    bool m_isGridLayout = false;
    bool m_isFlexibleGrid = false;
    Vector2 m_gridCellSize{0};
    // Only the scroll axis is filled in for a linear layout; a grid sets both.
    Vector2 m_spacing{0};
    // Starts at a value that no frame number takes, so the first update is not skipped.
    int m_lastBoundsUpdatedFrame = INT32_MIN;
};

class FlexibleHorizontalScrollList final : public FlexibleScrollList {
public:
    FlexibleHorizontalScrollList() : FlexibleScrollList(0) {}
};

class FlexibleVerticalScrollList final : public FlexibleScrollList {
public:
    FlexibleVerticalScrollList() : FlexibleScrollList(1) {}
};

}  // namespace Brask
