/*
 * Covers fleets made for show under invented owners: where they start and go, who is told of them,
 * how they are removed, and the debug routes that do this over the server. The tests make a fleet,
 * look it up by the owner id they got back and read its first move order for the destination. The
 * order is there at once, but the fleet sets off with a game step after the clock has moved.
 * Fleets made through the fixture's Create name no player to show them to.
 */
#include "devserver/game/fake_fleets.h"

#include <gtest/gtest.h>

#include <set>

#include "components/definitions/galaxy.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

class FakeFleetsTest : public DevServerPlayerTest {
protected:
    LiveWorld& World() { return m_game->Live(); }
    Ref<FTUESectorContent> Home() { return World().FindPlayer(m_session->PlayerId.Str())->HomeSpaceNode->Sector(); }
    // Finds the first fleet with this owner, which is enough because each created fleet gets an
    // owner of its own. Gives null when there is none, and the removal checks rely on that.
    Ref<FTUEFleet> FleetOf(const std::string& owner) {
        for (const auto& fleet : World().Galaxy()->Fleets) {
            if (fleet->OwnerId == owner) return fleet;
        }
        return nullptr;
    }
    // Finds the node whose template the sector's definition names as its capital, or null if no
    // node has it.
    Ref<FTUESpaceNodeContent> Capital() {
        for (const auto& node : Home()->SpaceNodes) {
            if (node->Template == Home()->SectorDef->CapitalSpaceNode) return node;
        }
        return nullptr;
    }
    std::string Create(FakeFleetPosition from, FakeFleetPosition to) {
        return m_fakes.Create(Home()->Id.Str(), from, to, "Dominion");
    }

    // Initialized while the fixture is constructed, before SetUp runs, so m_game has to exist by
    // then.
    FakeFleets m_fakes{m_game->Live()};
};

