/*
 * Keeps one marker at each space node of the active sector where the local player has fleets
 * stationed, planets excepted. Entries keyed by node id hold the fleets, the world position and
 * the marker, and an entry goes when its last fleet leaves. The marker prefab loads
 * asynchronously, so entries can exist before their markers; both a new fleet and the finished
 * load call `CreateMissingMarkers` to fill the gaps. Listeners receive the whole map when it
 * changes, and combat state through a separate event.
 */
#include "processors/fleets/sector_overview_player_fleet_processor.h"

#include "components/messages/fleets.h"
#include "components/runtime/player_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/ui/i_binding_container.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "processors/fleets/fleet_utility.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {

namespace {

// Null when the marker has no binding container, so callers test the result.
Ref<IBindingContainerImplementation> BindingOf(const Ref<Engine::SceneObject>& marker) {
    const auto container = marker->GetComponent<IBindingContainer>();
    return container ? container->GetBindingContainerImplementation() : nullptr;
}

}  // namespace

SectorOverviewPlayerFleetProcessor::SectorOverviewPlayerFleetProcessor(IServiceContext& services)
    : DataProcessor(services),
      m_currentSectorId(services.GetProvider<IActiveSectorService>()->SectorId()),
      m_assetBundleManager(services.GetProvider<IAssetBundleManager>()),
      m_spaceNodeDataService(services.GetProvider<ISpaceNodeDataService>()) {
    m_indicatorPrefabAssetHandle =
        m_assetBundleManager->RequestAsset<Engine::SceneObject>(STATIONED_PLAYER_FLEET_INDICATOR_PREFAB_NAME);
    // The temporary `Ref` holds the handle through the call. Should the callback run at once,
    // `ReleaseHandle` clears the member while the handle is still in use.
    Ref(m_indicatorPrefabAssetHandle)
        ->AddOnStatusChange(Bind(this, &SectorOverviewPlayerFleetProcessor::OnAssetStatusChange));
}

bool SectorOverviewPlayerFleetProcessor::IsPlayerFleetEntityInCombat(const Ref<RuntimeEntity>& fleet) {
    return FleetUtility::IsInCombat(fleet);
}

bool SectorOverviewPlayerFleetProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetStationedData>() && entity->ContainsData<PlayerOwnershipData>();
}

void SectorOverviewPlayerFleetProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto station = FindOwnStation(entity);
    if (!station) return;
    const auto node = m_spaceNodeDataService->GetSpaceNodeData(station->NodeTemplate);
    // A node without data is treated like any non-planet and gets a marker.
    if (!node || !node->IsPlanet()) {
        // The fleet leaves its former nodes first. The current node is excepted so that its entry
        // and marker survive when the fleet is already listed there.
        RemoveFleet(entity, station->Node.EntityId());
        AddFleet(entity, *station);
    } else if (RemoveIndication(station->Node.EntityId())) {
        IndicationsUpdated.Raise(m_playerStationedFleetsIndications);
    }
}

void SectorOverviewPlayerFleetProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Raised on every data change without comparing, so listeners may get the same combat state
    // repeatedly.
    if (const auto station = FindOwnStation(entity))
        CombatUpdated.Raise(station->Node.EntityId(), IsPlayerFleetEntityInCombat(entity));
}

void SectorOverviewPlayerFleetProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    const auto ownership = entity->Current<PlayerOwnershipData>();
    // A fleet without ownership data is still removed, as it may be in the lists; only one known
    // to belong to somebody else is skipped.
    if (ownership && !ownership->BelongsToLocalPlayer) return;
    RemoveFleet(entity);
    IndicationsUpdated.Raise(m_playerStationedFleetsIndications);
}

void SectorOverviewPlayerFleetProcessor::OnCleanUp() {
    ReleaseHandle();
    // `RemoveIndication` erases entries during this loop, which therefore relies on `Keys()` being
    // separate from the map.
    for (const EntityId& nodeId : m_playerStationedFleetsIndications.Keys()) RemoveIndication(nodeId);
    IndicationsUpdated.Raise(m_playerStationedFleetsIndications);
}

