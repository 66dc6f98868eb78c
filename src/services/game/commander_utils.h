#pragma once

#include "foundation/entity/entity_template.h"

namespace Brask {

class IServiceContext;

/// Look-ups in a commander's level table, which counts levels from 0. A template that does not lead to a level table
/// throws `NullReferenceError`.
namespace CommanderUtils {

/// A level past the end reads the last entry.
int64_t GetXpForLevel(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate, int level);
/// An index outside the table gives -1, or throws `ArgumentError` when `boundsExceptionEnabled`.
int GetFleetCapacityForLevelIndex(IServiceContext& services, const Ref<IEntityTemplate>& commanderTemplate,
                                  int levelIndex, bool boundsExceptionEnabled);

// TODO(CommanderUtils): the operations on commander entities, level progress and flagships.

}  // namespace CommanderUtils
}  // namespace Brask
