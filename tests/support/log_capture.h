#pragma once

#include <mutex>
#include <utility>

#include "core/engine_log.h"

namespace Brask {

/// Collects what reaches the engine log while it lives. Set BRASK_TEST_LOG=1 to see a test's log printed.
class LogCapture {
public:
    LogCapture() { EngineLog::AddListener(m_listener); }
    ~LogCapture() { EngineLog::RemoveListener(m_listener); }

    /// Listens again after `TearDownGlobals`, which forgets every listener. What was collected stays.
    void Reattach() {
        EngineLog::RemoveListener(m_listener);
        EngineLog::AddListener(m_listener);
    }

    /// How many messages hold the text.
    int Count(std::string_view part) const {
        std::scoped_lock lock(m_lines->Mutex);
        return std::ranges::count_if(m_lines->All, [&](const String& line) { return line.Contains(part); });
    }
    bool Contains(std::string_view part) const { return Count(part) > 0; }
    /// The errors, failed assertions and exceptions.
    std::vector<String> Errors() const {
        std::scoped_lock lock(m_lines->Mutex);
        return m_lines->Errors;
    }

    /// The errors, which are then forgotten: for a test whose case is an error that is logged.
    std::vector<String> TakeErrors() {
        std::scoped_lock lock(m_lines->Mutex);
        return std::exchange(m_lines->Errors, {});
    }

private:
    struct Lines {
        std::mutex Mutex;
        std::vector<String> All;
        std::vector<String> Errors;
    };

    std::shared_ptr<Lines> m_lines = std::make_shared<Lines>();
    EngineLog::Listener m_listener = [lines = m_lines](const String& message, LogType type) {
        std::scoped_lock lock(lines->Mutex);
        lines->All.push_back(message);
        if (type != LogType::Log && type != LogType::Warning) lines->Errors.push_back(message);
    };
};

}  // namespace Brask
