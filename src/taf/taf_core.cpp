/*
 * Carries commands from the test thread to the game thread and answers back, through two queues
 * under one lock. `Send` queues a command and starts its deadline, and `Receive` sleeps until
 * something changes. `UpdateFromEngineThread` offers queued commands to the registered handlers,
 * whose answers enter through `Respond`. A failure is stored once and rethrown by the test's next
 * send or receive. `BeforeTestStarted` has to run on the test thread first, because it clears the
 * shared state and records that thread's id. The rest writes log lines to the device log and the
 * listeners, and cuts long host reports into pieces.
 */
#include "taf/taf_core.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "core/containers.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "taf/event_dictionary.h"
#include "taf/global_settings.h"
#include "taf/intrusive_list.h"
#include "taf/outcomes.h"

namespace Brask::Taf {
namespace {

/// A command waiting for the game.
struct GameMsg : IntrusiveListNode {
    GameMsg(String name, Values args) : MsgName(std::move(name)), Args(std::move(args)) {}
    String MsgName;
    Values Args;
};

/// Wakes one waiter, and stays set until it has.
class AutoResetEvent {
public:
    // Several calls before a wait collapse into one wake-up, so the woken thread has to look at
    // the queues again rather than count signals.
    void Set() {
        {
            std::scoped_lock lock(m_mutex);
            m_isSet = true;
        }
        m_changed.notify_one();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        // The condition covers both a spurious wake-up and a `Set` that came before the wait,
        // which returns at once.
        m_changed.wait(lock, [this] { return m_isSet; });
        m_isSet = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_isSet = false;
};

struct DataStorage {
    // The list holds bare pointers made by `Send`, so whatever is still queued is deleted here.
    ~DataStorage() {
        while (!MsgsToGame.IsEmpty()) delete MsgsToGame.RemoveFirstResult();
    }

    // Recursive because handlers run while `UpdateFromEngineThread` holds it, and a handler that
    // calls `Respond` locks it again on the same thread.
    std::recursive_mutex Lock;
    // Answers by message name, oldest first.
    Map<String, std::deque<Values>> MsgsToTest;
    IntrusiveList<GameMsg> MsgsToGame;
    // A handler returns true when it has carried out the command, and false to leave it for
    // another handler or a later update. `Reset` keeps the registrations.
    EventDictionary<String, bool(const Values&)> GameMsgHandlers;
    // Has its own mutex. It must be waited on without holding `Lock`, or the game thread could not
    // store the answer that ends the wait.
    AutoResetEvent TestSleeps;
    // The first failure of the test. Throwing it does not clear it, so later sends and receives
    // throw it again until `Reset`.
    std::exception_ptr GameException;
    TimeSpan TimeoutInterval = GlobalSettings::Instance().DefaultCommandTimeout;
    /// On the monotonic clock, in seconds: a change of the device's clock does not move it.
    double NextTimeout = 0;
    // While false, answers and `RespondFail` reports are dropped, and queued commands are not
    // processed.
    bool IsTestRunning = false;
    std::thread::id TestThreadId;
    // What the test last waited for, quoted when the deadline passes.
    String LatestWaitLogMsg;

    void ResetTimeout() { NextTimeout = Clock::Monotonic() + TimeoutInterval.TotalSeconds(); }

    // Guards the test-side calls: the caller has to be the thread that `Reset` recorded, and a
    // stored failure goes out before anything else is done.
    void ThrowErrors() {
        if (std::this_thread::get_id() != TestThreadId) {
            throw InvalidOperationError("A special method for test thread has been called from the game thread");
        }
        if (GameException) {
            if (IsTestRunning)
                TAFCore::LogWarning("The test has been stopped. This message's callstack shows where it happened");
            std::rethrow_exception(GameException);
        }
    }

