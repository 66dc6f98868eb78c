#include "app/application_manager.h"
#include "components/definitions/items.h"
#include "components/messages.h"
#include "components/runtime/player_data.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/time/universe_time_provider.h"
#include "network/settings/brask_server_settings.h"
#include "processors/tasks/operations_processor.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/alliance_requests_service.h"
#include "server_api/requests/building_request_service.h"
#include "server_api/requests/consumable_requests_service.h"
#include "server_api/requests/faction_switch_requests_service.h"
#include "server_api/requests/fleet_requests_service.h"
#include "server_api/requests/governance_requests.h"
#include "server_api/requests/governorship_requests_service.h"
#include "server_api/requests/player_request_service.h"
#include "server_api/requests/player_requests.h"
#include "server_api/requests/rally_requests_service.h"
#include "server_api/requests/special_project_service.h"
#include "server_api_fixture.h"
#include "services/game/player/local_player_service.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

class RequestServicesTest : public ServerApiFixture {
protected:
    void SetUp() override {
        ApplicationManager::InitializeOnLoadBeforeScene();
        StepFrames(1);
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        m_services->Register<ITimeProvider>(Make<UniverseTimeProvider>(*ApplicationManager::Instance()));
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(Make<DefinitionDatabase>())));
        const auto processor = Make<ActiveRequestsProcessor>(*m_services);
        processor->Initialize();
        m_services->EntityManager()->AddProcessor(processor);
    }

    bool IsBusyAfter(double seconds, const EntityId& id, std::string_view activity) {
        StepFrames(1, seconds);
        m_services->EntityManager()->Update();
        const auto requests = m_services->EntityManager()->GetEntity(id)->Current<ActiveRequestsData>();
        return requests && requests->HasActiveRequest(activity);
    }
    Ref<ConsumableRequestsService> MakeConsumables() {
        m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        return Make<ConsumableRequestsService>(*m_services);
    }
};

TEST_F(RequestServicesTest, AFleetIsBusyUntilItMovesOrTheTimeIsUp) {
    const EntityId fleet("f1"), node("n1");
    const auto fleets = Make<FleetRequestsService>();
    fleets->SendFleet(*m_services, fleet, node, nullptr);
    EXPECT_EQ(m_net->Log.at(0).Line, "POST /fleet/v2/send/f1/n1") << "also for a fleet that is not in the store";

    m_services->EntityManager()->GetOrCreateEntity(fleet);
    fleets->SendFleet(*m_services, fleet, node, nullptr);
    fleets->RedirectFleet(*m_services, fleet, node, nullptr);
    EXPECT_TRUE(IsBusyAfter(9, fleet, "send_fleet"));
    EXPECT_FALSE(IsBusyAfter(2, fleet, "send_fleet"));
    EXPECT_TRUE(IsBusyAfter(50, fleet, "redirect_fleet"));

    const auto activity = Make<FleetActivitySummaryData>();
    activity->CurrentActivity = decltype(activity->CurrentActivity)::Moving;
    m_services->EntityManager()->UpdateEntityData(fleet, nullptr, {activity});
    EXPECT_FALSE(IsBusyAfter(0.1, fleet, "redirect_fleet"));

    // A recall marks its fleet as a send does, for ten seconds.
    const EntityId stationed("f2");
    m_services->EntityManager()->GetOrCreateEntity(stationed);
    fleets->RecallFleet(*m_services, stationed, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_net->Log.back().Line, "PUT /fleet/recall/f2");
    EXPECT_TRUE(IsBusyAfter(9, stationed, "recall_fleet"));
    EXPECT_FALSE(IsBusyAfter(1.1, stationed, "recall_fleet"));

    fleets->DevRushFleet(*m_services, EntityId("../x"));
    EXPECT_EQ(m_net->Log.back().Line, "PUT debug/rushFleet/..%2fx");
}

