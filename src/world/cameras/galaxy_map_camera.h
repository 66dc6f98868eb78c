#pragma once

#include "contracts/world/i_galaxy_map_camera.h"
#include "core/delegate.h"
#include "engine/math/geometry.h"
#include "engine/scene/component.h"
#include "engine/scene/engine_object.h"

namespace Brask {

namespace Engine {
class Camera;
class Collider;
class SceneObject;
}  // namespace Engine
class IGalaxyMapNavigationState;
class PointerData;
class RuntimeEntity;

/// How the galaxy map's camera zooms, turns, shifts and tilts. Zoom values are the camera's local z.
class GalaxyMapSettings final : public Engine::Asset {
public:
    static void Describe(Fields<GalaxyMapSettings>& fields);

    float ZoomBoundaryFromNear = 20;
    float ZoomBoundaryFromMiddle = 20;
    float ZoomMinBounds = -215;
    float ZoomMidBounds = -160;
    float ZoomMaxBounds = -115;
    /// Local z per screen width of change in the fingers' distance.
    float ZoomMultiplier = 200;
    float TiltMin = -12;
    float TiltMax = 0;
    float MapTranslationYMin = -10;
    float MapTranslationYMax = 15;
    float MapRotationStart = 0;
    /// Yaw limits per unit of the camera's `Zoom`.
    float MapRotationStartMin = -25;
    float MapRotationStartMax = 25;
    /// Seconds for the map clock to run from 0 to 1.
    float LerpTime = 1.25f;
    /// Decay of the drag inertia per second.
    float VelocityRate = 0.5f;
};

/// The fixed factors of the galaxy map camera and rotator.
struct GalaxyMapConstants {
    static constexpr const char* GALAXY_MAP_LAYER = "GalaxyMap";
    static constexpr float DRAG_MIN_MOVE = 10;
    static constexpr float DRAG_MODIFIER = 0.05f;
    static constexpr float TILT_MODIFIER = 10;
    static constexpr float VEL_MODIFIER = 0.1f;
    static constexpr float MAP_RIGHT_ANGLE = 38;
    static constexpr float MAP_RIGHT_ANGLE_SPEED = 0.35f;
    static constexpr float FOCUS_Y_OFFSET = 3;
};

/// The galaxy map's clock: `TotalTime` runs from 0 to 1 over `LerpTime` and restarts when one finger lifts.
class GalaxyMapTime final : public Object {
public:
    explicit GalaxyMapTime(Ref<GalaxyMapSettings> settings) : m_galaxyMapSettings(std::move(settings)) {}

    void Update();
    void ResetTime() { m_currentLerpTime = 0; }
    float TotalTime() const { return m_totalTime; }

private:
    Ref<GalaxyMapSettings> m_galaxyMapSettings;
    float m_totalTime = 0;
    float m_currentLerpTime = 0;
};

/// The camera of the galaxy map: it zooms between three levels, and glides to a tapped sector. When the game lets go
/// of that sector otherwise than by a tap on the map (the back key on the sector's card), the camera goes back to the
/// level and distance it had when the sector was selected.
class GalaxyMapCamera final : public Engine::Component, public IGalaxyMapCamera {
public:
    BRASK_NESTED_ENUM(ZoomLevel, Selected, Near, Middle, Far);

    static void Describe(Fields<GalaxyMapCamera>& fields);

    static Ref<GalaxyMapCamera> Active();
    static bool IsActive() { return Active() != nullptr; }

    bool IsAnimating() const { return m_mapTime && m_mapTime->TotalTime() < 1; }
    /// Selects a sector from code, as a tap would.
    void SelectSectorByObject(const Ref<Engine::SceneObject>& object) override;
    /// Steps the selection back one level from code.
    void TAFDeselect() override;
    void SetZoomLevelBasedOnDistance();
    void UpdateZoomPercent();
    static float TouchDistanceToScreenPercentHorizontal(float distance);
    /// The pinch step alone.
    void UpdateDoublePointer(const PointerData& first, const PointerData& second);

    float Distance() const { return m_distance; }
    void SetDistance(float distance);
    const Ref<GalaxyMapTime>& MapTime() const { return m_mapTime; }
    const Ref<Engine::Transform>& CachedTransform() const { return m_cachedTransform; }

    Ref<GalaxyMapSettings> Settings;
    ZoomLevel CurrentZoomLevel = ZoomLevel::Far;
    /// A tap release selects nothing while it is set.
    bool FreezeFocus = false;
    Ref<Engine::Collider> LastColliderSelected;
    /// `ZoomMinBounds` over the distance: 1 when farthest, more when nearer.
    float Zoom = 1;

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void UpdateSinglePointer(const PointerData& pointer);
    bool UpdateFocusObject();
    void Reset();
    void ResetPrevious(const PointerData& first, const PointerData& second);
    void ApplyZoom(const PointerData& first, const PointerData& second);
    /// Moves the camera at once by that much local z, within the bounds, and restarts the map clock.
    void ZoomBy(float localZ);
    void ApplyCameraMovement();
    void UpdateFocusVector();
    void SelectOrDeselectSector(const Ref<Engine::SceneObject>& sector);
    /// Notes the framing to come back to once the sector about to be selected is let go.
    void KeepFramingBeforeSelection();
    void OnSelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& current);

    float m_distance = 0;
    float m_previousDistance = 0;
    Vector3 m_defaultLocalPosition{0};
    Ref<Engine::Camera> m_camera;
    float m_farClip = 1000;
    Ref<IGalaxyMapNavigationState> m_navigationState;
    int m_galaxyMapLayer = 0;
    Ref<GalaxyMapTime> m_mapTime;
    Ref<Engine::Transform> m_cachedTransform;
    ZoomLevel m_levelBeforeSelection = ZoomLevel::Far;
    float m_distanceBeforeSelection = 0;
    Subscriptions m_subscriptions;
};

/// On the yaw pivot of the galaxy map rig: horizontal drags turn the map, vertical ones shift it, two fingers moving
/// together tilt it, and it turns towards a selected sector.
class GalaxyMapRotator final : public Engine::Component {
public:
    static void Describe(Fields<GalaxyMapRotator>& fields);

    float ForwardComp() const { return m_forwardOffset; }
    /// Also puts the tilt pivot there at once.
    void SetForwardComp(float offset);
    float Rotation() const { return m_rotation; }
    void SetRotation(float rotation) { m_rotation = rotation; }
    float Tilt() const { return m_tilt; }
    static float TouchDistanceToScreenPercentVertical(float distance);

    Ref<GalaxyMapCamera> GalaxyCamera;

private:
    void OnStart() override;
    void OnFrame() override;

    /// The parent of the yaw pivot, which carries the tilt and the forward offset.
    Ref<Engine::Transform> TiltPivot() const;
    void UpdateSinglePointer(const PointerData& pointer);
    void ApplyTilt(const PointerData& first, const PointerData& second);
    void LerpVelocity();
    void GoToPointLocation();
    void ResetFromLocation();
    float ClampRotation(float rotation) const;
    float ClampOffset(float offset) const;

    float m_forwardOffset = 0;
    float m_tilt = 0;
    float m_rotation = 0;
    Vector2 m_velocity{0};
    float m_inertiaTime = 1;
    Vector3 m_returnPosition{0};
    bool m_wasAtLocation = false;
    Ref<GalaxyMapSettings> m_settings;
};

/// Names the object that holds the galaxy map's content.
class GalaxyMapController final : public Engine::Component {
public:
    static void Describe(Fields<GalaxyMapController>& fields);

    Ref<Engine::SceneObject> MapContainer;
};

}  // namespace Brask
