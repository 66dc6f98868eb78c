// The server's capacity: how many players the galaxy and each sector take at once, the notice of a player who takes one
// of the last places, and the empty views of one turned away.

#include "player_fixture.h"
#include "push_client.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask::DevServer {
namespace {

class SystemCapacityTest : public DevServerPlayerTest {
protected:
    /// A second player, "Wren", and the session of the account.
    Ref<SessionData> CreateSecondPlayer() {
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Wren";
        request->BraskSecret = "two";
        request->Faction = "Dominion";
        request->TesselToken = std::string(64, 'c');
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        return Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session;
    }
    /// The capacity notices that the client heard, as "Nearing Sector" or "Reached Galaxy", oldest first.
    static std::vector<std::string> Notices(PushClient& client) {
        std::vector<std::string> notices;
        for (const auto& message : client.Received["errors"]) {
            const bool isReached = message->ErrorType == ExceptionType::SystemCapacityReached;
            if (!isReached && message->ErrorType != ExceptionType::SystemCapacityNearing) continue;
            notices.push_back(std::string(isReached ? "Reached " : "Nearing ") + message->ErrorDetails.front().Str());
        }
        return notices;
    }
    std::string SectorView() { return "/brask/sector/" + m_game->Live().Galaxy()->Sectors.front()->Id.Str(); }
};

TEST_F(SystemCapacityTest, ASectorTakesItsCapacityOfWatchersAndWarnsWhoTakesOfItsLastTenth) {
    m_game->Broker().Capacity.Sector = 10;
    PushClient kestrel(*m_server, m_session->Id);
    EXPECT_FALSE(kestrel.Subscribe("sector", SectorView()).EntityUpdates.empty());
    EXPECT_TRUE(Notices(kestrel).empty()) << "nine places are left";

    m_game->Broker().Capacity.Sector = 1;
    PushClient wren(*m_server, CreateSecondPlayer()->Id);
    EXPECT_TRUE(wren.Subscribe("sector", SectorView()).EntityUpdates.empty()) << "the sector is full";
    ASSERT_TRUE(PumpUntil([&] { return !Notices(wren).empty(); }));
    EXPECT_EQ(Notices(wren), std::vector<std::string>{"Reached Sector"});

    // Kestrel's place goes with the view: the next to come takes the last place, and is warned.
    kestrel.Send("UNSUBSCRIBE", "sector", SectorView());
    kestrel.Subscribe("me", "/brask/player/" + m_session->PlayerId.Str());  // answered once the server has let go
    EXPECT_FALSE(wren.Subscribe("again", SectorView()).EntityUpdates.empty());
    ASSERT_TRUE(PumpUntil([&] { return Notices(wren).size() == 2; }));
    EXPECT_EQ(Notices(wren).back(), "Nearing Sector");
    // A player who watches it on another connection already takes no second place.
    PushClient wrenAgain(*m_server, wren.Session());
    EXPECT_FALSE(wrenAgain.Subscribe("sector", SectorView()).EntityUpdates.empty());
}

TEST_F(SystemCapacityTest, AFullGalaxyLeavesEveryViewOfTheNextPlayerEmpty) {
    m_game->Broker().Capacity.Galaxy = 1;
    PushClient kestrel(*m_server, m_session->Id);
    kestrel.Subscribe("errors", "/topic/errors/kestrel");
    ASSERT_TRUE(PumpUntil([&] { return !Notices(kestrel).empty(); }));
    EXPECT_EQ(Notices(kestrel), std::vector<std::string>{"Nearing Galaxy"});

    const auto wrenSession = CreateSecondPlayer();
    PushClient wren(*m_server, wrenSession->Id);
    wren.Subscribe("errors", "/topic/errors/wren");
    ASSERT_TRUE(PumpUntil([&] { return !Notices(wren).empty(); }));
    EXPECT_EQ(Notices(wren), std::vector<std::string>{"Reached Galaxy"});
    EXPECT_TRUE(wren.Subscribe("me", "/brask/player/" + wrenSession->PlayerId.Str()).EntityUpdates.empty());
    EXPECT_FALSE(kestrel.Subscribe("me", "/brask/player/" + m_session->PlayerId.Str()).EntityUpdates.empty());
}

}  // namespace
}  // namespace Brask::DevServer
