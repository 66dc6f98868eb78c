/*
 * Calls the debug operations against m_net, which logs each request and lets a test refuse it or
 * let it time out by its index in that log. One test pins the verb and path of the cheats and the
 * arguments that are rejected, the other pins what an unsuccessful cheat writes to the log.
 */
#include <gmock/gmock.h>

#include "foundation/logging/log.h"
#include "server_api/requests/debug_requests.h"
#include "server_api_fixture.h"

namespace Brask {
namespace {

using DebugRequestsTest = ServerApiFixture;

TEST_F(DebugRequestsTest, EachCheatIsOneRequestOnTheDebugRoutesWithItsArgumentsInThePath) {
    const auto cheats = Make<DebugRequests>(*m_services);
    // An argument is escaped before it joins the path: the commander id c/1 has to arrive as
    // c%2f1, or its slash would add a segment and shift the ones behind it.
    const std::vector<std::pair<std::function<void()>, const char*>> cases = {
        {[&] { cheats->GrantItem("con_rush_1m", 5); }, "PUT /debug/item/con_rush_1m/grant/5"},
        {[&] { cheats->RemoveItem("crystals", 40); }, "PUT /debug/item/crystals/remove/40"},
        {[&] { cheats->FillBase(); }, "PUT /debug/base/fill"},
        {[&] { cheats->SetBuildingLevel(BuildingType::Headquarters, 3); },
         "PUT /debug/base/building/Headquarters/level/3"},
        {[&] { cheats->ModifyRelocateCooldown(86400000); }, "PUT /debug/relocation/cooldown/86400000"},
        {[&] { cheats->UpdatePlayerBase(); }, "PUT /debug/base/update"},
        {[&] { cheats->AddCommanderSkillPoints(EntityId("p1"), EntityId("c/1"), 2); },
         "PUT /debug/player/p1/commander/c%2f1/skillPoints/2"},
        {[&] { cheats->CreateBattleInPlace("n1"); }, "PUT /debug/spacenode/n1/battle"},
        {[&] { cheats->SetPOIFaction("n1", "Dominion"); }, "PUT /debug/spacenode/n1/faction/Dominion"},
        {[&] { cheats->SetSectorFaction("s1", "Insurgency"); }, "PUT /debug/sector/s1/faction/Insurgency"},
        {[&] { cheats->AddSectorConflictContribution("s1", 40); }, "PUT /debug/sector/s1/conflictContribution/40"},
    };
    for (const auto& [send, line] : cases) {
        // Emptied per case, so index 0 is this cheat's request. The size is asserted first because
        // front() on an empty log is undefined.
        m_net->Log.clear();
        send();
        ASSERT_EQ(m_net->Log.size(), 1u) << line;
        EXPECT_EQ(m_net->Log.front().Line, line);
    }
    EXPECT_THROW(cheats->GrantItem(String(), 1), Error) << "nothing is sent for a missing item";
    m_net->Log.clear();
    EXPECT_THROW(cheats->CreateRemoteFakeFleet("s1", FakeFleetPosition::AnyPlanet, FakeFleetPosition::FirstPlanet, "a1",
                                               nullptr, nullptr),
                 ArgumentError)
        << "a fake player belongs to no alliance";
    EXPECT_TRUE(m_net->Log.empty());
}

TEST_F(DebugRequestsTest, ARefusedOrUnansweredCheatIsAnErrorOfTheGameLogWhichTheTestsMonitor) {
    std::vector<String> errors;
    Log::DidReceiveLogEvent().Add([&](const LogEvent& record) {
        if (record.LogLevel == LogLevel::Error) errors.push_back(record.Message);
    });
    const auto cheats = Make<DebugRequests>(*m_services);
    cheats->GrantItem("crystals", 5);
    cheats->FillBase();
    // The indices follow the order of the calls: 0 is GrantItem and 1 is FillBase.
    m_net->Refuse(0);
    m_net->TimeOut(1);
    // ElementsAre also fixes the count, so a second error for the same cheat would fail here.
    EXPECT_THAT(errors, testing::ElementsAre(testing::HasSubstr("debug operation GrantItem"),
                                             testing::HasSubstr("debug operation FillBase got no answer")));
    EXPECT_EQ(m_net->NetworkDownCount, 0) << "the player is not told that the network is down";
}

}  // namespace
}  // namespace Brask
