#include "app/application_manager.h"
#include "components/definitions/items.h"
#include "components/messages.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/time/universe_time_provider.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/building_request_service.h"
#include "server_api/requests/consumable_requests_service.h"
#include "server_api/requests/fleet_requests_service.h"
#include "server_api/requests/player_request_service.h"
#include "server_api/requests/player_requests.h"
#include "server_api_fixture.h"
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
    requests->CreatePlayer(*m_services, "n", "p", "s", "t", "l", "i", "a", "f", countNull);
    requests->ValidatePlayerIdentifier(*m_services, "a@b.example", countNull);
    requests->LoginToKivoAccount(*m_services, "token", false, nullptr, [&](const auto&) { ++failures; });
    EXPECT_EQ(m_net->Log.at(2).Line, "POST /player/login/kivo tessel_token:token false:false");
    m_net->Refuse(0);
    m_net->TimeOut(1);
    m_net->TimeOut(2);
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(m_net->NetworkDownCount, 1);
}

}  // namespace
}  // namespace Brask
