/*
 * Declares the player operations over two channels and leaves the work to the shapes in
 * operation.h. HTTP calls use paths under "/player" and report through callbacks; STOMP sends and
 * views use destinations under "/brask/player", and the sends return nothing to the caller. Texts
 * and numbers fill the placeholders in order, while a record becomes the JSON body. Ids passed as
 * arguments are plain texts, so the compiler does not notice two that are swapped. The account
 * login is the one ordinary function, defined in the source file.
 */
#pragma once

#include "components/messages/commanders.h"
#include "components/messages/inventory.h"
#include "components/messages/jobs.h"
#include "components/messages/leaderboards.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/profiles.h"
#include "components/messages/purchases.h"
#include "components/messages/sectors.h"
#include "components/messages/session.h"
#include "components/messages/skills.h"
#include "components/messages/times.h"
#include "components/messages/unit_stacks.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The local player's account, base, commanders, research, tasks and items, and lookups of other players.
struct PlayerEndpoint {
    // Views.
    static constexpr Subscribe<String> SubscribeToPlayer{"SubscribeToPlayer", "/brask/player/{playerId}"};
    // Closes by subscription id, not player id; it is the text given first, before the player id,
    // when the view was opened.
    static constexpr Unsubscribe UnsubscribeFromPlayer{"UnsubscribeFromPlayer"};
    static constexpr Subscribe<String> SubscribeToCommander{"SubscribeToCommander",
                                                            "/brask/player/commander/{commanderId}"};
    static constexpr Unsubscribe UnsubscribeFromCommander{"UnsubscribeFromCommander"};
    // Takes three texts in a row: subscription id, commander, destination. With "v1", "c1" and
    // "d2" the view "v1" opens on "/brask/player/commander/c1/destination/d2".
    static constexpr Subscribe<String, String> SubscribeToFleetPreview{
        "SubscribeToFleetPreview", "/brask/player/commander/{commanderId}/destination/{destinationId}"};
    static constexpr Unsubscribe UnsubscribeFromFleetPreview{"UnsubscribeFromFleetPreview"};

    // Account and session.
    static constexpr Rest<CreateSessionResultData(Ref<CreateAccountRequestData>)> CreatePlayerFromKivoAccount{
        Post, "/player/kivo"};
    /// POST /player/login/kivo. `tesselToken` goes into the query, the other two into headers; null ones are left out.
    static void LoginToKivoAccount(IServiceProvider& services, const String& tesselToken, const String& token,
                                   const String& isUnderage, AnswerCallback<LoginResponseData> callback = nullptr,
                                   RequestCallback errorCallback = nullptr, RequestCallback failureCallback = nullptr);
    // The text is escaped, so "Sky Fox" requests "/player/Sky+Fox/validate". A null text, "." or
    // ".." throws ArgumentError out of the call itself and never reaches the error callback, so a
    // caller that passes typed text must expect both.
    static constexpr Rest<PlayerValidationResultData(String)> ValidatePlayerIdentifier{Get,
                                                                                       "/player/{identifier}/validate"};
    // There is no answer to read; the callback takes no argument and only marks that the request
    // finished.
    static constexpr Rest<void()> OnPlayerLoggedIn{Post, "/player/onPlayerLoggedIn"};
    // Has neither arguments nor body, and no callback: the caller cannot learn from this call
    // whether the server got it.
    static constexpr Send<> PingSession{"PingSession", "/brask/player/ping"};
    /// The body is the bit field of the player's preferences.
    static constexpr Rest<void(Body<int64_t>)> UpdatePlayerSettings{Post, "/player/settings"};
    static constexpr Rest<void(String)> SetLocale{Put, "/player/locale/{locale}"};
    static constexpr Rest<PlayerNameSuggestionsData(String)> GetSuggestedDisplayNames{
        Get, "/player/suggestedNames/{avatarId}"};

