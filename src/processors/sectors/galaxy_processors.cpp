/*
 * Prepares the galaxy map in three processors. The first places sectors under the map's root and
 * rates their resources against the highest amounts met so far. The second keeps a point object
 * for each planet node in the `poi_container` of its sector's shape, and the third keeps one
 * pedestal for each place where fleets are stationed. The latter two depend on the sector's scene
 * object, which may come later or go earlier than the nodes and fleets.
 */
#include "processors/sectors/galaxy_processors.h"

#include "boot/content/asset_instantiator.h"
#include "components/definitions/galaxy.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "processors/fleets/fleet_utility.h"
#include "processors/scene/prefab_references.h"
#include "services/game/entity_util.h"

namespace Brask {

namespace {

// A resource outside this list is neither recorded as a highest amount nor given a level.
constexpr const char* RatedResources[] = {"xenthar_gas", "polymerite", "chromium", "ferralloy"};
constexpr const char* PoiContainerName = "poi_container";

// A missing definition, resource table or entry counts as 0, which `RateResources` leaves unrated.
float ResourceAmount(const Ref<RuntimeEntity>& sector, std::string_view resource) {
    const auto definition = sector->Current<SectorDefinitionData>();
    return definition && definition->SectorResources
               ? definition->SectorResources->ResourceCounts.GetOrDefault(resource)
               : 0;
}

// Lower bounds are inclusive. With a highest amount of 300, a sector with 200 has 0.67 and is
// High, one with 100 has 0.33 and is Medium, and one with 60 has 0.2 and is Low.
SectorResourceLevels LevelOf(double ratio) {
    if (ratio >= 0.66) return SectorResourceLevels::High;
    return ratio >= 0.33 ? SectorResourceLevels::Medium : SectorResourceLevels::Low;
}

Ref<Engine::SceneObject> SceneObjectOf(const Ref<RuntimeEntity>& entity) {
    const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
    return data ? data->SceneObject : nullptr;
}

// Goes from the node's summary to the sector entity and on to its scene object; null if a link is
// missing.
Ref<Engine::SceneObject> SectorShapeOf(const Ref<RuntimeEntity>& node, IServiceContext& services) {
    const auto summary = node->Current<SpaceNodeSummaryData>();
    return summary ? SceneObjectOf(services.EntityManager()->GetEntity(summary->Sector)) : nullptr;
}

// Creation, the check for duplicates and removal all find the point by this name, so they must
// keep sharing it.
String PoiNameOf(const Ref<RuntimeEntity>& node) {
    return fmt::format("poi_{}", node->TemplateName());
}

// Searches depth first: a container directly below the object wins, then the first one found under
// each child in turn.
Ref<Engine::SceneObject> FindPoiContainerBelow(const Ref<Engine::SceneObject>& object) {
    if (auto direct = object->FindChild(PoiContainerName)) return direct;
    for (const auto& child : object->Children()) {
        if (auto found = FindPoiContainerBelow(child)) return found;
    }
    return nullptr;
}

Ref<Engine::SceneObject> CreatePedestal(const Ref<Engine::SceneObject>& sectorShape, const Vector2& position) {
    const auto container = FindPoiContainerBelow(sectorShape);
    if (!container) throw InvalidOperationError("Sector shapes must contain a poi_container node");
    auto pedestal = Engine::SceneObject::Create("StationedFleetPedestal", container);
    pedestal->GetTransform()->SetLocalPosition(FleetUtility::ConvertServerVectorToWorldVector(position));
    // Cancels the container's own scale: at a scale of 4 the pedestal gets 0.25, and the product
    // is 1. Scales further up still apply.
    pedestal->GetTransform()->SetLocalScale(1.0f / container->GetTransform()->LocalScale());
    pedestal->AddComponent<AssetInstantiator>()->SetPrefabName(PrefabReferences::gal_StationedFleetPedestal_pfb);
    return pedestal;
}

}  // namespace

void GalaxySectorProcessor::InitializeWithRootSceneObject(Ref<Engine::SceneObject> root) {
    // Has to be set before `Initialize`, as `OnInitialize` reports the processor as initialized
    // only if the root is there.
    m_galaxyMapContainer = std::move(root);
    Initialize();
}

void GalaxySectorProcessor::OnInitialize() {
    SetIsInitialized(static_cast<bool>(m_galaxyMapContainer));
}

bool GalaxySectorProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SectorDefinitionData>();
}

void GalaxySectorProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    entity->AddOrModify<SelectableInstanceData>()->Selectable = true;
    // `StreamedPrefabProcessor::SyncDataModification` reads this to put the sector's object under
    // the map's root.
    entity->AddOrModify<SceneObjectParentData>()->Parent = m_galaxyMapContainer;
    // The records never drop, so the other sectors' levels change only with a new one.
    if (!RaiseHighestAmounts(entity)) return RateResources(entity);
    // A new record lowers the ratios of others: when the highest amount goes from 100 to 200, a
    // sector with 80 falls from 0.8, High, to 0.4, Medium.
    for (const auto& sector : Entities()) RateResources(sector);
}

void GalaxySectorProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<SelectableInstanceData>();
    entity->RemoveData<SceneObjectParentData>();
    // The highest amounts stay as they are, so the remaining sectors keep their levels.
    entity->RemoveData<SectorResourceInstanceData>();
}

