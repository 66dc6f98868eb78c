#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "core/vectors.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

namespace Engine {
class SceneObject;
}
class IAssetBundleManager;
class IAssetHandle;
class ISpaceNodeDataService;

/// Places a marker at each space node of the shown sector, planets aside, where the local player has fleets stationed.
class SectorOverviewPlayerFleetProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    static constexpr const char* STATIONED_PLAYER_FLEET_INDICATOR_PREFAB_NAME = "poi_StandalonePlayerFleets_UI";

    struct PlayerStationedFleetsIndication {
        EntityList PlayerStationedFleets;
        Ref<Engine::SceneObject> Indicator;  ///< Null until its template has loaded.
        Vector3 SpaceNodePosition;
    };
    /// By space node.
    using Indications = Map<EntityId, PlayerStationedFleetsIndication>;

    explicit SectorOverviewPlayerFleetProcessor(IServiceContext& services);

    static bool IsPlayerFleetEntityInCombat(const Ref<RuntimeEntity>& fleet);

    Event<const Indications&> IndicationsUpdated;
    /// A space node, and whether a fleet there is fighting.
    Event<const EntityId&, bool> CombatUpdated;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
    void OnCleanUp() override;

    /// Null unless it is the local player's fleet and stands in the shown sector.
    Ref<FleetStationedData> FindOwnStation(const Ref<RuntimeEntity>& fleet) const;
    void OnAssetStatusChange(const Ref<IAssetHandle>& handle);
    void ReleaseHandle();
    void AddFleet(const Ref<RuntimeEntity>& fleet, const FleetStationedData& station);
    void RemoveFleet(const Ref<RuntimeEntity>& fleet, const EntityId& exceptAtNode = {});
    bool RemoveIndication(const EntityId& nodeId);
    void CreateMissingMarkers();

    EntityId m_currentSectorId;
    Indications m_playerStationedFleetsIndications;
    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<ISpaceNodeDataService> m_spaceNodeDataService;
    Ref<IAssetHandle> m_indicatorPrefabAssetHandle;
    Ref<Engine::SceneObject> m_indicatorPrefab;
};

}  // namespace Brask
