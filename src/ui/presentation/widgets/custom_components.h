#pragma once

#include "engine/canvas/canvas_scaler.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/layout_groups.h"
#include "engine/canvas/scroll_view.h"

// Small components that fit the engine's widgets to phones and tablets.

namespace Brask {

BRASK_ENUM(MatchDimensionSelection, MatchWidth, MatchHeight);

/// Fills the screen with one dimension of the reference resolution, for as long as the other (the flex dimension)
/// stays within its bounds. The bounds are in reference units, and always include the reference itself.
class BoundedCanvasScaler final : public Engine::CanvasScaler {
public:
    static void Describe(Fields<BoundedCanvasScaler>& fields);

    float MinFlexSize() const { return m_minFlexSize; }
    void SetMinFlexSize(float size) { m_minFlexSize = std::min(size, FlexReferenceResolution()); }
    float MaxFlexSize() const { return m_maxFlexSize; }
    void SetMaxFlexSize(float size) { m_maxFlexSize = std::max(size, FlexReferenceResolution()); }
    float MatchedReferenceResolution() const { return ReferenceResolution[MatchedAxis()]; }
    float FlexReferenceResolution() const { return ReferenceResolution[1 - MatchedAxis()]; }

    float ScaleForScreen(const Vector2& screenSize) const override;

    MatchDimensionSelection MatchDimension = MatchDimensionSelection::MatchWidth;

private:
    int MatchedAxis() const { return MatchDimension == MatchDimensionSelection::MatchWidth ? 0 : 1; }
    void OnEnable() override;

    float m_minFlexSize = 0;
    float m_maxFlexSize = 0;
};

/// Scrolls a view until an item of its content is in the middle of the visible area.
class CenterScrollRectOnChild final : public Engine::Component {
public:
    static void Describe(Fields<CenterScrollRectOnChild>& fields);
    /// The world position of a rectangle's centre.
    static Vector3 GetWidgetWorldPoint(const Engine::RectTransform& widget);
    static Vector3 GetWorldPointInWidget(const Engine::RectTransform& widget, const Vector3& worldPoint);

    void CenterOnContentChild(int childIndex);
    /// An axis along which the content has no room to move is left alone.
    void CenterOnItem(const Ref<Engine::RectTransform>& item);

    Ref<Engine::ScrollView> ScrollView;
    /// The visible area.
    Ref<Engine::RectTransform> MaskTransform;
};

/// Makes a touch a drag once it has moved a tenth of an inch.
class DragThresholdController final : public Engine::Component {
public:
    static void Describe(Fields<DragThresholdController>& fields);
    /// In pixels.
    static float UI_DRAG_DISTANCE_THRESHOLD();

    Ref<Engine::EventSystem> EventSystem;

private:
    void OnWake() override;
};

/// Scales the drag threshold of the event system on its object with the screen's density, once it starts; a screen
/// that reports no density leaves the threshold as it is.
class HighDPIDragCorrector final : public Engine::Component {
public:
    static void Describe(Fields<HighDPIDragCorrector>& fields);

    /// In pixels, at `BasePpi`.
    int BaseThreshold = 6;
    int BasePpi = 210;

private:
    void OnStart() override;
};

/// A grid whose cells always divide its rectangle into so many columns and rows.
class ProportionalGridLayoutGroup final : public Engine::GridLayoutGroup {
public:
    static void Describe(Fields<ProportionalGridLayoutGroup>& fields);

    int NumColumns = 3;
    int NumRows = 2;

private:
    void OnStart() override;
    void OnRectSizeChanged() override;
    void UpdateCellSize();

    bool m_hasStarted = false;
};

/// Catches touches and draws nothing.
class Touchable final : public Engine::Graphic {
private:
    void OnWake() override;
    void BuildMesh(Engine::QuadMesh& mesh) override;
};

}  // namespace Brask
