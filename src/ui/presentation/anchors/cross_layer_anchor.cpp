/*
 * Lets an element on one UI layer follow a point on another. CrossLayerAnchorPoint measures its
 * position, angles, scale and size against its own layer and raises events for what changed;
 * CrossLayerAnchor subscribes to them and applies the values against the layer that contains it.
 * Because the values are relative, the two layers may differ in size, place and scale.
 * SetAnchorPoint joins the two and requests a refresh, so a new follower gets the present values
 * on the point's next late frame even if nothing moved.
 */
#include "ui/presentation/anchors/cross_layer_anchor.h"

#include "core/fields.h"
#include "engine/math/vector.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/layers/layer_content.h"
#include "ui/presentation/layers/ui_layer.h"

namespace Brask {
namespace {

/// Component by component. A collapsed divisor gives 0, which keeps infinities out of the transforms.
template <class V>
V Ratio(const V& value, const V& divisor) {
    V result(0);
    for (int i = 0; i < V::length(); ++i) {
        if (divisor[i] != 0) result[i] = value[i] / divisor[i];
    }
    return result;
}

/// Records the value if it is to be sent, and tells whether it is.
template <class V>
bool RecordForSending(V& lastSent, const V& value, bool evenIfUnchanged) {
    // The comparison is with the value last sent, not last measured, so a slow drift in steps too
    // small to notice adds up until it is sent.
    if (!evenIfUnchanged && Engine::NearlyEqual(lastSent, value)) return false;
    lastSent = value;
    return true;
}

}  // namespace

// Returns true only if the content differs from the one remembered and already has a layer. A
// second call with the same content returns false.
bool LayerRelativeElement::FindLayerContent() {
    const auto content = LayerContent::TryGetLayerContent(GetSceneObject());
    const bool isNew = content != m_containingLayerContent.Lock();
    m_containingLayerContent = content;
    const auto layer = content ? content->ContainingLayer() : nullptr;
    if (!layer) return false;
    m_layerRect = Engine::RectTransform::Of(layer->GetSceneObject());
    return isNew;
}

bool LayerRelativeElement::HasLayerContent() const {
    return static_cast<bool>(m_containingLayerContent);
}

Ref<Engine::RectTransform> LayerRelativeElement::LayerRect() {
    // Catches up when the content had no layer at the time of FindLayerContent, and looks again if
    // the remembered rectangle is gone.
    if (!m_layerRect && m_containingLayerContent) {
        if (const auto layer = m_containingLayerContent->ContainingLayer()) {
            m_layerRect = Engine::RectTransform::Of(layer->GetSceneObject());
        }
    }
    return m_layerRect.Lock();
}

// An immediate refresh sends position, rotation and scale now and cancels a pending one. Size and
// active state go out only with the deferred kind, in OnLateFrame.
void CrossLayerAnchorPoint::RequestRefresh(bool immediate) {
    m_refreshRequested = !immediate;
    if (immediate) SendPose(true);
}

Vector3 CrossLayerAnchorPoint::GetLocalPositionRelativeToLayer() {
    const auto layer = LayerRect();
    return layer ? layer->InverseTransformPoint(GetTransform()->Position()) : Vector3(0);
}

Vector3 CrossLayerAnchorPoint::GetEulerAnglesRelativeToLayer() {
    const auto layer = LayerRect();
    // Angles are subtracted axis by axis, and OnPointRotated adds them back the same way: a point
    // at 30 on a layer at 10 sends 20, which puts a follower on a layer at 90 at 110.
    return layer ? GetTransform()->EulerAngles() - layer->EulerAngles() : Vector3(0);
}

Vector3 CrossLayerAnchorPoint::GetScaleRelativeToLayer() {
    const auto layer = LayerRect();
    return layer ? Ratio(GetTransform()->WorldScale(), layer->WorldScale()) : Vector3(0);
}

void CrossLayerAnchorPoint::OnStart() {
    if (FindLayerContent()) SendPose(true);
    if (HasLayerContent()) GetRectTransform()->SetHasChanged(false);
}

void CrossLayerAnchorPoint::OnLateFrame() {
    // The flag is cleared before any event is raised, so a refresh requested by a listener
    // survives until the next frame.
    const bool isRefresh = std::exchange(m_refreshRequested, false);
    // Size is compared by value every frame and does not depend on the transform's changed flag,
    // which gates only the pose.
    SendSize(isRefresh);
    if (isRefresh || GetTransform()->HasChanged()) SendPose(isRefresh);
    if (isRefresh) (GetSceneObject()->ActiveSelf() ? AnchorPointEnabled : AnchorPointDisabled).Raise();
}

void CrossLayerAnchorPoint::SendPose(bool evenIfUnchanged) {
    // Keeps the point alive while its listeners run.
    const Ref self(this);
    const auto rect = GetRectTransform();
    if (!rect) return;
    // Cleared before the events, so that a move made by a listener still counts as a change on the
    // next frame.
    rect->SetHasChanged(false);
    const auto layer = LayerRect();
    if (!layer) return;

    // Without listeners nothing is measured or recorded, so the last sent value stays what
    // listeners really received. The same holds for rotation and scale.
    if (AnchorPointPositionUpdated.HasListeners() &&
        RecordForSending(m_currentRelativePosition, GetLocalPositionRelativeToLayer(), evenIfUnchanged)) {
        // On a layer of 1920 by 1080 with pivot (0.5, 0.5), a local position of (480, -270) gives
        // (0.25, -0.25) plus the pivot, which is (0.75, 0.25). Points outside the layer fall
        // outside 0 to 1, as nothing is clamped. The depth is sent unnormalized.
        const Vector2 normalized = Ratio(Vector2(m_currentRelativePosition), layer->Size()) + layer->Pivot();
        AnchorPointPositionUpdated.Raise(normalized, m_currentRelativePosition.z, rect->Pivot());
    }
    if (AnchorPointRotationUpdated.HasListeners() &&
        RecordForSending(m_currentRelativeEulerAngles, GetEulerAnglesRelativeToLayer(), evenIfUnchanged)) {
        AnchorPointRotationUpdated.Raise(m_currentRelativeEulerAngles);
    }
    if (AnchorPointScaleUpdated.HasListeners() &&
        RecordForSending(m_currentRelativeScale, GetScaleRelativeToLayer(), evenIfUnchanged)) {
        AnchorPointScaleUpdated.Raise(m_currentRelativeScale);
    }
}

void CrossLayerAnchorPoint::SendSize(bool evenIfUnchanged) {
    if (AnchorPointRectUpdated.HasListeners() && LayerRect() &&
        RecordForSending(m_currentRectSize, GetRectTransform()->Size(), evenIfUnchanged)) {
        AnchorPointRectUpdated.Raise(m_currentRectSize);
    }
}

void CrossLayerAnchor::Describe(Fields<CrossLayerAnchor>& fields) {
    using Self = CrossLayerAnchor;
    fields.Base<Component>()
        .Add("MatchTransform", &Self::m_matchTransform)
        .Add("AdjustScaleInsteadOfRect", &Self::AdjustScaleInsteadOfRect)
        .Add("MatchActive", &Self::m_matchActive)
        .Add("DestroyWhenAnchorPointIsDestroyed", &Self::DestroyWhenAnchorPointIsDestroyed)
        .Add("ChildContent", &Self::ChildContent);
}

// Null only detaches, leaving the element in its last pose. The original size is recorded here as
// well as in OnStart because a point may be set before the start, and OnPointResized needs that
// size.
void CrossLayerAnchor::SetAnchorPoint(const Ref<CrossLayerAnchorPoint>& point) {
    Unhook();
    if (!point) return;
    RecordOriginalSize();
    if (!HasLayerContent()) Reorient();
    // Must precede Subscribe, which reads the point to hook from here.
    m_anchorPoint = point;
    Subscribe();
    point->RequestRefresh(false);
}

void CrossLayerAnchor::SetShouldMatchTransform(bool match) {
    // Hooks again only on a real change. No refresh is requested, so after switching on, the first
    // values come when the point next sends some.
    if (std::exchange(m_matchTransform, match) != match) Subscribe();
}

void CrossLayerAnchor::SetShouldMatchActive(bool match) {
    if (std::exchange(m_matchActive, match) != match) Subscribe();
}

void CrossLayerAnchor::Reorient() {
    FindLayerContent();
}

void CrossLayerAnchor::OnStart() {
    RecordOriginalSize();
    Reorient();
    DetectParticleEffects();
}

void CrossLayerAnchor::DetectParticleEffects() {
    const auto effects = GetComponentsInChildren<Engine::ParticleSystem>(Engine::Include::ActiveOnly);
    // An anchor without effects keeps what it found before.
    if (effects.empty()) return;
    m_particleEffects.clear();
    m_particleEffects.reserve(effects.size());
    for (const auto& effect : effects) {
        const auto placement = effect->GetTransform();
        m_particleEffects.push_back({placement, placement->LocalScale()});
    }
    // The newly found effects have not yet been given the anchor's scale.
    if (AnchorPoint()) ApplyScale();
}

void CrossLayerAnchor::RecordOriginalSize() {
    // The first call wins. Sizes set later by OnPointResized must not replace it, or the scale
    // factors would be measured against an already adjusted rectangle.
    if (!m_originalRectSize) m_originalRectSize = GetRectTransform()->Size();
}

void CrossLayerAnchor::Subscribe() {
    using Self = CrossLayerAnchor;
    // Starting from an empty set lets this run repeatedly without doubling handlers. Destruction
    // is followed whatever the two match settings are.
    m_pointSubscriptions.Clear();
    const auto point = AnchorPoint();
    if (!point) return;
    if (m_matchTransform) {
        m_pointSubscriptions.Add(point->AnchorPointPositionUpdated, Bind(this, &Self::OnPointMoved));
        m_pointSubscriptions.Add(point->AnchorPointRotationUpdated, Bind(this, &Self::OnPointRotated));
        m_pointSubscriptions.Add(point->AnchorPointScaleUpdated, Bind(this, &Self::OnPointScaled));
        m_pointSubscriptions.Add(point->AnchorPointRectUpdated, Bind(this, &Self::OnPointResized));
    }
    if (m_matchActive) {
        m_pointSubscriptions.Add(point->AnchorPointEnabled, Bind(this, &Self::OnPointEnabled));
        m_pointSubscriptions.Add(point->AnchorPointDisabled, Bind(this, &Self::OnPointDisabled));
    }
    m_pointSubscriptions.Add(point->AnchorPointDestroyed, Bind(this, &Self::OnPointDestroyed));
}

void CrossLayerAnchor::Unhook() {
    m_pointSubscriptions.Clear();
    m_anchorPoint = nullptr;
}

void CrossLayerAnchor::ApplyScale() {
    const auto parent = GetTransform()->Parent();
    const Vector3 worldScale = m_baseScale * m_scaleAdjustmentDueToRect;
    // The wanted world scale is divided by the parent's. With a base scale of 2, an adjustment of
    // 0.5 and a parent at 4, the world scale is 1 and the local scale 0.25; an effect with
    // original scale 3 is set to 0.75.
    const Vector3 localScale = parent ? Ratio(worldScale, parent->WorldScale()) : worldScale;
    GetTransform()->SetLocalScale(localScale);
    // Effects do not follow their parents' scale, so each is scaled with the anchor by hand.
    for (const auto& effect : m_particleEffects) {
        if (const auto placement = effect.Placement.Lock()) placement->SetLocalScale(effect.OriginalScale * localScale);
    }
}

void CrossLayerAnchor::OnPointMoved(const Vector2& normalizedPosition, float relativeZPosition,
                                    const Vector2& pivotPoint) {
    const auto layer = LayerRect();
    if (!layer) return;
    const auto rect = GetRectTransform();
    rect->SetPivot(pivotPoint);
    // Reverses the point's normalization for this layer: (0.75, 0.25) on a layer of 800 by 600
    // with pivot (0.5, 0.5) becomes (200, -150). The point's pivot is taken over too, so both
    // rectangles lie the same way around the position.
    const Vector3 onLayer((normalizedPosition - layer->Pivot()) * layer->Size(), relativeZPosition);
    rect->SetPosition(layer->TransformPoint(onLayer));
    AnchorPositionUpdated.Raise(this);
}

void CrossLayerAnchor::OnPointRotated(const Vector3& relativeAngles) {
    const auto layer = LayerRect();
    if (!layer) return;
    GetTransform()->SetEulerAngles(layer->EulerAngles() + relativeAngles);
    AnchorRotationUpdated.Raise(this);
}

void CrossLayerAnchor::OnPointScaled(const Vector3& relativeScale) {
    const auto layer = LayerRect();
    if (!layer) return;
    // Kept apart from the factor due to size, so that either can change without losing the other.
    m_baseScale = layer->WorldScale() * relativeScale;
    ApplyScale();
    AnchorScaleUpdated.Raise(this);
}

void CrossLayerAnchor::OnPointResized(const Vector2& size) {
    if (!LayerRect()) return;
    if (AdjustScaleInsteadOfRect) {
        // The smaller factor is used on all axes, which keeps the proportions and fits the element
        // inside the point's size: an original 100 by 50 against 200 by 75 gives factors 2 and
        // 1.5, so 1.5. The original size is present because SetAnchorPoint records it before
        // subscribing.
        const Vector2 factors = Ratio(size, *m_originalRectSize);
        m_scaleAdjustmentDueToRect = Vector3(std::min(factors.x, factors.y));
        ApplyScale();
    } else {
        m_scaleAdjustmentDueToRect = Vector3(1);
        GetRectTransform()->SetSizeDelta(size);
    }
    AnchorRectUpdated.Raise(this);
}

void CrossLayerAnchor::OnPointEnabled() {
    // Switches only the child content; the anchor's own object keeps its active state.
    if (ChildContent) ChildContent->SetActive(true);
}

void CrossLayerAnchor::OnPointDisabled() {
    if (ChildContent) ChildContent->SetActive(false);
}

void CrossLayerAnchor::OnPointDestroyed() {
    // Detaches first, so an anchor that is not destroyed with its point simply stays in its last
    // pose.
    Unhook();
    if (DestroyWhenAnchorPointIsDestroyed) Engine::Destroy(GetSceneObject());
}

}  // namespace Brask
