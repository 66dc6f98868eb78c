#pragma once

#include "engine/canvas/layout.h"
#include "engine/text/text_format.h"

namespace Brask::Engine {

/// Room kept free along the edges of a rectangle.
struct Insets {
    static void Describe(Fields<Insets>& fields);

    float Horizontal() const { return Left + Right; }
    float Vertical() const { return Top + Bottom; }
    float Along(int axis) const { return axis == 0 ? Horizontal() : Vertical(); }
    bool operator==(const Insets&) const = default;

    float Left = 0;
    float Right = 0;
    float Top = 0;
    float Bottom = 0;
};

/// The base of components that arrange their children. Positions count from the left (axis 0) and the top (axis 1).
class LayoutGroup : public LayoutComponent, public ILayoutElement, public ILayoutGroup {
public:
    static void Describe(Fields<LayoutGroup>& fields);

    const Insets& Padding() const { return m_padding; }
    void SetPadding(const Insets& padding) { Change(m_padding, padding); }
    Alignment ChildAlignment() const { return m_childAlignment; }

    /// Collects `LayoutChildren`; overrides call it first.
    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return m_min.x; }
    float PreferredWidth() const override { return m_preferred.x; }
    float FlexibleWidth() const override { return m_flexible.x; }
    float MinHeight() const override { return m_min.y; }
    float PreferredHeight() const override { return m_preferred.y; }
    float FlexibleHeight() const override { return m_flexible.y; }

protected:
    /// The active children that do not ignore layout, as of the last horizontal input pass.
    const std::vector<Ref<RectTransform>>& LayoutChildren() const { return m_children; }
    /// Sets what the group reports as a layout element.
    void SetLayoutInput(int axis, float min, float preferred, float flexible);
    /// Where content of this size, not counting the padding, begins under the child alignment.
    float StartOffset(int axis, float requiredSpace) const;

    void OnDisable() override;
    void OnChildrenChanged() override;

private:
    Insets m_padding;
    Alignment m_childAlignment = Alignment::UpperLeft;
    Vector2 m_min{0};
    Vector2 m_preferred{0};
    Vector2 m_flexible{0};
    std::vector<Ref<RectTransform>> m_children;
};

/// Puts its children one after the other. Each gets its minimum size, then its preferred size as far as there is room,
/// then its flexible share of the rest. A child whose size is not controlled keeps its own.
class LinearLayoutGroup : public LayoutGroup {
public:
    static void Describe(Fields<LinearLayoutGroup>& fields);

    float Spacing() const { return m_spacing; }
    void SetSpacing(float spacing) { Change(m_spacing, spacing); }
    void SetControlChildHeight(bool control) { Change(m_controlHeight, control); }
    /// Makes every child flexible.
    void SetExpandChildWidth(bool expand) { Change(m_expandWidth, expand); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { Gather(1); }
    void SetLayoutHorizontal() override { Distribute(0); }
    void SetLayoutVertical() override { Distribute(1); }

protected:
    explicit LinearLayoutGroup(int mainAxis) : m_mainAxis(mainAxis) {}

private:
    struct Wish {
        float Min, Preferred, Flexible;
    };

    bool Controls(int axis) const { return axis == 0 ? m_controlWidth : m_controlHeight; }
    Wish WishOf(const Ref<RectTransform>& child, int axis) const;
    void Gather(int axis);
    void Distribute(int axis);
    void PlaceInCell(RectTransform& child, int axis, float start, float size) const;

    int m_mainAxis;
    float m_spacing = 0;
    bool m_controlWidth = true;
    bool m_controlHeight = true;
    bool m_expandWidth = false;
    bool m_expandHeight = false;
};

/// A row, from left to right.
class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(0) {}
};

/// A column, from top to bottom.
class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(1) {}
};

BRASK_ENUM(GridCorner, UpperLeft, UpperRight, LowerLeft, LowerRight);
BRASK_ENUM(GridAxis, Horizontal, Vertical);
BRASK_ENUM(GridConstraint, Flexible, FixedColumnCount, FixedRowCount);

/// Puts its children into cells of one size.
class GridLayoutGroup : public LayoutGroup {
public:
    static void Describe(Fields<GridLayoutGroup>& fields);

    const Vector2& CellSize() const { return m_cellSize; }
    void SetCellSize(const Vector2& size) { Change(m_cellSize, size); }
    const Vector2& Spacing() const { return m_spacing; }
    void SetSpacing(const Vector2& spacing) { Change(m_spacing, spacing); }
    void SetStartCorner(GridCorner corner) { Change(m_startCorner, corner); }
    /// The axis along which cells fill first.
    GridAxis StartAxis() const { return m_startAxis; }
    void SetStartAxis(GridAxis axis) { Change(m_startAxis, axis); }
    GridConstraint Constraint() const { return m_constraint; }
    void SetConstraint(GridConstraint constraint) { Change(m_constraint, constraint); }
    /// At least 1.
    int ConstraintCount() const { return std::max(m_constraintCount, 1); }
    void SetConstraintCount(int count) { Change(m_constraintCount, count); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    /// The columns (axis 0) or rows that the constraint or the rectangle allows.
    int CellsAlong(int axis) const;
    /// The lines that the children take at this many to a line.
    int LinesFor(int cellsPerLine) const;
    float SpaceFor(int axis, int cells) const;

    Vector2 m_cellSize{100};
    Vector2 m_spacing{0};
    GridCorner m_startCorner = GridCorner::UpperLeft;
    GridAxis m_startAxis = GridAxis::Horizontal;
    GridConstraint m_constraint = GridConstraint::Flexible;
    int m_constraintCount = 2;
};

}  // namespace Brask::Engine
