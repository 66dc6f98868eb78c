/*
 * Shows what goes on at a space node: mining, as one pooled copy of a template chosen from the
 * node's data, and departures, as groups flying off. The base visualizer finds its entity through
 * the parents, watches it and swaps the copy whenever the subclass's choice of template changes.
 * The outbound controller fetches one copy per departure from the streamed asset pool, pairs
 * arriving copies with departures in order, and returns each launched group to the pool when it
 * enters hyperspace or the node goes.
 */
#include "world/fleets/space_node_resource_visualizers.h"

#include <ranges>

#include "boot/content/streamed_assets_pool.h"
#include "components/instances/fleet_strength.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/scene_data.h"
#include "engine/scene/transform.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/pooling/instantiators.h"
#include "foundation/time/i_time_provider.h"
#include "processors/sectors/space_node_queries.h"
#include "world/fleets/outbound_fleet_groups.h"

namespace Brask {

namespace {

constexpr const char* DOMINION = "Dominion";
// In this code this key goes with the members named Commonwealth: its players select the
// Commonwealth mining template, and its departures use the Commonwealth asset.
constexpr const char* INSURGENCY = "Insurgency";

// No stationed data, no entry for the faction and a null entry all count as no players.
bool HasStationedPlayers(const Ref<StationedFleetsAggregateData>& stationed, const char* faction) {
    if (!stationed) return false;
    const auto* aggregate = stationed->StationedFleetsFactionAggregates.Find(String(faction));
    return aggregate && *aggregate && (*aggregate)->PlayerCount > 0;
}

}  // namespace

// ---- BaseSpaceNodeVisualizer

void BaseSpaceNodeVisualizer::Describe(Fields<BaseSpaceNodeVisualizer>& fields) {
    fields.Base<Component>();
}

Ref<Engine::SceneObject> BaseSpaceNodeVisualizer::Instance() const {
    return m_instantiator ? m_instantiator->Instance() : nullptr;
}

// Runs at start, on enabling and after a change of parent, so it has to bear repetition: Watch
// ignores an id it already watches, and UpdateInstance loads a copy only when none is shown. A
// parent change while disabled does nothing, since enabling binds again.
void BaseSpaceNodeVisualizer::Bind() {
    if (!IsActiveAndEnabled()) return;
    const auto entityComponent = GetComponentInParent<EntityComponent>();
    if (!entityComponent || !entityComponent->Entity) {
        TearDownInstance();
        return;
    }
    // The services must be in place before the next two calls: Watch needs the entity manager, and
    // a subclass may need them to choose its template.
    if (!m_services) {
        if (const auto services = entityComponent->Services()) m_services = services.Get();
    }
    Watch(entityComponent->Entity->UniqueId());
    UpdateInstance(entityComponent->Entity);
}

void BaseSpaceNodeVisualizer::Watch(const Brask::EntityId& id) {
    if (id == m_entityId) return;
    // The old watch ends before the id is overwritten, because Unwatch finds the entity to leave
    // through m_entityId.
    Unwatch();
    m_entityId = id;
    if (m_entityId.IsEmpty()) return;
    if (const auto services = m_services.Lock()) {
        services->EntityManager()->WatchEntity(m_entityId, WeakRef<IEntityListener>(this));
    }
}

// Clearing the id makes a second call do nothing, which happens when destruction follows
// disabling. It also lets Watch register the same entity again later.
void BaseSpaceNodeVisualizer::Unwatch() {
    if (m_entityId.IsEmpty()) return;
    if (const auto services = m_services.Lock()) {
        services->EntityManager()->UnwatchEntity(m_entityId, WeakRef<IEntityListener>(this));
    }
    m_entityId = {};
}

// Replaces the copy only when the chosen template differs, so entity changes that do not affect
// the choice leave it alone. A null choice removes the copy and the instantiator.
void BaseSpaceNodeVisualizer::UpdateInstance(const Ref<RuntimeEntity>& entity) {
    const auto prefab = GetResourceGameObject(entity);
    if (prefab != m_prefab) {
        // The copy is removed while m_instantiator is still the one that made it; after the
        // assignment below it could no longer be handed back.
        TearDownInstance();
        m_prefab = prefab;
        m_instantiator = prefab ? Make<PooledInsantiator>(prefab) : nullptr;
    }
    // Serves a new instantiator as well as one kept from before a disable, whose copy was removed
    // while the template stayed the same.
    if (m_instantiator && !m_instantiator->Instance()) m_instantiator->LoadObject(GetSceneObject());
}

// Keeps the template and its instantiator, so that a later UpdateInstance with the same template
// only has to load a copy again.
void BaseSpaceNodeVisualizer::TearDownInstance() {
    if (m_instantiator && m_instantiator->Instance()) m_instantiator->RemoveObject(GetSceneObject());
}

void BaseSpaceNodeVisualizer::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    // The extra reference keeps this object alive until the method returns, even if swapping
    // copies drops the others.
    const Ref<BaseSpaceNodeVisualizer> self(this);
    UpdateInstance(entity);
}

