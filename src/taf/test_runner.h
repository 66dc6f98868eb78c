#pragma once

// Runs the selected tests one after another, each on a new test thread that is joined before the next, and reports
// every stage as report lines. The run is a routine that its owner resumes once a frame on the game thread:
//
//     std::vector<TestInfo> tests = TestRunner::CollectTests();
//     Routine run = TestRunner::RunTests(tests, [](const TestRunner::ExecutionResult& result) { ... });
//     while (!run.IsDone()) run.Resume();          // once a frame
//
// A test that passes its time limit is asked to stop: its next command throws `TestTerminatedException`. One that
// does not stop within a grace period is let go, and the run goes on. The limit counts the game's time: what the game
// thread waited for a processor, which the other programs of a loaded machine took, does not count against it.

#include <functional>
#include <vector>

#include "core/date_time.h"
#include "core/routine.h"
#include "core/string.h"
#include "foundation/logging/log.h"
#include "taf/test_info.h"

namespace Brask::Taf {

BRASK_ENUM(TestResultState, Inconclusive, NotRunnable, Skipped, Ignored, Success, Failure, Error, Cancelled,
           InProgress);

class TestRunner {
public:
    static constexpr const char* EmptyScene = "TAFEmptyScene";
    static constexpr const char* StartScene = "TAFStartScene";
    /// How long a test that was asked to stop at its time limit has before it is let go.
    static constexpr double StopGraceSeconds = 10;
    /// How long a test that runs as its runner goes (the game quits) has to stop before it is let go.
    static constexpr double QuitGraceSeconds = 3;

    struct ExecutionResult {
        TestInfo Test;
        TestResultState ResultState = TestResultState::Inconclusive;
        std::exception_ptr Exception;
    };
    using ResultListener = std::function<void(const ExecutionResult& result)>;
    using LogMonitor = void (*)(const Brask::LogEvent& event);

    TestRunner() = delete;

    /// Every registered test that this run does not exclude, sorted.
    static std::vector<TestInfo> CollectTests();
    /// Nothing happens before the first step; each finished test goes to `onResult`.
    static Routine RunTests(std::vector<TestInfo> tests, ResultListener onResult = nullptr);

    /// The report line `name` with the count and each test's display name.
    static void SendTestsInfo(const String& name, const std::vector<TestInfo>& tests);
    static void SendDeviceInfo();
    static String GetSerial();
    /// "ExtFile" with the label and the path.
    static void SendFile(const String& label, const String& path);
    /// "{number}.png" in the data folder, reported by "ExtFile"; nothing with "TAF_DISABLE_SCREENSHOTS".
    static void CaptureScreenShot(const String& label);
    /// Whole milliseconds since 2010-01-01 UTC.
    static int64_t GenerateUniqueNumber();
    /// Whether a log error is tolerated.
    static bool IsLogErrorFiltered(const String& message, const String& stackTrace);

    /// The monitor of the game's log for a test, or none.
    static LogMonitor CalcLogMonitorFunction(const TestInfo& test);
    /// The message and the stack trace; without one, what follows the first blank line.
    static std::pair<String, String> ParseLogEvent(const Brask::LogEvent& event);

    /// The running test's time limit grows by this much.
    static void ExtendTimeLimit(TimeSpan more);
    /// Test threads that have not ended yet, the one of the running test and any that were let go.
    static int RunningTestThreads();
};

}  // namespace Brask::Taf