TEST_F(RequestServicesTest, ActionsAreSentAsTheirRecords) {
    const EntityId id("e1");
    m_services->EntityManager()->GetOrCreateEntity(id);
    const auto player = Make<PlayerRequestService>(*m_services);
    Make<BuildingRequestService>(*m_services)->TrainUnit(id, "frigate", -1, false);
    player->StartResearch(id, "table", "item", true);
    player->CompleteOperation(id);
    EXPECT_EQ(m_net->Log.at(0).Body, R"({"BuildingId":"e1","Unit":"frigate","Count":-1,"InstantPurchase":false})");
    EXPECT_EQ(
        m_net->Log.at(1).Body,
        R"({"ResearchItemName":"item","ResearchItemTableName":"table","ResearchBuildingId":"e1","Instant":true})");
    EXPECT_EQ(m_net->Log.at(2).Body, R"({"OperationId":"e1"})");
    EXPECT_TRUE(IsBusyAfter(9, id, "Complete"));

    // A start and a rush mark the operation busy until its update shows them done, or ten seconds pass.
    const EntityId started("o1"), rushed("o2");
    m_services->EntityManager()->GetOrCreateEntity(started);
    m_services->EntityManager()->GetOrCreateEntity(rushed);
    player->StartOperation(started);
    player->RushOperation(rushed);
    EXPECT_EQ(m_net->Log.at(3).Line, "SEND /brask/player/operations/start as StartOperation");
    EXPECT_EQ(m_net->Log.at(4).Line, "SEND /brask/player/operations/rush as RushOperation");
    EXPECT_TRUE(IsBusyAfter(9, started, "Start"));
    EXPECT_TRUE(IsBusyAfter(0, rushed, "Rush"));
    EXPECT_FALSE(IsBusyAfter(1.1, rushed, "Rush"));

    // An operation that is not in the store is still started; there is nothing to mark.
    player->StartOperation(EntityId("o9"));
    ASSERT_EQ(m_net->Log.size(), 6u);
    EXPECT_EQ(m_net->Log.back().Body, R"({"OperationId":"o9"})");
    EXPECT_FALSE(m_services->EntityManager()->GetEntity(EntityId("o9")));
}

TEST_F(RequestServicesTest, EachBuildingActionIsSentToItsDestinationWithItsRecord) {
    const auto buildings = Make<BuildingRequestService>(*m_services);
    const EntityId yard("b1");
    buildings->CreateBuilding("bld_yard", 4);
    buildings->UpgradeBuilding(yard, false);
    buildings->RushUpgradeBuilding(yard);
    buildings->DeleteBuilding(yard);
    buildings->MoveBuilding(yard, 2);
    buildings->CancelTraining(yard);
    buildings->RushTraining(yard);
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& each : m_net->Log) sent.emplace_back(each.Line.Str(), each.Body.Str());
    EXPECT_EQ(sent,
              (std::vector<std::pair<std::string, std::string>>{
                  {"SEND /brask/player/building/create as CreateBuilding", R"({"BuildingName":"bld_yard","SlotId":4})"},
                  {"SEND /brask/player/building/upgrade as UpgradeBuilding", R"({"BuildingId":"b1","Instant":false})"},
                  {"SEND /brask/player/building/upgrade/rush as RushBuildingUpgrade", R"({"BuildingId":"b1"})"},
                  {"SEND /brask/player/building/delete as DeleteBuilding", R"({"BuildingId":"b1"})"},
                  {"SEND /brask/player/building/move as MoveBuilding", R"({"BuildingId":"b1","SlotId":2})"},
                  {"SEND /brask/player/unit/cancel as CancelUnitTraining", R"({"BuildingId":"b1"})"},
                  {"SEND /brask/player/unit/rush as RushUnitTraining", R"({"BuildingId":"b1"})"}}));
}

