/*
 * Checks both directions of the exchange between an automated test and the game: reports that are
 * queued and waited for, and commands that a handler on a point carries out. Each test body goes
 * through RunTest, whose result is null when the body completes and otherwise holds what it threw,
 * so failures are compared as text afterwards. Reports are queued by message name and a wait
 * consumes from its own queue, which makes their order matter. The points are reached through
 * TAFBrask and not the fixture, so a test that adds handlers also removes them.
 */
#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "support/game/taf_test_thread.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAFCore;

/// Runs `body` as a test on a thread of its own while this thread plays the game side's frames.
class AdapterTest : public testing::Test {
protected:
    void SetUp() override { ConnectAutomationToFramework(); }

    static std::exception_ptr RunTest(const std::function<void()>& body) { return Taf::RunOnTestThread(body); }

    static std::string MessageOf(const std::exception_ptr& failure) {
        return TAFCore::FormatTestResultDescription(failure).Str();
    }

    /// The first arguments of what is still queued for the test under the name, oldest first.
    static std::vector<String> Left(const char* name) {
        std::vector<String> left;
        // Receiving takes the answer off the queue, so this loop empties it and a second call
        // under the same name finds nothing older. An answer without arguments is listed as an
        // empty string rather than skipped.
        while (auto answer = TAFCore::ReceiveNonBlock(name))
            left.push_back(answer->empty() ? "" : answer->front().ToString());
        return left;
    }
};

/// What the game reports, in order, then the wait, and what the wait leaves queued for the next one.
struct WaitCase {
    const char* Name;
    // Runs in the test body before the wait starts, so the reports are already queued when Wait
    // looks for its own.
    std::function<void()> Reports;
    std::function<void()> Wait;
    /// Empty when the wait completes; else a part of its failure.
    std::string Failure;
    // Null leaves the queue unchecked. A name together with an empty Left is a real check: nothing
    // may remain, as after the wait for GalaxyView that discards LoginReady and then runs out of
    // time.
    const char* LeftUnder = nullptr;
    std::vector<String> Left;
};

