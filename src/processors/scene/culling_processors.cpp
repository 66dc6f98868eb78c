/*
 * Works out which asteroid fields, fleets and space nodes are in view, by giving each entity a
 * visibility query with spheres and distance bands. The base class creates the query through the
 * subclass, aims it at the active camera and writes its events to `CullingData`. The subclasses
 * call `FollowActiveCamera` from their updates; a new camera re-aims the queries and gives
 * entities without one another try. Asteroid fields read the events in their own way, since being
 * shown or hidden also drives their subscriptions.
 */
#include "processors/scene/culling_processors.h"

#include "components/definitions/space_nodes.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/space_node_data.h"
#include "engine/render/visibility_query.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "network/view/i_view_service.h"
#include "processors/fleets/fleet_utility.h"
#include "processors/scene/active_camera.h"
#include "processors/sectors/space_node_queries.h"
#include "services/game/world/i_overview_service.h"

namespace Brask {

namespace {

constexpr float FleetRadius = 200;
constexpr float Infinity = std::numeric_limits<float>::infinity();

/// The distance within which all of a sphere is just short of the overview.
float NearBand(float overviewDistance, float radius) {
    // With an overview distance of 1000 and a radius of 200 this is 1000 - 200 - 10 = 790: a
    // sphere centred there reaches to 990.
    return overviewDistance - radius - 0.01f * overviewDistance;
}

Ref<Engine::VisibilityQuery> QueryOf(const Ref<RuntimeEntity>& entity) {
    const auto culling = entity->Current<CullingData>();
    return culling ? culling->CullGroup : nullptr;
}

}  // namespace

CullingProcessor::CullingProcessor(IServiceContext& services)
    : DataProcessor(services),
      m_overviewService(services.GetProvider<IOverviewService>()),
      m_currentCamera(GetActiveCamera()) {}

void CullingProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // An entity that already has `CullingData` keeps it, so a repeated call makes no second query.
    const auto query = entity->ContainsData<CullingData>() ? nullptr : CreateQuery(entity);
    if (!query) return;
    Aim(*query, entity);
    // The entity holds the query through its `CullingData`, so a strong reference to the entity
    // here would close a cycle and keep both alive.
    query->StateChanged = [self = WeakRef(this), watched = WeakRef(entity)](const Engine::VisibilityEvent& event) {
        if (self && watched) self->OnVisibilityEvent(watched.Lock(), event);
    };
    entity->AddData<CullingData>()->CullGroup = query;
}

void CullingProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    RemoveCullingData(entity);
}

void CullingProcessor::OnVisibilityEvent(const Ref<RuntimeEntity>& entity, const Engine::VisibilityEvent& event) {
    // An event may report just a change of band, so the component is modified only when the
    // visibility itself differs.
    if (entity->Current<CullingData>()->IsVisible != event.IsVisible)
        entity->Modify<CullingData>()->IsVisible = event.IsVisible;
}

void CullingProcessor::FollowActiveCamera() {
    const auto camera = GetActiveCamera();
    if (camera == m_currentCamera) return;
    m_currentCamera = camera;
    for (const auto& entity : Entities()) {
        if (const auto query = QueryOf(entity)) {
            Aim(*query, entity);
        } else {
            // `CreateQuery` gave null before, for instance because there was no camera.
            OnInitialize(entity);
        }
    }
}

void CullingProcessor::RemoveCullingData(const Ref<RuntimeEntity>& entity) {
    // The query is disposed of first, as it can no longer be reached once the component is gone.
    if (const auto query = QueryOf(entity)) query->Dispose();
    entity->RemoveData<CullingData>();
}

void CullingProcessor::Aim(Engine::VisibilityQuery& query, const Ref<RuntimeEntity>& entity) const {
    query.SetTargetCamera(m_currentCamera);
    query.SetDistanceReference(m_currentCamera ? m_currentCamera->GetTransform() : nullptr);
    query.DistanceBands.clear();
    // The overview distance is read here, so the bands keep that value until the query is aimed
    // again.
    if (m_currentCamera) query.DistanceBands = DistanceBands(entity, m_overviewService->GetOverviewDistance());
}

