/*
 * Drives the test runner through whole runs in a game stepped by hand and judges it by the lines
 * it reports. Tests register small suites whose bodies each end in a known way, set launch
 * parameters, and let a controller component run them. The bodies run on threads of their own and
 * reach engine objects through `TAF` calls, so frames have to go on for a body that waits on the
 * game. Suites and executors answer to the tests through static fields, which outlive a test and
 * have to be reset by the one that relies on them.
 */
#include <gmock/gmock.h>

#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/canvas/button.h"
#include "engine/canvas/dropdown.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/logging/log.h"
#include "support/engine_fixture.h"
#include "taf/assert.h"
#include "taf/engine_proxy.h"
#include "taf/global_settings.h"
#include "taf/self_tests.h"
#include "taf/taf.h"
#include "taf/taf_core.h"
#include "taf/taf_game_controller.h"
#include "taf/test_runner.h"

namespace Brask::Taf {
namespace {

/// The tests that the runner is made to run here: what a suite does, and each way a test can go wrong.
struct Probes {
    // Atomic because the hanging thread reads it while the fixture writes it. That thread outlives
    // the run that gave up on it, and ends only when this turns true.
    static inline std::atomic<bool> ReleaseHang = false;

    static void DescribeTests(SuiteTable<Probes>& table) {
        // The empty tag list is given, not left out: that makes the runner write a TestTags line,
        // and the full run expects just one such line from all seven tests.
        table.Test("ActsOnTheGame", &Probes::ActsOnTheGame, {.Tags = std::vector<String>{}, .Order = 1});
        table.Test("ClicksAMissingButton", &Probes::ClicksAMissingButton, {.Order = 2});
        table.Test("LogsAnError", &Probes::LogsAnError, {.Order = 3});
        table.Test("LogsATolerableError", &Probes::LogsATolerableError, {.Order = 4});
        table.Test("Throws", &Probes::Throws, {.Order = 5});
        table.Test("Hangs", &Probes::Hangs, {.Order = 6, .TestTimeLimitMinutes = 0.05});
        // Comes first in a run despite its order of 7, since a self-sufficient test goes before
        // those that need the game.
        table.Test("IsIgnored", &Probes::IsIgnored, {.Flags = TestFlags::SelfSufficient, .Order = 7});
    }

    static void ActsOnTheGame() {
        auto made = TAF::Call("make a button", [] {
            auto object = Engine::SceneObject::Create("Ok");
            object->AddComponent<Engine::Button>();
            return object->Name();
        });
        Assert::AreEqual(String("Ok"), made);
        TAF::ClickButton("Ok");
        TAF::PollUntil("a frame later", [] { return Engine::SceneObject::Find("Ok") != nullptr; });
        // The number is read as text and then as an int32. The fallback 1 differs from the value
        // 7, so a wrongly used fallback would show. For the unset name the fallback 3 comes back,
        // and without a fallback the result is null.
        Assert::AreEqual(String("7"), TAF::GetExternalVar("PROBE_NUMBER"));
        Assert::AreEqual(7, TAF::GetExternalVar<int32_t>("PROBE_NUMBER", 1));
        Assert::AreEqual(3, TAF::GetExternalVar<int32_t>("PROBE_UNSET", 3));
        Assert::IsNull(Value(TAF::GetExternalVar("PROBE_UNSET")));
        auto group = TAF::GetDeviceGroupInfo();
        Assert::AreEqual(2, group.CurrentDeviceNum);
        Assert::AreEqual(4, group.TotalDevices);
        TAF::StartPerformanceMonitor("Probe");
        TAF::Sleep(0.5f);
        TAF::StopPerformanceMonitor("Probe");
        TAF::TakeScreenshot("Probe");
    }
    static void ClicksAMissingButton() {
        // Kept in a local so that the shorter timeout covers the click. The command gives up after
        // 2 seconds, and the failure carries the command's text with its argument.
        auto shorter = TAF::Timeout(TimeSpan::FromSeconds(2));
        TAF::ClickButton("NoSuchButton");
    }
    static void LogsAnError() {
        // Nothing here throws or asserts. The error in the game's log is enough to fail the test,
        // and its text becomes the description.
        TAF::Call("log an error", [] { Log::Error(LogGroups::TAF, "The fleet vanished"); });
        TAF::Call("after it", [] {});
    }
    static void LogsATolerableError() {
        // The same course as above, but with a message that the framework tolerates: it is
        // reported as a LogError line, and the test still passes.
        TAF::Call("log a known error", [] {
            Log::Error(LogGroups::TAF,
                       "No panel provider is available when attempting to activate panel: NetworkWarning");
        });
        TAF::Call("after it", [] {});
    }
    static void Throws() { throw std::runtime_error("out of fuel"); }
    // Never calls into `TAF`, so being asked to stop has no effect on it and the runner has to let
    // it go.
    static void Hangs() {
        while (!ReleaseHang) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static void IsIgnored() { Assert::Ignore("Needs two devices"); }
};

/// A test that waits on the game for longer than any run lasts.
struct Waiter {
    static void DescribeTests(SuiteTable<Waiter>& table) {
        table.Test("WaitsOnTheGame", &Waiter::WaitsOnTheGame, {.Order = 1});
    }
    static void WaitsOnTheGame() { TAF::Sleep(3600); }
};

/// A per-frame executor whose test hooks fail on the calls that a test picks.
struct Trap final : RuntimeExecutorBase {
    // Static because the executors are made by a factory and the tests never hold one. The hooks
    // count up before they look into the sets, so the first call is number 1.
    static inline int Before = 0, After = 0;
    static inline std::set<int> FailBefore, FailAfter;
    static inline std::atomic<bool> BodyRan = false;

