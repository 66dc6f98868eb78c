#pragma once

#include "components/enums.h"
#include "core/containers.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;

/// The ways the base's screens open the inventory store: on the resource that a cost lacks, on time-reduction items
/// for a building, research or repair, and on production boosts for a resource.
namespace StoreLinks {

/// `requiredAmount` is the whole cost, not the shortfall.
void OpenForRequiredResource(IServiceContext& services, const Ref<RuntimeEntity>& target,
                             ConsumableTargetEntityType targetType, int64_t requiredAmount, const String& resource);
/// Time-reduction items for the work of a building; `provider` names the kind of work.
void OpenForBuildingRush(IServiceContext& services, const Ref<RuntimeEntity>& building, const String& provider,
                         Map<String, String> parameters = {});
void OpenForProductionBoost(IServiceContext& services, const String& resource);

}  // namespace StoreLinks
}  // namespace Brask