TEST_F(FakeFleetsTest, AFakeFleetFliesBetweenTwoPlanetsOfTheSectorUnderAFakeOwner) {
    const std::string owner = Create(FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
    EXPECT_TRUE(owner.starts_with(FakeFleets::OwnerPrefix));
    EXPECT_FALSE(World().FindPlayer(owner)) << "the fake player is only the fleet's owner";
    const auto fleet = FleetOf(owner);
    ASSERT_TRUE(fleet);
    EXPECT_EQ(fleet->Faction, "Dominion");
    ASSERT_EQ(fleet->MoveOrders.size(), 1u);
    const auto destination = fleet->MoveOrders.front()->Destination();
    ASSERT_TRUE(destination);
    EXPECT_TRUE(destination->IsPlanet);
    EXPECT_NE(destination, fleet->StationedLocation()) << "it goes somewhere else";
    EXPECT_EQ(destination->Sector(), Home());
    World().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    EXPECT_EQ(fleet->Activity, FleetActivity::Moving) << "it sets off with the next step";
    ASSERT_TRUE(fleet->TravelInfo);
    // Both times are in milliseconds, so 800 and 1200 times TripSeconds allow a fifth below and
    // above the nominal trip. If TripSeconds were 600, for example, the trip would have to take
    // between 8 and 12 minutes.
    const int64_t trip = fleet->TravelInfo->GetArrivalTime() - World().CurrentTime();
    EXPECT_GT(trip, 800 * FakeFleets::TripSeconds) << "a fake fleet stays in flight for many minutes";
    EXPECT_LT(trip, 1200 * FakeFleets::TripSeconds);
    EXPECT_NE(Create(FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet), owner) << "a new owner each time";
}

TEST_F(FakeFleetsTest, EachPositionNamesItsNodeAndABadOneIsRefused) {
    const auto capital = Capital();
    ASSERT_TRUE(capital);
    // Every call makes another fleet, and its start may be any node, so only the destination is
    // looked at.
    const auto destinationOf = [&](FakeFleetPosition to) {
        return FleetOf(Create(FakeFleetPosition::AnySpaceNode, to))->MoveOrders.front()->Destination();
    };
    EXPECT_EQ(destinationOf(FakeFleetPosition::CapitalPlanet), capital);
    const auto closest = destinationOf(FakeFleetPosition::ClosestToCapitalPlanet);
    EXPECT_TRUE(closest->IsPlanet);
    EXPECT_NE(closest, capital);
    for (const auto& node : Home()->SpaceNodes) {
        // The capital is at distance 0 from itself and would beat each planet, so it is left out,
        // as are nodes that are not planets.
        if (!node->IsPlanet || node == capital) continue;
        const auto distance = [&](const FTUESpaceNodeContent& n) {
            return std::hypot(n.PosX - capital->PosX, n.PosY - capital->PosY);
        };
        EXPECT_LE(distance(*closest), distance(*node)) << node->Template;
    }
    std::vector<Ref<FTUESpaceNodeContent>> planets;
    for (const auto& node : Home()->SpaceNodes) {
        if (node->IsPlanet) planets.push_back(node);
    }
    ASSERT_GE(planets.size(), 3u);
    // One of the sector's first planets, at random, as many as the position names (any of them, in a sector with
    // fewer).
    const std::pair<FakeFleetPosition, size_t> firsts[] = {{FakeFleetPosition::AnyFirst2Planets, 2},
                                                           {FakeFleetPosition::AnyFirst3Planets, 3},
                                                           {FakeFleetPosition::AnyFirst4Planets, 4}};
    for (const auto& [position, count] : firsts) {
        SCOPED_TRACE(EnumName(position));
        std::set<const FTUESpaceNodeContent*> picked;
        // 24 draws make a false failure of the last check very unlikely: with two planets at even
        // chances, all draws agree about once in 8 million runs (2 / 2^24).
        for (int i = 0; i < 24; ++i) picked.insert(destinationOf(position).Get());
        // Stops at the end of the list: with a count of 4 and three planets, the range is those
        // three.
        const auto end = planets.begin() + static_cast<ptrdiff_t>(std::min(count, planets.size()));
        for (const auto* node : picked) {
            EXPECT_TRUE(std::any_of(planets.begin(), end, [&](const auto& planet) { return planet.Get() == node; }))
                << node->Template;
        }
        EXPECT_GT(picked.size(), 1u) << "any of them";
    }

    EXPECT_THROW(
        m_fakes.Create("no_such_sector", FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet, "Dominion"),
        FakeFleetError);
    EXPECT_THROW(
        m_fakes.Create(Home()->Id.Str(), FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet, "NoFaction"),
        FakeFleetError);
}

TEST_F(FakeFleetsTest, OnlyThePlayerWhoAskedHearsOfAFakeFleetUnderWay) {
    // A sector shows another player's fleet only as it nears its node; the asking player is told of it all the way.
    PushClient client(*m_server, m_session->Id);
    client.Subscribe("me", "/brask/player/" + m_session->PlayerId.Str());
    // The last argument is the player to whom the fleet is shown. The other fleet is made without
    // it, and both are given the same step to set off in.
    const auto shown = FleetOf(m_fakes.Create(Home()->Id.Str(), FakeFleetPosition::AnyPlanet,
                                              FakeFleetPosition::AnyPlanet, "Dominion", m_session->PlayerId.Str()));
    const auto unseen = FleetOf(Create(FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet));
    ASSERT_TRUE(shown && unseen);
    World().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    const auto pushed = [&](const Ref<FTUEFleet>& fleet) {
        return std::ranges::any_of(client.Received["me"],
                                   [&](const auto& message) { return message->EntityUpdates.Contains(fleet->Id); });
    };
    // Waiting for the shown fleet first gives the absence of the other one a meaning: by then
    // messages from their common step have reached the client.
    EXPECT_TRUE(PumpUntil([&] { return pushed(shown); })) << "its travel and summary go to the player";
    EXPECT_EQ(shown->Activity, FleetActivity::Moving);
    EXPECT_FALSE(pushed(unseen)) << "a fleet shown to no one reports to no one";
}

TEST_F(FakeFleetsTest, AFleetFromTheCapitalToTheCapitalStaysThere) {
    const auto fleet = FleetOf(Create(FakeFleetPosition::CapitalPlanet, FakeFleetPosition::CapitalPlanet));
    for (int i = 0; i < 5; ++i) {
        World().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_EQ(fleet->StationedLocation(), Capital());
    EXPECT_NE(fleet->Activity, FleetActivity::Moving);
}

TEST_F(FakeFleetsTest, RemovingTakesOnlyTheNamedFakePlayersFleets) {
    const std::string first = Create(FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
    const std::string second = Create(FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
    const std::string kept = Create(FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
    // The fleet and its destination are taken before the removal, because afterwards the fleet
    // cannot be looked up by its owner any more.
    const auto fleet = FleetOf(first);
    const auto destination = fleet->MoveOrders.front()->Destination();
    // The computer fleets of the galaxy stay, and so would a real player's, whose id the list names too.
    const size_t before = World().Galaxy()->Fleets.size();
    // The result counts what was removed, not the ids given: four ids go in, and the player's own
    // and the unknown one add nothing to the 2.
    EXPECT_EQ(m_fakes.RemoveAll({first, second, m_session->PlayerId.Str(), "fake_nobody"}), 2u);
    EXPECT_EQ(World().Galaxy()->Fleets.size(), before - 2);
    EXPECT_FALSE(FleetOf(first));
    EXPECT_FALSE(FleetOf(second));
    EXPECT_TRUE(FleetOf(kept));
    // Each faction's list of fleets on their way to the node is searched, since a removed fleet
    // left there would still be expected at it.
    for (const auto& entry : destination->FleetsByFaction) {
        for (const auto& listed : entry->EnrouteFleets) EXPECT_NE(listed, fleet) << "nothing arrives after it went";
    }
}

TEST_F(FakeFleetsTest, TheDebugRoutesMakeAndRemoveFakeFleetsOnlyWhenServed) {
    const auto put = [&](const std::string& target, std::string body = {}) {
        return m_server->Routes().Answer(
            {"PUT", target, {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    };
    // The path names the sector, the start and the destination, but no faction; that comes from
    // the session's player.
    const std::string create = "/debug/sector/" + Home()->Id.Str() + "/fakeFleet/AnyPlanet/CapitalPlanet";
    EXPECT_EQ(put(create).Status, 403) << "not without the debug switch";

    m_game->ServesDebugOperations = true;
    const Response made = put(create);
    ASSERT_EQ(made.Status, 200) << made.Body;
    EXPECT_TRUE(made.Body.starts_with(FakeFleets::OwnerPrefix)) << "the body is the fake player's id: " << made.Body;
    const auto fleet = FleetOf(made.Body);
    ASSERT_TRUE(fleet);
    EXPECT_EQ(fleet->Faction, "Dominion") << "of the asking player's faction";
    EXPECT_EQ(fleet->MoveOrders.front()->Destination(), Capital());

    const std::vector<std::pair<std::string, int>> refused{
        {"/debug/sector/" + Home()->Id.Str() + "/fakeFleet/AnyPlanet/Nowhere", 400},
        {"/debug/sector/no_such_sector/fakeFleet/AnyPlanet/AnyPlanet", 400},
    };
    for (const auto& [target, status] : refused) EXPECT_EQ(put(target).Status, status) << target;
    // Both routes want a valid session even with the debug switch on.
    for (const std::string& target : {create, std::string("/debug/fakeFleets/remove")}) {
        const Response anonymous = m_server->Routes().Answer({"PUT", target, {}, "[]", {}});
        EXPECT_EQ(anonymous.Status, 401) << target;
        EXPECT_EQ(anonymous.Body, "The session is not valid.") << target;
    }
    // The ids must come as a bare JSON array; an object that holds one is refused.
    EXPECT_EQ(put("/debug/fakeFleets/remove", R"({"ids": []})").Status, 400);
    EXPECT_EQ(put("/debug/fakeFleets/remove", "[\"" + made.Body + "\"]").Status, 200);
    EXPECT_FALSE(FleetOf(made.Body));
}

}  // namespace
}  // namespace Brask::DevServer