TEST_F(RequestServicesTest, AConsumableNeedsItsParametersAndATarget) {
    const auto consumables = MakeConsumables();
    const auto item = Make<ConsumableData>();
    item->RequiredParameters = {"rushType"};
    item->TargetEntityTypes = {ConsumableTargetEntityType::Fleet};
    const auto canUse = [&](ConsumableTargetEntityType type, const char* target,
                            const Map<String, String>& parameters) {
        String reason;
        return consumables->CanUseConsumable(item, type, EntityId::FromString(target), parameters, reason);
    };
    const Map<String, String> rush{{"rushType", "ShipRepair"}};
    EXPECT_TRUE(canUse(ConsumableTargetEntityType::Fleet, "f1", rush));
    EXPECT_FALSE(canUse(ConsumableTargetEntityType::Fleet, "", rush));
    EXPECT_FALSE(canUse(ConsumableTargetEntityType::Building, "b1", rush));
    EXPECT_FALSE(canUse(ConsumableTargetEntityType::Fleet, "f1", {}));
    item->SkipParamCheck = true;
    EXPECT_TRUE(canUse(ConsumableTargetEntityType::Fleet, "f1", {}));
}

TEST_F(RequestServicesTest, ARefusedConsumableSaysWhatIsMissingWhenOnlyOneThingCouldBe) {
    const auto consumables = MakeConsumables();
    const auto reasonFor = [&](std::vector<RushType> rushTypes, std::vector<ConsumableTargetEntityType> targets,
                               const char* target) {
        const auto item = Make<ConsumableData>();
        item->RequiredParameters = {"rushType"};
        item->Rush = Make<RushConsumableData>();
        item->Rush->AvailableRushTypes = std::move(rushTypes);
        item->TargetEntityTypes = std::move(targets);
        const Map<String, String> given = item->Rush->AvailableRushTypes.empty()
                                              ? Map<String, String>{{"rushType", "ShipRepair"}}
                                              : Map<String, String>{};
        String reason;
        consumables->CanUseConsumable(item, ConsumableTargetEntityType::Building, EntityId::FromString(target), given,
                                      reason);
        return reason;
    };
    AddTexts(*m_services, {{"txt_store_cant_use_item_ship_repair_not_selected", "Pick a repair"},
                           {"txt_store_cant_use_item_in_this_context", "Not here"},
                           {"txt_store_cant_use_item_fleet_not_selected", "Pick a fleet"},
                           {"txt_store_cant_use_item_building_not_selected", "Pick a building"}});
    EXPECT_EQ(reasonFor({RushType::ShipRepair}, {}, "b1"), "Pick a repair");
    EXPECT_EQ(reasonFor({RushType::ShipRepair, RushType::ResearchProject}, {}, "b1"), "Not here");
    EXPECT_EQ(reasonFor({}, {ConsumableTargetEntityType::Fleet}, "b1"), "Pick a fleet");
    EXPECT_EQ(reasonFor({}, {ConsumableTargetEntityType::Fleet, ConsumableTargetEntityType::SpaceNode}, "b1"),
              "Not here");
    EXPECT_EQ(reasonFor({}, {ConsumableTargetEntityType::Building}, ""), "Pick a building")
        << "a listed type without an entity";
    EXPECT_EQ(reasonFor({}, {ConsumableTargetEntityType::Building}, "b1"), "");

    // Parameters go only when there are any; a record's field without a value is written null.
    consumables->UseConsumable("con", ConsumableTargetEntityType::Player, "p1", {}, 1, [] {}, [](const String&) {});
    consumables->UseConsumable(
        "con", ConsumableTargetEntityType::Player, "p1", {{"rushType", "Research"}}, 2, [] {}, [](const String&) {});
    ASSERT_EQ(m_net->Log.size(), 2u);
    EXPECT_THAT(m_net->Log[0].Body.Str(), testing::HasSubstr(R"("Parameters":null)"));
    EXPECT_THAT(m_net->Log[1].Body.Str(), testing::HasSubstr(R"("Parameters":{"rushType":"Research"})"));
}

