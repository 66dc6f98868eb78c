/*
 * Checks how the framework picks, orders and judges tests, without running a whole session. Two
 * small suites go into TestRegistry and come back from TestRunner::CollectTests as sorted TestInfo
 * records; the other cases build records by hand from a TestAttribute, which needs no registry,
 * and hand them to a filter, a log monitor or the first-run selection. The registry, the launch
 * parameters and GlobalSettings are shared by the whole process, and the collecting cases compare
 * exact totals, so each of those must start with an empty registry and without TAF_EDITOR.
 */
#include <gmock/gmock.h>

#include "engine/platform/device.h"
#include "foundation/logging/log.h"
#include "foundation/logging/log_group.h"
#include "taf/global_settings.h"
#include "taf/taf_core.h"
#include "taf/taf_game_controller.h"
#include "taf/test_filter.h"
#include "taf/test_info.h"
#include "taf/test_runner.h"

namespace Brask::Taf {
namespace {

// The entries are chosen so that different sort rules decide their places: Second and First share
// Order 1, which leaves their index to decide, Early goes before them with -2, and SelfLate leads
// in spite of its 1000 because it is self-sufficient. The editor-only entry is left out of a plain
// collection, so the suite yields four records then.
struct Zeta {
    static void DescribeTests(SuiteTable<Zeta>& table) {
        table.Test("Second", &Zeta::Nothing, {.Order = 1});
        table.Test("First", &Zeta::Nothing, {.Order = 1});
        table.Test("Early", &Zeta::Nothing, {.Order = -2});
        table.Test("SelfLate", &Zeta::Nothing, {.Flags = TestFlags::SelfSufficient, .Order = 1000});
        table.Test("Editor", &Zeta::Nothing, {.Flags = TestFlags::EditorOnly});
    }
    static void Nothing() {}
};

// The lower-case name matters: Lower ties at Order 1 with two tests of Zeta, and the type name
// breaks the tie by character code, where 'Z' (90) comes before 'a' (97). The two entries called
// Twice show that equal names are kept as separate records. Runs is static so that the count can
// be read without the object that Member ran on.
struct alpha {
    static void DescribeTests(SuiteTable<alpha>& table) {
        table.Test("Lower", &alpha::Member, {.Order = 1});
        table.Test("Twice", &alpha::Member, {.Tags = {{"a"}}, .Order = 5});
        table.Test("Twice", &alpha::Member, {.Tags = {{"b"}}, .Order = 5});
    }
    void Member() { ++Runs; }
    static inline int Runs = 0;
};

// A display name starts with the test's name and goes on with the segments of its type in reverse,
// so Early of Brask.Taf.Zeta reads "Early.Zeta.Taf.Brask".
std::vector<std::string> Names(const std::vector<TestInfo>& tests) {
    std::vector<std::string> names;
    for (const auto& test : tests) names.push_back(test.DisplayName().Str());
    return names;
}

TEST(TestRecordsTest, SortSelfSufficientFirstThenByOrderTypeAndIndex) {
    TestRegistry::AddSuite<Zeta>();
    TestRegistry::AddSuite<alpha>();
    TestRegistry::AddSuite<Zeta>();  // kept once
    EXPECT_THAT(Names(TestRunner::CollectTests()),
                testing::ElementsAre("SelfLate.Zeta.Taf.Brask", "Early.Zeta.Taf.Brask", "Second.Zeta.Taf.Brask",
                                     "First.Zeta.Taf.Brask", "Lower.alpha.Taf.Brask", "Twice.alpha.Taf.Brask",
                                     "Twice.alpha.Taf.Brask"));
    Engine::Device::LaunchParameters().Set("TAF_EDITOR", "");
    EXPECT_EQ(TestRunner::CollectTests().size(), 8u);

    alpha::Runs = 0;
    // Order 5 is the highest outside the self-sufficient group, so the last record is the second
    // Twice. Function() gives the callable, and the second pair of parentheses runs it.
    TestRunner::CollectTests().back().Function()();
    EXPECT_EQ(alpha::Runs, 1);
    // A record made from names alone, without an attribute, still finds its function through the
    // registered suite; an empty test name finds none.
    TestInfo byName("Lower", "Brask.Taf.alpha", nullptr, 0);
    ASSERT_TRUE(byName.Function());
    EXPECT_FALSE(TestInfo("", "Brask.Taf.alpha", nullptr, 0).Function());
}

// The framework's default flags join every collected test's own: set to passive error monitoring, no test that an
// error is logged in stops for it, and the self-sufficient one keeps its place and its short limit.
TEST(TestRecordsTest, TheDefaultFlagsJoinEveryCollectedTestsOwn) {
    TestRegistry::AddSuite<Zeta>();
    GlobalSettings::Instance().DefaultTestFlags = TestFlags::PassiveErrorsMonitoring;
    const auto tests = TestRunner::CollectTests();
    // Four is Zeta's five entries less the editor-only one, so a registered alpha or a set
    // TAF_EDITOR would change the count.
    ASSERT_EQ(tests.size(), 4u);
    for (const auto& test : tests) {
        EXPECT_FALSE(test.NeedStopOnLogError()) << test.DisplayName();
        EXPECT_TRUE(test.NeedStoreLogErrors()) << test.DisplayName();
    }
    EXPECT_TRUE(tests.front().IsSelfSufficient());
    EXPECT_EQ(tests.front().TestTimeLimit().TotalSeconds(), 30);
}

TEST(TestRecordsTest, DeriveTimeLimitsAndLogMonitoringFromTheMarker) {
    auto record = [](TestFlags flags, double minutes) {
        return TestInfo("T", "A",
                        std::make_shared<TestAttribute>(TestAttribute{.Flags = flags, .TestTimeLimitMinutes = minutes}),
                        0);
    };
    // A self-sufficient test has 30 seconds, whether it names no limit or half a minute. For
    // others 0 stands for the default of 300 seconds, and 1440 minutes make exactly one day.
    EXPECT_EQ(record(TestFlags::SelfSufficient, 0).TestTimeLimit().TotalSeconds(), 30);
    EXPECT_EQ(record(TestFlags::SelfSufficient, 0.5).TestTimeLimit().TotalSeconds(), 30);
    EXPECT_EQ(record(TestFlags::None, 0).TestTimeLimit().TotalSeconds(), 300);
    EXPECT_EQ(record(TestFlags::None, 1440).TestTimeLimit().TotalDays(), 1);

    // What the monitor of each marker does with an error and a warning logged while the test runs: which of them it
    // reports to the host, and whether the error stops the test.
    struct Case {
        TestFlags Flags;
        bool StoreErrors, StopOnError, StoreWarnings, Monitored;
        std::vector<std::string> Reported;
        bool Stops;
    };
    // An error that the settings tolerate is reported; one they do not only stops the test, with its text.
    const std::string tolerated = "No panel provider is available when attempting to activate panel: NetworkWarning";
    // In the second entry both flags are set and disabling wins: there is no monitor, and errors
    // are neither stored nor stop the test. Passive errors turn a stop into a report, as "An
    // error" shows: with no flags it stops the test unreported, with the passive flag it is
    // reported and the test goes on.
    const std::vector<Case> cases{
        {TestFlags::None, false, true, false, true, {tolerated}, true},
        {TestFlags::DisableLogMonitoring | TestFlags::PassiveErrorsMonitoring, false, false, false, false, {}, false},
        {TestFlags::PassiveWarningsMonitoring, false, true, true, true, {tolerated, "A warning"}, true},
        {TestFlags::PassiveErrorsMonitoring, true, false, false, true, {"An error", tolerated}, false},
        {TestFlags::PassiveErrorsMonitoring | TestFlags::PassiveWarningsMonitoring,
         true,
         false,
         true,
         true,
         {"An error", tolerated, "A warning"},
         false},
    };
    std::vector<std::string> lines;
    // The listener is kept in a variable because RemoveLogListener needs the same one again, and
    // it writes into lines, which therefore has to outlive its registration.
    TAFCore::LogListener listener = [&](LogLevel, const String& text) { lines.push_back(text.Str()); };
    TAFCore::AddLogListener(listener);
    for (const Case& each : cases) {
        auto test = record(each.Flags, 0);
        EXPECT_EQ(test.NeedStoreLogErrors(), each.StoreErrors) << static_cast<int>(each.Flags);
        EXPECT_EQ(test.NeedStopOnLogError(), each.StopOnError) << static_cast<int>(each.Flags);
        EXPECT_EQ(test.NeedStoreLogWarnings(), each.StoreWarnings) << static_cast<int>(each.Flags);
        const auto monitor = TestRunner::CalcLogMonitorFunction(test);
        ASSERT_EQ(monitor != nullptr, each.Monitored) << static_cast<int>(each.Flags);
        if (!monitor) continue;
        lines.clear();
        monitor(Brask::LogEvent(LogGroups::TAF, Brask::LogLevel::Error, String("An error")));
        monitor(Brask::LogEvent(LogGroups::TAF, Brask::LogLevel::Exception, String(tolerated)));
        monitor(Brask::LogEvent(LogGroups::TAF, Brask::LogLevel::Warning, String("A warning")));
        monitor(Brask::LogEvent(LogGroups::TAF, Brask::LogLevel::Info, String("An info")));
        std::vector<std::string> reported;
        bool stops = false;
        for (const auto& line : lines) {
            // The prefix with its tab is 14 characters long, so the message runs from position 14
            // to the next tab. Reported warnings come under the same LogError tag, which is why
            // one prefix finds both.
            if (line.starts_with("[TAF>LogError\t")) reported.push_back(line.substr(14, line.find('\t', 14) - 14));
            stops = stops || line.starts_with("Log error has passed all filters");
        }
        EXPECT_EQ(reported, each.Reported) << static_cast<int>(each.Flags);
        EXPECT_EQ(stops, each.Stops) << static_cast<int>(each.Flags);
    }
    TAFCore::RemoveLogListener(listener);

    // Without a stack trace of its own, an event's stack is what follows the first empty line of its message.
    const auto [message, stack] =
        TestRunner::ParseLogEvent(Brask::LogEvent(LogGroups::TAF, Brask::LogLevel::Error, String("A\n\nB\n\nC")));
    EXPECT_EQ(message, "A");
    EXPECT_EQ(stack, "B\n\nC");
}

TEST(TestFilterTest, ReportsEachFaultWithItsText) {
    // The message tells how far the parser came and quotes the part it stopped at. In "+n=a b=c"
    // the second piece fails on its unknown name b, while in "+n=a n=c" the name n is known and
    // the missing sign is reported as an empty prefix.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"+t=", "Error while parsing filter value '+t='"},
        {"+fn = ", "Error while parsing filter value '+fn = '"},
        {"+x=abc", "Error while parsing filter key name '+x=abc'"},
        {"+=abc", "Error while parsing filter key name '+=abc'"},
        {"+n", "Error while parsing filter key '+n'"},
        {"+n abc", "Error while parsing filter key '+n abc'"},
        {"++n=abc", "Error while parsing filter key prefix '++'"},
        {"!+n=abc", "Error while parsing filter key prefix '!+'"},
        {"+n=a b=c", "Error while parsing filter key name '+n=a b=c'"},
        {"+n=a n=c", "Error while parsing filter key prefix ''"},
    };
    for (const auto& [text, message] : cases) {
        try {
            TestFilter filter{String(text)};
            ADD_FAILURE() << "parsed: " << text;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.Message(), message) << text;
        }
    }
}

