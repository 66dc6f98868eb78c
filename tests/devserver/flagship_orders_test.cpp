/*
 * Covers the flagship of a commander: its timed repair and the items that shorten it, and its
 * replacement as experience raises the commander's level. The clock is held from SetUp on, so
 * apart from a restart time moves only through Pass, which also steps the game, and remaining
 * times can be compared to the millisecond. The helpers look up player, commander and orders anew
 * on each call, which keeps them usable across a restart. The later tests grant experience and
 * then check the flagship's template, its fitted mods, the inventory and what is pushed to the
 * client.
 */
#include <gmock/gmock.h>

#include <map>

#include "devserver/game/flagship_orders.h"

#include "devserver/game/commander_orders.h"
#include "player_fixture.h"
#include "push_client.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// Kestrel's first commander, whose flagship (1,500 hull) is repaired at the unit repair rate of 100 points a second.
class FlagshipOrdersTest : public DevServerPlayerTest {
protected:
    Ref<FTUEPlayerContent> Player() { return m_game->Live().FindPlayer(m_session->PlayerId.Str()); }
    FTUECommander& Commander() { return *Player()->Commanders.front(); }
    FlagshipOrders Orders() { return FlagshipOrders(m_game->Live(), m_session->PlayerId.Str()); }
    std::optional<int64_t> TimeLeft() { return Orders().TimeLeft(Commander()); }
    void Pass(std::chrono::milliseconds time) {
        m_game->Live().AdvanceClock(time);
        m_game->Step();
    }
    /// Uses rush items on the commander, as the store does when it was opened on the flagship's repair.
    Response Rush(int32_t quantity, const char* rushType = "FlagshipRepair", std::string commander = {}) {
        auto request = Make<UseConsumableRequestData>();
        request->Consumable = "con_rush_1m";
        request->TargetEntityId = commander.empty() ? Commander().Id : String(commander);
        request->TargetEntityType = ConsumableTargetEntityType::Commander;
        request->Quantity = quantity;
        request->Parameters.Set("rushType", rushType);
        return Order("/player/useConsumable", Serializer::Serialize(request).Str());
    }
    // A refused use is still answered with status 200; the reason is in the outcome, so the two
    // are checked apart.
    UseConsumableResultData::UseConsumableOutcomeEnum OutcomeOf(const Response& response) {
        EXPECT_EQ(response.Status, 200) << response.Body;
        return Serializer::Deserialize<Ref<UseConsumableResultData>>(response.Body)->UseConsumableOutcome;
    }
    /// A fleet of two starfighters under the commander, to the home sector's last node.
    void Launch() {
        auto params = Make<FleetCreateParamsData>();
        params->CommanderId = RuntimeEntityRef(EntityId(Commander().Id));
        params->Units.Set("ship_dominion_starfighter", 2);
        FleetOrders(m_game->Live(), m_session->PlayerId.Str())
            .Launch(Player()->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(), *params);
    }
    static int64_t RealTimeMillis() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_game->Live().HoldClock();
    }
};

