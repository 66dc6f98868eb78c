#pragma once

#include "components/forward.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;

/// Questions about commanders. A level table counts levels from 0. A template that does not lead to a level table
/// throws `NullReferenceError`.
namespace CommanderUtils {

/// A level past the end reads the last entry.
int64_t GetXpForLevel(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate, int level);
/// An index outside the table gives -1, or throws `ArgumentError` when `boundsExceptionEnabled`.
int GetFleetCapacityForLevelIndex(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate,
                                  int levelIndex, bool boundsExceptionEnabled);

/// Not clamped; 1 at the last level.
float ComputeLevelProgress(int64_t xpForNextLevel, int64_t xpForCurrentLevel, int64_t currentXp);

/// Those of the local player.
std::optional<EntityList> GetCommanderEntities(IServiceContext& services);
bool IsCommanderAssignedToAFleet(const RuntimeEntity& commander);
EntityId GetCommandersFleetId(const RuntimeEntity& commander);
Ref<RuntimeEntity> GetCommandersFleet(const RuntimeEntity& commander, IServiceContext& services);
Ref<FlagshipDefinitionData> GetFlagshipDefinitionData(IServiceContext& services, const String& flagshipTemplateName);

}  // namespace CommanderUtils
}  // namespace Brask