    void Destroy() override {}
    void BeforeTestStarted() override {
        if (FailBefore.contains(++Before)) throw InvalidOperationError("the game was not ready");
    }
    void AfterTestFinished() override {
        if (FailAfter.contains(++After)) throw InvalidOperationError("the game did not settle");
    }
};

/// Tests around the failing hooks of `Trap`.
struct Staged {
    // The orders matter: the sets in `Trap` pick hook calls by their number, so moving a test
    // changes which one meets a failing hook.
    static void DescribeTests(SuiteTable<Staged>& table) {
        table.Test("NeverStarts", &Staged::Marks, {.Order = 1});
        table.Test("PassesThenTheGameFails", &Staged::Passes, {.Order = 2});
        table.Test("FailsThenTheGameFails", &Staged::Fails, {.Order = 3});
        table.Test("Fails", &Staged::Fails, {.Order = 4});
    }
    static void Marks() { Trap::BodyRan = true; }
    static void Passes() {}
    static void Fails() { Assert::Fail("the fleet is lost"); }
};

/// An executor that counts what the engine proxy asks of it.
struct Counter final : RuntimeExecutorBase {
    static inline int Destroyed = 0, Befores = 0;
    void Destroy() override { ++Destroyed; }
    void BeforeTestStarted() override { ++Befores; }
};

/// Two tests that need the game, each reading the screen's sleep setting while it runs.
struct AwakeTests {
    static inline std::atomic<int> SleepWhileRunning = 0;
    static void DescribeTests(SuiteTable<AwakeTests>& table) {
        table.Test("First", &AwakeTests::Reads, {.Order = 1});
        table.Test("Second", &AwakeTests::Reads, {.Order = 2});
    }
    static void Reads() {
        SleepWhileRunning = TAF::Call("the sleep setting", [] { return Engine::Screen::SleepTimeout(); });
    }
};

/// The commands that no other test sends, each checked on the test thread.
struct Commands {
    static void DescribeTests(SuiteTable<Commands>& table) {
        table.Test("CreatesAndSetsControls", &Commands::CreatesAndSetsControls, {.Order = 1});
        table.Test("ReadsTheDeviceGroup", &Commands::ReadsTheDeviceGroup, {.Order = 2});
    }
    static void CreatesAndSetsControls() {
        const auto made = TAF::CreateComponent<Engine::Dropdown>("Server", Vector3(1, 2, 3));
        Assert::NotNull(Value(made));
        TAF::Call("place it", [&] {
            Assert::AreEqual(Vector3(1, 2, 3), made->GetSceneObject()->GetTransform()->LocalPosition());
            made->SetOptions({{.Text = "Local"}});
        });
        // The dropdown holds "Local" alone, so with the flag the command adds "Staging", which
        // gets index 1 and is chosen.
        TAF::SelectDropDown("Server", "Staging", true);
        Assert::AreEqual(1, TAF::Call<int>("the choice", [&] { return made->GetValue(); }));
        TAF::SendFile("Report", "/tmp/report.txt");
        TAF::IncreaseTestTimeLimit(TimeSpan::FromSeconds(90));
        Assert::AreEqual(12, TAF::GetExternalVar<int32_t>("PROBE_EMPTY", 12));
    }
    static void ReadsTheDeviceGroup() {
        // No device group is set at this point, which reads as device 0 of 1.
        const auto group = TAF::GetDeviceGroupInfo();
        Assert::AreEqual(0, group.CurrentDeviceNum);
        Assert::AreEqual(1, group.TotalDevices);
        // A group is two numbers with a single space between them: "2 4" is read in `Probes`,
        // while "3" and "2  4" are refused here.
        TAF::Call("a group of one number",
                  [] { Engine::Device::LaunchParameters().Set("TAF_DEVICE_GROUP_INFO", "3"); });
        auto error = Assert::Catch<Error>([] { TAF::GetDeviceGroupInfo(); });
        Assert::AreEqual(String("Cannot parse DeviceGroupInfo string: 3"), String(error->what()));
        TAF::Call("two spaces", [] { Engine::Device::LaunchParameters().Set("TAF_DEVICE_GROUP_INFO", "2  4"); });
        Assert::Catch<Error>([] { TAF::GetDeviceGroupInfo(); });
    }
};

using Outcome = std::pair<std::string, std::string>;

// Collects the framework's lines from its construction on and reads the outcomes back out of them.
// The lines are never cleared, so a test that runs the controller twice sees the reports of both
// runs.
class RunnerTest : public EngineFixture {
protected:
    RunnerTest() { TAFCore::AddLogListener(m_listener); }
    ~RunnerTest() override {
        // The hanging thread is released before the wait, which would otherwise never end. The
        // listener goes only after the last test thread has ended, so late lines are still
        // recorded.
        Probes::ReleaseHang = true;
        while (TestRunner::RunningTestThreads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        TAFCore::RemoveLogListener(m_listener);
    }

    /// Runs the tests that the filter selects to their end, a frame at a time.
    Ref<TAFGameController> RunTests(const String& filter, const String& fallbackScene = "") {
        // An earlier fixture's destructor left this true, and then "Hangs" would return at once.
        Probes::ReleaseHang = false;
        auto object = Engine::SceneObject::Create("Controller");
        auto controller = object->AddComponent<TAFGameController>();
        controller->FilterString = filter;
        controller->FallbackScene = fallbackScene;
        if (Engine::Device::LaunchParameters().Get("TAF_OSD").IsNull()) {
            controller->InfoLevel = TAFGameController::DebugInfoLevel::Log;
        }
        // Lets the controller start. The loop below ends as soon as it is not running, so a
        // refused filter steps no further frames.
        StepFrames(2);
        // The clock follows real time, as the test threads do, but for a test that hangs: its time limit runs out at
        // once.
        auto last = std::chrono::steady_clock::now();
        // Bounded at 100000 frames of at least a millisecond each, so a run that never ends still
        // comes back, with `IsRunning` true for the caller to check.
        for (int frame = 0; frame < 100000 && controller->IsRunning(); ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            auto now = std::chrono::steady_clock::now();
            double real = std::chrono::duration<double>(now - last).count();
            last = now;
            // At half a second a frame, the 3-second limit of "Hangs" passes in six frames. For
            // the tests before and after it real time counts, so their own timeouts are not cut
            // short.
            StepFrames(1, Started("Hangs") && Finished("Hangs").first == "not finished" ? 0.5 : real);
        }
        return controller;
    }

    std::vector<std::string> Reports(std::string_view name) const {
        std::vector<std::string> found;
        for (const auto& line : Lines()) {
            // No delimiter is asked for after the name, because a report without fields closes
            // right there, as "[TAF>TestTags<TAF]" does. A name that begins another one therefore
            // matches both.
            if (line.starts_with("[TAF>" + std::string(name))) found.push_back(line);
        }
        return found;
    }
    bool Started(std::string_view test) const {
        return std::ranges::any_of(Lines(), [&](const std::string& line) {
            return line.starts_with("[TAF>TestStarted\t" + std::string(test));
        });
    }
    /// The state and description of a test's "TestFinished".
    std::pair<std::string, std::string> Finished(std::string_view test) const {
        for (const auto& line : Reports("TestFinished")) {
            std::vector<std::string> fields;
            // "[TAF>" and "<TAF]" are 5 characters each, so a start of 5 and a length of the size
            // minus 10 leave just the fields.
            std::string rest = line.substr(5, line.size() - 10);
            for (size_t tab; (tab = rest.find('\t')) != std::string::npos; rest.erase(0, tab + 1)) {
                fields.push_back(rest.substr(0, tab));
            }
            fields.push_back(rest);
            // The fields are the report's name, the test's full name, the state and the
            // description. The full name begins with the test's own, as in
            // "IsIgnored.Probes.Taf.Brask", so a prefix is enough, and the first match wins.
            if (fields.size() >= 4 && fields[1].starts_with(test)) return {fields[2], fields[3]};
        }
        return {"not finished", ""};
    }

    /// The lines so far; test threads write them too.
    std::vector<std::string> Lines() const {
        std::scoped_lock lock(m_lines->Mutex);
        return m_lines->All;
    }

    // One shared object for the lock and the list: the listener holds a share of it, so it can
    // outlive neither.
    struct Recorded {
        std::mutex Mutex;
        std::vector<std::string> All;
    };
    std::shared_ptr<Recorded> m_lines = std::make_shared<Recorded>();
    TAFCore::LogListener m_listener = [lines = m_lines](LogLevel, const String& text) {
        std::scoped_lock lock(lines->Mutex);
        lines->All.push_back(text.Str());
    };
};

TEST_F(RunnerTest, RunsEachTestOnItsOwnThreadAndGoesOnAfterEachWayOfFailing) {
    TestRegistry::AddSuite<Probes>();
    Engine::Device::LaunchParameters().Set("PROBE_NUMBER", "7");
    Engine::Device::LaunchParameters().Set("TAF_DEVICE_GROUP_INFO", "2 4");
    auto controller = RunTests("");

    ASSERT_FALSE(controller->IsRunning());
    ASSERT_EQ(Reports("DeviceInfo").size(), 1u);
    EXPECT_THAT(Reports("RunTests"), testing::ElementsAre(testing::StartsWith("[TAF>RunTests\t7\tIsIgnored.Probes.")));
    EXPECT_EQ(Finished("IsIgnored"), Outcome("Ignored", "Needs two devices"));
    EXPECT_EQ(Finished("ActsOnTheGame").first, "Success") << Finished("ActsOnTheGame").second;
    EXPECT_THAT(Reports("TestTags"), testing::ElementsAre("[TAF>TestTags<TAF]"));
    EXPECT_THAT(Reports("PerfMonitor"), testing::ElementsAre(testing::StartsWith("[TAF>PerfMonitor\tProbe\t")));

    auto [missingState, missing] = Finished("ClicksAMissingButton");
    EXPECT_EQ(missingState, "Failure");
    EXPECT_THAT(missing, testing::HasSubstr("allotted for test operation has expired"));
    EXPECT_THAT(missing, testing::HasSubstr("ClickButton( btnName=\"NoSuchButton\" )"));

    auto [loggedState, logged] = Finished("LogsAnError");
    EXPECT_EQ(loggedState, "Failure");
    EXPECT_EQ(logged, "The fleet vanished");
    EXPECT_EQ(Finished("LogsATolerableError").first, "Success") << Finished("LogsATolerableError").second;
    EXPECT_EQ(Finished("Throws"), Outcome("Failure", "out of fuel"));
    EXPECT_EQ(Finished("Hangs").first, "Cancelled");

    // A screenshot for each failed test that needed the game, and the one that a test asked for.
    std::vector<std::string> files = Reports("ExtFile");
    // The three are the missing button, the logged error and the thrown exception. "Hangs" is
    // cancelled rather than failed, and "IsIgnored" does not need the game.
    EXPECT_EQ(
        std::ranges::count_if(files, [](const auto& line) { return line.starts_with("[TAF>ExtFile\tFailure\t"); }), 3);
    EXPECT_EQ(std::ranges::count_if(files, [](const auto& line) { return line.starts_with("[TAF>ExtFile\tProbe\t"); }),
              1);
    EXPECT_TRUE(std::ranges::any_of(Reports("LogError"), [](const auto& line) {
        return line.starts_with("[TAF>LogError\tNo panel provider is available");
    }));
    EXPECT_THAT(controller->LogText().Str(), testing::StartsWith("Start tests 7\nTest finished IsIgnored.Probes."));
    EXPECT_THAT(controller->LogText().Str(), testing::EndsWith("All tests completed\n"));
    EXPECT_TRUE(EngineProxy::Instance());
}

// A test that hangs is asked to stop when its time limit has run on the game's clock, and let go when it has not
// stopped a grace period later; frames come a quarter of a second apart, however fast they really run.
// A hook of the game that fails around a test: before it, the test never runs; after it, the test's own failure
// stands, or else the hook's.
TEST_F(RunnerTest, AGameHookThatFailsAroundATestMakesAnErrorUnlessTheTestFailedFirst) {
    TestRegistry::AddSuite<Staged>();
    Trap::Before = Trap::After = 0;
    // The first call before a test is the one for "NeverStarts". Its hook afterwards is not
    // called, so after-call 1 belongs to "PassesThenTheGameFails", 2 to "FailsThenTheGameFails",
    // and 3, which is let through, to "Fails".
    Trap::FailBefore = {1};
    Trap::FailAfter = {1, 2};
    Trap::BodyRan = false;
    // The settings are global, so the factory is taken out again once the run is over, or later
    // tests would get this executor too.
    GlobalSettings::Instance().CustomRuntimeExecutors.push_back([] { return Make<Trap>(); });
    Engine::Device::LaunchParameters().Set("TAF_DISABLE_SCREENSHOTS", "");
    RunTests("");
    GlobalSettings::Instance().CustomRuntimeExecutors.pop_back();

    EXPECT_EQ(Finished("NeverStarts"), Outcome("Error", "the game was not ready"));
    EXPECT_FALSE(Trap::BodyRan);
    EXPECT_EQ(Finished("PassesThenTheGameFails"), Outcome("Error", "the game did not settle"));
    EXPECT_EQ(Finished("FailsThenTheGameFails"), Outcome("Failure", "the fleet is lost"));
    const auto lines = Lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const auto& line) {
        return line.starts_with("An exception has already stored and the new one will be ignored: ") &&
               line.find("the game did not settle") != std::string::npos;
    }));
    // No screenshot of the failure while the launch says so, and one line instead.
    EXPECT_TRUE(Reports("ExtFile").empty());
    EXPECT_EQ(std::ranges::count(lines,
                                 "Sceenshot Failure cannot be taken. The feature is disabled by the external variable"),
              1);
    // The start is reported even though the failing hook then keeps the body from running.
    EXPECT_THAT(Reports("TestStarted"),
                testing::Contains(testing::StartsWith("[TAF>TestStarted\tNeverStarts.Staged.Taf.Brask\tFalse\t300.0")));
}

TEST_F(RunnerTest, OneEngineProxyServesEveryTestAndKeepsTheScreenAwakeOnlyWhileOneRuns) {
    Counter::Destroyed = Counter::Befores = 0;
    // In place before the proxy component is added below, as a proxy takes its executors when it
    // is made.
    GlobalSettings::Instance().CustomRuntimeExecutors.push_back([] { return Make<Counter>(); });
    // A proxy object that the scene already holds is taken, not made again.
    auto object = Engine::SceneObject::Create("__TAFEngineProxy");
    object->KeepAcrossSceneLoads();
    const auto proxy = object->AddComponent<EngineProxy>();
    TestRegistry::AddSuite<AwakeTests>();
    Engine::Screen::SetSleepTimeout(Engine::Screen::SystemSleepTimeout);
    RunTests("");
    GlobalSettings::Instance().CustomRuntimeExecutors.pop_back();

    EXPECT_EQ(EngineProxy::Instance(), proxy);
    EXPECT_EQ(Finished("Second").first, "Success") << Finished("Second").second;
    EXPECT_EQ(Counter::Befores, 2) << "both tests, on the same executors";
    EXPECT_EQ(Counter::Destroyed, 0);
    EXPECT_EQ(AwakeTests::SleepWhileRunning, Engine::Screen::NeverSleep);
    EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::SystemSleepTimeout) << "given back after the test";
}

