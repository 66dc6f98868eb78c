#include "app/endpoint_services_utils.h"
#include "components/messages.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "foundation/entity/runtime_entity.h"
#include "network/network_fixture.h"
#include "network/view/entity_update_parser.h"
#include "network/view/init_view_service_operation.h"
#include "network/view/view_service.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "server_api/requests/player_requests.h"
#include "services/game/ui/hud_element_config_service.h"
#include "services/social/i_friend_service.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

/// A new player's live session, with the real services against the dev server.
class GameSessionTest : public NetworkFixture {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(DataFolder() / "content", package);
        m_game.emplace(DataFolder() / "game", DataFolder() / "content", m_platform);
        m_server.Invoke([&] { m_game->Mount(m_server.Routes()); });

        Ref<SessionData> session;
        PlayerRequests::getInstance()->CreatePlayer(*m_services, "Kestrel", "", "secret", "", "en_US", "", "",
                                                    "Dominion", [&](const auto& result) { session = result->Session; });
        ASSERT_TRUE(Await([&] { return session != nullptr; }));
        m_auth->SetCurrentSession(session);
        m_network->LoggedInStatusChanged(true);

        const auto processor = Make<ActiveRequestsProcessor>(*m_services);
        processor->Initialize();
        m_entities->AddProcessor(processor);
        m_services->Register<IViewService, IViewServiceBasic>(m_views);
    }
    void TearDown() override { m_server.Stop(); }

    void EnterGame() {
        EndpointServicesUtils::SetupAsNormal(*m_services);
        const auto init = Make<InitViewServiceOperation>(*m_views);
        ASSERT_TRUE(Await([&] { return init->Succeeded(); }));
        m_views->SubscribeToGalaxy();
        ASSERT_TRUE(Await([&] { return m_views->IsGalaxyViewReady(); }));
    }
    void PushActivity(const char* activity) {
        const Json record{
            {"message_template", {{"identifier", "f1"}}}, {"current_activity", activity}, {"message_id", 1}};
        m_server.Invoke([&] { m_game->Broker().Push("galaxy", {{"FleetActivitySummary", record}}); });
    }

    DevServer::PlatformBackend m_platform{DataFolder() / "platform", nullptr};
    std::optional<DevServer::GameBackend> m_game;
    const Ref<EntityManager> m_entities = m_services->EntityManager();
    const Ref<ViewService> m_views = Make<ViewService>(Make<EntityUpdateParser>(m_entities), *m_services);
};

TEST_F(GameSessionTest, ASentFleetIsBusyUntilThePushSaysThatItMoves) {
    EnterGame();
    PushActivity("Idle");
    ASSERT_TRUE(Await([&] { return m_entities->GetEntity(EntityId("f1")) != nullptr; }));
    const auto fleet = m_entities->GetEntity(EntityId("f1"));
    const auto isBusy = [&] {
        m_entities->Update();
        const auto requests = fleet->Current<ActiveRequestsData>();
        return requests && requests->HasActiveRequest("send_fleet");
    };

    Route("/fleet/v2/send/f1/pln_velmora",
          [](const auto&) { return DevServer::Response::Json(R"({"Outcome": "Success", "FleetId": "f1"})"); });
    Ref<FleetOperationsResultData> result;
    m_services->GetProvider<IFleetRequestsService>()->SendFleet(*m_services, EntityId("f1"), EntityId("pln_velmora"),
                                                                [&](const auto& answer) { result = answer; });
    ASSERT_TRUE(Await([&] { return result != nullptr; }));
    EXPECT_TRUE(isBusy());

    PushActivity("Moving");
    EXPECT_TRUE(Await([&] { return !isBusy(); }));
    EXPECT_EQ(EnumName(fleet->Current<FleetActivitySummaryData>()->CurrentActivity), "Moving");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GameSessionTest, AnEndedSessionLeavesNoFrameStepsBehind) {
    const auto countSteps = [] { return ApplicationManager::Instance()->OnUpdate.Count(); };
    std::vector<Ref<Object>> stillHeld;
    std::vector<int> steps;
    for (int session = 0; session < 2; ++session) {
        EnterGame();
        for (const auto& service : m_services->RegisteredProviders().Values()) stillHeld.push_back(service);
        m_views->ExitAllViews();
        EndpointServicesUtils::RemoveServices(*m_services);
        StepFrames(2, 0);
        EXPECT_FALSE(m_services->TryGetServiceProvider<IFleetRequestsService>());
        // The friends and the HUD's layout stay until the next session replaces them.
        EXPECT_TRUE(m_services->TryGetServiceProvider<IFriendService>());
        EXPECT_TRUE(m_services->TryGetServiceProvider<IHudElementConfigService>());
        steps.push_back(countSteps());
    }
    EXPECT_EQ(steps[0], steps[1]);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace Brask
