/*
 * Implements the player request interface on top of a weak reference to the services, the only
 * state it holds. Because the reference is weak, keeping this object does not keep the services
 * alive, and the request methods must be called while they still exist. Requests under way are not
 * recorded in the object itself; for operations and tasks that record is placed on entities
 * instead. Results arrive through callbacks where a method takes them.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_player_request_service.h"

namespace Brask {

/// The `IPlayerRequestService` of a live session, which asks the game server.
class PlayerRequestService final : public IPlayerRequestService {
public:
    // Takes the address of the caller's services without becoming an owner, so their lifetime is
    // decided elsewhere.
    explicit PlayerRequestService(IServiceContext& services) : m_services(&services) {}

    void RecruitCommander(const String& templateName, const String& name, const String& race,
                          const String& avatar) override;
    void ApplyCommanderSkillPoint(const EntityId& commanderId, const String& expertise, const String& node) override;
    void ResetCommanderExpertise(const EntityId& commanderId, const String& expertise) override;
    // Like the rush and start calls below, this also leaves a handler on the operation's entity,
    // which must exist at that moment for the request to be tracked.
    void CompleteOperation(const EntityId& operationId) override;
    void RushOperation(const EntityId& operationId) override;
    void StartOperation(const EntityId& operationId) override;
    // The handler for this request goes on the local player's entity, since only a template name
    // is known.
    void CollectTask(const String& taskTemplate) override;
    void DestroyUnits(const String& unitName, int unitNum, AnswerCallback<DestroyUnitsResultData> callback,
                      RequestCallback errorCallback) override;
    void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey, int count) override;
    void StartResearch(const EntityId& researchBuildingId, const String& researchTableName,
                       const String& researchItemName, bool instant) override;
    void InstantRushResearch(const EntityId& researchBuildingId) override;
    void GetTimeOfGeneratedResourceCount(const String& itemName, int64_t amount,
                                         AnswerCallback<NullableDateLongData> callback,
                                         RequestCallback errorCallback) override;
    void PurchaseItem(const String& storeItem, int quantity, AnswerCallback<PurchaseItemResultData> callback,
                      RequestCallback errorCallback) override;
    void GetSLEPrizeTrackContribution(const String& playerId, const String& sectorId,
                                      AnswerCallback<SLEPrizeTrackContributionData> callback,
                                      RequestCallback errorCallback) override;
    void CraftUnitModification(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                               AnswerCallback<CraftBlueprintResultData> callback) override;
    void PreviewCraftRarities(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                              AnswerCallback<PreviewCraftBlueprintResponseData> callback) override;
    void UpdateInventoryMetaInfo(const Ref<ItemMetaInfoSummaryData>& metaInfo) override;
    void RemoveRemoteDeployment(Action callback) override;
    void OnPlayerLoggedIn() override;
    // Answers with the same record type as the call without a tier; the minimum tier is the one
    // extra argument.
    void GetRecommendedBaseRelocationTargetsAtTier(int minimumSectorTier,
                                                   AnswerCallback<RecommendedRelocationTargetsResultData> callback,
                                                   RequestCallback errorCallback) override;
    void GetRecommendedBaseRelocationTargets(AnswerCallback<RecommendedRelocationTargetsResultData> callback,
                                             RequestCallback errorCallback) override;

    /// Empty once the services are gone.
    String LocalPlayerID() const;

private:
    // Has to be locked for each use, and yields nothing once the services are destroyed.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