TEST(TestFilterTest, SelectsByNameTagsAndSelfSufficiency) {
    auto record = [](const char* name, std::vector<String> tags, TestFlags flags) {
        return TestInfo(name, "Suites.Smoke",
                        std::make_shared<TestAttribute>(TestAttribute{.Tags = tags, .Flags = flags}), 0);
    };
    const TestInfo login = record("LoginBasics", {"Smoke", "Essential"}, TestFlags::None);
    const TestInfo rules = record("Rules", {"Smoke"}, TestFlags::SelfSufficient);
    const TestInfo untagged("Plain", "Suites.Smoke", nullptr, 0);
    // A bare word is looked for inside the name without regard to case or outer spaces, while +n
    // compares the whole name with its case, so LOGINBASICS selects nothing. Tags ignore case, &
    // asks for both, and conditions side by side must all hold. The record without an attribute
    // counts as untagged and not self-sufficient, so it passes +!t and -ss.
    const std::vector<std::pair<const char*, std::vector<bool>>> cases{
        {"login", {true, false, false}},
        {"LOGIN ", {true, false, false}},
        {"+n=LOGINBASICS", {false, false, false}},
        {"+t=smoke", {true, true, false}},
        {"+t = Smoke & Essential", {true, false, false}},
        {"+!t=Essential", {false, true, true}},
        {"+ss", {false, true, false}},
        {"-ss +fn=*.Smoke.*", {true, false, true}},
        {"+n=R?les", {false, true, false}},
    };
    for (const auto& [text, selected] : cases) {
        const TestFilter filter{String(text)};
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ((std::vector<bool>{filter.Apply(login), filter.Apply(rules), filter.Apply(untagged)}), selected)
            << text;
    }
    EXPECT_TRUE(TestFilter(String()).Apply(untagged));
}