TEST_F(RequestServicesTest, UsingAConsumableEndsInSuccessOrAnErrorText) {
    const Ref<IConsumableRequestsService> consumables = MakeConsumables();
    const std::pair<const char*, const char*> cases[] = {
        {R"({"UseConsumableOutcome": 0})", "used"},
        {R"({"UseConsumableOutcome": 1})", "txt_consumable_not_owned_body"},
        {R"({"UseConsumableOutcome": 2, "Message": "Too far"})", "Too far"},
        {R"({"UseConsumableOutcome": 2})", "txt_consumable_unknown_error_body"},
        {R"({"UseConsumableOutcome": 9})", "9"},
        {"null", "txt_consumable_unknown_error_body"},
        {nullptr, "txt_consumable_unknown_error_body"},
    };
    for (const auto& [answer, expected] : cases) {
        String heard;
        m_net->Log.clear();
        consumables->UseConsumable(
            "con", ConsumableTargetEntityType::Player, "p1", {}, 1, [&] { heard = "used"; },
            [&](const String& text) { heard = text; });
        answer ? m_net->Answer(0, answer) : m_net->TimeOut(0);
        EXPECT_EQ(heard, expected);
    }
    EXPECT_EQ(m_net->NetworkDownCount, 1);
}

TEST_F(RequestServicesTest, AccountCallsAlwaysCallBack) {
    const auto requests = PlayerRequests::getInstance();
    int failures = 0;
    const auto countNull = [&](const auto& record) { failures += !record; };
    BraskServerSettings::Instance().SetCurrentGalaxyId("alpha-2");
    requests->CreatePlayer(*m_services, "n", "p", "s", "t", "l", "i", "a", "f", countNull);
    EXPECT_EQ(m_net->Log.at(0).Body,
              R"({"DisplayName":"n","PersonaId":"p","BraskSecret":"s","TesselToken":"t","Locale":"l",)"
              R"("Identifier":"i","Avatar":"a","Faction":"f","PreferredGalaxyId":"alpha-2"})")
        << "the galaxy that the player picked in the server settings";
    requests->ValidatePlayerIdentifier(*m_services, "a@b.example", countNull);
    requests->LoginToKivoAccount(*m_services, "token", false, nullptr, [&](const auto&) { ++failures; });
    EXPECT_EQ(m_net->Log.at(2).Line, "POST /player/login/kivo tessel_token:token false:false");
    m_net->Refuse(0);
    m_net->TimeOut(1);
    m_net->TimeOut(2);
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(m_net->NetworkDownCount, 1);
}

// The leaderboard of a special project is asked for from the page that the screen shows, and the page comes back.
TEST_F(RequestServicesTest, ASpecialProjectsLeaderboardIsAskedForFromThePageShown) {
    std::vector<int> starts;
    Make<SpecialProjectService>(*m_services)->FetchSpecialProjectLeaderboard("sp1", 20, [&](const auto& page) {
        starts.push_back(page->StartIndex);
    });
    EXPECT_EQ(m_net->Log.at(0).Line, "GET /specialproject/sp1/SpecialProjectLeaderboard/20");
    m_net->Answer(0, R"({"StartIndex": 20, "EndIndex": 29})");
    EXPECT_EQ(starts, std::vector<int>{20});
}

// The requests that the alliance, governance, rally and relocation screens send each go to their own path with what the
// screen gave, and their answer reaches the screen's callback.
TEST_F(RequestServicesTest, EachScreensRequestGoesToItsPathAndItsAnswerComesBack) {
    int answers = 0;
    const auto answered = [&](const auto& result) { answers += result ? 1 : 0; };
    const auto fleet = Make<FleetCreateParamsData>();
    const auto rallies = Make<RallyRequestsService>(*m_services);
    const auto update = Make<UpdateAllianceRequestData>();
    update->Description = "Kestrels";
    const struct {
        std::function<void()> send;
        const char* line;
        bool answers;
    } requests[] = {
        {[&] { Make<AllianceRequestsService>(*m_services)->UpdateAlliance("al1", update, answered, nullptr); },
         "GET /alliance/updateAlliance/al1", true},
        {[&] { Make<GovernanceRequests>()->KickPlanetaryGovernor(*m_services, "n1", answered, nullptr); },
         "PUT /sector/governor/kick/n1", true},
        {[&] { Make<GovernorshipRequestsService>(*m_services)->DeclineOffer("g1", answered, nullptr); },
         "PUT /governorship/decline/g1", true},
        {[&] {
             Make<PlayerRequestService>(*m_services)->GetRecommendedBaseRelocationTargetsAtTier(3, answered, nullptr);
         },
         "GET /player/baseRelocationTargetsAtTier/3", true},
        {[&] { rallies->JoinRallyWithNewFleet("r1", fleet, answered, nullptr); }, "PUT /rally/join/r1", true},
        {[&] { rallies->CreateRallyWithNewFleet("n2", RallyType::Alliance, fleet, answered, nullptr); },
         "PUT /rally/createWithNewFleet/n2/Alliance", true},
        {[&] { rallies->GetETAToPoi("n1", "n2", 40, answered); }, "GET /rally/getEtaToRally/n1/n2/40", true},
        {[&] { rallies->CancelRally("r1"); }, "PUT /rally/cancel/r1", false},
    };
    for (const auto& request : requests) {
        const int index = CountOf(m_net->Log), before = answers;
        request.send();
        ASSERT_EQ(CountOf(m_net->Log), index + 1) << request.line;
        EXPECT_EQ(m_net->Log.back().Line, request.line);
        m_net->Answer(index, "{}");
        EXPECT_EQ(answers, before + (request.answers ? 1 : 0)) << request.line;
    }
    EXPECT_EQ(ParseJson(m_net->Log.at(0).Body).at("Description"), "Kestrels") << "the alliance's new settings";
}