void BaseSpaceNodeVisualizer::WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    const Ref<BaseSpaceNodeVisualizer> self(this);
    UpdateInstance(entity);
    // Comes last and resets the watched id, so a later Bind can watch an entity again, even one
    // with the same id.
    Unwatch();
}

void BaseSpaceNodeVisualizer::OnDisable() {
    TearDownInstance();
    Unwatch();
}

void BaseSpaceNodeVisualizer::OnDestroy() {
    TearDownInstance();
    Unwatch();
    // The services go last because Unwatch needs them to reach the entity manager.
    m_services = nullptr;
}

// ---- SpaceNodeMiningVisualizerController

void SpaceNodeMiningVisualizerController::Describe(Fields<SpaceNodeMiningVisualizerController>& fields) {
    fields.Base<BaseSpaceNodeVisualizer>()
        .Add("ResourcePrefabs", &SpaceNodeMiningVisualizerController::ResourcePrefabs)
        .Add("ResourceNames", &SpaceNodeMiningVisualizerController::ResourceNames);
}

// Needs both the summary, which says whether mining is on, and the node's own data, which names
// the item; if either is lacking the name is empty.
String SpaceNodeMiningVisualizerController::MinedResourceName(IServiceContext& services,
                                                              const Ref<RuntimeEntity>& node) {
    const auto summary = node->Current<SpaceNodeSummaryData>();
    if (!summary || !summary->MiningActive) return "";
    const auto data = FindSpaceNodeData(services, node);
    if (!data || !data->MiningResources()) return "";
    return data->MiningResources()->Item;
}

// The two lists are parallel: a name found at index 2 shows ResourcePrefabs[2]. If that list has
// just 2 entries, nothing is shown. With a repeated name the first entry counts.
Ref<Engine::SceneObject> SpaceNodeMiningVisualizerController::GetResourceGameObject(const Ref<RuntimeEntity>& entity) {
    const auto services = Services();
    if (!services) return nullptr;
    const String name = MinedResourceName(*services, entity);
    const auto found = std::ranges::find(ResourceNames, name);
    // An empty name selects nothing, even if ResourceNames should hold an empty entry.
    if (name.IsNullOrEmpty() || found == ResourceNames.end()) return nullptr;
    const auto index = static_cast<size_t>(found - ResourceNames.begin());
    return index < ResourcePrefabs.size() ? ResourcePrefabs[index] : nullptr;
}

// ---- SpaceNodeFactionMiningVisController

void SpaceNodeFactionMiningVisController::Describe(Fields<SpaceNodeFactionMiningVisController>& fields) {
    fields.Base<BaseSpaceNodeVisualizer>()
        .Add("DominionMiningPrefab", &SpaceNodeFactionMiningVisController::DominionMiningPrefab)
        .Add("CommonwealthMiningPrefab", &SpaceNodeFactionMiningVisController::CommonwealthMiningPrefab);
}

Ref<Engine::SceneObject> SpaceNodeFactionMiningVisController::GetResourceGameObject(const Ref<RuntimeEntity>& entity) {
    // A node without culling data counts as visible. One marked invisible gets no template, so
    // UpdateInstance takes its copy away.
    const auto culling = entity->Current<CullingData>();
    if (culling && !culling->IsVisible) return nullptr;
    const auto summary = entity->Current<SpaceNodeSummaryData>();
    if (!summary || !summary->MiningActive) return nullptr;
    const auto stationed = entity->Current<StationedFleetsAggregateData>();
    // The order decides when both factions are present, and the counts are not compared: 1
    // Insurgency player beside 5 Dominion players still gives the Commonwealth template.
    if (HasStationedPlayers(stationed, INSURGENCY)) return CommonwealthMiningPrefab;
    if (HasStationedPlayers(stationed, DOMINION)) return DominionMiningPrefab;
    return nullptr;
}

