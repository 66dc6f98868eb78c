#pragma once

// The ways a test body ends, other than by returning. The runner maps the outermost one to a result:
//
//     throw Taf::TestTerminatedException("Stopped by the host");    // Cancelled
//     throw Taf::IgnoreException("Needs two devices");              // Ignored
//     throw Taf::TestFailedException("The base never loaded");      // Failure, as is anything else thrown
//
// `Taf::LogEvent` is the framework's view of one record of the game's log, which log monitoring reads.

#include <optional>

#include "core/delegate.h"
#include "core/error.h"
#include "core/string.h"
#include "foundation/logging/log.h"

namespace Brask::Taf {

/// The test asked to be ignored: the result is `Ignored`.
class IgnoreException : public Error {
public:
    IgnoreException() : Error("") {}
    using Error::Error;
};

/// The game side reported a failure, or a self test failed on purpose: the result is `Failure`.
class TestFailedException : public Error {
public:
    TestFailedException() : Error("") {}
    using Error::Error;
};

/// The test was stopped from outside: the result is `Cancelled`.
class TestTerminatedException : public Error {
public:
    TestTerminatedException() : Error("") {}
    using Error::Error;
};

/// An error that the game logged while a test ran: the result is `Failure`. Carries the logged stack trace in place of
/// the place where it was raised.
class LogErrorException : public Error {
public:
    LogErrorException(std::string message, String stackTrace)
        : Error(std::move(message)), m_stackTrace(std::move(stackTrace)) {}

    const String& StackTrace() const { return m_stackTrace; }

private:
    String m_stackTrace;
};

/// One record of the game's log, as log monitoring sees it. Levels keep the game log's numbers: 0 Assert,
/// 1 Exception, 2 Error, 3 Warning, 4 Info, 5 Debug, 6 Verbose.
class LogEvent {
public:
    static constexpr const char* StackTraceSeparator = Brask::LogEvent::StackTraceSeparator;

    explicit LogEvent(const Brask::LogEvent& record);

    int LogLevel() const { return m_level; }
    const String& Message() const { return m_message; }
    /// None when the record has no stack trace.
    const std::optional<String>& StackTrace() const { return m_stackTrace; }

private:
    int m_level;
    String m_message;
    std::optional<String> m_stackTrace;
};

/// The pause in the editor, which a device does not have: subscribers are accepted and never kept.
class TAFGame {
public:
    using PauseListener = Delegate<bool(const String& name, bool full)>;

    TAFGame() = delete;

    static void AddPauseInEditorListener(const PauseListener&) {}
    static void RemovePauseInEditorListener(const PauseListener&) {}
    static void ResumeFromPause() {}
};

}  // namespace Brask::Taf
