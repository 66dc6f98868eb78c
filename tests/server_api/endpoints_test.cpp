#include "core/error.h"
#include "network/network_fixture.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/asset_manifest_endpoint.h"
#include "server_api/endpoints/chat_endpoint.h"
#include "server_api/endpoints/client_data_location_endpoint.h"
#include "server_api/endpoints/client_logger_endpoint.h"
#include "server_api/endpoints/coalition_endpoint.h"
#include "server_api/endpoints/faction_endpoint.h"
#include "server_api/endpoints/faction_leadership_endpoint.h"
#include "server_api/endpoints/fleet_endpoint.h"
#include "server_api/endpoints/galaxy_endpoint.h"
#include "server_api/endpoints/governorship_endpoint.h"
#include "server_api/endpoints/mtx_endpoint.h"
#include "server_api/endpoints/operations_endpoint.h"
#include "server_api/endpoints/ping_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/player_mail_endpoint.h"
#include "server_api/endpoints/rally_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "server_api/endpoints/space_node_endpoint.h"
#include "server_api/endpoints/special_project_endpoint.h"
#include "server_api/endpoints/universe_endpoint.h"
#include "server_api_fixture.h"

namespace Brask {
namespace {

using namespace Generated::Endpoint;

/// Calls operations with sample arguments, and compares what leaves with a line of the form
/// "VERB path + body -> answer". Texts are "a", "b" and "c" by position.
///
/// Requests go through the real request service to a server on loopback; frames are taken from the view service.
class EndpointTest : public NetworkFixture {
protected:
    EndpointTest() {
        Route("/*", [this](const DevServer::Request& request) {
            const bool isHeartbeat = !request.HasHeader("Authorization");
            if (isHeartbeat) return DevServer::Response::Json(R"({"Available": true})");
            m_requests.push_back(Describe(request));
            return DevServer::Response::Json(m_answer);
        });
    }
    ~EndpointTest() override { m_server.Stop(); }

    template <class Answer, class... Args>
    void Check(const Rest<Answer(Args...)>& operation, std::string_view expected) {
        m_server.Invoke([&] {
            m_answer = std::is_same_v<Answer, RuntimeEntityRef> ? R"("f1")" : std::is_void_v<Answer> ? "no JSON" : "{}";
        });
        const auto answer = std::make_shared<String>();
        const auto callback = [answer](const auto&... value) { *answer = (String("") + ... + Name(value)); };
        CallWithSamples<Args...>([&](const auto&... args) { operation(*m_services, args..., callback); });
        ASSERT_TRUE(Await([&] { return !answer->IsNull(); })) << expected;
        EXPECT_EQ(TakeSent() + *answer, expected);
    }
    template <class... Args>
    void Check(const Send<Args...>& operation, std::string_view expected) {
        CallWithSamples<Args...>([&](const auto&... args) { operation(*m_services, args...); });
        EXPECT_EQ(TakeSent(), expected);
    }
    template <class... Args>
    void Check(const Subscribe<Args...>& operation, std::string_view expected) {
        CallWithSamples<Args...>([&](const auto&... args) { operation(*m_services, "id", args...); });
        EXPECT_EQ(TakeSent(), expected);
    }
    void Check(const Unsubscribe& operation, std::string_view expected) {
        operation(*m_services, "id");
        EXPECT_EQ(TakeSent(), expected);
    }

    /// The one request or frame since the last call. A body that is the sample record shows as its class.
    String TakeSent() {
        auto log = std::exchange(m_net->Log, {});
        EXPECT_TRUE(Await([&] {
            m_server.Invoke([&] {
                if (log.empty()) log.swap(m_requests);
            });
            return !log.empty();
        }));
        if (log.size() != 1) return fmt::format("{} were sent", log.size());
        if (log[0].Body.IsNull()) return log[0].Line;
        const bool isSample = log[0].Body == m_recordJson;
        return log[0].Line + " + " + (isSample ? m_recordName : log[0].Body);
    }

    const Ref<RecordingTransport> m_net = m_services->Register<IViewServiceBasic>(Make<RecordingTransport>());

private:
    static RecordingTransport::Sent Describe(const DevServer::Request& request) {
        String line = request.Method + " " + request.Target;
        for (const auto& [name, value] : request.Headers) {
            if (name == "tessel_token" || name == "false") line += fmt::format(" {}:{}", name, value);
        }
        const bool isJson = request.Header("Content-Type") == "application/json";
        return {line, isJson ? PrintJson(ParseJson(request.Body)) : String()};
    }