/// Keeps the deltas that the engine proxy hands it, and takes a while over each frame, as a real executor's work does.
struct DeltaRecorder final : RuntimeExecutorBase {
    // `At` is the moment the update began, read before the work, so that the deltas can be held
    // against it.
    struct Frame {
        int64_t Adjusted, Real, At;
    };
    static inline std::vector<Frame> Frames;
    static constexpr int64_t WorkTicks = TicksPerSecond / 500;
    void Destroy() override {}
    void Update(int64_t adjusted, int64_t real) override {
        Frames.push_back({adjusted, real, TimestampTicks()});
        const int64_t start = TimestampTicks();
        // Spins on the clock that the test compares with, so the work is never shorter than
        // `WorkTicks`.
        while (TimestampTicks() - start < WorkTicks) {
        }
    }
};

// Each frame the proxy tells its executors the time since the last frame's start (real) and since the last executor
// returned (adjusted, which leaves out the executors' own work); the hook before a test measures both afresh.
TEST_F(RunnerTest, TheEngineProxyTellsItsExecutorsTheTimeSinceTheLastFrameAndFromTheTestsStart) {
    DeltaRecorder::Frames.clear();
    GlobalSettings::Instance().CustomRuntimeExecutors.push_back([] { return Make<DeltaRecorder>(); });
    EngineProxy::Instantiate();
    GlobalSettings::Instance().CustomRuntimeExecutors.pop_back();
    StepFrames(3);
    ASSERT_GE(DeltaRecorder::Frames.size(), 2u);
    // Starts at 1, as the first frame has no earlier one whose work could be left out.
    for (size_t i = 1; i < DeltaRecorder::Frames.size(); ++i) {
        const auto& frame = DeltaRecorder::Frames[i];
        // If the last frame began at 0 ms and its executor returned at 2, a frame at 10 gets a
        // real delta of 10 and an adjusted one of 8, which are the 2 ms of work apart.
        EXPECT_GE(frame.Real - frame.Adjusted, DeltaRecorder::WorkTicks) << "the last frame's work is left out";
    }
    // Some time after the last frame, the hook: the next frame measures from it.
    const int64_t lastFrame = TimestampTicks();
    // Ten times the work is 20 milliseconds, so a delta still counted from the last frame would
    // clearly exceed the bounds below.
    while (TimestampTicks() - lastFrame < 10 * DeltaRecorder::WorkTicks) {
    }
    // Read before the hook is called, so the proxy's own reading comes later and its deltas cannot
    // be longer than the time from here to the update.
    const int64_t hook = TimestampTicks();
    EngineProxy::BeforeTestStarted();
    DeltaRecorder::Frames.clear();
    StepFrames(1);
    ASSERT_EQ(DeltaRecorder::Frames.size(), 1u);
    const auto& first = DeltaRecorder::Frames.front();
    EXPECT_LE(first.Real, first.At - hook);
    EXPECT_LE(first.Adjusted, first.At - hook);
    EXPECT_EQ(first.Real, first.Adjusted) << "both from the one reading of the hook";
    EngineProxy::AfterTestFinished();
}