AsteroidFieldCullingProcessor::AsteroidFieldCullingProcessor(IServiceContext& services)
    : CullingProcessor(services), m_viewService(services.GetProvider<IViewService>()) {
    const auto& config = BraskClientConfig::Instance();
    m_inactivateAsteroidFieldUnsubscribeSeconds =
        config.GetFeatureConfigInt("InactiveAsteroidFieldUnsubscribeSeconds", 60);
    m_inactivateAsteroidFieldUnsubscribeMaxCount =
        config.GetFeatureConfigInt("InactiveAsteroidFieldUnsubscribeMaxCount", 5);
}

// Sends no unsubscriptions and leaves the inactive list alone. The fields can get new queries when
// `FollowActiveCamera` next sees a different camera.
void AsteroidFieldCullingProcessor::ClearCullingData() {
    for (const auto& field : Entities()) RemoveCullingData(field);
}

bool AsteroidFieldCullingProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<AsteroidFieldSummaryData>();
}

void AsteroidFieldCullingProcessor::OnUpdate() {
    // A pause also holds back the overdue unsubscriptions below. Queries that already exist can
    // still report events.
    if (PauseCulling) return;
    FollowActiveCamera();
    // A field is dropped only when there are too many and the oldest has waited too long. With
    // limits of 5 fields and 60 seconds, and six fields of which the oldest was hidden 61 seconds
    // ago, that one goes and the other five stay, however long they wait. The `max` matters for a
    // negative setting: an empty list would otherwise pass the test and `front` would have no
    // element.
    while (CountOf(m_inactiveAsteroidFields) > std::max(m_inactivateAsteroidFieldUnsubscribeMaxCount, 0)) {
        // This must be a copy, since its id is used after the element is erased.
        const InactiveField oldest = m_inactiveAsteroidFields.front();
        if (Engine::Time::Now() - oldest.Since <= static_cast<float>(m_inactivateAsteroidFieldUnsubscribeSeconds))
            break;
        // The list is in order of hiding, so the loop can stop at the first field that is recent
        // enough.
        m_inactiveAsteroidFields.erase(m_inactiveAsteroidFields.begin());
        m_viewService->UnsubscribeAsteroidField(oldest.Id.Id());
    }
}

void AsteroidFieldCullingProcessor::OnClear() {
    ClearCullingData();
    // Covers the shown fields and the inactive ones alike, so the inactive list can be emptied
    // without further calls.
    for (const auto& field : Entities().Entities()) m_viewService->UnsubscribeAsteroidField(field->UniqueId().Id());
    m_inactiveAsteroidFields.clear();
}

Ref<Engine::VisibilityQuery> AsteroidFieldCullingProcessor::CreateQuery(const Ref<RuntimeEntity>& entity) {
    const auto field = entity->Current<AsteroidFieldSummaryData>();
    if (!field || field->BoundingSpheres.empty() || !CurrentCamera()) return nullptr;
    auto query = Make<Engine::VisibilityQuery>();
    // The first three components are the centre and `w` is the radius.
    for (const Vector4& sphere : field->BoundingSpheres) query->Spheres.push_back({Vector3(sphere), sphere.w});
    return query;
}

std::vector<float> AsteroidFieldCullingProcessor::DistanceBands(const Ref<RuntimeEntity>&,
                                                                float overviewDistance) const {
    // `OnVisibilityEvent` shows a field in band 0 only, which ends at half the overview distance:
    // 500 for 1000. The infinite last edge leaves no distance outside the bands.
    return {0.5f * overviewDistance, overviewDistance, Infinity};
}

void AsteroidFieldCullingProcessor::OnVisibilityEvent(const Ref<RuntimeEntity>& entity,
                                                      const Engine::VisibilityEvent& event) {
    const bool hasChangedBand = event.PreviousDistance != event.CurrentDistance;
    // In band 0, a field is shown when it enters the view, or when it was in view and came closer
    // from another band. Leaving the view or moving out to band 1 hides it.
    const bool isShown =
        event.CurrentDistance == 0 && (event.HasBecomeVisible() || (event.IsVisible && hasChangedBand));
    // Only real changes get past this, so a field that stays hidden is not added to the inactive
    // list again.
    if (entity->Current<CullingData>()->IsVisible == isShown) return;
    entity->Modify<CullingData>()->IsVisible = isShown;
    const EntityId& id = entity->UniqueId();
    if (isShown) {
        m_viewService->SubscribeAsteroidField(id.Id());
        // A field that returns in time must leave the list, or `OnUpdate` would later unsubscribe
        // it while it is shown.
        std::erase_if(m_inactiveAsteroidFields, [&](const InactiveField& field) { return field.Id == id; });
    } else {
        // Adding at the end with the current time keeps the list oldest first, which `OnUpdate`
        // relies on.
        m_inactiveAsteroidFields.push_back({id, Engine::Time::Now()});
    }
}