// ---- SpaceNodeOutboundFleetVisualizerController

void SpaceNodeOutboundFleetVisualizerController::Describe(Fields<SpaceNodeOutboundFleetVisualizerController>& fields) {
    fields.Base<EntityListenerBehaviour>()
        .Add("OutboundDominionFleetPrefabName",
             &SpaceNodeOutboundFleetVisualizerController::OutboundDominionFleetPrefabName)
        .Add("OutboundCommonwealthFleetPrefabName",
             &SpaceNodeOutboundFleetVisualizerController::OutboundCommonwealthFleetPrefabName)
        .Add("OutboundFleetContainer", &SpaceNodeOutboundFleetVisualizerController::OutboundFleetContainer);
}

// The radius and the providers are set before Evaluate, which gives up without a time provider;
// Launch later hands the radius to the groups. A node without data gives a radius of 0.
void SpaceNodeOutboundFleetVisualizerController::OnEnabled(const Ref<RuntimeEntity>& entity) {
    const auto services = Services();
    if (!services) return;
    const auto data = FindSpaceNodeData(*services, entity);
    m_hyperspaceRadius = data ? data->OutgoingHyperspaceRadius() : 0;
    m_streamedAssetsPool = services->GetProvider<IStreamedAssetsPool>();
    m_timeProvider = services->GetProvider<ITimeProvider>();
    Evaluate(entity);
}

// Runs on every change of the entity, whatever changed, so it must pick out departures that are
// both recent and new.
void SpaceNodeOutboundFleetVisualizerController::Evaluate(const Ref<RuntimeEntity>& entity) {
    const auto departures = entity->Current<FleetDeparturesDisplayedSummaryData>();
    if (!departures || !m_timeProvider) return;
    // The limit itself is already too old: at a time of 100000, a range ending at 70000 is skipped
    // and one ending at 70001 is shown.
    if (departures->TimeRangeEnd <= m_timeProvider->NowMillis() - MAX_MESSAGE_DISPLAY_AGE_MILLIS) return;
    // The end of the time range identifies a summary. Without this check an unrelated change to
    // the node would launch the same groups again.
    if (m_currentDeparturesData && departures->TimeRangeEnd == m_currentDeparturesData->TimeRangeEnd) return;
    // Stored before loading because LoadGroups and the arrival callbacks read their departure
    // lists from this member.
    m_currentDeparturesData = departures;
    LoadGroups();
}

// Requests one copy per departure. Each index is reset before its fetches, so a copy that arrives
// during the call already starts at the first entry.
void SpaceNodeOutboundFleetVisualizerController::LoadGroups() {
    if (!m_streamedAssetsPool) return;
    // Copies still on their way take entries of these lists, not of the ones they were fetched for.
    m_nextCommonwealthGroupIndex = 0;
    for (size_t i = 0; i < m_currentDeparturesData->CommonwealthDepartures.size(); ++i) {
        m_streamedAssetsPool->Fetch(
            OutboundCommonwealthFleetPrefabName,
            Bind(this, &SpaceNodeOutboundFleetVisualizerController::OnCommonwealthGroupArrived));
    }
    m_nextDominionGroupIndex = 0;
    for (size_t i = 0; i < m_currentDeparturesData->DominionDepartures.size(); ++i) {
        m_streamedAssetsPool->Fetch(OutboundDominionFleetPrefabName,
                                    Bind(this, &SpaceNodeOutboundFleetVisualizerController::OnDominionGroupArrived));
    }
}

// The pool passes only the copy to its callback, so the side is told by which of the two methods
// was bound.
void SpaceNodeOutboundFleetVisualizerController::OnDominionGroupArrived(const Ref<Engine::SceneObject>& instance) {
    OnGroupArrived(instance, true);
}

void SpaceNodeOutboundFleetVisualizerController::OnCommonwealthGroupArrived(const Ref<Engine::SceneObject>& instance) {
    OnGroupArrived(instance, false);
}