TEST_F(RunnerTest, TheCommandsCreateSetAndReportAsTheTestAsks) {
    TestRegistry::AddSuite<Commands>();
    Engine::Device::LaunchParameters().Set("PROBE_EMPTY", "");
    RunTests("");
    EXPECT_EQ(Finished("CreatesAndSetsControls").first, "Success") << Finished("CreatesAndSetsControls").second;
    EXPECT_EQ(Finished("ReadsTheDeviceGroup").first, "Success") << Finished("ReadsTheDeviceGroup").second;
    EXPECT_THAT(Reports("ExtFile"), testing::Contains("[TAF>ExtFile\tReport\t/tmp/report.txt<TAF]"));
    EXPECT_THAT(Reports("IncTimeLimit"), testing::ElementsAre("[TAF>IncTimeLimit\t90.0<TAF]"));
}

TEST_F(RunnerTest, AnEmptyRunReportsTheDeviceAndNoTests) {
    // No suite is registered here, so the test also needs a registry that earlier tests have not
    // left filled.
    auto controller = RunTests("");
    EXPECT_EQ(Reports("DeviceInfo").size(), 1u);
    EXPECT_THAT(Reports("RunTests"), testing::ElementsAre("[TAF>RunTests\t0<TAF]"));
    EXPECT_TRUE(Reports("TestStarted").empty());
    EXPECT_FALSE(controller->IsRunning());
}