    template <class T>
    static String Name(const Ref<T>& record) {
        return record ? String(" -> ") + TypeName<T>() : " -> null";
    }
    static String Name(const RuntimeEntityRef& entity) {
        return entity.IsEmpty() ? " -> null" : " -> RuntimeEntityRef";
    }

    template <class... Args, class Call>
    void CallWithSamples(Call call) {
        m_position = 0;
        std::apply(call, std::tuple<Args...>{Sample<Args>()...});
    }
    template <class T>
    T Sample() {
        [[maybe_unused]] const char letter = static_cast<char>('a' + m_position++);
        if constexpr (IsRef<T>) {
            const auto record = Make<typename T::Element>();
            m_recordName = TypeName<typename T::Element>();
            m_recordJson = PrintJson(ToJson(record));
            return record;
        } else if constexpr (std::is_constructible_v<T, std::string>) {
            return T(std::string(1, letter));
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool>) {
            return static_cast<T>(-7);
        } else {
            return T(int64_t{5'000'000'000});
        }
    }

    // These two belong to the server's thread.
    std::vector<RecordingTransport::Sent> m_requests;
    std::string m_answer = "{}";

    int m_position = 0;
    String m_recordName;
    String m_recordJson;
};

TEST_F(EndpointTest, EveryOperationSpeaksTheServersProtocol) {
    Check(PlayerEndpoint::SubscribeToPlayer, "SUBSCRIBE id /brask/player/a as SubscribeToPlayer");
    Check(PlayerEndpoint::UnsubscribeFromPlayer, "UNSUBSCRIBE id as UnsubscribeFromPlayer");
    Check(PlayerEndpoint::SubscribeToCommander, "SUBSCRIBE id /brask/player/commander/a as SubscribeToCommander");
    Check(PlayerEndpoint::UnsubscribeFromCommander, "UNSUBSCRIBE id as UnsubscribeFromCommander");
    Check(PlayerEndpoint::SubscribeToFleetPreview,
          "SUBSCRIBE id /brask/player/commander/a/destination/b as SubscribeToFleetPreview");
    Check(PlayerEndpoint::UnsubscribeFromFleetPreview, "UNSUBSCRIBE id as UnsubscribeFromFleetPreview");
    Check(PlayerEndpoint::CreatePlayerFromKivoAccount,
          "POST /player/kivo + CreateAccountRequestData -> CreateSessionResultData");
    Check(PlayerEndpoint::ValidatePlayerIdentifier, "GET /player/a/validate -> PlayerValidationResultData");
    Check(PlayerEndpoint::OnPlayerLoggedIn, "POST /player/onPlayerLoggedIn");
    Check(PlayerEndpoint::PingSession, "SEND /brask/player/ping as PingSession");
    Check(PlayerEndpoint::UpdatePlayerSettings, "POST /player/settings + 5000000000");
    Check(PlayerEndpoint::GetSuggestedDisplayNames, "GET /player/suggestedNames/a -> PlayerNameSuggestionsData");
    Check(PlayerEndpoint::GetIdsFromPersonaIds,
          "POST /player/idsFromPersonaIds + GetIdsFromPersonaIdsRequestData -> GetIdsFromPersonaIdsResultData");
    Check(PlayerEndpoint::GetPlayersFromPersonaIds,
          "POST /player/getPlayersFromPersonaIds + GetPlayersFromPersonaIdsRequestData -> "
          "GetPlayersFromPersonaIdsResultData");
    Check(PlayerEndpoint::GetPersonaIdFromPlayerId, "GET /player/personaId/a -> GetPersonaIdFromPlayerIdResponseData");
    Check(PlayerEndpoint::GetHQLevelForPersonaId, "GET /player/hqlevel/a -> GetHQLevelForPersonaIdResponseData");
    Check(PlayerEndpoint::GetPlayerSummaries,
          "SEND /brask/player/summaries as GetPlayerSummaries + GetPlayerSummariesRequestData");
    Check(PlayerEndpoint::GetPlayerSummariesV2,
          "POST /player/summariesV2 + GetPlayerSummariesRequestData -> PlayerSummaryListData");
    Check(PlayerEndpoint::GetPlayerMetricsSummary, "GET /player/playerMetricsSummary/a -> PlayerMetricsSummaryData");
    Check(PlayerEndpoint::GetPlayerJourney, "GET /player/journey/a -> PlayerJourneyData");
    Check(PlayerEndpoint::GetSLEPrizeTrackContribution,
          "GET /player/a/b/sleprizetrackcontribution -> SLEPrizeTrackContributionData");
    Check(PlayerEndpoint::CreateBuilding,
          "SEND /brask/player/building/create as CreateBuilding + CreateBuildingRequestData");
    Check(PlayerEndpoint::UpgradeBuilding,
          "SEND /brask/player/building/upgrade as UpgradeBuilding + UpgradeBuildingRequestData");
    Check(PlayerEndpoint::RushBuildingUpgrade,
          "SEND /brask/player/building/upgrade/rush as RushBuildingUpgrade + RushUpgradeBuildingRequestData");
    Check(PlayerEndpoint::DeleteBuilding,
          "SEND /brask/player/building/delete as DeleteBuilding + DeleteBuildingRequestData");
    Check(PlayerEndpoint::MoveBuilding, "SEND /brask/player/building/move as MoveBuilding + MoveBuildingRequestData");
    Check(PlayerEndpoint::TrainUnit, "SEND /brask/player/unit/train as TrainUnit + TrainUnitRequestData");
    Check(PlayerEndpoint::CancelUnitTraining,
          "SEND /brask/player/unit/cancel as CancelUnitTraining + CancelTrainUnitRequestData");
    Check(PlayerEndpoint::RushUnitTraining,
          "SEND /brask/player/unit/rush as RushUnitTraining + RushTrainUnitRequestData");
    Check(PlayerEndpoint::DestroyUnits,
          "POST /player/unit/destroy + DestroyUnitsRequestData -> DestroyUnitsResultData");
    Check(PlayerEndpoint::RecruitCommander,
          "SEND /brask/player/commander/recruit as RecruitCommander + RecruitCommanderRequestData");
    Check(PlayerEndpoint::ApplyCommanderSkillPoint,
          "SEND /brask/player/commander/a/expertise/b/node/c/applySkillPoint as ApplyCommanderSkillPoint");
    Check(PlayerEndpoint::ResetCommanderExpertise,
          "SEND /brask/player/commander/a/expertise/b/reset as ResetCommanderExpertise");
    Check(PlayerEndpoint::EquipMod, "POST /player/commander/a/mods/b/equip -> ModEquipResultData");
    Check(PlayerEndpoint::UnequipMod, "POST /player/commander/a/mods/b/unequip -> ModUnequipResultData");
    Check(PlayerEndpoint::StartOperation,
          "SEND /brask/player/operations/start as StartOperation + StartOperationRequestData");
    Check(PlayerEndpoint::CompleteOperation,
          "SEND /brask/player/operations/complete as CompleteOperation + CompleteOperationRequestData");
    Check(PlayerEndpoint::RushOperation,
          "SEND /brask/player/operations/rush as RushOperation + RushOperationRequestData");
    Check(PlayerEndpoint::CompleteTask, "SEND /brask/player/tasks/complete as CompleteTask + CompleteTaskRequestData");
    Check(PlayerEndpoint::StartResearchingItem,
          "SEND /brask/player/research/start as StartResearchingItem + ResearchRequestData");
    Check(PlayerEndpoint::RushBuildingResearchItem,
          "SEND /brask/player/research/rush as RushBuildingResearchItem + RushResearchRequestData");
    Check(PlayerEndpoint::RecordEvent,
          "SEND /brask/player/eventHistory/record/ as RecordEvent + RecordPlayerHistoryEventRequestData");
    Check(PlayerEndpoint::SpecialProjectDialogViewed,
          "SEND /brask/player/specialproject/a/dialogViewed as SpecialProjectDialogViewed");
    Check(PlayerEndpoint::UseConsumable,
          "POST /player/useConsumable + UseConsumableRequestData -> UseConsumableResultData");
    Check(PlayerEndpoint::PurchaseItem, "POST /player/purchaseItem/a/quantity/-7 -> PurchaseItemResultData");
    Check(PlayerEndpoint::GetTimeOfGeneratedResourceCount,
          "GET /player/inventory/a/timeOfAmount/5000000000 -> NullableDateLongData");
    Check(PlayerEndpoint::UpdatePlayerInventoryMetaInfo,
          "POST /player/inventory/updateMetaInfo + ItemMetaInfoSummaryData");
    Check(PlayerEndpoint::CraftUnitModification,
          "POST /player/craft/a + BlueprintIngredientListData -> CraftBlueprintResultData");
    Check(PlayerEndpoint::PreviewCraftRarities,
          "POST /player/craft/preview/a + BlueprintIngredientListData -> PreviewCraftBlueprintResponseData");
    Check(PlayerEndpoint::SwitchFaction, "SEND /brask/player/switchFaction/a as SwitchFaction");
    Check(PlayerEndpoint::GetRecommendedBaseRelocationTargets,
          "GET /player/baseRelocationTargets -> RecommendedRelocationTargetsResultData");
    Check(PlayerEndpoint::GetRecommendedBaseRelocationTargetsAtTier,
          "GET /player/baseRelocationTargetsAtTier/-7 -> RecommendedRelocationTargetsResultData");
    Check(PlayerEndpoint::RemoveRemoteDeployment, "POST /player/removeRemoteDeployment");

    Check(PlayerMailEndpoint::SubscribeToPlayerMail, "SUBSCRIBE id /brask/mailbox/a as SubscribeToPlayerMail");
    Check(PlayerMailEndpoint::UnsubscribeFromPlayerMail, "UNSUBSCRIBE id as UnsubscribeFromPlayerMail");
    Check(PlayerMailEndpoint::DeleteMail, "SEND /brask/mailbox/delete/a as DeleteMail");
    Check(PlayerMailEndpoint::MarkRead, "SEND /brask/mailbox/read/a/True as MarkRead");
    Check(PlayerMailEndpoint::MarkSaved, "SEND /brask/mailbox/saved/a/True as MarkSaved");
    Check(PlayerMailEndpoint::MarkReceived, "SEND /brask/mailbox/received/a/True as MarkReceived");
    Check(PlayerMailEndpoint::ClaimGifts, "POST /mailbox/claimGifts/a");
    Check(PlayerMailEndpoint::DebugSendMessage, "POST /mailbox/a + \"b\"");

    Check(AssetManifestEndpoint::GetAssetManifest,
          "GET /assetmanifest/getassetmanifest/a/b/c -> AssetManifestResponseData");

    Check(ClientDataLocationEndpoint::GetClientDataLocation,
          "GET /clientdatalocation/getclientdatalocation -> ClientDataLocationResponseData");

    Check(ClientLoggerEndpoint::LogMessageSocket,
          "SEND /brask/clientlogger/logmessagesocket as LogMessageSocket + ClientLoggerRequestData");
    Check(ClientLoggerEndpoint::LogMessageREST, "POST /clientlogger/logmessagerest + ClientLoggerRequestData");

    Check(MTXEndpoint::CompletePurchase,
          "POST /mtx/completePurchase + MTXItemPurchaseRequestData -> MTXItemPurchaseResultData");

    Check(UniverseEndpoint::GetGalaxies, "GET /universe/getGalaxies -> GetGalaxiesResultData");

    Check(PingEndpoint::Ping, "GET /ping/session -> PingResponseData");
    Check(PingEndpoint::PingV2, "POST /ping/sessionV2 + PingRequestData -> PingResponseV2Data");

    Check(GalaxyEndpoint::SubscribeToGalaxy, "SUBSCRIBE id /brask/galaxy as SubscribeToGalaxy");
    Check(GalaxyEndpoint::UnsubscribeFromGalaxy, "UNSUBSCRIBE id as UnsubscribeFromGalaxy");

    Check(FactionEndpoint::SubscribeToFaction, "SUBSCRIBE id /brask/faction/a as SubscribeToFaction");
    Check(FactionEndpoint::UnsubscribeFromFaction, "UNSUBSCRIBE id as UnsubscribeFromFaction");

    Check(OperationsEndpoint::SubscribeToOperation, "SUBSCRIBE id /brask/operations/a as SubscribeToOperation");
    Check(OperationsEndpoint::UnsubscribeFromOperation, "UNSUBSCRIBE id as UnsubscribeFromOperation");

    Check(AllianceEndpoint::SubscribeToAlliance, "SUBSCRIBE id /brask/alliance/a as SubscribeToAlliance");
    Check(AllianceEndpoint::UnsubscribeFromAlliance, "UNSUBSCRIBE id as UnsubscribeFromAlliance");
    Check(AllianceEndpoint::SubscribeToAllianceV2, "SUBSCRIBE id /brask/alliance/v2/a as SubscribeToAllianceV2");
    Check(AllianceEndpoint::UnsubscribeFromAllianceV2, "UNSUBSCRIBE id as UnsubscribeFromAllianceV2");
    Check(AllianceEndpoint::CreateAlliance,
          "PUT /alliance/create + CreateAllianceRequestData -> AllianceCreationResultData");
    Check(AllianceEndpoint::CreateAllianceV2,
          "PUT /alliance/v2/create + CreateAllianceRequestData -> AllianceCreationResultData");
    Check(AllianceEndpoint::JoinAlliance, "PUT /alliance/join/a -> AllianceJoinResultData");
    Check(AllianceEndpoint::LeaveAlliance, "SEND /brask/alliance/leave as LeaveAlliance");
    Check(AllianceEndpoint::LeaveAllianceV2, "PUT /alliance/v2/leave -> AllianceLeaveResultData");
    Check(AllianceEndpoint::KickFromAlliance, "SEND /brask/alliance/kick as KickFromAlliance");
    Check(AllianceEndpoint::KickFromAllianceV2, "PUT /alliance/v2/kick/a -> AllianceKickResultData");
    Check(AllianceEndpoint::Promote, "PUT /alliance/promote/a -> AlliancePromoteResultData");
    Check(AllianceEndpoint::DisbandAlliance, "SEND /brask/alliance/disband as DisbandAlliance");
    Check(AllianceEndpoint::DisbandAllianceV2, "PUT /alliance/v2/disband -> AllianceDisbandResultData");
    Check(AllianceEndpoint::UpdateAlliance,
          "GET /alliance/updateAlliance/a + UpdateAllianceRequestData -> UpdateAllianceResultData");
    Check(AllianceEndpoint::GetAllianceDetails, "GET /alliance/details/a -> AllianceDetailsData");
    Check(AllianceEndpoint::GetAllianceDetailsList,
          "GET /alliance/detailsList + AllianceIdListData -> AllianceDetailsListData");
    Check(AllianceEndpoint::GetAllianceSummary, "GET /alliance/summary/a -> AllianceSummaryData");
    Check(AllianceEndpoint::GetAllianceSummaryList,
          "GET /alliance/summaryList + AllianceIdListData -> AllianceSummaryListData");
    Check(AllianceEndpoint::GetRecommendedAlliancesList,
          "GET /alliance/recommended/-7 -> RecommendedAlliancesListData");
    Check(AllianceEndpoint::SendResourceGift,
          "PUT /alliance/gift/send/a + SendResourceGiftRequestData -> ResourceGiftSendResultData");
    Check(AllianceEndpoint::GetResourceGiftETA, "GET /alliance/gift/eta/a -> ResourceGiftETAResultData");
    Check(AllianceEndpoint::SubmitAllianceApplication,
          "PUT /alliance/applications/a/submit/ -> SubmitAllianceApplicationResultData");
    Check(AllianceEndpoint::ApproveAllAllianceApplications,
          "PUT /alliance/applications/approve -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::DeclineAllAllianceApplications,
          "PUT /alliance/applications/decline -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::ApproveAllianceApplication,
          "PUT /alliance/applications/approve/a -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::DeclineAllianceApplication,
          "PUT /alliance/applications/decline/a -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::GetAllianceApplications,
          "GET /alliance/applications/a/-7 -> AllianceMembershipApplicationsViewData");
    Check(AllianceEndpoint::DebugChangeMembershipStatus,
          "PUT /alliance/debug/playerId/a/membershipStatus/b -> AllianceChangeMembershipStatusResultData");

    Check(CoalitionEndpoint::Pledge, "POST /coalition/pledge/a -> AlliancePledgeResultData");
    Check(CoalitionEndpoint::Withdraw, "POST /coalition/withdraw -> AlliancePledgeResultData");
    Check(CoalitionEndpoint::KickFromCoalition, "POST /coalition/kick/a -> AlliancePledgeResultData");
    Check(CoalitionEndpoint::SubmitPledgeApplication,
          "PUT /coalition/applications/a/submit/ -> SubmitCoalitionApplicationResultData");
    Check(CoalitionEndpoint::ApprovePledgeApplication,
          "PUT /coalition/applications/approve/a -> CoalitionApplicationReviewResultData");
    Check(CoalitionEndpoint::DeclinePledgeApplication,
          "PUT /coalition/applications/decline/a -> CoalitionApplicationReviewResultData");
    Check(CoalitionEndpoint::GetPledgeApplications,
          "GET /coalition/applications/a/-7 -> CoalitionApplicationsViewData");
    Check(CoalitionEndpoint::GetCoalition, "GET /coalition/player -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetAllianceCoalition, "GET /coalition/alliance/a -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetCoalitionDetails, "GET /coalition/player/details -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetAllianceCoalitionDetails,
          "GET /coalition/alliance/a/details -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetSLEContribution,
          "GET /coalition/slecontribution/a/b -> CoalitionSLEContributionResponseData");
    Check(CoalitionEndpoint::GetAlliancesCoalitionSectorLeaderBoard,
          "GET /coalition/allianceId/a/sector/b/event/c -> CoalitionLeaderBoardViewData");
    Check(CoalitionEndpoint::DebugChangeMembershipStatus,
          "PUT /coalition/debug/playerId/a/membershipStatus/b -> CoalitionChangeMembershipStatusResultData");

    Check(SectorEndpoint::SubscribeToSector, "SUBSCRIBE id /brask/sector/a as SubscribeToSector");
    Check(SectorEndpoint::UnsubscribeFromSector, "UNSUBSCRIBE id as UnsubscribeFromSector");
    Check(SectorEndpoint::SubscribeToSectorOverview,
          "SUBSCRIBE id /brask/sector/a/overview as SubscribeToSectorOverview");
    Check(SectorEndpoint::UnsubscribeFromSectorOverview, "UNSUBSCRIBE id as UnsubscribeFromSectorOverview");
    Check(SectorEndpoint::SubscribeToSectorGovernanceSummary,
          "SUBSCRIBE id /brask/sector/governanceSummary/a as SubscribeToSectorGovernanceSummary");
    Check(SectorEndpoint::UnsubscribeFromSectorGovernanceSummary,
          "UNSUBSCRIBE id as UnsubscribeFromSectorGovernanceSummary");
    Check(SectorEndpoint::SubscribeToAsteroidField,
          "SUBSCRIBE id /brask/sector/a/asteroidField/b as SubscribeToAsteroidField");
    Check(SectorEndpoint::UnsubscribeFromAsteroidField, "UNSUBSCRIBE id as UnsubscribeFromAsteroidField");
    Check(SectorEndpoint::AppointPlanetaryGovernor,
          "PUT /sector/a/governor/appoint/b/c -> AppointPlanetaryGovernorResultData");
    Check(SectorEndpoint::KickPlanetaryGovernor, "PUT /sector/governor/kick/a -> KickPlanetaryGovernorResultData");
    Check(SectorEndpoint::ListPlanetaryGovernorCandidates,
          "GET /sector/a/governor/candidates/-7 -> LeaderBoardAllianceViewData");
    Check(SectorEndpoint::ListPlanetaryGovernorCandidatesFromCoalition,
          "GET /sector/a/governor/coalitioncandidates -> LeaderBoardAllianceViewData");
    Check(SectorEndpoint::GetPlayerConflictContribution,
          "GET /sector/a/playerConflictContribution/b -> PlayerContributionData");
    Check(SectorEndpoint::GetPlayerConflictPhaseContribution,
          "GET /sector/a/playerConflictPhaseContribution/b -> PlayerContributionData");
    Check(SectorEndpoint::GetPlayerSLEContribution,
          "GET /sector/a/playerSLEContribution/b/c -> PlayerContributionData");
    Check(SectorEndpoint::FetchSectorConflictEventTotalLeaderboard,
          "GET /sector/a/conflictTotalLeaderboard/b/-7 -> SectorLeaderboardData");
    Check(SectorEndpoint::FetchSectorConflictEventPhaseLeaderboard,
          "GET /sector/a/conflictPhaseLeaderboard/b/-7 -> SectorLeaderboardData");
    Check(SectorEndpoint::FetchSectorLeadershipEventLeaderboard,
          "GET /sector/a/SectorLeadshipLeaderboard/b/-7 -> SectorLeaderboardData");
    Check(SectorEndpoint::GetPVEFleetStats, "GET /sector/a/pve/getFleetStats -> SectorPveOverviewData");
    Check(SectorEndpoint::UpdatePVEFleetCount, "POST /sector/a/pve/updateFleetCount");
    Check(SectorEndpoint::RemoveAllPVEFleets, "POST /sector/a/pve/removeAllFleets");
    Check(SectorEndpoint::DebugKickPlanetaryGovernor,
          "PUT /sector/debug/governor/kick/a/b -> KickPlanetaryGovernorResultData");

    Check(RallyEndpoint::CreateRally, "PUT /rally/create/a/b/c -> RallyCreateResultData");
    Check(RallyEndpoint::CreateRallyWithNewFleet,
          "PUT /rally/createWithNewFleet/a/b + FleetCreateParamsData -> RallyCreateResultData");
    Check(RallyEndpoint::JoinRally, "PUT /rally/join/a/b -> RallyJoinResultData");
    Check(RallyEndpoint::JoinRallyWithNewFleet, "PUT /rally/join/a + FleetCreateParamsData -> RallyJoinResultData");
    Check(RallyEndpoint::LaunchRally, "PUT /rally/launch/a -> RallyLaunchResultData");
    Check(RallyEndpoint::CancelRally, "PUT /rally/cancel/a -> RallyCancelResultData");
    Check(RallyEndpoint::GetRallyFleetDetails,
          "POST /rally/getRallyFleetDetails + GetFleetUnitStacksParamData -> UnitStackListData");
    Check(RallyEndpoint::GetRallyTravelETA, "GET /rally/getEtaToRally/a/b/5000000000 -> ETAToRallyResultData");

    Check(SpaceNodeEndpoint::SubscribeToSpaceNodeDetail,
          "SUBSCRIBE id /brask/spacenode/a as SubscribeToSpaceNodeDetail");
    Check(SpaceNodeEndpoint::UnsubscribeFromSpaceNodeDetail, "UNSUBSCRIBE id as UnsubscribeFromSpaceNodeDetail");
    Check(SpaceNodeEndpoint::GetFleetPowerLeaderboards,
          "GET /spacenode/a/fleetPowerLeaderboard/-7 -> LeaderBoardFleetPowerViewMapData");
    Check(SpaceNodeEndpoint::GetFleetPowerLeaderboard,
          "GET /spacenode/a/fleetPowerLeaderboard/-7/c -> LeaderBoardFleetPowerViewData");

    Check(SpecialProjectEndpoint::SubscribeToSpecialProject,
          "SUBSCRIBE id /brask/specialproject/a as SubscribeToSpecialProject");
    Check(SpecialProjectEndpoint::UnsubscribeFromSpecialProject, "UNSUBSCRIBE id as UnsubscribeFromSpecialProject");
    Check(SpecialProjectEndpoint::FetchSpecialProjectLeaderboard,
          "GET /specialproject/a/SpecialProjectLeaderboard/-7 -> LeaderboardPlayerViewData");

    Check(FleetEndpoint::LaunchFleet, "PUT /fleet/launch/a + FleetCreateParamsData -> RuntimeEntityRef");
    Check(FleetEndpoint::SendFleet, "PUT /fleet/send/a/b");
    Check(FleetEndpoint::RushFleet, "PUT /fleet/rush/a");
    Check(FleetEndpoint::RecallFleet, "PUT /fleet/recall/a");
    Check(FleetEndpoint::RedirectFleet, "PUT /fleet/redirect/a/b");
    Check(FleetEndpoint::LaunchFleetV2, "PUT /fleet/v2/launch/a + FleetCreateParamsData -> FleetOperationsResultData");
    Check(FleetEndpoint::SendFleetV2, "POST /fleet/v2/send/a/b -> FleetOperationsResultData");
    Check(FleetEndpoint::RedirectFleetV2, "POST /fleet/v2/redirect/a/b -> FleetOperationsResultData");

    Check(ChatEndpoint::GetChatRooms, "GET /chat/rooms -> GetChatRoomsResultData");
    Check(ChatEndpoint::Create1on1ChatRoom, "GET /chat/customChatRoom/a -> Create1on1ChatResultData");
    Check(ChatEndpoint::LeaveChatRoom, "SEND /brask/chat/leave/a as LeaveChatRoom");
    Check(ChatEndpoint::SawChatRoom, "SEND /brask/chat/saw/a as SawChatRoom");
    Check(ChatEndpoint::MutePlayer, "PUT /chat/mute/a -> MutePlayerResultData");
    Check(ChatEndpoint::UnmutePlayer, "PUT /chat/unmute/a -> MutePlayerResultData");

    Check(FactionLeadershipEndpoint::GetLeaderboard,
          "GET /factionLeadership/leaderboard/-7 -> LeaderBoardAllianceViewData");
    Check(FactionLeadershipEndpoint::GetUnalignedLeaderboard,
          "GET /factionLeadership/leaderboard/unaligned/-7 -> LeaderboardPlayerViewData");
    Check(FactionLeadershipEndpoint::GetBreakdown,
          "GET /factionLeadership/leaderboard/breakdown/a -> FactionLeadershipEntryBreakdownData");

    Check(GovernorshipEndpoint::Accept, "PUT /governorship/accept/a -> GovernorshipReplyResultData");
    Check(GovernorshipEndpoint::Decline, "PUT /governorship/decline/a -> GovernorshipReplyResultData");
}

TEST_F(EndpointTest, QueriesAndHeadersLeaveOutNullArguments) {
    PlayerEndpoint::LoginToKivoAccount(*m_services, nullptr, "secret", "true");
    EXPECT_EQ(TakeSent(), "POST /player/login/kivo tessel_token:secret false:true");
    PlayerEndpoint::LoginToKivoAccount(*m_services, "t", nullptr, nullptr);
    EXPECT_EQ(TakeSent(), "POST /player/login/kivo?token=t");
    SectorEndpoint::DebugAddContribution(*m_services, "s1", -500);
    EXPECT_EQ(TakeSent(), "POST /sector/s1/debug/contribute?amount=-500");
}

TEST_F(EndpointTest, AnArgumentCannotChooseThePath) {
    PlayerEndpoint::ValidatePlayerIdentifier(*m_services, "../a b\\é+{x}%@?#\n-._~()*!");
    EXPECT_EQ(TakeSent(), "GET /player/..%2fa+b%5c%c3%a9%2b%7bx%7d%25%40%3f%23%0a-._~()*%21/validate");

    for (const String& refused : {String("."), String(".."), String()}) {
        EXPECT_THROW(PlayerEndpoint::ValidatePlayerIdentifier(*m_services, refused), ArgumentError);
    }
    EXPECT_THROW(PlayerMailEndpoint::DeleteMail(*m_services, nullptr), ArgumentError);
    EXPECT_THROW(PlayerEndpoint::CreateBuilding(*m_services, nullptr), ArgumentError);
    EXPECT_TRUE(m_net->Log.empty());
}

using EndpointCallbackTest = ServerApiFixture;

TEST_F(EndpointCallbackTest, EachEndingReachesItsOwnCallback) {
    String heard = "";
    for (int i = 0; i < 3; ++i) {
        PingEndpoint::Ping(
            *m_services, [&](const auto& answer) { heard += answer->Available ? "up " : "down "; },
            [&](const auto&) { heard += "refused "; }, [&](const auto&) { heard += "failed "; });
    }
    m_net->Answer(0, R"({"Available": true})");
    m_net->Refuse(1);
    m_net->TimeOut(2);
    EXPECT_EQ(heard, "up refused failed ");
    EXPECT_EQ(m_net->NetworkDownCount, 0);

    for (int i = 0; i < 3; ++i) PingEndpoint::Ping(*m_services);
    EXPECT_THROW(m_net->Answer(3, "<html>"), JsonError);
    EXPECT_TRUE(m_net->Log[4].OnError) << "or an error page would be read as the answer";
    m_net->TimeOut(5);
    EXPECT_EQ(m_net->NetworkDownCount, 1);
}

}  // namespace
}  // namespace Brask
