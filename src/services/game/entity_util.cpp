/*
 * Answers questions about sectors and space nodes from the components of their entities, and looks
 * up display names and avatars. DataOf turns a null entity into null data, so callers handle both
 * with one test. Questions about a node's kind go on through NodeDataOf to the space node data
 * service, and those that depend on the player ask the local player service. Missing data gives
 * false, except in CanVisitSector, where it gives true.
 */
#include "services/game/entity_util.h"

#include "components/definitions/faction.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

template <class T>
Ref<T> DataOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->Current<T>() : nullptr;
}

// The service is asked only when the entity has a space node definition. Callers still test the
// result for null.
Ref<SpaceNodeData> NodeDataOf(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    const auto definition = DataOf<SpaceNodeDefinitionData>(entity);
    return definition ? services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
}

}  // namespace

namespace EntityUtil {

bool IsPlanetSpaceNode(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    // A planet definition alone is not enough: the entity must also carry a summary and a
    // position. These are tested first, before the service is asked.
    if (!DataOf<SpaceNodeSummaryData>(entity) || !DataOf<PositionData>(entity)) return false;
    const auto node = NodeDataOf(entity, services);
    return node && node->IsPlanet();
}

bool IsPlayerBaseAllowed(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    const auto node = NodeDataOf(entity, services);
    return node && node->PlayerBaseAllowed();
}

bool CanVisitSector(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    const auto sector = DataOf<SectorDefinitionData>(entity);
    // Without sector data or a restricted faction nobody is kept out, so even a null entity gives
    // true here.
    if (!sector || sector->RestrictedFaction.IsNullOrEmpty()) return true;
    // The restricted faction is the one kept out, not the one let in, hence the inequality.
    return sector->RestrictedFaction != services.GetProvider<ILocalPlayerService>()->PlayerFaction();
}

bool AreSpaceNodesInSameSector(const Ref<RuntimeEntity>& a, const Ref<RuntimeEntity>& b) {
    const auto first = DataOf<SpaceNodeSummaryData>(a), second = DataOf<SpaceNodeSummaryData>(b);
    // Both summaries must exist, so two null entities do not count as sharing a sector.
    // IsSpaceNodeInFleetTerminalSector relies on this when the player has no terminal node.
    return first && second && first->Sector == second->Sector;
}

bool IsSpaceNodeInFleetTerminalSector(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    return AreSpaceNodesInSameSector(entity,
                                     services.GetProvider<ILocalPlayerService>()->FleetTerminalSpaceNodeEntity());
}

bool IsMinableSpaceNode(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    const auto node = NodeDataOf(entity, services);
    return node && node->MiningResources();
}

bool IsTargetablePriorityTargetAtSpaceNode(const Ref<RuntimeEntity>& entity, IServiceContext& services) {
    const auto stationed = DataOf<StationedFleetsAggregateData>(entity);
    if (!stationed) return false;
    const String playerFaction = services.GetProvider<ILocalPlayerService>()->PlayerFaction();
    for (const auto& [faction, aggregate] : stationed->StationedFleetsFactionAggregates) {
        // One faction's aggregate must meet both conditions: it has PvE spawn details and is not
        // the player's own. The first such entry settles the answer.
        if (aggregate->PveFleetSpawnDetails && faction != playerFaction) return true;
    }
    return false;
}

// The sector only holds the key of its type; the definition found by that key says whether it is a
// capital. A type without a definition gives false.
bool IsCapitalSector(const SectorDefinitionData& sector, IServiceContext& services) {
    const auto type =
        services.GetProvider<IDefinitionDatabase>()->FindData<SectorTypeDefinitionData>(sector.SectorType);
    return type && type->SectorType == SectorTypeDefinitionData::SectorTypeEnum::Capital;
}

bool SpaceNodeHasPriorityTarget(const Ref<RuntimeEntity>& entity) {
    const auto stationed = DataOf<StationedFleetsAggregateData>(entity);
    // Looks only for an aggregate under Faction::None. Unlike
    // IsTargetablePriorityTargetAtSpaceNode, it considers neither spawn details nor the player's
    // faction.
    return stationed && stationed->StationedFleetsFactionAggregates.Contains(Faction::None);
}

bool FetchDisplayName(IServiceContext& services, StringModel& targetModel, const RuntimeEntityRef& entityRef) {
    const auto entity = entityRef.Value(*services.EntityManager());
    if (!entity) return false;
    const auto display = entity->Current<UIDisplayData>();
    // An existing entity without display data clears the model and still returns true, so true
    // does not promise a visible name.
    targetModel.SetValue(display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : "");
    return true;
}

}  // namespace EntityUtil

Ref<AvatarDefinitionData> AvatarUtils::GetAvatarDefinitionData(const String& avatarTemplate,
                                                               IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabase>()->FindData<AvatarDefinitionData>(avatarTemplate);
}

Ref<UIImageSetData> AvatarUtils::GetAvatarImageSet(const String& avatarDefinition, IServiceContext& services) {
    const auto avatar = GetAvatarDefinitionData(avatarDefinition, services);
    return avatar ? avatar->ImageSet : nullptr;
}

}  // namespace Brask