TEST_F(RunnerTest, AHangingTestIsAskedToStopAtItsTimeLimitAndLetGoAfterTheGrace) {
    TestRegistry::AddSuite<Probes>();
    Probes::ReleaseHang = false;
    // Built by hand and not through `RunTests`, which hurries the clock for this very test and
    // does not note when things happen.
    auto object = Engine::SceneObject::Create("Controller");
    auto controller = object->AddComponent<TAFGameController>();
    controller->FilterString = "+n=Hangs";
    controller->InfoLevel = TAFGameController::DebugInfoLevel::Log;
    const auto askedToStop = [&] {
        return std::ranges::any_of(Lines(), [](const auto& line) {
            return line.find("has run past its time limit and is asked to stop") != std::string::npos;
        });
    };
    for (int frame = 0; frame < 10000 && !Started("Hangs"); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StepFrames(1);
    }
    ASSERT_TRUE(Started("Hangs"));
    constexpr double Frame = 0.25;
    double elapsed = 0;
    std::optional<double> askedAt;
    std::optional<double> endedAt;
    // 200 frames of 0.25 are 50 seconds of game time at most, so a runner that never lets go fails
    // the test instead of blocking it.
    for (int frame = 0; frame < 200 && !endedAt; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StepFrames(1, Frame);
        elapsed += Frame;
        if (!askedAt && askedToStop()) askedAt = elapsed;
        if (Finished("Hangs").first != "not finished") endedAt = elapsed;
    }
    // 0.05 minutes are 3 seconds, so the request has to come between 3.0 and 3.5 seconds: never
    // early, and at most two frames late. The end is held to the same slack after the grace
    // period.
    const double limit = 0.05 * 60;
    ASSERT_TRUE(askedAt) << "never asked to stop";
    EXPECT_GE(*askedAt, limit);
    EXPECT_LE(*askedAt, limit + 2 * Frame);
    ASSERT_TRUE(endedAt);
    EXPECT_GE(*endedAt, limit + TestRunner::StopGraceSeconds);
    EXPECT_LE(*endedAt, limit + TestRunner::StopGraceSeconds + 2 * Frame);
    // The report does not wait for the thread, which still spins here until the fixture's
    // destructor releases it.
    EXPECT_EQ(Finished("Hangs").first, "Cancelled");
}

