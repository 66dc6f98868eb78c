#include <gtest/gtest.h>

#include "components/messages.h"
#include "core/crypto.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "first_session/content/ftue_inventory.h"
#include "first_session/content/ftue_player_content.h"
#include "foundation/persistence/serializer.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

const std::string Token(64, 'b');

/// A player of the dev server, who starts with the faction's new player ships: 12 starfighters and 4 miners.
class ResearchOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        m_server->Start();
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Kestrel";
        request->BraskSecret = "one";
        request->Faction = "Dominion";
        request->TesselToken = Token;
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        m_session = Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session;
    }
    Response Order(std::string target, std::string body = "{}") {
        return m_server->Routes().Answer(
            {"POST", std::move(target), {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    }
    int64_t Count(const char* item) {
        const auto stack = m_game->Live().FindPlayer(m_session->PlayerId.Str())->Inventory->GetItemStack(item);
        return stack ? stack->Count : 0;
    }
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
    Ref<SessionData> m_session;
};

TEST_F(ResearchOrdersTest, ScrappingShipsRemovesThemAndARefusalChangesNothing) {
    ASSERT_EQ(Count("ship_dominion_starfighter"), 12);
    const auto destroy = [&](const char* unit, int64_t count) {
        auto request = Make<DestroyUnitsRequestData>();
        request->UnitsToDestroy = Make<UnitWithCountData>();
        request->UnitsToDestroy->Unit = unit;
        request->UnitsToDestroy->Count = count;
        return Order("/player/unit/destroy", Serializer::Serialize(request).Str());
    };
    const auto result = [](const Response& response) {
        return Serializer::Deserialize<Ref<DestroyUnitsResultData>>(response.Body);
    };
    const Response scrapped = destroy("ship_dominion_starfighter", 5);
    ASSERT_EQ(scrapped.Status, 200) << scrapped.Body;
    EXPECT_EQ(result(scrapped)->DestroyResult, DestroyUnitsResultData::DestroyResultEnum::Success);
    EXPECT_EQ(Count("ship_dominion_starfighter"), 7);

    const Response tooMany = destroy("ship_dominion_starfighter", 8);
    ASSERT_EQ(tooMany.Status, 200) << tooMany.Body;
    EXPECT_EQ(result(tooMany)->DestroyResult, DestroyUnitsResultData::DestroyResultEnum::Failure);
    EXPECT_EQ(result(tooMany)->FailureReason, DestroyUnitsResultData::FailureReasonEnum::NotEnoughUnits);
    const Response none = destroy("ship_dominion_starfighter", 0);
    EXPECT_EQ(result(none)->FailureReason, DestroyUnitsResultData::FailureReasonEnum::RequestValueTooLow);
    EXPECT_EQ(destroy("credits", 1).Status, 400) << "only ships are scrapped";
    EXPECT_EQ(Count("ship_dominion_starfighter"), 7);
    EXPECT_EQ(Count("credits"), 5000);
}

}  // namespace
}  // namespace Brask::DevServer
