#include "taf/test_runner.h"
#include "core/format.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/files.h"
#include "core/global.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/runtime.h"
#include "foundation/logging/log.h"
#include "taf/assert.h"
#include "taf/engine_proxy.h"
#include "taf/global_settings.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Taf {
namespace {

/// One test thread and what it hands back. Shared with the thread, so that a thread that is let go still has it.
struct TestTask {
    explicit TestTask(const TestInfo& test) : Result{test} {}

    std::thread Thread;
    std::atomic<bool> IsStopped = false;
    TestRunner::ExecutionResult Result;
};

struct RunnerState {
    std::mutex Mutex;
    TestRunner::LogMonitor Monitor = nullptr;
    /// Seconds on the monotonic clock; the running test is asked to stop then, less the seconds that the game thread
    /// waited for a processor since it began.
    std::atomic<double> Deadline = 0;
    /// The game thread's waits for a processor when the running test began.
    double WaitedAtStart = 0;
};

/// Outlives the globals, so that a thread that was let go can still count itself out.
std::atomic<int>& ThreadCount() {
    static std::atomic<int> count = 0;
    return count;
}

RunnerState& State() {
    return Global<RunnerState, TestRunner>::Get();
}

/// The seconds that the calling thread has waited, ready to run, for a processor, as the kernel counts them: the time
/// that the other programs of a loaded machine took from it. 0 where the kernel keeps no such count, and on a stepped
/// clock, whose time is the stepper's.
double ProcessorWaitSeconds() {
    if (Clock::IsStepped()) return 0;
    std::ifstream stat("/proc/thread-self/schedstat");
    uint64_t running = 0;
    uint64_t waiting = 0;
    return stat >> running >> waiting ? static_cast<double>(waiting) * 1e-9 : 0;
}

/// Whether the running test has used its time limit. A limit is the game's time: what the game thread waited for a
/// processor, which a device of its own would not have taken, does not count against it. On the game thread.
bool IsPastDeadline(double now, double grace = 0) {
    const double deadline = State().Deadline + grace;
    return now >= deadline && now - (ProcessorWaitSeconds() - State().WaitedAtStart) >= deadline;
}

void Subscribe(TestRunner::LogMonitor monitor) {
    auto& state = State();
    std::scoped_lock lock(state.Mutex);
    if (state.Monitor) Log::DidReceiveLogEvent().Remove(state.Monitor);
    state.Monitor = monitor;
    if (monitor) Log::DidReceiveLogEvent().Add(monitor);
}

bool IsErrorLevel(int level) {
    return level <= static_cast<int>(Brask::LogLevel::Error);
}

void StoreLogErrorsImpl(const Brask::LogEvent& event, int below) {
    if (static_cast<int>(event.LogLevel) >= below) return;
    auto [message, stackTrace] = TestRunner::ParseLogEvent(event);
    TAFCore::LogExternal("LogError", {message, stackTrace});
}

void InterruptOnLogError(const Brask::LogEvent& event) {
    if (!IsErrorLevel(static_cast<int>(event.LogLevel))) return;
    auto [message, stackTrace] = TestRunner::ParseLogEvent(event);
    if (TestRunner::IsLogErrorFiltered(message, stackTrace)) {
        TAFCore::LogExternal("LogError", {message, stackTrace});
        return;
    }
    TAFCore::LogInfo(
        Format("Log error has passed all filters and it will stop the test\nMessage: <<<{0}>>>\nStackTrace: "
               "<<<{1}>>>",
               message, stackTrace));
    TAFCore::RespondFail(std::make_exception_ptr(LogErrorException(message.Str(), stackTrace)));
}

void StoreLogErrors(const Brask::LogEvent& event) {
    StoreLogErrorsImpl(event, static_cast<int>(Brask::LogLevel::Warning));
}

void StoreLogWarnings(const Brask::LogEvent& event) {
    StoreLogErrorsImpl(event, static_cast<int>(Brask::LogLevel::Info));
}

void InterruptOnLogErrorAndStoreWarnings(const Brask::LogEvent& event) {
    InterruptOnLogError(event);
    if (event.LogLevel == Brask::LogLevel::Warning) StoreLogWarnings(event);
}

TestResultState OutcomeOf(const std::exception_ptr& failure) {
    if (!failure) return TestResultState::Success;
    try {
        std::rethrow_exception(failure);
    } catch (const TestTerminatedException&) {
        return TestResultState::Cancelled;
    } catch (const IgnoreException&) {
        return TestResultState::Ignored;
    } catch (...) {
        return TestResultState::Failure;
    }
}

String FullText(const std::exception_ptr& failure) {
    if (!failure) return "";
    try {
        std::rethrow_exception(failure);
    } catch (const LogErrorException& error) {
        return DescribeError(error) + "\n" + error.StackTrace().Str();
    } catch (const std::exception& error) {
        return DescribeError(error);
    } catch (...) {
        return "an unknown failure";
    }
}

void RunTestsThread(const std::shared_ptr<TestTask>& task) {
    const TestInfo& test = task->Result.Test;
    TAFCore::BeforeTestStarted();
    Assert::ResetState();
    std::exception_ptr failure;
    try {
        if (!test.IsSelfSufficient()) {
            TAF::LoadLevel(TestRunner::EmptyScene);
            if (const auto& callback = GlobalSettings::Instance().BeforeTestStartedCallback) callback(test);
        }
        TAFCore::LogInfo("Invoking test method " + test.DisplayName().Str());
        const TestDelegate& body = test.Function();
        if (!body) throw InvalidOperationError("The test " + test.DisplayName().Str() + " has no function");
        body();
    } catch (...) {
        failure = std::current_exception();
        TAFCore::LogInfo("Test execution exception " + FullText(failure).Str());
    }
    try {
        TAFCore::AfterTestFinished();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) TAFCore::LogInfo("No exception end of real test execution" + test.DisplayName().Str());
    task->Result.ResultState = OutcomeOf(failure);
    task->Result.Exception = failure;
    task->IsStopped.store(true, std::memory_order_release);
    TAFCore::LogInfo("Test thread has finished");
}

/// Ends the thread of a test whose runner goes before the test does, as when the game quits while the test runs and its
/// objects go with it: the test is asked to stop and given a moment to. A thread left waiting on the exchange would
/// keep the game from ending, since the exchange goes with the game's globals.
class StopWithRunner {
public:
    explicit StopWithRunner(std::shared_ptr<TestTask> task) : m_task(std::move(task)) {}
    StopWithRunner(const StopWithRunner&) = delete;
    StopWithRunner& operator=(const StopWithRunner&) = delete;

