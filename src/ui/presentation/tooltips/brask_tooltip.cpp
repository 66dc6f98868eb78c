#include "ui/presentation/tooltips/brask_tooltip.h"

#include "core/fields.h"
#include "engine/canvas/canvas_group.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/layers/ui_layer.h"

namespace Brask {
namespace {

constexpr int WORLD_CORNER_TOPLEFT_INDEX = 1;
constexpr int WORLD_CORNER_BOTTOMRIGHT_INDEX = 3;

/// The move that brings a box inside another. Of two edges outside, the left or the top one wins.
Vector2 ShiftToFit(const std::array<Vector3, 4>& box, const std::array<Vector3, 4>& limits) {
    const Vector3 topLeft = limits[WORLD_CORNER_TOPLEFT_INDEX] - box[WORLD_CORNER_TOPLEFT_INDEX];
    const Vector3 bottomRight = limits[WORLD_CORNER_BOTTOMRIGHT_INDEX] - box[WORLD_CORNER_BOTTOMRIGHT_INDEX];
    return {topLeft.x > 0 ? topLeft.x : std::min(bottomRight.x, 0.0f),
            topLeft.y < 0 ? topLeft.y : std::max(bottomRight.y, 0.0f)};
}

}  // namespace

void BraskTooltip::Describe(Fields<BraskTooltip>& fields) {
    fields.Base<BraskPopup>().Add("TooltipAnchor", &BraskTooltip::TooltipAnchor);
}

void BraskTooltip::Initialize(const TooltipInitializeData& data) {
    AnchorPoint = data.AnchorPoint;
    GetBindingContainerImplementation()->SetRelativeKeyPrefix(data.DataKey);
    if (CanvasGroup) CanvasGroup->SetAlpha(0);
    m_contentTransform = Engine::RectTransform::Ensure(TooltipAnchor->GetChildContent());
    SetContentAnchors(data.TooltipLocation);
    TooltipAnchor->SetAnchorPoint(data.AnchorPoint);

    const auto layer = ContainingLayer();
    const auto layerRect = layer ? Engine::RectTransform::Of(layer->GetSceneObject()) : nullptr;
    if (!layerRect) return;
    m_layerWorldCorners = layerRect->WorldCorners();
    UpdateTooltipPosition(TooltipAnchor);
    m_showingSubscriptions.Add(TooltipAnchor->AnchorPositionUpdated, Bind(this, &BraskTooltip::UpdateTooltipPosition));
}

void BraskTooltip::CleanUp() {
    BraskPopup::CleanUp();
    // The anchor destroys itself with a point that goes while it follows it, and the body with it.
    if (TooltipAnchor) TooltipAnchor->SetAnchorPoint(nullptr);
    AnchorPoint = nullptr;
}

void BraskTooltip::SetContentAnchors(TooltipAnchorLocation location) {
    if (location < TooltipAnchorLocation::TopLeft || location > TooltipAnchorLocation::BottomRight) return;
    // The locations run row by row from the top left. The body touches the anchor with its opposite side.
    const int column = static_cast<int>(location) % 3;
    const int row = static_cast<int>(location) / 3;
    const Vector2 anchor = Vector2(column, 2 - row) * 0.5f;
    m_contentTransform->SetAnchorMin(anchor);
    m_contentTransform->SetAnchorMax(anchor);
    m_contentTransform->SetPivot(1.0f - anchor);
}

void BraskTooltip::UpdateTooltipPosition(const Ref<CrossLayerAnchor>& /*anchor*/) {
    m_contentTransform->SetAnchoredPosition(Vector2(0));
    const Vector2 shift = ShiftToFit(m_contentTransform->WorldCorners(), m_layerWorldCorners);
    if (shift != Vector2(0)) m_contentTransform->SetPosition(m_contentTransform->Position() + Vector3(shift, 0));
}

}  // namespace Brask
