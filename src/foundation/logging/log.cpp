/*
 * Turns log calls and lines of the engine's log into `LogEvent` records and hands them to filters
 * and subscribers. A call of our own passes through `LogImpl`, which publishes the record at once
 * and then queues its text for the engine's log on the main thread. A line that others write to
 * the engine's log comes in through `HandleEngineLogEvent` and is only published. Both ways share
 * one global `LogState`, and a flag for each thread keeps the two from feeding each other.
 */
#include "foundation/logging/log.h"

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/threading/main_thread_dispatcher.h"

namespace Brask {
namespace {

/// Keeps the log's own output from coming back as an `Engine` record.
thread_local bool t_isWritingOutput = false;

void HandleEngineLogEvent(const String& message, LogType type);

struct LogState {
    LogState() {
        // Written before the listener is added, so this line does not become a record itself.
        EngineLog::Info("Initializing Stoneleaf.Logging");
        EngineLog::AddListener(&HandleEngineLogEvent);
    }
    ~LogState() { EngineLog::RemoveListener(&HandleEngineLogEvent); }

    /// False when a filter dropped the record.
    bool Publish(const LogEvent& record) const {
        // Stops at the first filter that says no. Without filters `all_of` is true, and the record
        // passes.
        if (!std::ranges::all_of(Filters.Listeners(), [&](const auto& accepts) { return accepts(record); }))
            return false;
        Subscribers.Raise(record);
        return true;
    }

    LockedEvent<bool(const LogEvent&)> Filters;
    LockedEvent<void(const LogEvent&)> Subscribers;
};

// Errors and exceptions cross over on purpose: subscribers rely on these levels.
LogLevel LevelOf(LogType type) {
    switch (type) {
        case LogType::Error: return LogLevel::Exception;
        case LogType::Assert: return LogLevel::Assert;
        case LogType::Warning: return LogLevel::Warning;
        case LogType::Log: return LogLevel::Debug;
        case LogType::Exception: return LogLevel::Error;
    }
    throw NotSupportedError("Encountered unhandled Engine log type.");
}

void HandleEngineLogEvent(const String& message, LogType type) {
    // `TryGet` may give null, and the line then goes unpublished. `LogImpl` would be the wrong way
    // on from here, as it would write the line to the engine's log a second time.
    const auto* state = Global<LogState>::TryGet();
    if (state && !t_isWritingOutput) state->Publish(LogEvent(LogGroups::Engine, LevelOf(type), message));
}

void WriteOutput(const String& text) {
    t_isWritingOutput = true;
    EngineLog::Info(text);
    t_isWritingOutput = false;
}

}  // namespace

LogEvent::LogEvent(Ref<Brask::LogGroup> group, Brask::LogLevel level, const String& message, int contextInstanceId,
                   std::optional<Brask::StackTrace> stackTrace)
    : LogGroup(std::move(group)),
      Message(TrimEnd(message)),
      StackTrace(std::move(stackTrace)),
      LogLevel(level),
      DateReceived(Clock::LocalNow()),
      ContextInstanceId(contextInstanceId) {
    // This tests the member, since the parameter has been moved from by now.
    if (!LogGroup) throw ArgumentError("logGroup must not be null.");
    if (!DescribeEnum(level).IsDefined(static_cast<int>(level))) throw ArgumentError("Log level is not valid.");
    if (message.IsNull()) throw ArgumentError("strMessage must not be null.");
}

void Log::LogImpl(const Ref<LogGroup>& group, LogLevel level, const String& message,
                  const Engine::EngineObject* context, std::optional<StackTrace> stackTrace) {
    // Made before the group is asked whether it is enabled: the constructor rejects a null group,
    // which the next statement would dereference. Bad arguments therefore throw even when the
    // group is switched off.
    const LogEvent record(group, level, message, context ? context->InstanceId() : LogEvent::NoContext,
                          std::move(stackTrace));
    if (!group->IsEnabled() || !Global<LogState>::Get().Publish(record)) return;
    // Subscribers have the record by now; without an application manager only the engine's log
    // misses it.
    if (!IApplicationManager::IsInitialized()) return;
    // The text is captured by value because `record` is gone when the main thread gets to it.
    MainThreadDispatcher::QueueOnMainThread([text = record.ToString()] { WriteOutput(text); });
}

void Log::LogException(const Ref<LogGroup>& group, const std::exception& error, const String& message,
                       const Engine::EngineObject* context, bool withStack) {
    const String text = message + " - Exception: " + DescribeError(error);
    if (withStack) {
        // The stack shows where the exception was logged, not where it was thrown.
        LogImpl(group, LogLevel::Exception, text, context, StackTrace::Capture());
    } else {
        LogImpl(group, LogLevel::Error, text, context);
    }
}

LockedEvent<void(const LogEvent&)>& Log::DidReceiveLogEvent() {
    return Global<LogState>::Get().Subscribers;
}

LockedEvent<bool(const LogEvent&)>& Log::ShouldProcessLogEvent() {
    return Global<LogState>::Get().Filters;
}

void Log::InitializeLog() {
    Global<LogState>::Get();
}

void LogSpecial::Write(std::string_view message) {
    EngineLog::Info(message);
}

}  // namespace Brask