    ~StopWithRunner() {
        if (!m_task->Thread.joinable()) return;
        TAFCore::TerminateTest();
        // Real time, as the thread's: a test's clock may stand still.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(TestRunner::QuitGraceSeconds);
        while (!m_task->IsStopped.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (m_task->IsStopped.load(std::memory_order_acquire)) {
            m_task->Thread.join();
        } else {
            m_task->Thread.detach();
        }
    }

private:
    std::shared_ptr<TestTask> m_task;
};

void Report(const TestRunner::ExecutionResult& result) {
    TAFCore::LogExternal("TestFinished",
                         {result.Test.DisplayName(), EnumName(result.ResultState),
                          TAFCore::FormatTestResultDescription(result.Exception), FullText(result.Exception)});
}

Routine Run(std::vector<TestInfo> tests, TestRunner::ResultListener onResult) {
    co_await NextFrame();
    TestRunner::SendDeviceInfo();
    TestRunner::SendTestsInfo("RunTests", tests);
    for (const TestInfo& test : tests) {
        TAFCore::LogExternal("TestStarted",
                             {test.DisplayName(), test.IsSelfSufficient(), test.TestTimeLimit().TotalSeconds()});
        if (const auto& tags = test.Attribute().Tags) {
            Values values(tags->begin(), tags->end());
            TAFCore::LogExternal("TestTags", values);
        }
        TestRunner::ExecutionResult result{test};
        bool began = false;
        try {
            Subscribe(TestRunner::CalcLogMonitorFunction(test));
            if (!test.IsSelfSufficient()) {
                EngineProxy::Instantiate();
                EngineProxy::BeforeTestStarted();
            }
            began = true;
        } catch (...) {
            result.ResultState = TestResultState::Error;
            result.Exception = std::current_exception();
        }
        if (began) {
            TAFCore::LogInfo("Starting Test Thread " + test.DisplayName().Str());
            auto task = std::make_shared<TestTask>(test);
            State().Deadline = Clock::Monotonic() + test.TestTimeLimit().TotalSeconds();
            State().WaitedAtStart = ProcessorWaitSeconds();
            ThreadCount() += 1;
            task->Thread = std::thread([task] {
                RunTestsThread(task);
                ThreadCount() -= 1;
            });
            const StopWithRunner stopper(task);
            bool askedToStop = false;
            bool abandoned = false;
            while (!task->IsStopped.load(std::memory_order_acquire)) {
                double now = Clock::Monotonic();
                if (!askedToStop && IsPastDeadline(now)) {
                    askedToStop = true;
                    TAFCore::LogWarning(
                        Format("The test {0} has run past its time limit and is asked to stop", test.DisplayName()));
                    TAFCore::TerminateTest();
                }
                if (askedToStop && IsPastDeadline(now, TestRunner::StopGraceSeconds)) {
                    abandoned = true;
                    break;
                }
                co_await NextFrame();
            }
            if (abandoned) {
                // The thread is stuck outside the exchange; it stays behind, and meets a failure at its next command.
                task->Thread.detach();
                result.ResultState = TestResultState::Cancelled;
                result.Exception = std::make_exception_ptr(TestTerminatedException(
                    Format("The test did not stop within {0} seconds of its time limit and was let go",
                           TestRunner::StopGraceSeconds)
                        .Str()));
                TAFCore::TerminateTest();
            } else {
                TAFCore::LogInfo("Main thread has detected than the test finished");
                task->Thread.join();
                TAFCore::LogInfo("Test result has been received by main thread");
                result = task->Result;
            }
            try {
                if (!test.IsSelfSufficient()) {
                    EngineProxy::AfterTestFinished();
                    if (result.ResultState == TestResultState::Failure) TestRunner::CaptureScreenShot("Failure");
                }
            } catch (...) {
                if (result.Exception) {
                    TAFCore::LogWarning("An exception has already stored and the new one will be ignored: " +
                                        FullText(std::current_exception()).Str());
                } else {
                    result.ResultState = TestResultState::Error;
                    result.Exception = std::current_exception();
                }
            }
            Subscribe(nullptr);
        }
        Report(result);
        if (onResult) onResult(result);
        co_await NextFrame();
    }
}

}  // namespace

std::vector<TestInfo> TestRunner::CollectTests() {
    std::vector<TestInfo> tests;
    for (const auto& entry : TestRegistry::Entries()) {
        if (entry.Attribute->IsExcluded()) continue;
        entry.Attribute->Flags = entry.Attribute->Flags | GlobalSettings::Instance().DefaultTestFlags;
        tests.emplace_back(entry.Name, entry.TypeName, entry.Attribute, static_cast<int32_t>(tests.size()),
                           entry.Function);
    }
    std::ranges::sort(tests, [](const TestInfo& a, const TestInfo& b) { return a.CompareTo(b) < 0; });
    return tests;
}

Routine TestRunner::RunTests(std::vector<TestInfo> tests, ResultListener onResult) {
    return Run(std::move(tests), std::move(onResult));
}

void TestRunner::SendTestsInfo(const String& name, const std::vector<TestInfo>& tests) {
    Values values{static_cast<int32_t>(tests.size())};
    for (const TestInfo& test : tests) values.push_back(test.DisplayName());
    TAFCore::LogExternal(name, values);
}

void TestRunner::SendDeviceInfo() {
    const auto& device = Engine::Device::Description();
    TAFCore::LogExternal(
        "DeviceInfo",
        {device.DeviceName, device.DeviceModel, device.OperatingSystem, device.SystemMemoryMB, GetSerial(),
         device.UniqueIdentifier, device.GraphicsDeviceName, device.GraphicsDeviceVendor, device.GraphicsDeviceVersion,
         device.GraphicsMemoryMB, Engine::Screen::Width(), Engine::Screen::Height()});
}

String TestRunner::GetSerial() {
    // A desktop has no serial number of its own to read; the device's identifier stands for it.
    return Engine::Device::Description().UniqueIdentifier;
}

void TestRunner::SendFile(const String& label, const String& path) {
    TAFCore::LogExternal("ExtFile", {label, path});
}

int64_t TestRunner::GenerateUniqueNumber() {
    return (Clock::UtcNow().Ticks() - DateTime(2010, 1, 1).Ticks()) / 10'000;
}

void TestRunner::CaptureScreenShot(const String& label) {
    String fileName = Format("{0}.png", GenerateUniqueNumber());
    if (!Engine::Device::LaunchParameters().Get("TAF_DISABLE_SCREENSHOTS").IsNull()) {
        TAFCore::LogInfo(
            Format("Sceenshot {0} cannot be taken. The feature is disabled by the external variable", label));
        return;
    }
    Path path = JoinInside(DataFolder(), fileName.View());
    TAFCore::LogInfo(Format("Capturing Sceenshot {0} -> {1}", label, fileName));
    // Written once the next frame is drawn: a run that draws only the frames asked for may have none of this one.
    if (Engine::Runtime::Exists()) Engine::Runtime::Instance().SaveNextFrame(path);
    SendFile(label, String(std::filesystem::absolute(path).string()));
}

bool TestRunner::IsLogErrorFiltered(const String& message, const String& stackTrace) {
    const auto& filter = GlobalSettings::Instance().LogErrorFilter;
    if (!filter) return false;
    return std::ranges::any_of(*filter,
                               [&](const LogErrorFilterItem& item) { return item.Matches(message, stackTrace); });
}

TestRunner::LogMonitor TestRunner::CalcLogMonitorFunction(const TestInfo& test) {
    TestFlags flags = test.Attribute().Flags;
    if (HasFlag(flags, TestFlags::DisableLogMonitoring)) return nullptr;
    bool passiveErrors = HasFlag(flags, TestFlags::PassiveErrorsMonitoring);
    bool passiveWarnings = HasFlag(flags, TestFlags::PassiveWarningsMonitoring);
    if (!passiveErrors) return passiveWarnings ? &InterruptOnLogErrorAndStoreWarnings : &InterruptOnLogError;
    return passiveWarnings ? &StoreLogWarnings : &StoreLogErrors;
}

std::pair<String, String> TestRunner::ParseLogEvent(const Brask::LogEvent& event) {
    Taf::LogEvent view(event);
    String message = view.Message();
    String stackTrace = view.StackTrace() ? *view.StackTrace() : String("");
    if (stackTrace.IsNullOrEmpty()) {
        size_t separator = message.Find(Taf::LogEvent::StackTraceSeparator);
        if (separator != std::string::npos) {
            stackTrace = message.Substring(separator + 2);
            message = message.Substring(0, separator);
        }
    }
    return {message, stackTrace};
}

int TestRunner::RunningTestThreads() {
    return ThreadCount();
}

void TestRunner::ExtendTimeLimit(TimeSpan more) {
    State().Deadline += more.TotalSeconds();
}

}  // namespace Brask::Taf