    // Other players. A persona id is the platform account's, a player id the game's.
    static constexpr Rest<GetIdsFromPersonaIdsResultData(Ref<GetIdsFromPersonaIdsRequestData>)> GetIdsFromPersonaIds{
        Post, "/player/idsFromPersonaIds"};
    static constexpr Rest<GetPlayersFromPersonaIdsResultData(Ref<GetPlayersFromPersonaIdsRequestData>)>
        GetPlayersFromPersonaIds{Post, "/player/getPlayersFromPersonaIds"};
    // Goes from player id to persona id, with the id in the path; GetIdsFromPersonaIds starts from
    // persona ids, with a record as its body.
    static constexpr Rest<GetPersonaIdFromPlayerIdResponseData(String)> GetPersonaIdFromPlayerId{
        Get, "/player/personaId/{playerId}"};
    // Expects a persona id where the call above takes a player id; both are texts, so a mix-up
    // compiles.
    static constexpr Rest<GetHQLevelForPersonaIdResponseData(String)> GetHQLevelForPersonaId{
        Get, "/player/hqlevel/{personaId}"};
    /// The summaries arrive as pushed records.
    static constexpr Send<Ref<GetPlayerSummariesRequestData>> GetPlayerSummaries{"GetPlayerSummaries",
                                                                                 "/brask/player/summaries"};
    // Takes the same request record as GetPlayerSummaries, but the summaries come back in the HTTP
    // answer, to this caller's callback.
    static constexpr Rest<PlayerSummaryListData(Ref<GetPlayerSummariesRequestData>)> GetPlayerSummariesV2{
        Post, "/player/summariesV2"};
    static constexpr Rest<PlayerMetricsSummaryData(String)> GetPlayerMetricsSummary{
        Get, "/player/playerMetricsSummary/{playerId}"};
    static constexpr Rest<PlayerJourneyData(String)> GetPlayerJourney{Get, "/player/journey/{playerId}"};
    // Player first, then sector: "p1" and "s2" give "/player/p1/s2/sleprizetrackcontribution".
    static constexpr Rest<SLEPrizeTrackContributionData(String, String)> GetSLEPrizeTrackContribution{
        Get, "/player/{playerId}/{sectorId}/sleprizetrackcontribution"};

    // Buildings and units.
    static constexpr Send<Ref<CreateBuildingRequestData>> CreateBuilding{"CreateBuilding",
                                                                         "/brask/player/building/create"};
    // A null record throws ArgumentError before anything is sent, as for the other STOMP orders
    // that take a record.
    static constexpr Send<Ref<UpgradeBuildingRequestData>> UpgradeBuilding{"UpgradeBuilding",
                                                                           "/brask/player/building/upgrade"};
    static constexpr Send<Ref<RushUpgradeBuildingRequestData>> RushBuildingUpgrade{
        "RushBuildingUpgrade", "/brask/player/building/upgrade/rush"};
    static constexpr Send<Ref<DeleteBuildingRequestData>> DeleteBuilding{"DeleteBuilding",
                                                                         "/brask/player/building/delete"};
    static constexpr Send<Ref<MoveBuildingRequestData>> MoveBuilding{"MoveBuilding", "/brask/player/building/move"};
    static constexpr Send<Ref<TrainUnitRequestData>> TrainUnit{"TrainUnit", "/brask/player/unit/train"};
    static constexpr Send<Ref<CancelTrainUnitRequestData>> CancelUnitTraining{"CancelUnitTraining",
                                                                              "/brask/player/unit/cancel"};
    static constexpr Send<Ref<RushTrainUnitRequestData>> RushUnitTraining{"RushUnitTraining",
                                                                          "/brask/player/unit/rush"};
    // Unlike training, this goes by HTTP, so the caller gets a result record. A null record is not
    // refused here: it travels as JSON null.
    static constexpr Rest<DestroyUnitsResultData(Ref<DestroyUnitsRequestData>)> DestroyUnits{Post,
                                                                                             "/player/unit/destroy"};

    // Commanders.
    static constexpr Send<Ref<RecruitCommanderRequestData>> RecruitCommander{"RecruitCommander",
                                                                             "/brask/player/commander/recruit"};
    // The order is commander, expertise, node: "c1", "e2" and "n3" give
    // "/brask/player/commander/c1/expertise/e2/node/n3/applySkillPoint".
    static constexpr Send<String, String, String> ApplyCommanderSkillPoint{
        "ApplyCommanderSkillPoint",
        "/brask/player/commander/{commanderId}/expertise/{expertise}/node/{node}/applySkillPoint"};
    // Names no node, so the request cannot limit the reset to a single one.
    static constexpr Send<String, String> ResetCommanderExpertise{
        "ResetCommanderExpertise", "/brask/player/commander/{commanderId}/expertise/{expertise}/reset"};
    static constexpr Rest<ModEquipResultData(String, String)> EquipMod{
        Post, "/player/commander/{commanderId}/mods/{modDefinition}/equip"};
    // Takes the same two texts as EquipMod in the same order, commander before mod; only the last
    // part of the path tells the two requests apart.
    static constexpr Rest<ModUnequipResultData(String, String)> UnequipMod{
        Post, "/player/commander/{commanderId}/mods/{modDefinition}/unequip"};