TEST_F(RunnerTest, RunsTheSelfTestsWithoutTheEngineProxy) {
    RegisterSelfTests();
    TestRegistry::AddSuite<Probes>();
    // "+ss" keeps the self-sufficient tests and "-n=IsIgnored" takes away the only one that
    // `Probes` has, so the 6 left are the self-tests. They do not need the game, and no proxy is
    // made for them.
    auto controller = RunTests("-n=IsIgnored +ss");
    EXPECT_THAT(Reports("RunTests"), testing::ElementsAre(testing::StartsWith("[TAF>RunTests\t6\t")));
    EXPECT_EQ(Reports("TestFinished").size(), 6u);
    for (const auto& line : Reports("TestFinished")) EXPECT_THAT(line, testing::HasSubstr("\tSuccess\t"));
    EXPECT_FALSE(EngineProxy::Instance());
}

TEST_F(RunnerTest, TheLaunchParametersChooseTheFilterTheLogAndTheFirstRun) {
    TestRegistry::AddSuite<Probes>();
    auto& parameters = Engine::Device::LaunchParameters();
    parameters.Set("TAF_TEST_FILTER", "");  // present, so it wins over the controller's own filter
    parameters.Set("TAF_OSD", "1");
    parameters.Set("TAF_THE_FIRST_TEST_ONLY", "");
    // This filter matches no test, so a run of 0 would show that it had been used.
    auto controller = RunTests("+n=Nothing");
    // The seven tests are split: "IsIgnored", first in line, runs now, and the other 6 are named
    // for the next time.
    EXPECT_THAT(Reports("RunNextTime"),
                testing::ElementsAre(testing::StartsWith("[TAF>RunNextTime\t6\tActsOnTheGame.")));
    EXPECT_THAT(Reports("RunTests"), testing::ElementsAre(testing::StartsWith("[TAF>RunTests\t1\tIsIgnored.")));
    EXPECT_THAT(controller->LogText().Str(), testing::StartsWith("Start tests 1\n"));
}