// Gives null unless the fleet is the local player's and is stationed in the sector that was active
// at construction.
Ref<FleetStationedData> SectorOverviewPlayerFleetProcessor::FindOwnStation(const Ref<RuntimeEntity>& fleet) const {
    const auto ownership = fleet->Current<PlayerOwnershipData>();
    const auto station = fleet->Current<FleetStationedData>();
    const bool isOwn = ownership && ownership->BelongsToLocalPlayer;
    return isOwn && station && station->Sector.EntityId() == m_currentSectorId ? station : nullptr;
}

void SectorOverviewPlayerFleetProcessor::OnAssetStatusChange(const Ref<IAssetHandle>& handle) {
    // Any other status leaves the handle held, until a later load or `OnCleanUp` releases it.
    if (handle->Status() != AssetStatus::Loaded) return;
    m_indicatorPrefab = handle->Asset().As<Engine::SceneObject>();
    ReleaseHandle();
    CreateMissingMarkers();
}

void SectorOverviewPlayerFleetProcessor::ReleaseHandle() {
    // The member is cleared as it is read, so the load and the clean-up can both call this and the
    // handle is released once.
    if (const auto handle = std::exchange(m_indicatorPrefabAssetHandle, nullptr))
        m_assetBundleManager->ReleaseAssetHandle(handle);
}

void SectorOverviewPlayerFleetProcessor::AddFleet(const Ref<RuntimeEntity>& fleet, const FleetStationedData& station) {
    auto& indication = m_playerStationedFleetsIndications.GetOrAdd(station.Node.EntityId());
    if (Contains(indication.PlayerStationedFleets, fleet)) return;
    // The first fleet sets the position for the whole node. A server position of (3, 7) becomes
    // (3, 0, 7) in the world.
    if (indication.PlayerStationedFleets.empty())
        indication.SpaceNodePosition = FleetUtility::ConvertServerVectorToWorldVector(station.NodePosition);
    indication.PlayerStationedFleets.push_back(fleet);
    IndicationsUpdated.Raise(m_playerStationedFleetsIndications);  // First, so that the marker finds its models.
    CreateMissingMarkers();
}

// Searches every node, because the fleet's station data may already name a new one. It raises no
// event; that is left to the callers.
void SectorOverviewPlayerFleetProcessor::RemoveFleet(const Ref<RuntimeEntity>& fleet, const EntityId& exceptAtNode) {
    for (const EntityId& nodeId : m_playerStationedFleetsIndications.Keys()) {
        EntityList& fleets = m_playerStationedFleetsIndications.At(nodeId).PlayerStationedFleets;
        // The order of the tests matters: the excepted node is never touched, and an entry goes
        // only if this removal emptied it. `fleets` points into that entry and must not be used
        // afterwards.
        if (nodeId != exceptAtNode && RemoveFirst(fleets, fleet) && fleets.empty()) RemoveIndication(nodeId);
    }
}

bool SectorOverviewPlayerFleetProcessor::RemoveIndication(const EntityId& nodeId) {
    if (const auto marker = m_playerStationedFleetsIndications.GetOrDefault(nodeId).Indicator) {
        // Binding is switched off before the marker is destroyed.
        if (const auto binding = BindingOf(marker)) binding->SetIsBindingEnabled(false);
        Engine::Destroy(marker);
    }
    return m_playerStationedFleetsIndications.Remove(nodeId);
}

// Can be called at any time: it does nothing before the prefab has loaded, and skips entries that
// already have a marker.
void SectorOverviewPlayerFleetProcessor::CreateMissingMarkers() {
    if (!m_indicatorPrefab) return;
    for (auto& [nodeId, indication] : m_playerStationedFleetsIndications) {
        if (indication.Indicator) continue;
        indication.Indicator =
            Engine::Instantiate(m_indicatorPrefab, indication.SpaceNodePosition, Engine::IdentityRotation);
        if (const auto binding = BindingOf(indication.Indicator)) {
            // The prefix is set before binding is enabled, so the marker starts out on its own
            // node's keys. For a node id "n7" the names are "SectorOverview" and "n7".
            binding->SetRelativeKeyPrefix(UIDataKeyRoot::FromNames({"SectorOverview", nodeId.Id()}));
            binding->SetIsBindingEnabled(true);
        }
    }
}

}  // namespace Brask
