/*
 * Adapts canvas scale, drag thresholds, grid cells and scroll position to the size and density of
 * the screen. The components do not depend on one another: they do their work when they wake,
 * start, are enabled or change size, except for the centring of a scroll view, which happens on
 * request. The values they work from are fields listed in Describe.
 */
#include "ui/presentation/widgets/custom_components.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/canvas/quad_mesh.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/input/pointer_data.h"

namespace Brask {

using Engine::RectTransform;

void BoundedCanvasScaler::Describe(Fields<BoundedCanvasScaler>& fields) {
    fields.Base<CanvasScaler>()
        .Add("MatchDimension", &BoundedCanvasScaler::MatchDimension)
        .Add("MinFlexSize", &BoundedCanvasScaler::m_minFlexSize)
        .Add("MaxFlexSize", &BoundedCanvasScaler::m_maxFlexSize);
}

// Scales by the matched dimension until the flex one leaves its bounds, then by the bound that was
// crossed. With a 1080 x 1920 reference, width matched and a minimum of 1600, a 1080 x 1440 screen
// has scale 1 but 1440 < 1600, so the result is 1440 / 1600 = 0.9. At a bound both formulas agree,
// so the scale does not jump.
float BoundedCanvasScaler::ScaleForScreen(const Vector2& screenSize) const {
    const float flexPixels = screenSize[1 - MatchedAxis()];
    const float scale = screenSize[MatchedAxis()] / MatchedReferenceResolution();
    if (flexPixels < m_minFlexSize * scale) return flexPixels / m_minFlexSize;
    if (flexPixels > m_maxFlexSize * scale) return flexPixels / m_maxFlexSize;
    return scale;
}

void BoundedCanvasScaler::OnEnable() {
    ScaleMode = Engine::CanvasScaleMode::ScaleWithScreenSize;
    MatchMode = Engine::ScreenMatchMode::MatchWidthOrHeight;
    // Describe exposes the raw members, which skips the setters. Passing them through here widens
    // the bounds to include the reference; a maximum left at 0 would otherwise become a divisor in
    // ScaleForScreen.
    SetMaxFlexSize(m_maxFlexSize);
    SetMinFlexSize(m_minFlexSize);
    CanvasScaler::OnEnable();
}

void CenterScrollRectOnChild::Describe(Fields<CenterScrollRectOnChild>& fields) {
    fields.Base<Component>()
        .Add("ScrollView", &CenterScrollRectOnChild::ScrollView)
        .Add("MaskTransform", &CenterScrollRectOnChild::MaskTransform)
        .Method("CenterOnContentChild", &CenterScrollRectOnChild::CenterOnContentChild);
}

Vector3 CenterScrollRectOnChild::GetWidgetWorldPoint(const RectTransform& widget) {
    // The rectangle's centre is relative to its pivot, so the sum lies in the parent's space;
    // without a parent that space is the world.
    const Vector3 center = widget.LocalPosition() + Vector3(widget.GetRect().Center(), 0);
    const auto parent = widget.Parent();
    return parent ? parent->TransformPoint(center) : center;
}

Vector3 CenterScrollRectOnChild::GetWorldPointInWidget(const RectTransform& widget, const Vector3& worldPoint) {
    return widget.InverseTransformPoint(worldPoint);
}

void CenterScrollRectOnChild::CenterOnContentChild(int childIndex) {
    CenterOnItem(ScrollView->Content()->GetChild(childIndex).As<RectTransform>());
}

void CenterScrollRectOnChild::CenterOnItem(const Ref<RectTransform>& item) {
    const auto view = ScrollView->GetRectTransform();
    // Both centres are brought into the view's space, so that their difference is in the same
    // units as the travel below.
    const Vector3 distance = GetWorldPointInWidget(*view, GetWidgetWorldPoint(*MaskTransform)) -
                             GetWorldPointInWidget(*view, GetWidgetWorldPoint(*item));
    const Vector2 travel = ScrollView->Content()->Size() - view->Size();

    Vector2 position = ScrollView->NormalizedPosition();
    // Normalized position runs from 0 to 1 over the travel. With content 1000 wide in a view of
    // 400, an item 150 right of the middle gives a distance of -150, and the position rises by 150
    // / 600 = 0.25.
    if (ScrollView->Horizontal() && travel.x > 0) position.x -= distance.x / travel.x;
    if (ScrollView->Vertical() && travel.y > 0) position.y -= distance.y / travel.y;
    // An item near the end of the content stops short of the middle rather than pulling the
    // content out of the view.
    if (ScrollView->GetMovementType() != Engine::MovementType::Unrestricted) position = glm::clamp(position, 0.f, 1.f);
    ScrollView->SetNormalizedPosition(position);
}

void DragThresholdController::Describe(Fields<DragThresholdController>& fields) {
    fields.Base<Component>().Add("EventSystem", &DragThresholdController::EventSystem);
}

float DragThresholdController::UI_DRAG_DISTANCE_THRESHOLD() {
    // At 320 dots per inch this is 32 pixels.
    return InputConstants::SCREEN_DPI() * 0.1f;
}

void DragThresholdController::OnWake() {
    EventSystem->SetPixelDragThreshold(ToInt(UI_DRAG_DISTANCE_THRESHOLD()));
}

void HighDPIDragCorrector::Describe(Fields<HighDPIDragCorrector>& fields) {
    fields.Base<Component>()
        .Add("BaseThreshold", &HighDPIDragCorrector::BaseThreshold)
        .Add("BasePpi", &HighDPIDragCorrector::BasePpi);
}

void HighDPIDragCorrector::OnStart() {
    // A screen that reports no density keeps the event system's own threshold: scaled from 0 it would be 0, and every
    // touch would start a drag before it could be a tap.
    const int dpi = ToInt(Engine::Screen::Dpi());
    if (dpi <= 0) return;
    if (const auto events = GetComponent<Engine::EventSystem>()) {
        // Multiplied before dividing, to keep the ratio in whole numbers: at 420 dots per inch the
        // defaults give 6 * 420 / 210 = 12 pixels.
        events->SetPixelDragThreshold(Divide(BaseThreshold * dpi, BasePpi));
    }
}

void ProportionalGridLayoutGroup::Describe(Fields<ProportionalGridLayoutGroup>& fields) {
    fields.Base<GridLayoutGroup>()
        .Add("NumColumns", &ProportionalGridLayoutGroup::NumColumns)
        .Add("NumRows", &ProportionalGridLayoutGroup::NumRows);
}

void ProportionalGridLayoutGroup::OnStart() {
    SetConstraint(Engine::GridConstraint::Flexible);
    m_hasStarted = true;
    UpdateCellSize();
}

void ProportionalGridLayoutGroup::OnRectSizeChanged() {
    GridLayoutGroup::OnRectSizeChanged();
    // Size changes that arrive before the start are left to OnStart, which computes the cells
    // itself.
    if (m_hasStarted) UpdateCellSize();
}

void ProportionalGridLayoutGroup::UpdateCellSize() {
    // Counts below 1 are taken as 1, which keeps the division below from dividing by 0.
    const Vector2 cells(std::max(NumColumns, 1), std::max(NumRows, 1));
    const Vector2 gaps = glm::max((cells - 1.0f) * Spacing(), 0.0f);
    const Vector2 padding(Padding().Horizontal(), Padding().Vertical());
    // A 620 x 410 rectangle with 3 columns, 2 rows, spacing 10 and no padding has gaps of 20 and
    // 10, so its cells are 600 / 3 by 400 / 2, or 200 x 200.
    SetCellSize((GetRectTransform()->Size() - (gaps + padding)) / cells);
}

void Touchable::OnWake() {
    Graphic::OnWake();
    SetRaycastTarget(true);
}

void Touchable::BuildMesh(Engine::QuadMesh& mesh) {
    // An empty mesh draws nothing; touches are caught through the raycast target set on waking.
    mesh.Clear();
}

}  // namespace Brask
