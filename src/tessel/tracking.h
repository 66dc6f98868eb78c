#pragma once

#include "core/json.h"
#include "tessel/runtime.h"

namespace Brask::Tessel {

/// Keeps tracking events in "tracking.log", one JSON object a line; nothing leaves the machine. A full file replaces
/// "tracking.1.log", so the two together stay bounded.
class Tracking {
public:
    static constexpr int64_t MAX_FILE_SIZE = 512 * 1024;

    explicit Tracking(Runtime& runtime);
    ~Tracking();

    /// Stores an event and hands it to the game's tracker, while tracking is enabled.
    void Log(const Json& event);
    /// One of the SDK's own events.
    void Log(std::string_view name, Json parameters);

    /// Opens the boot session, now that somebody hears of it.
    void SetTracker(Reply<int32_t, Text> tracker);
    const String& SessionId() const { return m_sessionId; }
    bool IsEnabled() const { return m_isEnabled; }
    void SetEnabled(bool isEnabled);
    bool IsPostEnabled() const { return m_isPostEnabled; }
    void SetPostEnabled(bool isEnabled);

private:
    enum class TrackerCall : int32_t { LogEvent, SetEnable, SetPostEnable };

    void Tell(TrackerCall call, String data);
    void Store(const Json& event);

    Runtime& m_runtime;
    String m_sessionId;
    Reply<int32_t, Text> m_tracker;
    bool m_isEnabled = true;
    bool m_isPostEnabled = false;
};

}  // namespace Brask::Tessel