    // Discards what an earlier test left behind and makes the calling thread the test thread.
    // `TestSleeps` is not cleared; a leftover signal costs only one extra look at the queue.
    void Reset() {
        MsgsToTest.Clear();
        while (!MsgsToGame.IsEmpty()) delete MsgsToGame.RemoveFirstResult();
        GameException = nullptr;
        IsTestRunning = false;
        TimeoutInterval = GlobalSettings::Instance().DefaultCommandTimeout;
        ResetTimeout();
        TestThreadId = std::this_thread::get_id();
        LatestWaitLogMsg = "";
    }
};

DataStorage& Data() {
    return Global<DataStorage, TAFCore>::Get();
}

struct LogListeners {
    std::mutex Mutex;
    // The vector is replaced, not changed in place, so a reader that copied the pointer can go
    // through it without the lock.
    std::shared_ptr<const std::vector<TAFCore::LogListener>> List =
        std::make_shared<std::vector<TAFCore::LogListener>>();
    /// One report at a time, so that two threads' pieces do not interleave.
    std::mutex ReportMutex;
};

LogListeners& Listeners() {
    return Global<LogListeners, TAFCore::LogListener>::Get();
}

void WriteLine(LogLevel level, const String& text) {
    // The device log that the outside host reads.
    EngineLog::Write(level == LogLevel::Warning ? LogType::Warning : LogType::Log, text.View());
    std::shared_ptr<const std::vector<TAFCore::LogListener>> listeners;
    {
        auto& all = Listeners();
        std::scoped_lock lock(all.Mutex);
        // Copying the pointer lets listeners run unlocked, so one may add or remove listeners. A
        // listener removed meanwhile may still get this line.
        listeners = all.List;
    }
    for (const auto& listener : *listeners) listener(level, text);
}

}  // namespace

MessageFilter MessageFilter::FirstArgumentIs(const String& command, const String& keyName, const Value& key) {
    MessageFilter filter;
    filter.Description = TAFFormat::Describe(command, {{keyName, key}});
    // Text is compared as text, objects by identity and other kinds by value. The key is captured
    // by copy since the filter can outlive the argument. An answer with no arguments throws
    // instead of being skipped.
    filter.Accepts = [key](const Values& args) {
        if (args.empty()) throw OutOfRangeError("The answer has no arguments");
        const Value& first = args.front();
        if (key.GetKind() == Value::Kind::Text) return first.As<String>() == key.As<String>();
        if (key.GetKind() == Value::Kind::Object) {
            if (first.GetKind() != Value::Kind::Object) throw InvalidCastError("The answer's key is not a callable");
            return first.AsObject().Get() == key.AsObject().Get();
        }
        return first == key;
    };
    return filter;
}

// Queues the command and restarts the deadline, so every command gets the full time-out.
void TAFCore::Send(const String& name, Values args) {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    data.ThrowErrors();
    // Logged before the arguments are moved into the message.
    LogInfo(Brask::Format("The test has sent a message {0}>{1} to the game", name, Format(args)));
    data.MsgsToGame.AddLast(new GameMsg(name, std::move(args)));
    data.ResetTimeout();
    // Answers of this name that are already queued belong to earlier commands and must not be
    // taken for this one's. The lock is held throughout, so the game thread cannot slip in a fresh
    // answer before the clearing.
    if (auto* stale = data.MsgsToTest.Find(name)) {
        for (const auto& answer : *stale) LogInfo(Brask::Format("Clear: {0} {1}", name, Format(answer)));
        data.MsgsToTest.Remove(name);
    }
}

// Takes the oldest answer of that name, or none. A stored failure is thrown first, even when an
// answer is already waiting.
std::optional<Values> TAFCore::ReceiveNonBlock(const String& name) {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    data.ThrowErrors();
    auto* answers = data.MsgsToTest.Find(name);
    if (!answers || answers->empty()) return std::nullopt;
    Values args = std::move(answers->front());
    answers->pop_front();
    LogInfo(Brask::Format("The message {0}<{1} from the game to the test has been received", name, Format(args)));
    return args;
}

// Answers that the filter refuses are consumed, not put back. With ["A"] and ["B"] queued and a
// filter for "B", ["A"] is logged and lost and ["B"] is returned.
std::optional<Values> TAFCore::ReceiveNonBlock(const String& name, const MessageFilter& filter) {
    while (true) {
        auto args = ReceiveNonBlock(name);
        if (!args) return std::nullopt;
        if (filter.Accepts(*args)) return args;
        LogInfo(
            Brask::Format("A previous message {0}<{1} from the game to the test has been ignored by using a filter {2}",
                          name, Format(*args), filter.Description));
    }
}

namespace {

// Tries to take an answer before each sleep. One that arrives between the attempt and the sleep is
// not missed, because the event stays set. The loop has no limit of its own; it ends with an
// answer or an exception.
template <class TakeOne>
Values ReceiveLoop(TakeOne take, const String& waitLine) {
    bool missed = false;
    while (true) {
        if (auto args = take()) return *std::move(args);
        // The wait line is recorded and logged on the first miss only, not after each wake-up.
        if (!missed) {
            missed = true;
            auto& data = Data();
            std::scoped_lock lock(data.Lock);
            data.LatestWaitLogMsg = waitLine;
            TAFCore::LogInfo(waitLine);
        }
        TAFCore::WaitForChanges();
    }
}

}  // namespace

Values TAFCore::Receive(const String& name) {
    return ReceiveLoop([&] { return ReceiveNonBlock(name); },
                       Brask::Format("There is no message {0}< from the game to the test in the queue and the test was "
                                     "stopped until the next message has appeared",
                                     name));
}

Values TAFCore::Receive(const String& name, const MessageFilter& filter) {
    return ReceiveLoop(
        [&] { return ReceiveNonBlock(name, filter); },
        Brask::Format("There is no message {0}< from the game to the test matching the filter {1} in the "
                      "queue and the test was stopped until the next message matching this filter is "
                      "received",
                      name, filter.Description));
}

void TAFCore::WaitForChanges() {
    auto& data = Data();
    // Sleeps before taking the lock, so that the game thread can work meanwhile. The check
    // afterwards turns a reported failure into an exception in the test.
    data.TestSleeps.Wait();
    std::scoped_lock lock(data.Lock);
    data.ThrowErrors();
}

TimeSpan TAFCore::Timeout() {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    return data.TimeoutInterval;
}

void TAFCore::SetTimeout(TimeSpan timeout) {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    data.TimeoutInterval = timeout;
    // The deadline counts from now, also for a command already under way. A pending failure is not
    // thrown here, so a time-out scope can restore its value while the test is failing.
    data.ResetTimeout();
    LogInfo(Brask::Format("Timeout for each command is set to {0}", timeout));
}

void TAFCore::BeforeTestStarted() {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    // `Reset` also sets the running flag to false, so the flag is raised after it.
    data.Reset();
    data.IsTestRunning = true;
}

void TAFCore::AfterTestFinished() {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    // Cleared first, so late answers are dropped and `ThrowErrors` leaves out its warning that the
    // test was stopped. A failure that the test has not yet met surfaces in the next line.
    data.IsTestRunning = false;
    data.ThrowErrors();
}

// Runs one pass over the queued commands on the game thread. The lock is held while handlers run,
// so a handler must not wait for the test thread.
void TAFCore::UpdateFromEngineThread() {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    if (data.GameException || !data.IsTestRunning) return;
    // With a time-out of 180 seconds, a command sent at 100 on the monotonic clock expires at 280.
    // The exception goes to the caller of this method; it is not stored in `GameException`.
    if (Clock::Monotonic() >= data.NextTimeout) {
        throw TestFailedException(
            Brask::Format(
                "The time {0} allotted for test operation has expired. The latest wait message in the log: {1}",
                data.TimeoutInterval, data.LatestWaitLogMsg)
                .Str());
    }
    for (GameMsg* message : data.MsgsToGame) {
        for (const auto& handler : data.GameMsgHandlers.Handlers(message->MsgName)) {
            // If no handler accepts, the command stays queued and is offered again at the next
            // update. That is how a command waits for its target to appear.
            if (!handler(message->Args)) continue;
            LogInfo(Brask::Format("The message {0}>{1} from the test has been successfully processed by the game",
                                  message->MsgName, Format(message->Args)));
            message->Remove();
            delete message;
            // One command is carried out by one handler at most, and its message no longer exists
            // at this point.
            break;
        }
        // A handler that answered may have ended the test, which empties the queue.
        if (!data.IsTestRunning) break;
    }
}

void TAFCore::RegisterMessage(const String& name, const MessageHandler& handler, String description,
                              const Ref<Object>& target) {
    if (description.IsNullOrEmpty()) description = TAFFormat::Describe("", {});
    LogInfo(Brask::Format("RegisterMessage: {0} -> {1}", name, description));
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    data.GameMsgHandlers.Add(name, handler, std::move(description), target);
}

// The handler is found by name and `handler`; the description serves only the log line.
void TAFCore::UnregisterMessage(const String& name, const MessageHandler& handler, String description) {
    if (description.IsNullOrEmpty()) description = TAFFormat::Describe("", {});
    LogInfo(Brask::Format("UnregisterMessage: {0} -> {1}", name, description));
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    data.GameMsgHandlers.Remove(name, handler);
}

void TAFCore::Respond(const String& name, Values args) {
    auto& data = Data();
    {
        std::scoped_lock lock(data.Lock);
        // An answer that comes after the test has ended has no reader and would otherwise stay in
        // the queue.
        if (!data.IsTestRunning) return;
        LogInfo(Brask::Format("The game has sent the message {0}<{1} to the test", name, Format(args)));
        data.MsgsToTest.GetOrAdd(name).push_back(std::move(args));
    }
    // The answer is stored before the wake-up, so the woken thread finds it.
    WakeUpTestThread();
}

namespace {

// Rethrowing is how the type behind an `exception_ptr` is reached. The pointer must not be null.
String TextOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return DescribeError(error);
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace

void TAFCore::RespondFail(std::exception_ptr failure) {
    auto& data = Data();
    {
        std::scoped_lock lock(data.Lock);
        if (!data.IsTestRunning) return;
        // The first failure is kept as the likeliest cause; later ones are only logged.
        if (data.GameException) {
            LogWarning("RespondFail: Test waits to handle another exception, the new one is ignored\n" +
                       TextOf(failure).Str());
        } else {
            LogWarning(Brask::Format("RespondFail: {0}", TextOf(failure)));
            data.GameException = std::move(failure);
        }
    }
    WakeUpTestThread();
}

// Wraps the text in a `TestFailedException`: "no door" becomes "RespondFail received 'no door'".
// An earlier failure is kept here too.
void TAFCore::RespondFail(const String& message) {
    auto& data = Data();
    {
        std::scoped_lock lock(data.Lock);
        if (!data.IsTestRunning) return;
        if (data.GameException) {
            LogWarning("RespondFail: Test waits to handle another exception, the message is ignored\n" + message.Str());
        } else {
            LogWarning(Brask::Format("RespondFail: {0}", message));
            data.GameException = std::make_exception_ptr(
                TestFailedException(Brask::Format("RespondFail received '{0}'", message).Str()));
        }
    }
    WakeUpTestThread();
}

void TAFCore::TerminateTest() {
    auto& data = Data();
    {
        std::scoped_lock lock(data.Lock);
        // Stored whether or not a test is running, but it does not replace an earlier failure. A
        // sleeping test wakes and throws it.
        if (!data.GameException) {
            data.GameException = std::make_exception_ptr(TestTerminatedException("Test terminated by user"));
        }
    }
    WakeUpTestThread();
}

void TAFCore::WakeUpTestThread() {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    data.TestSleeps.Set();
}

String TAFCore::FormatDebugInfo() {
    auto& data = Data();
    std::scoped_lock lock(data.Lock);
    std::string text;
    if (data.IsTestRunning) {
        text += Brask::Format("Test is in progress. Timeout: {0}",
                              TimeSpan::FromSeconds(data.NextTimeout - Clock::Monotonic()))
                    .Str() +
                "\n";
    }
    if (data.GameException) text += "Exception: " + FormatTestResultDescription(data.GameException).Str() + "\n";
    text += "Game -> Test:\n";
    for (const auto& [name, answers] : data.MsgsToTest) {
        for (const auto& answer : answers) text += "   " + name.Str() + ": " + Format(answer).Str() + "\n";
    }
    text += "\nTest -> Game:\n";
    for (GameMsg* message : data.MsgsToGame) {
        text += "   " + message->MsgName.Str() + ": " + Format(message->Args).Str() + "\n";
    }
    text += "\nMessage Handlers:\n";
    text += data.GameMsgHandlers.FormatDebugInfo().Str();
    return text;
}

// Follows the chain of causes outermost first, so a load failure caused by a missing file reads
// "load failed --> file missing". Only an `Error` carries a cause; another exception type ends the
// chain.
String TAFCore::FormatTestResultDescription(const std::exception_ptr& failure) {
    if (!failure) return "The test succeeded";
    std::string text;
    std::exception_ptr current = failure;
    bool first = true;
    while (current) {
        try {
            std::rethrow_exception(current);
        } catch (const Error& error) {
            text += (first ? "" : " --> ") + error.Message();
            current = error.Cause();
        } catch (const std::exception& error) {
            text += (first ? "" : " --> ") + std::string(error.what());
            current = nullptr;
        } catch (...) {
            current = nullptr;
        }
        first = false;
    }
    return text;
}

void TAFCore::LogInfo(const String& text) {
    WriteLine(LogLevel::Info, text);
}

void TAFCore::LogWarning(const String& text) {
    WriteLine(LogLevel::Warning, text);
}

void TAFCore::AddLogListener(const LogListener& listener) {
    auto& all = Listeners();
    std::scoped_lock lock(all.Mutex);
    // Changes a copy and then swaps it in, since a `WriteLine` in progress may still be reading
    // the old list.
    auto list = std::make_shared<std::vector<LogListener>>(*all.List);
    list->push_back(listener);
    all.List = std::move(list);
}

void TAFCore::RemoveLogListener(const LogListener& listener) {
    auto& all = Listeners();
    std::scoped_lock lock(all.Mutex);
    auto list = std::make_shared<std::vector<LogListener>>(*all.List);
    RemoveFirst(*list, listener);
    all.List = std::move(list);
}

// Builds one tab-separated line: "MetaData" with "key" and true gives [TAF>MetaData, a tab, key, a
// tab, True<TAF]. A null leaves its field empty but keeps the tab, so later fields stay in place.
void TAFCore::LogExternal(const String& name, const Values& values) {
    std::string line = "[TAF>" + name.Str();
    for (const Value& value : values) {
        line += '\t';
        switch (value.GetKind()) {
            case Value::Kind::Null: break;
            case Value::Kind::Float: line += TAFFormat::FormatReportNumber(value.As<float>(), true).Str(); break;
            case Value::Kind::Double: line += TAFFormat::FormatReportNumber(value.As<double>(), false).Str(); break;
            case Value::Kind::Bool: line += value.As<bool>() ? "True" : "False"; break;
            default: {
                std::string text = value.ToString().Str();
                // A tab inside a value would read as a field boundary.
                std::ranges::replace(text, '\t', ' ');
                line += text;
            }
        }
    }
    line += "<TAF]";
    String text = line;
    // Held over all pieces, so another report cannot land between them. The mutex is not
    // recursive, so a log listener must not call `LogExternal`.
    std::scoped_lock lock(Listeners().ReportMutex);
    ChopMessageString(text, MaxLinePieceLength, [](const String& piece) { LogInfo(piece); });
    LogInfo(text);
}

// Writes pieces of at most `maxLength` bytes and leaves the remainder in `text` for the caller to
// write. `maxLength` has to be above 0, or the loop makes no progress.
void TAFCore::ChopMessageString(String& text, int maxLength, const PieceWriter& write) {
    std::string rest = text.Str();
    const size_t max = static_cast<size_t>(maxLength);
    while (rest.size() > max) {
        std::string_view head(rest.data(), max);
        // Cuts at the last newline within reach, else after the last tab, else at the limit. The
        // newline is dropped since a new log line replaces it, while the tab is kept as a field
        // separator. With a limit of 10, "ab", a tab and "cdefghijkl" give a piece of "ab" with
        // its tab, and the other 10 bytes stay in `text`.
        if (size_t feed = head.rfind('\n'); feed != std::string_view::npos) {
            write(String(rest.substr(0, feed)));
            rest.erase(0, feed + 1);
        } else if (size_t tab = head.rfind('\t'); tab != std::string_view::npos) {
            write(String(rest.substr(0, tab + 1)));
            rest.erase(0, tab + 1);
        } else {
            write(String(rest.substr(0, max)));
            rest.erase(0, max);
        }
    }
    text = rest;
}

String TAFCore::Format(const Values& args) {
    return args.empty() ? String("[]") : TAFFormat::Format(args);
}

}  // namespace Brask::Taf
