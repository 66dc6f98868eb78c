#include "devserver/game/base_orders.h"

#include <gtest/gtest.h>

#include "components/messages.h"
#include "devserver/game/live_world.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "first_session/content/ftue_building.h"
#include "first_session/content/ftue_player_content.h"
#include "foundation/persistence/serializer.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

/// A new player of the Dominion in the hosted world, ordered directly.
class BaseOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Kestrel";
        request->BraskSecret = "one";
        request->Faction = "Dominion";
        request->TesselToken = std::string(64, 'a');
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        m_playerId = Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session->PlayerId.Str();
        m_player = m_game->Live().FindPlayer(m_playerId);
    }
    std::string Refusal(const std::function<void(BaseOrders&)>& order) {
        BaseOrders orders(m_game->Live(), m_playerId);
        try {
            order(orders);
        } catch (const RefusedOrder& error) {
            return error.what();
        }
        return "";
    }
    template <class T>
    static Ref<T> For(const String& building, int32_t slot = 0) {
        auto request = Make<T>();
        request->BuildingId = RuntimeEntityRef(EntityId(building));
        if constexpr (requires { request->SlotId; }) request->SlotId = slot;
        return request;
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
};

TEST_F(BaseOrdersTest, ABuildingIsNotDestroyedOrMovedWhereTheRulesForbidIt) {
    ASSERT_TRUE(m_player && !m_player->Buildings.empty());
    const auto building = m_player->Buildings.front();
    const size_t count = m_player->Buildings.size();
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>(building->Id)); }),
              "The base has no other building of that kind");
    EXPECT_EQ(m_player->Buildings.size(), count);
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Delete(*For<DeleteBuildingRequestData>("nothing")); }),
              "There is no building \"nothing\"");

    const int32_t slot = building->SlotId;
    const auto other = m_player->Buildings.back();
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Move(*For<MoveBuildingRequestData>(building->Id, other->SlotId)); }),
              fmt::format("The slot {} is not free", other->SlotId));
    EXPECT_EQ(building->SlotId, slot);
}

TEST_F(BaseOrdersTest, ABuildingMovesOnlyToAFreeSlotThatTakesItsKind) {
    const auto building = m_player->Buildings.back();
    const int32_t from = building->SlotId;
    int32_t moved = -1;
    for (int32_t slot = 0; slot < 40 && moved < 0; ++slot) {
        if (!m_player->IsSlotFree(slot)) continue;
        const std::string refusal =
            Refusal([&](auto& orders) { orders.Move(*For<MoveBuildingRequestData>(building->Id, slot)); });
        if (refusal.empty()) {
            moved = slot;
        } else {
            EXPECT_EQ(refusal, fmt::format("The slot {} does not take that building", slot));
            EXPECT_EQ(building->SlotId, from);
        }
    }
    if (moved >= 0) {
        EXPECT_EQ(building->SlotId, moved);
        EXPECT_FALSE(m_player->IsSlotFree(moved));
        EXPECT_TRUE(m_player->IsSlotFree(from));
    }
}

}  // namespace
}  // namespace Brask::DevServer