TEST_F(RunnerTest, TheControllersLogHoldsTheStartEachFinishedTestAndTheEndAtItsLevelOnly) {
    TestRegistry::AddSuite<Probes>();
    Engine::Device::LaunchParameters().Set("TAF_OSD", "Log");
    auto controller = RunTests("+ss");
    EXPECT_EQ(controller->LogText(),
              "Start tests 1\nTest finished IsIgnored.Probes.Taf.Brask: Ignored\nAll tests completed\n");
    // Each test left out is named once, with the filter.
    const auto lines = Lines();
    for (const char* test :
         {"ActsOnTheGame", "ClicksAMissingButton", "LogsAnError", "LogsATolerableError", "Throws", "Hangs"}) {
        EXPECT_EQ(
            std::ranges::count(lines, fmt::format("Test {}.Probes.Taf.Brask has been excluded with filter: +ss", test)),
            1)
            << test;
    }
    // The total is checked besides the exact texts, so a line that excludes "IsIgnored" or words
    // an exclusion differently fails too.
    EXPECT_EQ(std::ranges::count_if(
                  lines, [](const auto& line) { return line.find("has been excluded") != std::string::npos; }),
              6);

    // The lines of the first run are still recorded, so only the new controller's own log is
    // looked at.
    Engine::Device::LaunchParameters().Set("TAF_OSD", "0");
    EXPECT_EQ(RunTests("+ss")->LogText(), "") << "the level Nothing, by its number";
}