TEST_F(AdapterTest, WaitsTakeTheFirstMatchingReportAndDiscardTheOthersAheadOfIt) {
    const std::vector<WaitCase> cases = {
        {"a state wait matches the end of the path",
         [] { TAFBrask::RespondNavStateEnter("Map>SectorMap>SectorOverviewActive>DefaultSectorOverview"); },
         [] { TAFBrask::WaitForNavStateEnter("DefaultSectorOverview"); }},
        {"parents entered first are discarded by a wait for the child",
         [] {
             // Only the third path ends in Main Game State: the first two are taken and dropped,
             // the wait returns on the third, and the fourth stays queued although it contains the
             // name as well.
             TAFBrask::RespondNavStateEnter("Base Layer");
             TAFBrask::RespondNavStateEnter("Base Layer>RootNavigationState");
             TAFBrask::RespondNavStateEnter("Base Layer>RootNavigationState>Main Game State");
             TAFBrask::RespondNavStateEnter("Base Layer>RootNavigationState>Main Game State>Game Active");
         },
         [] { TAFBrask::WaitForNavStateEnter("Main Game State"); },
         "",
         TAFBrask::MsgNavStateEnter,
         {"Base Layer>RootNavigationState>Main Game State>Game Active"}},
        {"a full path is not matched by a shorter one",
         [] { TAFBrask::RespondNavStateEnter("GalaxyMapActive>GalaxyDefault"); },
         [] { TAFBrask::WaitForNavStateEnter("Map>GalaxyMap>GalaxyMapActive>GalaxyDefault"); }, "allotted"},
        {"a wait for one panel discards the panels loaded ahead of it",
         [] {
             for (const char* panel : {"ResourceBar", "ChatBubble", "SettingsMenu", "Tooltip"})
                 TAFBrask::RespondPanelLoaded(panel);
         },
         [] { TAFBrask::WaitForPanelLoaded("SettingsMenu"); },
         "",
         TAFBrask::MsgPanelLoaded,
         {"Tooltip"}},
        {"loaded and unloaded are separate queues",
         [] {
             TAFBrask::RespondPanelUnloaded("SettingsMenu");
             TAFBrask::RespondPanelLoaded("SettingsMenu");
         },
         [] { TAFBrask::WaitForPanelUnloaded("SettingsMenu"); },
         "",
         TAFBrask::MsgPanelLoaded,
         {"SettingsMenu"}},
        {"a game event wait loses the other events",
         [] {
             TAFBrask::RespondGameEvent(GameEvent::LoginReady);
             TAFBrask::RespondGameEvent(GameEvent::GalaxyView);
             TAFBrask::RespondGameEvent(GameEvent::BaseView);
         },
         [] { TAFBrask::WaitForGameEvent(GameEvent::GalaxyView); },
         "",
         TAFBrask::MsgGameEvent,
         {"BaseView"}},
        {"a game event wait does not end without its event",
         [] { TAFBrask::RespondGameEvent(GameEvent::LoginReady); },
         [] { TAFBrask::WaitForGameEvent(GameEvent::GalaxyView); },
         "allotted",
         TAFBrask::MsgGameEvent,
         {}},
        {"a report of another kind fails the wait", [] { AutomationExchange::Respond(TAFBrask::MsgPanelLoaded, {17}); },
         [] { TAFBrask::WaitForPanelLoaded("SettingsMenu"); }, "cast"},
        {"an event that is not a game event fails its wait",
         [] { AutomationExchange::Respond(TAFBrask::MsgGameEvent, {"GalaxyView"}); },
         [] { TAFBrask::WaitForGameEvent(GameEvent::GalaxyView); }, "cast"},
        {"a state report without arguments fails the wait",
         [] { AutomationExchange::Respond(TAFBrask::MsgNavStateEnter, {}); },
         [] { TAFBrask::WaitForNavStateEnter("DefaultBase"); }, "no arguments"},
        {"the next state is whichever comes",
         [] {
             TAFBrask::RespondNavStateEnter("Frontend");
             TAFBrask::RespondNavStateEnter("Frontend>Splash Screen");
         },
         [] { EXPECT_EQ(TAFBrask::WaitForNextNavStateEnter(), "Frontend"); },
         "",
         TAFBrask::MsgNavStateEnter,
         {"Frontend>Splash Screen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<String> left;
        const auto failure = RunTest([&] {
            // Kept short because the cases that expect "allotted" last until the time runs out.
            TAFCore::SetTimeout(TimeSpan::FromSeconds(0.3));
            c.Reports();
            try {
                c.Wait();
            } catch (...) {
                // The queue is read before the failure leaves the body, so that what a failed wait
                // consumed is compared too; the rethrow then hands the failure on to RunTest.
                if (c.LeftUnder) left = Left(c.LeftUnder);
                throw;
            }
            if (c.LeftUnder) left = Left(c.LeftUnder);
        });
        if (c.Failure.empty()) {
            EXPECT_FALSE(failure) << MessageOf(failure);
        } else {
            EXPECT_THAT(MessageOf(failure), testing::HasSubstr(c.Failure));
        }
        if (c.LeftUnder) EXPECT_EQ(left, c.Left);
    }
}

TEST_F(AdapterTest, APointsHandlerCarriesTheCommandOutAndThePointAnswersByTheKey) {
    std::vector<String> clicked;
    int notReadyRounds = 2;
    const AutomationPoint<const String&>::Listener click = [&](const String& path) {
        // The first two offers see 2 and 1 and return false; the third sees 0, records the click
        // and returns true, which lets the command complete.
        if (notReadyRounds-- > 0) return false;  // offered again on the next frame
        clicked.push_back(path);
        return true;
    };
    TAFBrask::OnClickButton.Add(click);
    const auto failure = RunTest([] {
        AutomationExchange::Respond(TAFBrask::MsgClickButton, {"MoreMenu/Close"});  // stale: dropped by the send
        TAFBrask::ClickButton("MoreMenu/Settings");
    });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_EQ(clicked, std::vector<String>{"MoreMenu/Settings"});

    // Removal is given the same listener that was added, hence the named variable. It captures
    // locals by reference, so it must not stay registered after this test.
    TAFBrask::OnClickButton.Remove(click);
    const auto unheard = RunTest([] {
        TAFCore::SetTimeout(TimeSpan::FromSeconds(0.3));
        TAFBrask::ClickButton("MoreMenu/Settings");
    });
    EXPECT_THAT(MessageOf(unheard), testing::HasSubstr("allotted")) << "a removed handler is gone";
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(AdapterTest, HandlersThatAnswerThemselvesGiveTheQueriedValue) {
    // Answers the query itself, with whether the user name starts with the prefix, so the two
    // names below produce one answer of each kind.
    const AutomationPoint<const String&, const String&>::Listener login = [](const String& user, const String& prefix) {
        TAFBrask::RespondLoginAsOrCreateNewDialog(user.StartsWith(prefix));
        return true;
    };
    const AutomationPoint<const String&>::Listener select = [](const String&) { return true; };
    TAFBrask::OnLoginAsOrCreateNewDialog.Add(login);
    TAFBrask::OnSelectSector.Add(select);
    // Both start as the opposite of what is expected, so a query that left them unassigned would
    // fail the checks.
    bool existed = false;
    bool created = true;
    const auto failure = RunTest([&] {
        existed = TAFBrask::LoginAsOrCreateNewDialog("TAF0000000000001", TAFBrask::UsernamePrefix);
        created = TAFBrask::LoginAsOrCreateNewDialog("TFX0000000000001", TAFBrask::UsernamePrefix);
        TAFBrask::SelectSector("Velmora");  // answered with "sec_velmora", which the wait computes again
    });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(created);
    TAFBrask::OnLoginAsOrCreateNewDialog.Remove(login);
    TAFBrask::OnSelectSector.Remove(select);
}

TEST_F(AdapterTest, LoadingMustStayQuietForAWholePeriod) {
    TAFBrask::BeforeTestStarted();
    TAFBrask::BeforeTestStarted();  // offered once however many tests ran
    std::atomic<int> loadingRounds = 20;
    // The first 20 polls see 20 down to 1 and report loading; the next sees 0, answers false and
    // leaves the count at -1. A count below zero therefore proves that the wait went on polling
    // until loading was no longer reported.
    const auto loading = TAFBrask::IsLoadingInProgress.Subscribe([&] { return loadingRounds-- > 0; });
    const auto failure = RunTest([] { TAFBrask::WaitUntilLoadingCompleted(); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_LT(loadingRounds, 0) << "not done while loading was reported";
    // Ends the subscription, whose callback refers to the local count and must not outlive it.
    loading();
}

}  // namespace
}  // namespace Brask::Automation
