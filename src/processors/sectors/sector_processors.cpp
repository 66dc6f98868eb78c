/*
 * Tracks which space nodes are selected, occupiable and shown, and turns map positions into
 * transforms. Each processor picks its entities in OnIsInterestedIn by the data they carry, and
 * most write further data onto an entity when it arrives. SectorSpaceNodeProcessor holds the most
 * state: its set of selected nodes mirrors the subscriptions it has made at the view service, and
 * a flag holds back new ones while that service resubscribes. The sector's own entity is looked up
 * anew for each use, so code here copes with its absence.
 */
#include "processors/sectors/sector_processors.h"

#include "components/definitions/galaxy.h"
#include "components/messages/combat.h"
#include "components/messages/sectors.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "network/view/visibility_service.h"
#include "processors/fleets/fleet_utility.h"
#include "processors/sectors/space_node_queries.h"
#include "services/game/entity_util.h"

namespace Brask {

SectorSpaceNodeProcessor::SectorSpaceNodeProcessor(IServiceContext& services, RuntimeEntityRef sectorEntityRef)
    : DataProcessor(services),
      m_sectorEntityRef(std::move(sectorEntityRef)),
      m_viewService(services.GetProvider<IViewService>()) {
    // From OnResubscribeStart to OnResubscribeComplete no node can be newly subscribed; completion
    // drops the old selection and lifts the block.
    m_subscriptions.Add(m_viewService->OnResubscribeComplete, Bind(this, &SectorSpaceNodeProcessor::ClearNodes));
    m_subscriptions.Add(m_viewService->OnResubscribeStart,
                        Bind(this, &SectorSpaceNodeProcessor::SetBlockSelectingNodes));
}

void SectorSpaceNodeProcessor::ClearNodes() {
    // The set is emptied before the calls, so anything they trigger finds no node selected here. A
    // node that still has SelectedInstanceData is subscribed again the next time it is modified.
    for (const auto& node : std::exchange(m_selectedNodes, {}))
        m_viewService->UnsubscribeToSpaceNode(node->UniqueId().Id(), false);
    m_canSelectNodes = true;
}

void SectorSpaceNodeProcessor::OnInitialize() {
    if (const auto sector = Sector()) sector->AddOrModify<SectorSpaceNodeData>();
    m_canSelectNodes = true;
}

void SectorSpaceNodeProcessor::OnCleanUp() {
    // The sector must be found before the reference is reset, or its node data would stay behind.
    if (const auto sector = Sector()) sector->RemoveData<SectorSpaceNodeData>();
    m_sectorEntityRef = {};
    m_subscriptions.Clear();
    m_canSelectNodes = true;
}

bool SectorSpaceNodeProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SpaceNodeSummaryData>();
}

void SectorSpaceNodeProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    entity->AddOrModify<SelectableInstanceData>()->Selectable = true;
    // A node can arrive with SelectedInstanceData already on it, so the selection is checked at
    // once. Nodes of other sectors are handled too; only the lists below are limited to this
    // sector.
    OnDataModified(entity);
    if (entity->Current<SpaceNodeSummaryData>()->Sector == m_sectorEntityRef) AddToSector(entity);
}

// Compares the node's SelectedInstanceData with the set. Add reports whether the node is new, so
// repeated changes to a selected node subscribe only once. The flag is tested first: a node
// selected during the block is not recorded, and a later change can still subscribe it.
// Deselecting works even while blocked.
void SectorSpaceNodeProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    if (!entity->ContainsData<SelectedInstanceData>()) {
        Deselect(entity);
    } else if (m_canSelectNodes && m_selectedNodes.Add(entity)) {
        m_viewService->SubscribeToSpaceNode(entity->UniqueId().Id());
    }
}

void SectorSpaceNodeProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<SelectableInstanceData>();
    Deselect(entity);
    const auto sector = Sector();
    // Without this check a node that leaves after OnCleanUp would touch data that has been taken
    // off the sector.
    if (!sector || !sector->ContainsData<SectorSpaceNodeData>()) return;
    const auto nodes = sector->Modify<SectorSpaceNodeData>();
    nodes->SpaceNodes.Remove(entity);
    nodes->Planets.Remove(entity);
}

Ref<RuntimeEntity> SectorSpaceNodeProcessor::Sector() const {
    return Services()->EntityManager()->GetEntity(m_sectorEntityRef);
}

// Files a node under its sector. A planet lands in both SpaceNodes and Planets, any other node in
// SpaceNodes only, and because of the early return only a planet can become the Capital. With one
// planet and two other nodes the lists hold three and one.
void SectorSpaceNodeProcessor::AddToSector(const Ref<RuntimeEntity>& node) {
    const auto sector = Sector();
    if (!sector) return;
    const auto nodes = sector->AddOrModify<SectorSpaceNodeData>();
    nodes->SpaceNodes.Add(node);
    if (!EntityUtil::IsPlanetSpaceNode(node, *Services())) return;
    nodes->Planets.Add(node);
    const auto definition = sector->Current<SectorDefinitionData>();
    if (definition && definition->CapitalSpaceNode == node->TemplateName()) nodes->Capital = node;
}

void SectorSpaceNodeProcessor::Deselect(const Ref<RuntimeEntity>& node) {
    // Remove fails for a node that was not selected, so each subscription is ended once.
    // ClearNodes passes false here to keep the node's data.
    if (m_selectedNodes.Remove(node)) m_viewService->UnsubscribeToSpaceNode(node->UniqueId().Id(), true);
}

bool OccupiableSpaceNodeProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    const auto summary = entity->Current<SpaceNodeSummaryData>();
    if (!summary || summary->Sector.EntityId() != m_sectorId) return false;
    // The node data is null for an entity without a definition, which then does not count as
    // occupiable.
    const auto node = FindSpaceNodeData(*Services(), entity);
    return node && node->OccupationAllowed();
}

void OccupiableSpaceNodeProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    m_occupiablePois.push_back(entity);
    OnChange.Raise(m_occupiablePois);
}

void OccupiableSpaceNodeProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    RemoveFirst(m_occupiablePois, entity);
    OnChange.Raise(m_occupiablePois);
}

bool SectorVisibilityProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SectorDefinitionData>();
}

void SectorVisibilityProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    entity->CurrentOrAdd<VisibilityData>();
}

void SectorVisibilityProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<VisibilityData>();
}

bool PoiVisibilityProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SpaceNodeSummaryData>();
}

void PoiVisibilityProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const EntityId sectorId = entity->Current<SpaceNodeSummaryData>()->Sector.EntityId();
    // Visibility is asked for once, on arrival; this processor does not react when the sector's
    // visibility changes later.
    if (Services()->GetProvider<IVisibilityService>()->IsSectorVisible(sectorId))
        entity->CurrentOrAdd<VisibilityData>();
}

void PoiVisibilityProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<VisibilityData>();
}

bool PositionProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<PositionData>();
}

void PositionProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const Vector2 position = entity->Current<PositionData>()->Position;
    entity->AddOrModify<TransformData>()->Position = FleetUtility::ConvertServerVectorToWorldVector(position);
}

void PositionProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Changes to the entity's other data leave the transform as it is.
    if (entity->CurrentAndModified<PositionData>()) OnInitialize(entity);
}

bool SpaceNodeSubscriptionProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<SubscriptionViewData>();
}

void SpaceNodeSubscriptionProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<CombatRoundSummaryData>();
}

}  // namespace Brask
