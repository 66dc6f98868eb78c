#include <gmock/gmock.h>

#include <atomic>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/suite_step_fixture.h"
#include "automation/suites/fleets_stress_test.h"
#include "components/messages/players.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAFCore;

/// The sector stress test's wait for the alliance that its run expects, with the local player "me", whose membership
/// someone at the device changes once the test waits for it: the game's record of the player then names another.
class StressAllianceWaitTest : public SuiteStepFixture {
protected:
    void SetAlliance(const String& id) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.AllianceId = id; });
             })});
    }

    /// Whether the test has started to poll, as the test thread sends the poll.
    bool IsPolling() const { return HasLogged(std::string("sent a message ") + Taf::TAF::MsgPollUntil + ">"); }
};

// The run expects an alliance only when it may create more fleets than fly at once; a player whose membership
// differs is waited for until it matches, and one whose membership matches is not asked at all.
TEST_F(StressAllianceWaitTest, WaitsUntilThePlayerHasTheAllianceThatTheRunExpects) {
    const struct {
        int32_t Target;
        int32_t Total;
        bool InAlliance;
        bool Waits;
    } cases[] = {
        {4, 5, false, true}, {4, 5, true, false}, {4, 4, true, true}, {4, 4, false, false}, {5, 4, true, true}};
    for (const auto& each : cases) {
        const auto name =
            fmt::format("target {}, total {}, in an alliance: {}", each.Target, each.Total, each.InAlliance);
        SetAlliance(each.InAlliance ? "A1" : "");
        ForgetLog();
        FleetsStressTest::StressSettings settings;
        settings.TargetFleetsToCreate = each.Target;
        settings.TotalFleetsToCreate = each.Total;

        // Once the test waits, and a few frames later, so that a wait that ends without the change ends first.
        std::atomic<bool> changed = false;
        int framesPolling = 0;
        bool changedBeforeTheEnd = false;
        const auto failure = Taf::RunOnTestThread(
            [&] {
                FleetsStressTest::AwaitAllianceExpectation(settings);
                changedBeforeTheEnd = changed;
            },
            [&] {
                StepFrames(1);
                if (IsPolling() && !changed && ++framesPolling > 3) {
                    SetAlliance(each.InAlliance ? "" : "A1");
                    changed = true;
                }
            });
        EXPECT_FALSE(failure) << name << ": " << TAFCore::FormatTestResultDescription(failure);
        EXPECT_EQ(IsPolling(), each.Waits) << name;
        EXPECT_EQ(changedBeforeTheEnd, each.Waits) << name;
        EXPECT_EQ(AllianceTestHelper::PlayerAllianceExists(), settings.ExpectsAlliance()) << name;
    }
}

}  // namespace
}  // namespace Brask::Automation
