#pragma once

// The exchange between a test thread and the game thread, and the framework's log lines.
//
// The test side sends a named command and blocks until the game answers under the same name (`TAF` wraps this for
// every command; see taf.h):
//
//     TAFCore::Send("_BtnClick", {"Ok"});
//     Values answer = TAFCore::Receive("_BtnClick", MessageFilter::FirstArgumentIs("ClickButton", "btnName", "Ok"));
//
// The game side registers a handler once and answers with the key first and the result last. A handler returns
// false while it cannot act yet; the command stays queued and is offered again on the next frame:
//
//     TAFCore::RegisterMessage("_GetPanelCount", Bind(this, &PanelProbe::OnGetPanelCount));
//
//     bool PanelProbe::OnGetPanelCount(const Values& args) {
//         String panel = args.at(0).As<String>();
//         if (!IsReady(panel)) return false;
//         TAFCore::Respond("_GetPanelCount", {panel, CountOf(panel)});
//         return true;
//     }
//
//     TAFCore::RespondFail("The panel is gone");   // the waiting command throws TestFailedException
//
// One re-entrant lock guards the exchange; the test thread waits on an auto-reset event outside it. Handlers run on
// the game thread inside the lock: they may respond, and must not wait for the test thread. The engine proxy
// (engine_proxy.h), which the runner makes for the first test that needs the game, calls `UpdateFromEngineThread` once
// a frame and hands what it throws to `RespondFail`.
//
// Report lines for the outside host are "[TAF>Name\tvalue\tvalue<TAF]", cut into pieces of at most 1,024
// characters:
//
//     TAFCore::LogExternal("ExtFile", {"failure", "/data/screens/17.png"});

#include <exception>
#include <functional>
#include <typeinfo>

#include "core/date_time.h"
#include "core/delegate.h"
#include "core/string.h"
#include "core/value.h"
#include "taf/taf_format.h"

namespace Brask::Taf {

/// The framework's own levels, numbered as the game log's.
enum class LogLevel { Error = 2, Warning = 3, Info = 4 };

/// Which answers a waiting command takes, and how the log lines name that.
struct MessageFilter {
    std::function<bool(const Values& args)> Accepts;
    /// As `TAFFormat::Describe` writes it: "ClickButton( btnName="Ok" )".
    String Description;

    /// Accepts an answer whose first argument equals `key`: text by ordinal equality, callables by identity. An answer
    /// whose first argument is of another kind throws `InvalidCastError`, one with no arguments `OutOfRangeError`.
    static MessageFilter FirstArgumentIs(const String& command, const String& keyName, const Value& key);
};

/// A game-side handler of one command: the command's arguments in, whether it handled the command out.
using MessageHandler = Delegate<bool(const Values& args)>;

class TAFCore {
public:
    using LogListener = Delegate<void(LogLevel level, const String& text)>;
    using PieceWriter = std::function<void(const String& piece)>;

    static constexpr int MaxLinePieceLength = 1024;

    TAFCore() = delete;

    // ----- The test side. Each of these checks first that it runs on the test thread and raises a failure that the
    // game recorded.

    static void Send(const String& name, Values args);
    /// The oldest answer under the name, or none.
    static std::optional<Values> ReceiveNonBlock(const String& name);
    /// The oldest answer under the name that the filter accepts; those it rejects are dropped.
    static std::optional<Values> ReceiveNonBlock(const String& name, const MessageFilter& filter);
    /// Blocks until an answer comes.
    static Values Receive(const String& name);
    static Values Receive(const String& name, const MessageFilter& filter);
    /// The answer's last argument; an answer without arguments throws `OutOfRangeError`, one of another type
    /// `InvalidCastError`.
    template <class T>
    static T Receive(const String& name, const std::optional<MessageFilter>& filter = {}) {
        Values args = filter ? Receive(name, *filter) : Receive(name);
        if (args.empty()) throw OutOfRangeError("The answer to " + name.Str() + " has no arguments");
        return args.back().template As<T>();
    }
    /// Returns after the next wake-up.
    static void WaitForChanges();

    /// The time that may pass between two commands of the test before the game side fails it (3 minutes at each
    /// test start). Setting it starts the period again. Any thread.
    static TimeSpan Timeout();
    static void SetTimeout(TimeSpan timeout);

    /// Makes the calling thread the test thread and empties the queues.
    static void BeforeTestStarted();
    /// Raises what the game side recorded during the test.
    static void AfterTestFinished();

    // ----- The game side.

    /// Offers the queued commands to their handlers, newest handler first. Throws the command time-out and what a
    /// handler throws; the caller passes that on with `RespondFail`.
    static void UpdateFromEngineThread();
    /// `description` is how the log and the debug dump show the handler, as a callable's "name( captured )"; a
    /// handler given without one shows as "(  )".
    static void RegisterMessage(const String& name, const MessageHandler& handler, String description = {},
                                const Ref<Object>& target = nullptr);
    /// A bound method shows as "methodName( its object's full type name )".
    template <class Holder, class Method>
    static void RegisterMessage(const String& name, const BoundMethod<Holder, Method>& method,
                                std::string_view methodName = {}) {
        RegisterMessage(name, MessageHandler(method), DescribeBound(method, methodName), method.Lock());
    }
    static void UnregisterMessage(const String& name, const MessageHandler& handler, String description = {});
    template <class Holder, class Method>
    static void UnregisterMessage(const String& name, const BoundMethod<Holder, Method>& method,
                                  std::string_view methodName = {}) {
        UnregisterMessage(name, MessageHandler(method), DescribeBound(method, methodName));
    }
    template <class Holder, class Method>
    static String DescribeBound(const BoundMethod<Holder, Method>& method, std::string_view methodName) {
        using Target = std::remove_cvref_t<decltype(*method.Lock().Get())>;
        auto target = method.Lock();
        const std::type_info& type = target ? typeid(*target.Get()) : typeid(Target);
        return String(methodName) + "( " + FullTypeName(type).Str() + " )";
    }
    /// Ignored while no test runs.
    static void Respond(const String& name, Values args);
    /// The test's waiting command raises it; only the first failure of a test is kept. Ignored while no test runs.
    static void RespondFail(std::exception_ptr failure);
    /// As a `TestFailedException` "RespondFail received '{0}'".
    static void RespondFail(const String& message);
    /// Records "Test terminated by user" unless a failure is recorded already. Any thread.
    static void TerminateTest();
    static void WakeUpTestThread();

    /// The queues, the recorded failure and the handlers, as text. Any thread.
    static String FormatDebugInfo();
    /// "The test succeeded" for none, else the messages of the failure and its causes joined by " --> ".
    static String FormatTestResultDescription(const std::exception_ptr& failure);

    // ----- Log lines. Any thread.

    static void LogInfo(const String& text);
    static void LogWarning(const String& text);
    /// Every framework line and every piece of a report line, on the thread that wrote it.
    static void AddLogListener(const LogListener& listener);
    static void RemoveLogListener(const LogListener& listener);
    /// One report line, written as one or more pieces; two threads' reports do not interleave.
    static void LogExternal(const String& name, const Values& values);
    /// Writes the leading pieces of a text longer than `maxLength`, cut at the last line feed (dropped), else after
    /// the last tab, else hard, and leaves the last piece in `text`.
    static void ChopMessageString(String& text, int maxLength, const PieceWriter& write);
    /// "[]" for no arguments, else the formatter's list.
    static String Format(const Values& args);
};

}  // namespace Brask::Taf
