/*
 * Answers questions about one operation from the data on its entity, and about operation templates
 * from the definition database. Nothing is cached, so each call looks its data up again.
 * `SummaryOf` gives the running state, and the progress points service turns timelines and rates
 * into times. `GetMilliSecondsLeft` joins the two; the seconds, the progress and the rush cost all
 * build on it, so a change there reaches the timer and the price alike.
 */
#include "services/game/progress/operation_utils.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "components/definitions/objectives.h"
#include "components/definitions/shared.h"
#include "components/messages/jobs.h"
#include "contracts/services/i_local_player_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/operation.h"
#include "foundation/time/i_time_provider.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {

namespace OperationUtils {
namespace {

// One name can stand for several kinds of data, and `T` picks the kind: the operation's definition
// and its display data are both found under the template's name.
template <class T>
Ref<T> FindDefinition(IServiceContext& services, const String& name) {
    return services.GetProvider<IDefinitionDatabase>()->FindData<T>(name);
}

// Gives null at the first missing link, be it the entity, its update or the summary inside, so
// callers need a single test.
Ref<OperationSummaryData> SummaryOf(IServiceContext& services, const EntityId& operationId) {
    const auto operation = services.EntityManager()->GetEntity(operationId);
    const auto update = operation ? operation->Current<OperationUpdateData>() : nullptr;
    return update ? update->UpdateData : nullptr;
}

}  // namespace

bool IsInProgress(IServiceContext& services, const EntityId& operationId) {
    const auto summary = SummaryOf(services, operationId);
    return summary && summary->InProgress;
}

bool IsComplete(IServiceContext& services, const EntityId& operationId) {
    const auto summary = SummaryOf(services, operationId);
    return summary && summary->IsComplete;
}

OperationType GetOperationType(IServiceContext& services, const EntityId& operationId) {
    const auto summary = SummaryOf(services, operationId);
    // A missing summary looks the same as a real `Standard` operation.
    return summary ? summary->OperationType : OperationType::Standard;
}

Map<String, float> GetCachedDynamicRules(IServiceContext& services, const EntityId& operationId) {
    const auto summary = SummaryOf(services, operationId);
    return summary ? summary->CachedDynamicRules : Map<String, float>();
}

int64_t GetOperationDuration(IServiceContext& services, const EntityId& operationId) {
    const auto operation = services.EntityManager()->GetEntity(operationId);
    const auto definition = operation ? operation->Current<OperationDefinitionData>() : nullptr;
    if (!definition) return 0;
    const int64_t now = services.GetProvider<ITimeProvider>()->NowMillis();
    // Uses all the points of the definition, not those still to earn, and the rates from now on.
    // The result can therefore change while the operation runs, and it is 0 when the rates give no
    // estimate.
    return services.GetProvider<IProgressPointsService>()->GetEstimatedDuration(definition->PointsToComplete,
                                                                                ProgressType::Operations, now);
}

int64_t GetEndTime(IServiceContext& services, const EntityId& operationId) {
    const auto summary = SummaryOf(services, operationId);
    // The end comes from the operation's own timeline, not from the player's rates as the duration
    // does.
    return summary ? services.GetProvider<IProgressPointsService>()->GetEstimatedCompletionTime(summary->ProgressState)
                   : 0;
}

int64_t GetMilliSecondsLeft(IServiceContext& services, const EntityId& operationId) {
    const auto clock = services.TryGetServiceProvider<ITimeProvider>();
    // A running operation counts down to its estimated end: with an end of 90,000, a clock at
    // 60,000 gives 30,000 and one at 95,000 gives -5,000. Otherwise a complete operation gives 0
    // and one not yet started its full duration.
    if (clock && IsInProgress(services, operationId))
        return WrappingSubtract(GetEndTime(services, operationId), clock->NowMillis());
    return IsComplete(services, operationId) ? 0 : GetOperationDuration(services, operationId);
}

int64_t GetSecondsLeft(IServiceContext& services, const EntityId& operationId) {
    // The division drops the fraction towards zero, so 1,999 gives 1 and -999 gives 0.
    return GetMilliSecondsLeft(services, operationId) / 1000;
}

float GetProgress(IServiceContext& services, const EntityId& operationId) {
    const int64_t duration = GetOperationDuration(services, operationId);
    // Prevents a division by zero. Without a duration the progress is 0, even for a complete
    // operation.
    if (duration == 0) return 0;
    // With a duration of 120,000 and 30,000 left this gives 0.75, and with -6,000 left 1.05. It
    // falls below 0 when the timeline leaves more time than the present rates would need for the
    // whole work, so callers that draw a bar must limit it.
    return 1 - static_cast<float>(GetMilliSecondsLeft(services, operationId)) / static_cast<float>(duration);
}

Ref<ItemWithAmountData> GetRushCost(IServiceContext& services, const EntityId& operationId) {
    // Priced by whole seconds left, so an operation that has not started costs as much as its full
    // duration.
    return RushUtils::GetRushItemWithAmountData(services, static_cast<float>(GetSecondsLeft(services, operationId)),
                                                RushType::Operation);
}

bool CanAffordRush(IServiceContext& services, const EntityId& operationId) {
    const EntityId inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    return services.GetProvider<IInventoryService>()->HasItem(inventory, GetRushCost(services, operationId));
}

void ShowRushOperationPopup(IServiceContext& services, const EntityId& operationId) {
    // Both lambdas are handed to the popup and may run after this function has returned, so they
    // copy the id and hold the context weakly. The state is asked again when this one runs, so
    // that an operation which has ended meanwhile sends no request.
    const auto rush = [weak = WeakRef(&services), operationId] {
        if (IsInProgress(*weak.Lock(), operationId))
            weak->GetProvider<IPlayerRequestService>()->RushOperation(operationId);
    };
    // The price of the time left as it falls, until the operation is over.
    PopupUtils::RushPrice price = [weak = WeakRef(&services), operationId]() -> Ref<ItemWithAmountData> {
        const auto services = weak.Lock();
        // The time is tested as well as the state, because an operation can still be marked as in
        // progress after its estimated end, and the price would then be asked for zero or negative
        // time.
        if (!services || !IsInProgress(*services, operationId) || GetMilliSecondsLeft(*services, operationId) <= 0)
            return nullptr;
        return GetRushCost(*services, operationId);
    };
    PopupUtils::ShowRushPopupWithConfirm(services, std::move(price), rush, "txt_rush_operation_confirmation_message",
                                         "txt_rush_operation_confirmation_title");
}

Ref<OperationDefinitionData> GetOperationDefinitionData(IServiceContext& services, const String& operationTemplate) {
    return FindDefinition<OperationDefinitionData>(services, operationTemplate);
}

Ref<RewardDefinitionData> GetRewardDefinitionData(IServiceContext& services, const String& operationTemplate) {
    const auto definition = GetOperationDefinitionData(services, operationTemplate);
    // Takes two lookups: the template's name leads to the definition, whose `Reward` is the name
    // of the reward's definition.
    return definition ? FindDefinition<RewardDefinitionData>(services, definition->Reward) : nullptr;
}

Ref<UIDisplayData> GetOperationDisplayData(IServiceContext& services, const String& operationTemplate) {
    return FindDefinition<UIDisplayData>(services, operationTemplate);
}

String GetOperationRarityString(IServiceContext& services, const String& operationTemplate) {
    const auto definition = GetOperationDefinitionData(services, operationTemplate);
    // `Rarity` is itself the name of display data, and the text shown is that entry's display
    // name, not the template's own.
    const auto display = definition ? FindDefinition<UIDisplayData>(services, definition->Rarity) : nullptr;
    return display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : "";
}

Ref<OperationsConfigDefinitionData> GetOperationConfigDefinitionData(IServiceContext& services) {
    return FindDefinition<OperationsConfigDefinitionData>(services, OPERATIONS_CONFIG);
}

}  // namespace OperationUtils

}  // namespace Brask
