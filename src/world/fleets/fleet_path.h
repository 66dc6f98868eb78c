#pragma once

#include "components/forward.h"
#include "contracts/world/i_fleet_path_line.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"
#include "processors/fleets/fleet_path_processor.h"

namespace Brask {

/// The drawn path of a travelling fleet: a flat, dashed ribbon in the x/z plane with a marker at either end. It sits on
/// the path object template; the template gives the colours, widths, dash length and markers.
class FleetPathController final : public Engine::Component, public IFleetPathLine {
public:
    /// The longest straight piece of the ribbon, and the most pieces in one ribbon.
    static constexpr float MAX_SEGMENT_LENGTH = 10000;
    static constexpr int MAX_LINE_SEGMENTS = 20;

    static void Describe(Fields<FleetPathController>& fields);

    /// The ends are in the path object's own space.
    void SetPosition(const Vector3& startPosition, const Vector3& endPosition);
    /// Places the markers and rebuilds the ribbon from the current fields.
    void RefreshVisuals();

    float LineStartWidth() const override { return StartWidth; }
    float LineEndWidth() const override { return EndWidth; }
    void SetLineWidths(float startWidth, float endWidth) override;

    /// The ribbon, or none before the first redraw.
    Ref<Engine::Mesh> GetMesh() const;

    Vector3 StartPosition{};
    Vector3 EndPosition{};
    Engine::Color StartColor = Engine::Color::White;
    Engine::Color EndColor = Engine::Color::White;
    float StartWidth = 1;
    float EndWidth = 1;
    /// World length of one repetition of the dash texture.
    float DashLength = 6;
    Ref<Engine::SceneObject> StartGameObject;
    Ref<Engine::SceneObject> EndGameObject;

private:
    void SetupMesh();
};

/// One drawn path, and the fleets that share it.
class FleetPathRenderer final : public Object {
public:
    FleetPathRenderer(const Ref<Engine::SceneObject>& parent, const Ref<Engine::SceneObject>& pathTemplate,
                      Ref<SectorPositionData> from, Ref<SectorPositionData> to);

    void Update(Ref<SectorPositionData> from, Ref<SectorPositionData> to);
    void AddFleet(const EntityId& fleetId);
    /// Destroys the path object once the last fleet has gone. Returns whether any fleet is left.
    bool RemoveFleet(const EntityId& fleetId);
    bool PositionMatchTo(const Ref<SectorPositionData>& from, const Ref<SectorPositionData>& to) const;

    bool HoldsFleet(const EntityId& fleetId) const { return FleetIds.Contains(fleetId); }
    const Ref<Engine::SceneObject>& PathObject() const { return m_fleetPathGameObject; }

    Set<EntityId> FleetIds;
    Ref<SectorPositionData> StartPosition;
    Ref<SectorPositionData> EndPosition;

private:
    void Redraw();

    Ref<Engine::SceneObject> m_fleetPathGameObject;
    Ref<FleetPathController> m_fleetPathController;
};

/// The drawn paths of one kind of fleet owner in one view. Fleets that travel the same final straight stretch share a
/// path.
class FleetPathsManager final : public IFleetPathsManager {
public:
    /// In degrees: legs that turn by no more than this count as one straight stretch.
    static constexpr float PERMITTED_ANGLE_VARIANCE = 0.05f;

    /// The empty sector id stands for the galaxy map.
    FleetPathsManager(IServiceContext& services, const Ref<Engine::SceneObject>& fleetsContainer,
                      const Ref<Engine::SceneObject>& pathTemplate, const EntityId& sectorId);

    void AddPath(const Ref<RuntimeEntity>& fleet) override;
    void AddPath(const Ref<RuntimeEntity>& fleet, const Ref<PositionKeyData>& fromKey,
                 const Ref<PositionKeyData>& toKey);
    void UpdatePath(const Ref<RuntimeEntity>& fleet) override;
    void RemovePath(const Ref<RuntimeEntity>& fleet) override;
    void OnCleanUp() override;

    const std::vector<Ref<FleetPathRenderer>>& Renderers() const { return m_fleetPathRenderers; }
    const Ref<Engine::SceneObject>& FleetsObject() const { return m_fleets; }

    /// Where the drawn stretch of these keys starts; it always ends at the last key.
    int DetermineStartIndex(const std::vector<Ref<PositionKeyData>>& keys) const;
    static bool IsFleetMovingInSameDirection(const Vector2& first, const Vector2& second);

private:
    bool IsNotFirstVisiblePositionKey(const std::vector<Ref<PositionKeyData>>& keys, int index) const;
    std::vector<Ref<PositionKeyData>> KeysInView(const Ref<RuntimeEntity>& fleet) const;

    WeakRef<IServiceContext> m_services;
    Ref<Engine::SceneObject> m_fleets;
    Ref<Engine::SceneObject> m_pathTemplate;
    EntityId m_sectorId;
    std::vector<Ref<FleetPathRenderer>> m_fleetPathRenderers;
};

}  // namespace Brask