// Gives the copy the next unused departure of its side, or returns it to the pool under the name
// it was fetched by.
void SpaceNodeOutboundFleetVisualizerController::OnGroupArrived(const Ref<Engine::SceneObject>& instance,
                                                                bool dominion) {
    const Ref<SpaceNodeOutboundFleetVisualizerController> self(this);
    const String& asset = dominion ? OutboundDominionFleetPrefabName : OutboundCommonwealthFleetPrefabName;
    // A reference, so that the increment below advances the member itself.
    int& index = dominion ? m_nextDominionGroupIndex : m_nextCommonwealthGroupIndex;
    if (m_currentDeparturesData) {
        const auto& list =
            dominion ? m_currentDeparturesData->DominionDepartures : m_currentDeparturesData->CommonwealthDepartures;
        // Copies can outnumber entries: with 3 still on their way from an earlier summary and 2
        // new departures, 5 arrive, at most 2 are launched and the rest are released.
        if (index < static_cast<int>(list.size())) {
            // The index advances even if Launch refuses, so a refused entry is passed over and not
            // tried with the next copy.
            const auto& entry = list[static_cast<size_t>(index++)];
            if (Launch(instance, entry, dominion ? DOMINION : INSURGENCY)) return;
        }
    }
    if (m_streamedAssetsPool) m_streamedAssetsPool->Release(asset, instance);
}

// Returns false before touching anything, so that the caller can still release the copy; once the
// checks pass, the group belongs to the active list.
bool SpaceNodeOutboundFleetVisualizerController::Launch(const Ref<Engine::SceneObject>& instance,
                                                        const Ref<FleetDepartureSummaryData>& entry,
                                                        const String& faction) {
    const auto group = instance ? instance->GetComponent<OutboundFleetGroupGameObjectController>() : nullptr;
    const auto services = Services();
    if (!group || !entry || !services || !OutboundFleetContainer) return false;
    instance->SetParent(OutboundFleetContainer, Engine::Keep::World);
    // Set after the change of parent because the position is relative to it: zero puts the group
    // at the container's origin.
    instance->GetTransform()->SetLocalPosition(Vector3(0));
    // The handler and the list entry come before Initialize, so a group that reports hyperspace at
    // once is still found and released.
    group->GroupEnteredHyperspace.Add(
        Bind(this, &SpaceNodeOutboundFleetVisualizerController::OnGroupEnteredHyperspace));
    m_activeOutboundFleets.push_back(group);
    // The flat heading is laid onto the horizontal plane, its y becoming z: (0.6, 0.8) gives (0.6,
    // 0, 0.8). A zero heading has no direction, so the group flies along +x.
    const Vector3 direction =
        entry->Direction == Vector2(0) ? Vector3(1, 0, 0) : Vector3(entry->Direction.x, 0, entry->Direction.y);
    const double strength = entry->TotalStrength ? FleetStrength::GetTotalStrength(*entry->TotalStrength) : 0.0;
    group->Initialize(direction, entry->Speed, m_currentDeparturesData->TimeRangeEnd, entry->PrimaryUnitType, strength,
                      m_hyperspaceRadius, faction, *services);
    // The copy is activated only after Initialize has given it its values.
    instance->SetActive(true);
    return true;
}

void SpaceNodeOutboundFleetVisualizerController::OnGroupEnteredHyperspace(
    const Ref<OutboundFleetGroupGameObjectController>& group) {
    const Ref<SpaceNodeOutboundFleetVisualizerController> self(this);
    // Taken off the list before the release, so that ReleaseAll cannot return the same group a
    // second time.
    std::erase(m_activeOutboundFleets, group);
    Release(group);
}

void SpaceNodeOutboundFleetVisualizerController::Release(const Ref<OutboundFleetGroupGameObjectController>& group) {
    // The pool may hand this copy out again and Launch would then add the handler anew; one left
    // behind would run as well. The arguments to Bind must match those used in Launch.
    group->GroupEnteredHyperspace.Remove(
        Bind(this, &SpaceNodeOutboundFleetVisualizerController::OnGroupEnteredHyperspace));
    // The pool needs the asset name the copy was fetched under, and the group's faction tells
    // which of the two it was.
    const String& asset =
        group->Faction() == DOMINION ? OutboundDominionFleetPrefabName : OutboundCommonwealthFleetPrefabName;
    if (m_streamedAssetsPool) m_streamedAssetsPool->Release(asset, group->GetSceneObject());
}

void SpaceNodeOutboundFleetVisualizerController::ReleaseAll() {
    // The member is emptied first and the loop runs over the old list, so changes to the active
    // list during a release cannot disturb the iteration.
    for (const auto& group : std::exchange(m_activeOutboundFleets, {})) Release(group);
}

void SpaceNodeOutboundFleetVisualizerController::OnDestroyed() {
    ReleaseAll();
    EntityListenerBehaviour::OnDestroyed();
}

}  // namespace Brask
