#pragma once

#include "core/containers.h"
#include "core/vectors.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/factories.h"
#include "foundation/service_context.h"

namespace Brask {

/// Puts the sectors on the galaxy map, and rates their resources against the richest sector seen.
class GalaxySectorProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

    /// Sector objects hang under `root`. The processor is not initialised without one.
    void InitializeWithRootSceneObject(Ref<Engine::SceneObject> root);
    const Ref<Engine::SceneObject>& GalaxyMapContainer() const { return m_galaxyMapContainer; }

private:
    void OnInitialize() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    /// Whether the sector set a new record.
    bool RaiseHighestAmounts(const Ref<RuntimeEntity>& sector);
    void RateResources(const Ref<RuntimeEntity>& sector) const;

    Ref<Engine::SceneObject> m_galaxyMapContainer;
    Map<String, float> m_highestResourceAmount;
};

/// Sets up the map object of a planet's point of interest, under the name "GalaxyMapPOIComponent"; the world views fill
/// it.
using GalaxyMapPoiSetups =
    Factories<Object, const Ref<Engine::SceneObject>&, IServiceContext&, const Ref<RuntimeEntity>&>;

/// Puts a point of interest for each planet into its sector's shape.
class GalaxySpaceNodeProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

    /// Does nothing while the sector has no scene object.
    static void CreateSpaceNodeObject(const Ref<RuntimeEntity>& node, IServiceContext& services);

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
};

/// Where fleets are parked.
struct StationedFleetPosition {
    bool operator==(const StationedFleetPosition&) const = default;

    RuntimeEntityRef Sector;
    Vector2 Position;
    RuntimeEntityRef Node;
};

/// Shows one pedestal for each place where fleets are parked, while the shape of its sector is loaded.
class GalaxyStationedFleetProcessor final : public DataProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    struct Station {
        EntityList Fleets;
        Ref<Engine::SceneObject> Pedestal;
    };
    struct HashByNode {
        size_t operator()(const StationedFleetPosition& position) const {
            return std::hash<RuntimeEntityRef>()(position.Node);
        }
    };

    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    /// Makes or destroys the pedestal, as the fleets and the loaded sectors ask.
    void UpdatePedestal(const StationedFleetPosition& position, Station& station);
    void UpdatePedestalsIn(const EntityId& sectorId);

    Map<EntityId, Ref<RuntimeEntity>> m_loadedSectors;
    Map<StationedFleetPosition, Station, HashByNode> m_stations;
    Map<Ref<RuntimeEntity>, StationedFleetPosition> m_fleetPositionMap;
};

}  // namespace Brask