    // Operations, tasks, research and history.
    static constexpr Send<Ref<StartOperationRequestData>> StartOperation{"StartOperation",
                                                                         "/brask/player/operations/start"};
    static constexpr Send<Ref<CompleteOperationRequestData>> CompleteOperation{"CompleteOperation",
                                                                               "/brask/player/operations/complete"};
    static constexpr Send<Ref<RushOperationRequestData>> RushOperation{"RushOperation",
                                                                       "/brask/player/operations/rush"};
    static constexpr Send<Ref<CompleteTaskRequestData>> CompleteTask{"CompleteTask", "/brask/player/tasks/complete"};
    static constexpr Send<Ref<ResearchRequestData>> StartResearchingItem{"StartResearchingItem",
                                                                         "/brask/player/research/start"};
    static constexpr Send<Ref<RushResearchRequestData>> RushBuildingResearchItem{"RushBuildingResearchItem",
                                                                                 "/brask/player/research/rush"};
    // The closing slash is part of the destination and is sent as written.
    static constexpr Send<Ref<RecordPlayerHistoryEventRequestData>> RecordEvent{"RecordEvent",
                                                                                "/brask/player/eventHistory/record/"};
    static constexpr Send<String> SpecialProjectDialogViewed{
        "SpecialProjectDialogViewed", "/brask/player/specialproject/{specialProjectId}/dialogViewed"};

    // Items, store and crafting.
    static constexpr Rest<UseConsumableResultData(Ref<UseConsumableRequestData>)> UseConsumable{
        Post, "/player/useConsumable"};
    // The quantity is written in decimal and not range-checked: "kit" and 3 give
    // "/player/purchaseItem/kit/quantity/3", and zero or a negative number is sent just the same.
    static constexpr Rest<PurchaseItemResultData(String, int)> PurchaseItem{
        Post, "/player/purchaseItem/{storeItem}/quantity/{quantity}"};
    // The amount is 64 bits wide, so 3000000000, beyond a 32-bit int, still reaches the path
    // whole.
    static constexpr Rest<NullableDateLongData(String, int64_t)> GetTimeOfGeneratedResourceCount{
        Get, "/player/inventory/{itemName}/timeOfAmount/{amount}"};
    static constexpr Rest<void(Ref<ItemMetaInfoSummaryData>)> UpdatePlayerInventoryMetaInfo{
        Post, "/player/inventory/updateMetaInfo"};
    // The text fills the path and the record becomes the body: "b1" posts the ingredients to
    // "/player/craft/b1".
    static constexpr Rest<CraftBlueprintResultData(String, Ref<BlueprintIngredientListData>)> CraftUnitModification{
        Post, "/player/craft/{blueprint}"};
    // Takes exactly the arguments of CraftUnitModification but has its own path and answer type,
    // so switching between preview and craft means changing the callback too.
    static constexpr Rest<PreviewCraftBlueprintResponseData(String, Ref<BlueprintIngredientListData>)>
        PreviewCraftRarities{Post, "/player/craft/preview/{blueprint}"};

    // Faction and relocation.
    static constexpr Send<String> SwitchFaction{"SwitchFaction", "/brask/player/switchFaction/{faction}"};
    static constexpr Rest<RecommendedRelocationTargetsResultData()> GetRecommendedBaseRelocationTargets{
        Get, "/player/baseRelocationTargets"};
    // Adds a tier to the plain request and answers with the same record type, so one callback can
    // serve both.
    static constexpr Rest<RecommendedRelocationTargetsResultData(int)> GetRecommendedBaseRelocationTargetsAtTier{
        Get, "/player/baseRelocationTargetsAtTier/{targetTier}"};
    // Carries no id or body, so the server alone decides which deployment it concerns.
    static constexpr Rest<void()> RemoveRemoteDeployment{Post, "/player/removeRemoteDeployment"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::PlayerEndpoint;
}
