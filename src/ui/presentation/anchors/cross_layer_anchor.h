#pragma once

#include <optional>
#include <vector>

#include "core/delegate.h"
#include "engine/canvas/rect_transform.h"

// An anchor on one UI layer follows an anchor point on another. The layers may differ in size, scale, rotation and
// camera, so everything that passes between the two is relative to the layer.

namespace Brask {

class LayerContent;

/// An element that knows the rectangle of the UI layer that it is on.
class LayerRelativeElement : public Engine::UIComponent {
protected:
    /// Looks for the nearest layer content. True when that is a new one, and on a layer.
    bool FindLayerContent();
    bool HasLayerContent() const;
    /// Null while no layer is known.
    Ref<Engine::RectTransform> LayerRect();

private:
    WeakRef<LayerContent> m_containingLayerContent;
    WeakRef<Engine::RectTransform> m_layerRect;
};

/// The leader: after each frame it reports what changed about its place on its layer.
class CrossLayerAnchorPoint : public LayerRelativeElement {
public:
    /// The position as fractions of the layer, the depth in the layer's units, and the point's pivot.
    using AnchorPointPositionDelegate = Event<const Vector2&, float, const Vector2&>;

    /// Has everything sent again after this frame; or, if `immediate`, the pose at once.
    void RequestRefresh(bool immediate);

    // These are zero while no layer is known.
    Vector3 GetLocalPositionRelativeToLayer();
    Vector3 GetEulerAnglesRelativeToLayer();
    Vector3 GetScaleRelativeToLayer();

    AnchorPointPositionDelegate AnchorPointPositionUpdated;
    Event<const Vector3&> AnchorPointRotationUpdated;
    Event<const Vector3&> AnchorPointScaleUpdated;
    Event<const Vector2&> AnchorPointRectUpdated;
    Event<> AnchorPointEnabled;
    Event<> AnchorPointDisabled;
    Event<> AnchorPointDestroyed;

protected:
    void OnStart() override;
    void OnEnable() override { AnchorPointEnabled.Raise(); }
    void OnDisable() override { AnchorPointDisabled.Raise(); }
    void OnDestroy() override { AnchorPointDestroyed.Raise(); }

private:
    void OnLateFrame() override;
    void SendPose(bool evenIfUnchanged);
    void SendSize(bool evenIfUnchanged);

    bool m_refreshRequested = false;
    Vector3 m_currentRelativePosition{0};
    Vector3 m_currentRelativeEulerAngles{0};
    Vector3 m_currentRelativeScale{0};
    Vector2 m_currentRectSize{0};
};

/// The follower: it takes the same place on its own layer as its point has on the point's.
class CrossLayerAnchor : public LayerRelativeElement {
public:
    static void Describe(Fields<CrossLayerAnchor>& fields);

    /// Null unpairs it.
    void SetAnchorPoint(const Ref<CrossLayerAnchorPoint>& point);
    Ref<CrossLayerAnchorPoint> AnchorPoint() const { return m_anchorPoint.Lock(); }
    bool HasAnchorPoint() const { return static_cast<bool>(AnchorPoint()); }
    /// Finds its layer again, after it was moved to another.
    void Reorient();

    /// Whether it follows its point's place, turn, scale and size. A change takes effect from the point's next report.
    bool ShouldMatchTransform() const { return m_matchTransform; }
    void SetShouldMatchTransform(bool match);
    /// Whether its content is switched on and off with its point. A change likewise.
    bool ShouldMatchActive() const { return m_matchActive; }
    void SetShouldMatchActive(bool match);
    const Ref<Engine::SceneObject>& GetChildContent() const { return ChildContent; }

    /// Follows the point's size by scaling evenly.
    bool AdjustScaleInsteadOfRect = false;
    bool DestroyWhenAnchorPointIsDestroyed = true;
    /// What is switched on and off with the point.
    Ref<Engine::SceneObject> ChildContent;

    Event<const Ref<CrossLayerAnchor>&> AnchorPositionUpdated;
    Event<const Ref<CrossLayerAnchor>&> AnchorRotationUpdated;
    Event<const Ref<CrossLayerAnchor>&> AnchorScaleUpdated;
    Event<const Ref<CrossLayerAnchor>&> AnchorRectUpdated;

protected:
    void OnStart() override;
    void OnDestroy() override { Unhook(); }

private:
    void RecordOriginalSize();
    void Subscribe();
    void Unhook();
    void ApplyScale();
    /// Records the active particle effects on the anchor and below, with their local scale.
    void DetectParticleEffects();

    void OnPointMoved(const Vector2& normalizedPosition, float relativeZPosition, const Vector2& pivotPoint);
    void OnPointRotated(const Vector3& relativeAngles);
    void OnPointScaled(const Vector3& relativeScale);
    void OnPointResized(const Vector2& size);
    void OnPointEnabled();
    void OnPointDisabled();
    void OnPointDestroyed();

    bool m_matchTransform = true;
    bool m_matchActive = true;
    WeakRef<CrossLayerAnchorPoint> m_anchorPoint;
    Subscriptions m_pointSubscriptions;
    Vector3 m_baseScale{1};
    Vector3 m_scaleAdjustmentDueToRect{1};
    std::optional<Vector2> m_originalRectSize;
    struct ParticleEffectScale {
        WeakRef<Engine::Transform> Placement;
        Vector3 OriginalScale{1};
    };
    std::vector<ParticleEffectScale> m_particleEffects;
};

}  // namespace Brask