TEST_F(FlagshipOrdersTest, ARepairTakesItsHullAtTheRateLessThePlatformsBonusAndLastsAcrossARestart) {
    EXPECT_FALSE(Orders().StartRepair(Commander().Id, 0)) << "nothing to repair";
    EXPECT_FALSE(TimeLeft());
    // 1,500 points at 100 a second take 15 seconds. After 5 of them 10 remain, and 500 more points
    // bring the time back to 15.
    ASSERT_TRUE(Orders().StartRepair(Commander().Id, 1500));
    EXPECT_EQ(TimeLeft(), 15'000);
    Pass(std::chrono::seconds(5));
    ASSERT_TRUE(Orders().StartRepair(Commander().Id, 500)) << "new damage adds to what is left";
    EXPECT_EQ(TimeLeft(), 15'000);

    // The world's clock runs on while the server is down, by however long the restart takes on this machine: at
    // least the pause, at most the time between the save and the hold.
    const auto stopped = RealTimeMillis();
    Restart(std::chrono::milliseconds(50));
    // The restarted world's clock runs again until it is held, so this comes before the time left
    // is read. The stop time was taken before the restart and the difference after the hold, so
    // the measured span covers at least what the clock ran.
    m_game->Live().HoldClock();
    const int64_t down = RealTimeMillis() - stopped;
    const int64_t left = TimeLeft().value_or(0);
    EXPECT_LE(left, 15'000 - 50) << "the clock runs on across the restart";
    EXPECT_GE(left, 15'000 - down) << "no more than the real time went by";
    ASSERT_EQ(Player()->FlagshipRepairs.size(), 1u);
    EXPECT_EQ(Player()->FlagshipRepairs.front().Get(), &Commander()) << "the list holds the player's own commander";
    // Stops one millisecond short of the end, where the repair must still be running, so the next
    // one shows the exact moment it finishes.
    Pass(std::chrono::milliseconds(left - 1));
    EXPECT_TRUE(TimeLeft());
    Pass(std::chrono::milliseconds(1));
    EXPECT_FALSE(TimeLeft()) << "repaired at its time";
    EXPECT_TRUE(Player()->FlagshipRepairs.empty());

    // A flagship platform of level 3 takes a tenth off.
    const auto platform = std::ranges::find_if(
        Player()->Buildings, [](const auto& each) { return each->Template == "bld_dominion_flagshipplatform"; });
    ASSERT_NE(platform, Player()->Buildings.end()) << "a new base has its platform";
    (*platform)->Level = 2;
    // The stored level counts from 0, so 2 is level 3; 1,000 points then take 10 seconds less a
    // tenth, which is 9.
    ASSERT_TRUE(Orders().StartRepair(Commander().Id, 1000));
    EXPECT_EQ(TimeLeft(), 9'000);
}

TEST_F(FlagshipOrdersTest, RushItemsTakeTimeOffTheRepairAndNothingChangesWhenTheyAreRefused) {
    auto& inventory = *Player()->Inventory;
    ASSERT_TRUE(Orders().StartRepair(Commander().Id, 15'000));  // 150 seconds.

    EXPECT_EQ(OutcomeOf(Rush(1)), UseConsumableResultData::UseConsumableOutcomeEnum::ConsumableNotOwned);
    EXPECT_EQ(TimeLeft(), 150'000) << "without the item nothing changes";
    inventory.AddItem("con_rush_1m", 5);
    // Refused uses are answered with their reasons.
    EXPECT_EQ(OutcomeOf(Rush(1, "ShipRepair")), UseConsumableResultData::UseConsumableOutcomeEnum::RequirementsNotMet)
        << "a commander's timer is its flagship's repair";
    EXPECT_EQ(OutcomeOf(Rush(1, "FlagshipRepair", "no-such-commander")),
              UseConsumableResultData::UseConsumableOutcomeEnum::RequirementsNotMet);
    EXPECT_EQ(Count("con_rush_1m"), 5);

    EXPECT_EQ(OutcomeOf(Rush(1)), UseConsumableResultData::UseConsumableOutcomeEnum::Success);
    EXPECT_EQ(TimeLeft(), 90'000);
    EXPECT_EQ(Count("con_rush_1m"), 4);
    EXPECT_THROW(Launch(), RefusedOrder) << "the commander leads no fleet while its flagship is repaired";
    // A minute per item turned 150 seconds into 90. Two more cover these, the second only in part,
    // so two of the four offered are used and two stay.
    const Response all = Rush(4);
    ASSERT_EQ(OutcomeOf(all), UseConsumableResultData::UseConsumableOutcomeEnum::Success);
    EXPECT_EQ(Serializer::Deserialize<Ref<UseConsumableResultData>>(all.Body)->QuantityUsed, 2)
        << "no more items than the repair takes";
    EXPECT_EQ(Count("con_rush_1m"), 2);
    EXPECT_FALSE(TimeLeft()) << "the rush finished it";
    EXPECT_EQ(OutcomeOf(Rush(1)), UseConsumableResultData::UseConsumableOutcomeEnum::RequirementsNotMet)
        << "the flagship is not being repaired";
    EXPECT_EQ(Count("con_rush_1m"), 2);
    EXPECT_NO_THROW(Launch());
}

TEST_F(FlagshipOrdersTest, ExperienceRaisesTheLevelAtTheTablesThresholdsWithItsPointsAndItsFlagship) {
    auto& commander = Commander();
    CommanderOrders orders(m_game->Live(), m_session->PlayerId.Str());
    commander.Flagship->Mods.push_back([] {
        auto mod = Make<FTUEFlagshipMod>();
        mod->Mod = "mod_cannon_common";
        mod->SlotType = UnitModificationType::Armament;
        return mod;
    }());
    // Each step grants on top of the one before, and the stored level counts from 0. 399 stays
    // just short of the first threshold and 1 more reaches it. 2,600 makes 3,000, which passes two
    // thresholds at once and gives both points, 2 to 4. 100,000 goes far past the last one, and
    // the final 5 show that nothing more is gained.
    struct Step {
        int64_t xp;
        int32_t level;
        int32_t points;
        const char* flagship;
    };
    // Levels 2 to 5 take 400, 1,200, 3,000 and 7,000; each brings a point; level 3 brings the heavy flagship.
    for (const auto& [xp, level, points, flagship] :
         {Step{399, 0, 1, "flagship_dominion"}, Step{1, 1, 2, "flagship_dominion"},
          Step{2'600, 3, 4, "flagship_dominion_heavy"}, Step{100'000, 4, 5, "flagship_dominion_command"},
          Step{5, 4, 5, "flagship_dominion_command"}}) {
        SCOPED_TRACE(xp);
        orders.GrantXp(commander, xp);
        EXPECT_EQ(commander.Level, level);
        EXPECT_EQ(commander.AvailableSkillPoints, points);
        EXPECT_EQ(commander.Flagship->FlagshipTemplate, flagship);
    }
    // Experience is still added up past the last threshold and is not cut to 7,000: 399 + 1 +
    // 2,600 + 100,000 + 5.
    EXPECT_EQ(commander.Xp, 103'005);
    ASSERT_EQ(commander.Flagship->Mods.size(), 1u) << "the fitted mod moves to the new flagship";
}

// The heavy flagship has two armament slots, one hull slot and no auxiliary one: each mod keeps its place while a slot
// of its type is free, and the others go back to the inventory.
TEST_F(FlagshipOrdersTest, ANewFlagshipGivesTheModsItHasNoSlotForBackToTheInventory) {
    auto& commander = Commander();
    const auto held = [&](const char* mod) {
        const auto stack = Player()->Inventory->GetItemStack(mod);
        return stack ? stack->Count : 0;
    };
    // The order of the rows matters, as slots go to the mods in the order they were fitted: the
    // first two cannons take both armament slots and the first plating the hull slot, so the later
    // plating and cannon are left over.
    const struct {
        const char* Mod;
        UnitModificationType Slot;
        bool Kept;
    } fitted[] = {
        {"mod_cannon_common", UnitModificationType::Armament, true},
        {"mod_plating_common", UnitModificationType::Hull, true},
        {"mod_cannon_rare", UnitModificationType::Armament, true},
        {"mod_plating_elite", UnitModificationType::Hull, false},
        {"mod_cannon_prime", UnitModificationType::Armament, false},
    };
    // The mods are fitted directly and not taken out of the inventory, so a kept mod leaves its
    // count as it was and a returned one raises it by 1.
    std::map<std::string, int64_t> before;
    for (const auto& each : fitted) {
        auto mod = Make<FTUEFlagshipMod>();
        mod->Mod = each.Mod;
        mod->SlotType = each.Slot;
        commander.Flagship->Mods.push_back(mod);
        before[each.Mod] = held(each.Mod);
    }
    PushClient client(*m_server, m_session->Id);
    client.Subscribe("me", "/brask/player/" + m_session->PlayerId.Str());
    // The buffs of the commander that the player's view read last, as many as there are.
    const auto buffs = [&](const std::vector<Ref<UpdateMessage>>& messages) {
        std::optional<size_t> count;
        for (const auto& message : messages) {
            for (const auto& [id, update] : message->EntityUpdates) {
                if (std::string(id) != commander.Id.Str()) continue;
                for (const auto& data : update->UpdatedData) {
                    if (const auto own = data.As<CommanderBuffsData>()) count = own->Buffs.size();
                }
            }
        }
        return count;
    };
    const auto fittedBuffs = buffs(client.Received["me"]);
    // Cleared so that the wait further down can be met only by buffs that arrive after this point.
    client.Received["me"].clear();
    CommanderOrders(m_game->Live(), m_session->PlayerId.Str()).GrantXp(commander, 1'200);
    ASSERT_EQ(commander.Flagship->FlagshipTemplate, "flagship_dominion_heavy");
    m_game->Live().Flush();
    MessageTypes type{};
    // The expected count is read from a fresh snapshot instead of being written down, so it does
    // not depend on how many buffs each mod gives.
    const auto now =
        buffs({MessageParser::ParseMessage(CommanderOrders::Snapshot(m_game->Live(), m_session->PlayerId.Str(),
                                                                     "/brask/player/" + m_session->PlayerId.Str()),
                                           type)});
    ASSERT_TRUE(now);
    EXPECT_NE(now, fittedBuffs) << "the mods that came off take their buffs with them";
    EXPECT_TRUE(PumpUntil([&] { return buffs(client.Received["me"]) == now; })) << "the buffs are pushed again";
    std::vector<std::string> kept;
    for (const auto& mod : commander.Flagship->Mods) kept.push_back(mod->Mod.Str());
    EXPECT_THAT(kept, testing::ElementsAre("mod_cannon_common", "mod_plating_common", "mod_cannon_rare"));
    for (const auto& each : fitted) {
        SCOPED_TRACE(each.Mod);
        EXPECT_EQ(held(each.Mod), before[each.Mod] + (each.Kept ? 0 : 1));
    }
}

TEST_F(FlagshipOrdersTest, ADeployedCommanderGetsTheFlagshipOfItsLevelOnlyOnceHome) {
    auto& commander = Commander();
    // Setting a fleet id is enough to count as deployed; the test makes no fleet of that name.
    commander.SetFleetId("fleet-1");
    // 1,200 points reach the stored level 2, whose flagship is the heavy one. The level rises at
    // once and only the flagship waits.
    CommanderOrders(m_game->Live(), m_session->PlayerId.Str()).GrantXp(commander, 1'200);
    EXPECT_EQ(commander.Level, 2);
    EXPECT_FALSE(Orders().FollowLevel(commander)) << "refused while deployed";
    EXPECT_EQ(commander.Flagship->FlagshipTemplate, "flagship_dominion");

    commander.SetFleetId(String());
    // The test does not ask for the new flagship again; the game step in Pass brings it once the
    // commander is free.
    Pass(std::chrono::seconds(1));
    EXPECT_EQ(commander.Flagship->FlagshipTemplate, "flagship_dominion_heavy");
    EXPECT_EQ(commander.Flagship->UnitTemplate, "ship_dominion_flagship");
}

}  // namespace
}  // namespace Brask::DevServer