TEST_F(RunnerTest, AnUnknownLevelOrAFirstRunThatTheFilterLeftEmptyRunsNothing) {
    TestRegistry::AddSuite<Probes>();
    for (const char* level : {"Loud", "3", "-1", "1x"}) {
        Engine::Device::LaunchParameters().Set("TAF_OSD", level);
        EXPECT_FALSE(RunTests("+ss")->IsRunning()) << level;
        // Lines add up over the passes, so a run started by one level would fail this check in the
        // later passes as well.
        EXPECT_TRUE(Reports("RunTests").empty()) << level << " is neither a level's name nor its number";
    }

    Engine::Device::LaunchParameters().Set("TAF_OSD", "Nothing");
    Engine::Device::LaunchParameters().Set("TAF_THE_FIRST_TEST_ONLY", "");
    // With nothing left to pick a first test from, both reports still go out, with a count of 0.
    RunTests("+n=NoSuchTest");
    EXPECT_THAT(Reports("RunNextTime"), testing::ElementsAre("[TAF>RunNextTime\t0<TAF]"));
    EXPECT_THAT(Reports("RunTests"), testing::ElementsAre(testing::StartsWith("[TAF>RunTests\t0")));
}

TEST_F(RunnerTest, AnEmptyFilterLoadsTheFallbackSceneInstead) {
    TestRegistry::AddSuite<Probes>();
    std::vector<String> loaded;
    // The fake loader answers within the call and holds `loaded` by reference, so it must not be
    // called once the test is over.
    EngineProxy::SetLevelLoader([&](const String& name, std::function<void(const String&)> done) {
        loaded.push_back(name);
        done("");
    });
    auto controller = RunTests("", "DevBootstrap");
    EXPECT_EQ(loaded, std::vector<String>{"DevBootstrap"});
    EXPECT_EQ(
        std::ranges::count(Lines(), "Test filter is empty and TAF will be shutdown. Loading scene: DevBootstrap..."),
        1);
    EXPECT_TRUE(Reports("RunTests").empty());
    EXPECT_EQ(controller->LogText(), "");
    EXPECT_FALSE(EngineProxy::Instance());
}

TEST_F(RunnerTest, AFallbackSceneThatFailsToLoadIsLoggedWithTheLoadersWords) {
    TestRegistry::AddSuite<Probes>();
    const LogCapture log;
    EngineProxy::SetLevelLoader([&](const String&, std::function<void(const String&)> done) { done("no such scene"); });
    RunTests("", "DevBootstrap");
    EXPECT_TRUE(log.Contains("Loading the scene DevBootstrap failed: no such scene"));
}

TEST_F(RunnerTest, AMalformedFilterRunsNothing) {
    TestRegistry::AddSuite<Probes>();
    const LogCapture log;
    auto controller = RunTests("+x=1");
    EXPECT_FALSE(controller->IsRunning());
    EXPECT_TRUE(Reports("RunTests").empty());
    EXPECT_TRUE(log.Contains("Error while parsing filter key name '+x=1'"));
}

// The game quits while a test runs, and the controller goes with its objects: the test is stopped and its thread has
// ended before the game's globals, which the thread waits on, go.
TEST_F(RunnerTest, TheControllerThatGoesMidTestEndsTheTestsThread) {
    TestRegistry::AddSuite<Waiter>();
    auto object = Engine::SceneObject::Create("Controller");
    object->AddComponent<TAFGameController>();
    // The line of the sleep command shows that the thread is inside a wait on the game and not
    // merely started.
    const auto isWaiting = [&] {
        return std::ranges::any_of(Lines(), [](const auto& line) { return line.find("_Sleep>") != std::string::npos; });
    };
    for (int frame = 0; frame < 10000 && !isWaiting(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StepFrames(1);
    }
    ASSERT_TRUE(isWaiting());
    ASSERT_EQ(TestRunner::RunningTestThreads(), 1);
    // No frame is stepped after this, so the controller has to end the thread within the call
    // itself.
    Engine::DestroyNow(object);
    EXPECT_EQ(TestRunner::RunningTestThreads(), 0);
    // Reached even when the check above fails, since `EXPECT_EQ` does not return. A thread left
    // waiting would keep the fixture's destructor in its loop for good, so it is told to terminate
    // here.
    if (TestRunner::RunningTestThreads() > 0) TAFCore::TerminateTest();
}

}  // namespace
}  // namespace Brask::Taf
