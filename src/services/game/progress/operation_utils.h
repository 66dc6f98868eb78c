#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"

namespace Brask {

/// Questions about an operation. Missing entities, data and templates give 0, false, null or the empty string.
namespace OperationUtils {

inline constexpr const char* OPERATIONS_CONFIG = "operations_config";

bool IsInProgress(IServiceContext& services, const EntityId& operationId);
bool IsComplete(IServiceContext& services, const EntityId& operationId);
OperationType GetOperationType(IServiceContext& services, const EntityId& operationId);
Map<String, float> GetCachedDynamicRules(IServiceContext& services, const EntityId& operationId);
/// In milliseconds, at the player's present rates.
int64_t GetOperationDuration(IServiceContext& services, const EntityId& operationId);
int64_t GetEndTime(IServiceContext& services, const EntityId& operationId);
/// Negative once the estimated end has passed; the whole duration before the start.
int64_t GetMilliSecondsLeft(IServiceContext& services, const EntityId& operationId);
int64_t GetSecondsLeft(IServiceContext& services, const EntityId& operationId);
/// Not clamped.
float GetProgress(IServiceContext& services, const EntityId& operationId);
Ref<ItemWithAmountData> GetRushCost(IServiceContext& services, const EntityId& operationId);
bool CanAffordRush(IServiceContext& services, const EntityId& operationId);
void ShowRushOperationPopup(IServiceContext& services, const EntityId& operationId);

Ref<OperationDefinitionData> GetOperationDefinitionData(IServiceContext& services, const String& operationTemplate);
Ref<RewardDefinitionData> GetRewardDefinitionData(IServiceContext& services, const String& operationTemplate);
Ref<UIDisplayData> GetOperationDisplayData(IServiceContext& services, const String& operationTemplate);
String GetOperationRarityString(IServiceContext& services, const String& operationTemplate);
Ref<OperationsConfigDefinitionData> GetOperationConfigDefinitionData(IServiceContext& services);

}  // namespace OperationUtils

}  // namespace Brask
