#include <gmock/gmock.h>

#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/register_types.h"
#include "automation/suite_step_fixture.h"
#include "components/runtime/player_data.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

constexpr int64_t Now = 100000;

/// The local player's deployed commanders and their fleets, as the suites find them, with a rush window of 5 s.
class FleetHelperTest : public SuiteStepFixture {
protected:
    FleetHelperTest() {
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Define("shared_constants", {With<FleetTravelConstantsData>([](auto& d) {
                   d.FleetTravelSettings =
                       With<FleetTravelSettingsData>([](auto& s) { s.MinTravelTimeLeftForRush = 5; });
               })});
        Push("me", {With<PlayerSummaryData>([](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.HomeSpaceNodeTemplate = "pln_home"; });
             })});
        Time->Millis = Now;
    }

    /// A deployed commander of that name, leading the fleet `fleet` that holds `datas`; no datas, no fleet entity.
    void Deploy(const char* commander, const char* name, const char* fleet, const DataList& datas) {
        if (!datas.empty()) Push(fleet, datas);
        const auto entity = Push(commander, {With<CommanderSummaryData>([&](auto& d) {
                                     d.CommanderProperties = With<CommanderPropertiesData>([&](auto& p) {
                                         p.Name = name;
                                         p.FleetId = RefTo(fleet);
                                     });
                                 })});
        const auto commanders = Store()->GetEntity(EntityId("me"))->AddOrModify<LocalPlayerCommandersData>();
        commanders->AllCommanders.push_back(entity);
        commanders->DeployedCommanders.push_back(entity);
    }
    static Ref<FleetTravelData> Travel(const char* destination, int64_t leftMillis) {
        return With<FleetTravelData>([&](auto& d) {
            d.DestinationNodeTemplate = destination;
            d.PositionKeys = {With<PositionKeyData>([&](auto& key) { key.Time = Now - 1000; }),
                              With<PositionKeyData>([&](auto& key) { key.Time = Now + leftMillis; })};
        });
    }
    static Ref<FleetBuffSummaryData> Buffs(std::initializer_list<const char*> buffs) {
        return With<FleetBuffSummaryData>([&](auto& d) {
            for (const char* buff : buffs) d.Buffs.push_back(With<BuffStatusData>([&](auto& b) { b.Buff = buff; }));
        });
    }
};

// Whether a suite presses Boost: a fleet with no more than the rush window left, or with no travel yet, is too close
// to rush; any deployed commander of the name that is too close decides it, and one that is not deployed never is.
TEST_F(FleetHelperTest, AFleetIsTooCloseToRushWithinTheWindowOrBeforeItTravels) {
    Deploy("c1", "Near", "f1", {Travel("pln_far", 5000)});
    Deploy("c2", "Edge", "f2", {Travel("pln_far", 5001)});
    Deploy("c3", "Docked", "f3", {Buffs({})});
    Deploy("c4", "Twice", "f4", {Travel("pln_far", 60000)});
    Deploy("c5", "Twice", "f5", {Travel("pln_far", 1000)});
    Deploy("c6", "Lost", "f6", {});
    const struct {
        const char* Name;
        bool TooClose;
    } cases[] = {{"Near", true}, {"Edge", false}, {"Docked", true}, {"Twice", true}, {"Elsewhere", false}};
    for (const auto& each : cases) {
        bool tooClose = !each.TooClose;
        EXPECT_EQ(Failure([&] { tooClose = FleetTestHelper::IsTooCloseToRush(each.Name); }), "") << each.Name;
        EXPECT_EQ(tooClose, each.TooClose) << each.Name;
    }
    EXPECT_THAT(Failure([] { FleetTestHelper::IsTooCloseToRush("Lost"); }), testing::HasSubstr("not in the store"));
}

// A recall is not asked again of a fleet already on its way home; a fleet bound elsewhere, or not travelling, is not
// returning.
TEST_F(FleetHelperTest, AFleetIsReturningOnlyOnItsWayToTheHomePlanet) {
    Deploy("c1", "Home", "f1", {Travel("pln_home", 30000)});
    Deploy("c2", "Away", "f2", {Travel("pln_far", 30000)});
    Deploy("c3", "Docked", "f3", {Buffs({})});
    for (const auto& [name, returning] : std::vector<std::pair<const char*, bool>>{
             {"Home", true}, {"Away", false}, {"Docked", false}, {"Elsewhere", false}}) {
        bool answer = !returning;
        EXPECT_EQ(Failure([&] { answer = FleetTestHelper::IsFleetReturning(name); }), "") << name;
        EXPECT_EQ(answer, returning) << name;
    }
}

// The equipped-mod step asks for every buff of the mod on the commander's fleet; a commander who is not deployed
// fails the step by name.
TEST_F(FleetHelperTest, AFleetHasTheBuffsOnlyWhenItHoldsEveryOneOfThem) {
    Deploy("c1", "Vega", "f1", {Buffs({"buff_hull", "buff_speed", "buff_shield"})});
    const struct {
        std::vector<String> Buffs;
        bool Held;
    } cases[] = {{{"buff_speed", "buff_hull"}, true}, {{"buff_hull", "buff_cargo"}, false}, {{}, true}};
    for (const auto& each : cases) {
        bool held = !each.Held;
        EXPECT_EQ(Failure([&] { held = FleetTestHelper::CommanderFleetHasBuffs("Vega", each.Buffs); }), "");
        EXPECT_EQ(held, each.Held) << Join(", ", each.Buffs).Str();
    }
    EXPECT_THAT(Failure([] { FleetTestHelper::CommanderFleetHasBuffs("Orion", {}); }),
                testing::HasSubstr("No deployed commander found with name Orion"));
}

// A suite that asks for a commander or a fleet's buffs that the player does not have is told which.
TEST_F(FleetHelperTest, ASuiteIsToldWhichCommanderOrFleetThePlayerLacks) {
    EXPECT_THAT(Failure([] { FleetTestHelper::GetCommanderNames(); }),
                testing::HasSubstr("The local player has no commanders"));
    Store()->GetEntity(EntityId("me"))->AddOrModify<LocalPlayerCommandersData>();
    EXPECT_THAT(Failure([] { FleetTestHelper::GetFirstCommanderName(); }),
                testing::HasSubstr("The player has no commanders"));
    Deploy("c1", "Vega", "f1", {Travel("pln_far", 60000)});
    EXPECT_THAT(Failure([] { FleetTestHelper::CommanderFleetHasBuffs("Vega", {"buff_hull"}); }),
                testing::HasSubstr("The fleet of Vega has no buffs"));
}

}  // namespace
}  // namespace Brask::Automation
