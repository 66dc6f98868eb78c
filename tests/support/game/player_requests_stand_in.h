/*
 * Gives each request of the player service an empty body, so that a test's class overrides just
 * the few it cares about and still can be created. Callbacks that come with a request are dropped
 * without being called, neither with an answer nor with a failure. Code under test that waits for
 * one therefore keeps waiting until an override calls it. Nothing is recorded here either: an
 * override must keep what the test wants to look at.
 */
#pragma once

#include "server_api/requests/i_player_request_service.h"

namespace Brask {

/// Sends nothing and answers nothing. A test derives from it and overrides the requests that it records or answers.
class PlayerRequestsStandIn : public IPlayerRequestService {
public:
    void RecruitCommander(const String&, const String&, const String&, const String&) override {}
    void ApplyCommanderSkillPoint(const EntityId&, const String&, const String&) override {}
    void ResetCommanderExpertise(const EntityId&, const String&) override {}
    void CompleteOperation(const EntityId&) override {}
    void RushOperation(const EntityId&) override {}
    void StartOperation(const EntityId&) override {}
    void CollectTask(const String&) override {}
    // Both callbacks are dropped here. An override that is to let the caller go on has to call the
    // answer callback itself, or keep it for the test to call later.
    void DestroyUnits(const String&, int, AnswerCallback<DestroyUnitsResultData>, RequestCallback) override {}
    void RecordPlayerHistoryEvent(PlayerHistoryEvent, const String&, int) override {}
    void StartResearch(const EntityId&, const String&, const String&, bool) override {}
    void InstantRushResearch(const EntityId&) override {}
    void GetTimeOfGeneratedResourceCount(const String&, int64_t, AnswerCallback<NullableDateLongData>,
                                         RequestCallback) override {}
    void PurchaseItem(const String&, int, AnswerCallback<PurchaseItemResultData>, RequestCallback) override {}
    void GetSLEPrizeTrackContribution(const String&, const String&, AnswerCallback<SLEPrizeTrackContributionData>,
                                      RequestCallback) override {}
    void CraftUnitModification(const String&, const Ref<BlueprintIngredientListData>&,
                               AnswerCallback<CraftBlueprintResultData>) override {}
    void PreviewCraftRarities(const String&, const Ref<BlueprintIngredientListData>&,
                              AnswerCallback<PreviewCraftBlueprintResponseData>) override {}
    void UpdateInventoryMetaInfo(const Ref<ItemMetaInfoSummaryData>&) override {}
    // The action is not run, so whatever the caller put off until the deployment is removed does
    // not happen.
    void RemoveRemoteDeployment(Action) override {}
    void OnPlayerLoggedIn() override {}
    void GetRecommendedBaseRelocationTargetsAtTier(int, AnswerCallback<RecommendedRelocationTargetsResultData>,
                                                   RequestCallback) override {}
    void GetRecommendedBaseRelocationTargets(AnswerCallback<RecommendedRelocationTargetsResultData>,
                                             RequestCallback) override {}
};

}  // namespace Brask
