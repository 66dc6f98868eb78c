#pragma once

#include "components/forward.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class IServiceContext;
class StringModel;

/// Common questions about sectors and space nodes. A null node is none of these things.
namespace EntityUtil {

bool IsPlanetSpaceNode(const Ref<RuntimeEntity>& entity, IServiceContext& services);
bool IsPlayerBaseAllowed(const Ref<RuntimeEntity>& entity, IServiceContext& services);
/// False for a sector from which the local player's faction is barred.
bool CanVisitSector(const Ref<RuntimeEntity>& entity, IServiceContext& services);
bool AreSpaceNodesInSameSector(const Ref<RuntimeEntity>& a, const Ref<RuntimeEntity>& b);
bool IsSpaceNodeInFleetTerminalSector(const Ref<RuntimeEntity>& entity, IServiceContext& services);
bool IsMinableSpaceNode(const Ref<RuntimeEntity>& entity, IServiceContext& services);
bool IsTargetablePriorityTargetAtSpaceNode(const Ref<RuntimeEntity>& entity, IServiceContext& services);
bool IsCapitalSector(const SectorDefinitionData& sector, IServiceContext& services);
bool SpaceNodeHasPriorityTarget(const Ref<RuntimeEntity>& entity);
/// False, with the model unchanged, when the entity does not exist.
bool FetchDisplayName(IServiceContext& services, StringModel& targetModel, const RuntimeEntityRef& entityRef);

}  // namespace EntityUtil

/// Null for an avatar without a definition.
namespace AvatarUtils {

Ref<AvatarDefinitionData> GetAvatarDefinitionData(const String& avatarTemplate, IServiceContext& services);
Ref<UIImageSetData> GetAvatarImageSet(const String& avatarDefinition, IServiceContext& services);

}  // namespace AvatarUtils

}  // namespace Brask
