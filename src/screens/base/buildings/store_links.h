#pragma once

#include "components/enums.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;

/// The ways the base's screens open the inventory store: on the resource that a cost lacks, on time-reduction items for
/// a building's upgrade, and on production boosts for a resource.
namespace StoreLinks {

/// `requiredAmount` is the whole cost, not the shortfall.
void OpenForRequiredResource(IServiceContext& services, const Ref<RuntimeEntity>& target,
                             ConsumableTargetEntityType targetType, int64_t requiredAmount, const String& resource);
void OpenForBuildingRush(IServiceContext& services, const Ref<RuntimeEntity>& building);
void OpenForProductionBoost(IServiceContext& services, const String& resource);

}  // namespace StoreLinks
}  // namespace Brask
