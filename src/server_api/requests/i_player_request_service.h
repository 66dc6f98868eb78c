#pragma once

#include "components/enums.h"
#include "foundation/entity/entity_id.h"
#include "server_api/callbacks.h"

namespace Brask {

/// The player's commanders, operations, tasks, research, purchases and crafting. Operations without a callback show
/// their effect as pushed data.
class IPlayerRequestService : public virtual Object {
public:
    virtual void RecruitCommander(const String& templateName, const String& name, const String& race,
                                  const String& avatar) = 0;
    virtual void ApplyCommanderSkillPoint(const EntityId& commanderId, const String& expertise, const String& node) = 0;
    virtual void ResetCommanderExpertise(const EntityId& commanderId, const String& expertise) = 0;
    /// Adds the active request "Complete" to the operation.
    virtual void CompleteOperation(const EntityId& operationId) = 0;
    /// Adds the active request "Rush" to the operation.
    virtual void RushOperation(const EntityId& operationId) = 0;
    /// Adds the active request "Start" to the operation.
    virtual void StartOperation(const EntityId& operationId) = 0;
    /// Adds an active request, named after the task, to the local player.
    virtual void CollectTask(const String& taskTemplate) = 0;
    virtual void DestroyUnits(const String& unitName, int unitNum, AnswerCallback<DestroyUnitsResultData> callback,
                              RequestCallback errorCallback) = 0;
    virtual void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) = 0;
    virtual void StartResearch(const EntityId& researchBuildingId, const String& researchTableName,
                               const String& researchItemName, bool instant) = 0;
    virtual void InstantRushResearch(const EntityId& researchBuildingId) = 0;
    /// When the stock of a generated resource will reach the amount.
    virtual void GetTimeOfGeneratedResourceCount(const String& itemName, int64_t amount,
                                                 AnswerCallback<NullableDateLongData> callback,
                                                 RequestCallback errorCallback) = 0;
    virtual void PurchaseItem(const String& storeItem, int quantity, AnswerCallback<PurchaseItemResultData> callback,
                              RequestCallback errorCallback) = 0;
    virtual void GetSLEPrizeTrackContribution(const String& playerId, const String& sectorId,
                                              AnswerCallback<SLEPrizeTrackContributionData> callback,
                                              RequestCallback errorCallback) = 0;
    virtual void CraftUnitModification(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                                       AnswerCallback<CraftBlueprintResultData> callback) = 0;
    virtual void PreviewCraftRarities(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                                      AnswerCallback<PreviewCraftBlueprintResponseData> callback) = 0;
    virtual void UpdateInventoryMetaInfo(const Ref<ItemMetaInfoSummaryData>& metaInfo) = 0;
    virtual void RemoveRemoteDeployment(Action callback) = 0;
    /// Claims the reward for signing in.
    virtual void OnPlayerLoggedIn() = 0;
    virtual void GetRecommendedBaseRelocationTargetsAtTier(
        int minimumSectorTier, AnswerCallback<RecommendedRelocationTargetsResultData> callback,
        RequestCallback errorCallback) = 0;
    virtual void GetRecommendedBaseRelocationTargets(AnswerCallback<RecommendedRelocationTargetsResultData> callback,
                                                     RequestCallback errorCallback) = 0;
};

}  // namespace Brask