bool GalaxySectorProcessor::RaiseHighestAmounts(const Ref<RuntimeEntity>& sector) {
    bool isRaised = false;
    for (const char* resource : RatedResources) {
        const float amount = ResourceAmount(sector, resource);
        // An equal amount is no new record and causes no new rating of all sectors. An amount of 0
        // is never recorded.
        if (amount <= m_highestResourceAmount.GetOrDefault(resource)) continue;
        m_highestResourceAmount.Set(resource, amount);
        isRaised = true;
    }
    return isRaised;
}

void GalaxySectorProcessor::RateResources(const Ref<RuntimeEntity>& sector) const {
    Map<String, SectorResourceLevels> levels;
    for (const char* resource : RatedResources) {
        const float amount = ResourceAmount(sector, resource);
        const float highest = m_highestResourceAmount.GetOrDefault(resource);
        // A resource the sector lacks gets no entry, rather than Low. The second test keeps the
        // divisor above zero.
        if (amount > 0 && highest > 0) levels.Add(resource, LevelOf(amount / highest));
    }
    // Replaces the whole map, so no level of an earlier rating is left behind.
    sector->AddOrModify<SectorResourceInstanceData>()->ResourceLevel = std::move(levels);
}

void GalaxySpaceNodeProcessor::CreateSpaceNodeObject(const Ref<RuntimeEntity>& node, IServiceContext& services) {
    const auto shape = SectorShapeOf(node, services);
    if (!shape) return;
    const auto container = shape->FindChild(PoiContainerName);
    if (!container) throw InvalidOperationError("Galaxy map sector shapes must have a poi_container node");
    // The shape makes the points of the planets that it finds as it starts, and the processor those of the planets that
    // come later: whichever comes second finds the point there.
    if (container->FindChild(PoiNameOf(node))) return;
    const auto poi = Engine::SceneObject::Create(PoiNameOf(node), container);
    // Without a registered setup of this name the point stays a bare object, which the lookup by
    // name still finds.
    if (GalaxyMapPoiSetups::Contains("GalaxyMapPOIComponent")) {
        GalaxyMapPoiSetups::Create("GalaxyMapPOIComponent", poi, services, node);
    }
}

bool GalaxySpaceNodeProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return EntityUtil::IsPlanetSpaceNode(entity, *Services());
}

void GalaxySpaceNodeProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    CreateSpaceNodeObject(entity, *Services());
}

void GalaxySpaceNodeProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    const auto shape = SectorShapeOf(entity, *Services());
    // The shape may have gone before the node; then there is no point left to destroy.
    const auto container = shape ? shape->FindChild(PoiContainerName) : nullptr;
    if (const auto poi = container ? container->FindChild(PoiNameOf(entity)) : nullptr) Engine::Destroy(poi);
}

// Takes two kinds of entities: stationed fleets, and sectors once they have scene object data.
// `OnInitialize` tells them apart by `FleetStationedData`.
bool GalaxyStationedFleetProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetStationedData>() ||
           (entity->ContainsData<SectorSummaryData>() && entity->ContainsData<SceneObjectData>());
}

void GalaxyStationedFleetProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto stationed = entity->Current<FleetStationedData>();
    if (!stationed) {
        m_loadedSectors.Set(entity->UniqueId(), entity);
        return UpdatePedestalsIn(entity->UniqueId());
    }
    const StationedFleetPosition position{stationed->Sector, stationed->NodePosition, stationed->Node};
    // Kept for each fleet so that its removal finds the station without reading
    // `FleetStationedData` again.
    m_fleetPositionMap.Set(entity, position);
    // Fleets with the same sector, position and node share a station. The first of two fleets
    // brings the pedestal, the second changes nothing, and the pedestal goes when the last one
    // leaves.
    Station& station = m_stations.GetOrAdd(position);
    station.Fleets.push_back(entity);
    UpdatePedestal(position, station);
}

void GalaxyStationedFleetProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // The sector is taken out first, so `UpdatePedestal` finds no shape and removes the pedestals.
    // The stations keep their fleets and get new pedestals if the sector returns.
    if (m_loadedSectors.Remove(entity->UniqueId())) UpdatePedestalsIn(entity->UniqueId());
    // Copied before the map entry is removed, since it is still needed to reach the station.
    const StationedFleetPosition position = m_fleetPositionMap.GetOrDefault(entity);
    if (!m_fleetPositionMap.Remove(entity)) return;
    Station& station = m_stations.At(position);
    RemoveFirst(station.Fleets, entity);
    // Must come before the station is removed: the station holds the reference to the pedestal,
    // which would otherwise stay in the scene.
    UpdatePedestal(position, station);
    if (station.Fleets.empty()) m_stations.Remove(position);
}

// Brings the pedestal in line with the current state, so it can be called after any change; if
// nothing differs, it does nothing.
void GalaxyStationedFleetProcessor::UpdatePedestal(const StationedFleetPosition& position, Station& station) {
    const auto shape = SceneObjectOf(m_loadedSectors.GetOrDefault(position.Sector.EntityId()));
    const bool isWanted = shape && !station.Fleets.empty();
    if (isWanted && !station.Pedestal) {
        station.Pedestal = CreatePedestal(shape, position.Position);
    } else if (!isWanted && station.Pedestal) {
        Engine::Destroy(std::exchange(station.Pedestal, nullptr));
    }
}

void GalaxyStationedFleetProcessor::UpdatePedestalsIn(const EntityId& sectorId) {
    // Stations are keyed by the full position, so those of one sector are found by a scan.
    // `UpdatePedestal` neither adds nor removes stations, which keeps the loop valid.
    for (auto& [position, station] : m_stations) {
        if (position.Sector.EntityId() == sectorId) UpdatePedestal(position, station);
    }
}

}  // namespace Brask