// Only a player with a clean slate may change sides: no alliance, no commander out, no operation at all.
TEST_F(RequestServicesTest, AFactionSwitchIsSentOnlyWithoutAllianceDeployedCommandersOrOperations) {
    const auto entities = m_services->EntityManager();
    const auto operations = Make<OperationsProcessor>(*m_services);
    operations->Initialize();
    entities->AddProcessor(operations);
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    const auto transitions = m_services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
    FactionSwitchRequestsService switches(*m_services);

    struct Case {
        const char* Player;
        String Alliance;
        bool Deployed;
        int Complete, InProgress;
        bool Sent;
    };
    for (const auto& [what, alliance, deployed, complete, inProgress, sent] :
         std::vector<Case>{{"in an alliance", "a1", false, 0, 0, false},
                           {"with a commander out", "", true, 0, 0, false},
                           {"with a finished operation", "", false, 1, 0, false},
                           {"with an operation under way", "", false, 0, 1, false},
                           {"with a clean slate", "", false, 0, 0, true}}) {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->AllianceId = alliance;
        summary->Faction = summary->Contents->Faction = "Dominion";
        auto commanders = Make<LocalPlayerCommandersData>();
        if (deployed) commanders->DeployedCommanders.push_back(entities->GetOrCreateEntity(EntityId("commander")));
        auto totals = Make<OperationsSummaryData>();
        totals->Complete = complete;
        totals->Inprogress = inProgress;
        entities->UpdateEntityData(EntityId("me"), nullptr, {summary, commanders, totals});
        entities->Update();
        m_net->Log.clear();
        navigation->Requests.clear();
        popups->Open.Clear();
        transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_BASE, nullptr);

        switches.RequestFactionSwitch();
        if (sent) {
            ASSERT_EQ(m_net->Log.size(), 1u) << what;
            EXPECT_EQ(m_net->Log[0].Line, "SEND /brask/player/switchFaction/Insurgency as SwitchFaction") << what;
            EXPECT_EQ(navigation->Requests, std::vector<String>{"quit_game"}) << what;
            EXPECT_TRUE(transitions->Open.IsEmpty()) << "the game's transitions start afresh";
            EXPECT_EQ(transitions->Resets, std::vector<bool>{false}) << "once, not at once";
            EXPECT_EQ(popups->Open.Count(), 0) << what;
        } else {
            EXPECT_TRUE(m_net->Log.empty()) << what;
            EXPECT_TRUE(navigation->Requests.empty()) << what;
            EXPECT_FALSE(transitions->Open.IsEmpty()) << what;
            ASSERT_EQ(popups->Open.Count(), 1) << what;
            EXPECT_EQ(popups->Front().Message.Text, "txt_err_factionswitch_failed") << what;
            EXPECT_EQ(popups->Front().Title.Text, "txt_general_error_title") << what;
            EXPECT_EQ(popups->Front().Layer, UILayerId::GlobalPopupLayer) << what;
        }
    }
}

}  // namespace
}  // namespace Brask