bool FleetCullingProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetTravelData>() || entity->ContainsData<FleetGroupSummaryData>();
}

void FleetCullingProcessor::OnUpdate() {
    FollowActiveCamera();
    if (!CurrentCamera()) return;
    for (const auto& entity : Entities()) {
        // `CreateQuery` makes a single sphere, and its centre is changed in place, so the query
        // need not be rebuilt as the fleet moves.
        if (const auto query = QueryOf(entity)) MoveToFleet(At(query->Spheres, 0).Center, entity);
    }
}

Ref<Engine::VisibilityQuery> FleetCullingProcessor::CreateQuery(const Ref<RuntimeEntity>& entity) {
    if (!CurrentCamera()) return nullptr;
    auto query = Make<Engine::VisibilityQuery>();
    query->Spheres = {{Vector3(0), FleetRadius}};
    MoveToFleet(query->Spheres.front().Center, entity);
    return query;
}

std::vector<float> FleetCullingProcessor::DistanceBands(const Ref<RuntimeEntity>&, float overviewDistance) const {
    // The base class ignores the bands when it sets `IsVisible`, so a fleet in view counts as
    // visible in any of them.
    return {NearBand(overviewDistance, FleetRadius), overviewDistance, Infinity};
}

// Group data wins over travel data. With neither a group nor a path, `position` keeps its value:
// the origin for a new query, the last place for an old one. The other results are not needed
// here.
void FleetCullingProcessor::MoveToFleet(Vector3& position, const Ref<RuntimeEntity>& entity) const {
    float distance = 0;
    if (const auto group = entity->Current<FleetGroupSummaryData>()) {
        FleetUtility::CalculateFleetGroupTransform(*Services(), group, position, distance);
    } else if (const auto travel = entity->Current<FleetTravelData>(); FleetUtility::HasPath(travel)) {
        Quaternion rotation;
        bool isFinalLeg = false;
        FleetUtility::CalculateFleetTransform(*Services(), travel, position, rotation, distance, isFinalLeg);
    }
}

bool SpaceNodeCullingProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    // Asteroid fields are left out because their own processor keeps its query in the same
    // `CullingData`.
    return entity->ContainsData<SpaceNodeDefinitionData>() && entity->ContainsData<PositionData>() &&
           !entity->ContainsData<AsteroidFieldSummaryData>();
}

void SpaceNodeCullingProcessor::OnUpdate() {
    FollowActiveCamera();
}

// Needs no camera, unlike the other two: the query is made without a target and aimed when a
// camera appears.
Ref<Engine::VisibilityQuery> SpaceNodeCullingProcessor::CreateQuery(const Ref<RuntimeEntity>& entity) {
    const auto position = entity->Current<PositionData>();
    if (!position) return nullptr;
    const auto node = FindSpaceNodeData(*Services(), entity);
    auto query = Make<Engine::VisibilityQuery>();
    // The spheres are in world space, hence the conversion. Without node data the radius is 0 and
    // the node is watched as a point.
    query->Spheres = {
        {FleetUtility::ConvertServerVectorToWorldVector(position->Position), node ? node->CullingRadius() : 0}};
    return query;
}

std::vector<float> SpaceNodeCullingProcessor::DistanceBands(const Ref<RuntimeEntity>& entity,
                                                            float overviewDistance) const {
    const auto node = FindSpaceNodeData(*Services(), entity);
    if (!node || node->IsPlanet() || node->NodeType() == SpaceNodeData::NodeTypeEnum::Conflict) return {};
    // A node with a radius of 40 and an overview distance of 1000 gets one band that ends at 1000
    // - 40 - 10 = 950.
    return {NearBand(overviewDistance, node->CullingRadius())};
}

}  // namespace Brask
