#pragma once

#include "engine/canvas/layout_groups.h"

namespace Brask {

/// A grid in which a child spans as many cells as its own size needs. Children fill it from the top left. The main axis
/// is the one along which cells fill first.
class NonUniformGridLayoutGroup final : public Engine::GridLayoutGroup {
public:
    /// Where one element lies, in cells.
    struct GridCoordinates {
        int PosMain = 0;
        int PosSecondary = 0;
        int SizeMain = 0;
        int SizeSecondary = 0;
    };

    struct Projection {
        std::vector<GridCoordinates> Cells;
        int CellsPerLine = 0;
        int Lines = 0;
    };

    int CalculateCellsPerMainAxis() const;
    /// Where elements of these sizes would go.
    Projection GetProjectedLayoutForList(const std::vector<Ref<Engine::RectTransform>>& elements) const;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { ReportSize(1); }
    void SetLayoutHorizontal() override { PlaceChildren(0); }
    void SetLayoutVertical() override { PlaceChildren(1); }

private:
    int MainAxis() const { return StartAxis() == Engine::GridAxis::Horizontal ? 0 : 1; }
    int SpanAlong(int axis, float size) const;
    float RequiredSpace(int axis) const;
    void ReportSize(int axis);
    void PlaceChildren(int axis);

    Projection m_gridLayout;
};

}  // namespace Brask