TEST(TolerancesTest, ChecksAnErrorLineOfAnyLengthInOnePass) {
    // A server's whole refusal body can make one error line: hundreds of thousands of characters.
    const std::string body(300'000, 'x');
    // With 300,000 characters between the fixed parts of a pattern, a search that starts over at
    // each character would take some 9 * 10^10 steps, so the length itself checks how the patterns
    // are matched.
    const std::vector<std::pair<std::string, bool>> cases{
        {body, false},
        {"Binder was unable to bind. Binder: TextBinder. Key:" + body + " GameObject:Node. Panel:SkillNodeSelect.",
         true},
        {"Refused:\n" + body +
             "\nSystem.NullReferenceException\n  at SpaceNode.SpaceNodeOccupationModel."
             "CorrectRatiosIfDisabled ()\n" +
             body,
         true},
        {body + "[OptimizeMe] rebuilt twice", false},  // anchored at the start
        {"Player summaries request made with null or empty player id value", false},
    };
    for (const auto& [message, tolerated] : cases) {
        EXPECT_EQ(TestRunner::IsLogErrorFiltered(String(message), String()), tolerated) << message.substr(0, 60);
    }
    // No item looks at the stack, so a stack changes nothing.
    EXPECT_TRUE(
        TestRunner::IsLogErrorFiltered("No panel provider is available when attempting to activate panel: "
                                       "NetworkWarning",
                                       String(body)));
}

TEST(FirstRunTest, KeepsTheSelfSufficientTestsOrElseTheFirst) {
    auto record = [](const char* name, TestFlags flags) {
        return TestInfo(name, "S", std::make_shared<TestAttribute>(TestAttribute{.Flags = flags}), 0);
    };
    std::vector<TestInfo> mixed{record("A", TestFlags::SelfSufficient), record("B", TestFlags::SelfSufficient),
                                record("C", TestFlags::None), record("D", TestFlags::None)};
    // The vector is cut down in place. With self-sufficient tests in it those stay, A and B here;
    // without them just the first test stays, and an empty vector has no first and is left as it
    // is.
    TAFGameController::SelectForTheFirstRun(mixed);
    EXPECT_THAT(Names(mixed), testing::ElementsAre("A.S", "B.S"));

    std::vector<TestInfo> plain{record("C", TestFlags::None), record("D", TestFlags::None)};
    TAFGameController::SelectForTheFirstRun(plain);
    EXPECT_THAT(Names(plain), testing::ElementsAre("C.S"));

    std::vector<TestInfo> none;
    EXPECT_NO_THROW(TAFGameController::SelectForTheFirstRun(none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace Brask::Taf
