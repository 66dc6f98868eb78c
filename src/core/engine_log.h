#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

BRASK_ENUM(LogType, Error, Assert, Warning, Log, Exception);

/// The lowest log: standard error, and an event for whoever keeps or uploads messages. Any thread.
class EngineLog {
public:
    /// Called on the thread that logged. What a listener logs itself is printed but not passed on.
    using Listener = Delegate<void(const String& message, LogType type)>;

    EngineLog() = delete;

    static void Write(LogType type, std::string_view message);
    static void Info(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Exception(const std::exception& error, std::string_view where = {});

    static void AddListener(Listener listener);
    static void RemoveListener(const Listener& listener);
    /// Whether messages go to standard error; they do by default.
    static void SetPrinting(bool isPrinting);
};

/// Runs `work`; logs what it throws, and tells whether it ran to its end.
template <class Work>
bool CatchAndLog(std::string_view where, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        EngineLog::Exception(error, where);
        return false;
    }
}

}  // namespace Brask
