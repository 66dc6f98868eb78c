/*
 * Floods a live game with fake fleets and compares what the client's collection has noted with
 * what the server's galaxy holds. The test body runs on a thread of its own while the calling
 * thread keeps stepping the game, and any failure comes back as an exception pointer. One test
 * runs with the server's debug operations on, the other leaves them off and expects a refusal.
 */
#include <gmock/gmock.h>

#include "automation/helpers/fake_fleet_collection.h"
#include "automation/register_types.h"
#include "devserver/game/fake_fleets.h"
#include "support/game/game_scenario.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

using Automation::FakeFleetCollection;

/// A stress test's fake fleets, asked for by a player in the live game from a test thread, as the fleet floods ask.
class FakeFleetFlood : public GameScenario {
protected:
    // The player has to be in the game first: the home sector is read from the server's first
    // player, and both tests create their fleets there.
    void SetUp() override {
        EnterGameAs("Kestrel", "Dominion");
        m_server.Invoke([this] {
            const auto player = m_server.Game().Live().FindPlayer(m_server.Game().Live().PlayerIds().front());
            m_sectorId = player->HomeSpaceNode->Sector()->Id;
        });
    }

    // Returns null when the body ends without a failure. The Step callback keeps frames running
    // meanwhile, which the body's waits depend on.
    std::exception_ptr RunTest(const std::function<void()>& body) {
        ConnectAutomationToFramework();
        Taf::EngineProxy::Instantiate();
        return Taf::RunOnTestThread(body, [this] { Step(); });
    }
    /// The fake players whose fleets the server holds.
    std::vector<std::string> FakeOwners() {
        std::vector<std::string> owners;
        m_server.Invoke([&] {
            for (const auto& fleet : m_server.Game().Live().Galaxy()->Fleets) {
                if (fleet->OwnerId.StartsWith(DevServer::FakeFleets::OwnerPrefix))
                    owners.push_back(fleet->OwnerId.Str());
            }
        });
        return owners;
    }

    String m_sectorId;
};

TEST_F(FakeFleetFlood, EachFleetIsWaitedForAndNotedAndClearingTakesThemAllOut) {
    // Must come before the first request; the refusal test below omits it and gets a 403.
    m_server.Invoke([this] { m_server.Game().ServesDebugOperations = true; });
    const auto fleets = Make<FakeFleetCollection>();
    const auto failure = RunTest([&] {
        fleets->CreateSingleFleet(m_sectorId, FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
        fleets->CreateSingleFleet(m_sectorId, FakeFleetPosition::FirstPlanet, FakeFleetPosition::CapitalPlanet);
    });
    ASSERT_FALSE(failure) << Taf::TAFCore::FormatTestResultDescription(failure) << Log();
    const auto ids = fleets->PlayerIds();
    // Stops here on a wrong count, since both entries are indexed next.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_THAT(FakeOwners(), testing::UnorderedElementsAre(ids[0].Str(), ids[1].Str()));

    // Clearing goes through the test thread too, as creating did.
    const auto cleared = RunTest([&] { fleets->Clear(); });
    ASSERT_FALSE(cleared) << Taf::TAFCore::FormatTestResultDescription(cleared) << Log();
    EXPECT_EQ(fleets->Count(), 0);
    // The server's galaxy is polled, whereas the collection's own count must be zero as soon as
    // Clear has returned.
    EXPECT_TRUE(Await([&] { return FakeOwners().empty(); })) << "the server took them out";
    fleets->Dispose();
}

TEST_F(FakeFleetFlood, ARefusedFleetFailsTheTestWithTheServersReason) {
    const auto fleets = Make<FakeFleetCollection>();
    const auto failure = RunTest(
        [&] { fleets->CreateSingleFleet(m_sectorId, FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet); });
    ASSERT_TRUE(failure) << "a server without its debug switch makes none";
    EXPECT_THAT(Taf::TAFCore::FormatTestResultDescription(failure).Str(), testing::HasSubstr("403"));
    // A refused fleet must leave no entry behind in the collection.
    EXPECT_EQ(fleets->Count(), 0);
    fleets->Dispose();
}

}  // namespace
}  // namespace Brask
