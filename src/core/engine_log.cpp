/*
 * Prints messages to standard error and passes them to the registered listeners on the thread that
 * logged. One mutex guards the listener list, and a thread-local flag keeps a listener's own
 * logging from being passed on again.
 */
#include "core/engine_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/containers.h"
#include "core/global.h"

namespace Brask {
namespace {

std::mutex g_mutex;
std::atomic<bool> g_isPrinting = true;
thread_local bool t_isNotifying = false;

using Listeners = Global<std::vector<EngineLog::Listener>, EngineLog>;

// Returns a copy so that no lock is held while listeners run. A listener can therefore add or
// remove listeners, which takes the same non-recursive mutex.
std::vector<EngineLog::Listener> SnapshotListeners() {
    std::scoped_lock lock(g_mutex);
    auto* listeners = Listeners::TryGet();
    return listeners ? *listeners : std::vector<EngineLog::Listener>();
}

}  // namespace

void EngineLog::Write(LogType type, std::string_view message) {
    if (g_isPrinting) {
        const std::string line = fmt::format("{}{}\n", type == LogType::Log ? "" : EnumName(type) + ": ", message);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    // Exceptions that `CatchAndLog` reports from a listener also arrive here with the flag set, so
    // a failing listener cannot recurse without end.
    if (std::exchange(t_isNotifying, true)) return;
    for (const Listener& listener : SnapshotListeners())
        CatchAndLog("a log listener", [&] { listener(message, type); });
    t_isNotifying = false;
}

void EngineLog::Exception(const std::exception& error, std::string_view where) {
    Write(LogType::Exception, DescribeError(error) + (where.empty() ? "" : fmt::format(" (in {})", where)));
}

void EngineLog::AddListener(Listener listener) {
    auto& listeners = Listeners::Get();
    std::scoped_lock lock(g_mutex);
    listeners.push_back(std::move(listener));
}

void EngineLog::RemoveListener(const Listener& listener) {
    std::scoped_lock lock(g_mutex);
    if (auto* listeners = Listeners::TryGet()) RemoveFirst(*listeners, listener);
}

void EngineLog::SetPrinting(bool isPrinting) {
    g_isPrinting = isPrinting;
}

}  // namespace Brask
