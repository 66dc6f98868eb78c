/*
 * Checks the names made for test users, and what the automation's helpers report when no login has
 * given them the game's services. The helper test runs one call for each helper as a suite's step
 * on the test thread and reads back the failure text.
 */
#include <gmock/gmock.h>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/conflict_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/ftue_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/suite_step_fixture.h"
#include "processors/fleets/fleet_path_processor.h"

namespace Brask::Automation {
namespace {

TEST(BraskTestHelper, AUserNameIsItsPrefixAndTheFirstDigitsOfANewIdentifierSixteenInAll) {
    const String first = BraskTestHelper::GenerateUserName("TAF");
    const String second = BraskTestHelper::GenerateUserName("TAF");
    // MatchesRegex compares the whole string, so 3 characters of prefix and 13 hexadecimal digits
    // give exactly 16; a hyphen among the digits would fail.
    EXPECT_THAT(first.Str(), testing::MatchesRegex("TAF[0-9a-f]{13}"));
    EXPECT_NE(first, second);
    EXPECT_THAT(BraskTestHelper::GenerateUserName("TA7").Str(), testing::MatchesRegex("TA7[0-9a-f]{13}"));
}

class NoLoginTest : public SuiteStepFixture {
protected:
    // The base constructor runs first and sets the services, so they have to be cleared here,
    // after it.
    NoLoginTest() { BraskTestHelper::SetServices(nullptr); }
};

// A suite that asks a helper for the game before any login gave it the game's services is told so, whichever
// helper it asks.
TEST_F(NoLoginTest, EveryHelperSaysNoLoginGaveItTheGamesServices) {
    const struct {
        const char* Helper;
        std::function<void()> Step;
    } cases[] = {
        {"game", [] { BraskTestHelper::GetEntityTemplate("bld_shipyard"); }},
        {"store", [] { BraskTestHelper::GetProcessorEntitiesCount<FleetPathProcessor>(); }},
        {"fleet", [] { FleetTestHelper::GetCommanderNames(); }},
        {"sector", [] { SectorTestHelper::GetAllSpaceNodes(); }},
        {"base", [] { BaseTestHelper::GetBuildingLevelForSlot(0); }},
        {"conflict", [] { ConflictTestHelper::IsConflictActive(); }},
        {"first session", [] { FTUETestHelper::GetFTUETaskDefinitions(); }},
        {"alliance", [] { AllianceTestHelper::GetPlayerAllianceId(); }},
    };
    for (const auto& each : cases) {
        // A step that succeeds gives an empty text, so a helper that answers without services
        // fails here too.
        EXPECT_THAT(Failure(each.Step), testing::HasSubstr("No login has given the test the game's services yet"))
            << each.Helper;
    }
}

}  // namespace
}  // namespace Brask::Automation
