#pragma once

#include <optional>

#include "core/date_time.h"
#include "core/format.h"
#include "engine/scene/engine_object.h"
#include "foundation/logging/log_group.h"
#include "foundation/logging/stack_trace.h"
#include "foundation/threading/locked_event.h"

namespace Brask {

/// The most severe first.
BRASK_ENUM(LogLevel, Assert, Exception, Error, Warning, Info, Debug, Verbose);

/// One record of the log.
struct LogEvent {
    static constexpr const char* StackTraceSeparator = "\n\n";
    static constexpr int NoContext = -1;

    /// Stamped with the local time. Throws `ArgumentError` for a null group or message, or an undeclared level.
    LogEvent(Ref<Brask::LogGroup> group, Brask::LogLevel level, const String& message,
             int contextInstanceId = NoContext, std::optional<Brask::StackTrace> stackTrace = {});

    String ToString() const { return Message + '\n'; }

    Ref<Brask::LogGroup> LogGroup;
    /// Without trailing white space.
    String Message;
    std::optional<Brask::StackTrace> StackTrace;
    Brask::LogLevel LogLevel;
    DateTime DateReceived;
    int ContextInstanceId;
};

/// The calls that log at one level. With arguments, the text is a `Format` pattern.
template <LogLevel Level>
struct LevelLogger {
    template <class... Args>
    void operator()(const Ref<LogGroup>& group, const String& text, const Args&... args) const;
    template <class... Args>
    void operator()(const Ref<LogGroup>& group, const Engine::EngineObject& context, const String& text,
                    const Args&... args) const;
};

/// The log with groups and levels: `Log::Warning(LogGroups::Network, "Closed with {0}", code)`. For a plain diagnostic
/// line use `EngineLog`.
///
/// A record goes to the filters and the subscribers on the thread that logged it, and then to the engine's log on the
/// main thread, once there is an application manager. From its first use on, it also turns whatever is written to the
/// engine's log into records of the group `Engine`. Any thread.
class Log {
public:
    Log() = delete;

    static constexpr LevelLogger<LogLevel::Error> Error{};
    static constexpr LevelLogger<LogLevel::Warning> Warning{};
    static constexpr LevelLogger<LogLevel::Info> Info{};
    static constexpr LevelLogger<LogLevel::Debug> Debug{};
    static constexpr LevelLogger<LogLevel::Verbose> Verbose{};

    /// An `Exception` record with the present stack; with format arguments, an `Error` record without one.
    template <class... Args>
    static void Exception(const Ref<LogGroup>& group, const std::exception& error, const String& text,
                          const Args&... args) {
        LogException(group, error, Compose(text, args...), nullptr, sizeof...(Args) == 0);
    }
    template <class... Args>
    static void Exception(const Ref<LogGroup>& group, const std::exception& error, const Engine::EngineObject& context,
                          const String& text, const Args&... args) {
        LogException(group, error, Compose(text, args...), &context, sizeof...(Args) == 0);
    }
    /// An `Info` record.
    static void Exception(const Ref<LogGroup>& group, const String& message) { Info(group, message); }

    static void LogImpl(const Ref<LogGroup>& group, LogLevel level, const String& message,
                        const Engine::EngineObject* context = nullptr, std::optional<StackTrace> stackTrace = {});

    static LockedEvent<void(const LogEvent&)>& DidReceiveLogEvent();
    /// The first filter that returns false drops the record.
    static LockedEvent<bool(const LogEvent&)>& ShouldProcessLogEvent();
    /// Any use does this.
    static void InitializeLog();

private:
    template <LogLevel>
    friend struct LevelLogger;

    template <class... Args>
    static String Compose(const String& text, const Args&... args) {
        return sizeof...(Args) == 0 ? text : Format(text, args...);
    }
    static void LogException(const Ref<LogGroup>& group, const std::exception& error, const String& message,
                             const Engine::EngineObject* context, bool withStack);
};

template <LogLevel Level>
template <class... Args>
void LevelLogger<Level>::operator()(const Ref<LogGroup>& group, const String& text, const Args&... args) const {
    Log::LogImpl(group, Level, Log::Compose(text, args...));
}

template <LogLevel Level>
template <class... Args>
void LevelLogger<Level>::operator()(const Ref<LogGroup>& group, const Engine::EngineObject& context, const String& text,
                                    const Args&... args) const {
    Log::LogImpl(group, Level, Log::Compose(text, args...), &context);
}

/// Channels that write straight to the engine's log.
class LogSpecial {
public:
    LogSpecial() = delete;

    static void Loading(std::string_view message) { Write(message); }
    static void AssetPool(std::string_view message) { Write(message); }
    static void RuntimeEntities(std::string_view message) { Write(message); }
    static void Pooling(std::string_view message) { Write(message); }
    static void Caching(std::string_view message) { Write(message); }

private:
    static void Write(std::string_view message);
};

}  // namespace Brask
