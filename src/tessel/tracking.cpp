#include "tessel/tracking.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "tessel/entry_table.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

Failure LogFromGame(Tracking& tracking, const String& text) {
    const auto event = text.Size() < Tracking::MAX_FILE_SIZE ? TryParseJson(text) : std::nullopt;
    if (!event || !event->is_object()) return Fail(SdkError::InvalidArgument, "An event must be a small JSON object.");
    tracking.Log(*event);
    return nullptr;
}

}  // namespace

Tracking::Tracking(Runtime& runtime) : m_runtime(runtime), m_sessionId(NewGuid()) {}

Tracking::~Tracking() {
    if (m_tracker) CatchAndLog("Ending the tracking session", [this] { Log("boot_end", {{"end_reason", "normal"}}); });
}

void Tracking::Log(const Json& event) {
    if (!m_isEnabled) return;
    Tell(TrackerCall::LogEvent, PrintJson(event));
    Store(event);
}

void Tracking::Log(std::string_view name, Json parameters) {
    parameters["core"] = {{"en", name}};
    Log(parameters);
}

void Tracking::SetTracker(Reply<int32_t, Text> tracker) {
    m_tracker = std::move(tracker);
    Log("boot_start", {{"status", "success"}, {"source", "normal"}});
}

void Tracking::SetEnabled(bool isEnabled) {
    m_isEnabled = isEnabled;
    Tell(TrackerCall::SetEnable, isEnabled ? "1" : "0");
}

void Tracking::SetPostEnabled(bool isEnabled) {
    m_isPostEnabled = isEnabled;
    Tell(TrackerCall::SetPostEnable, isEnabled ? "1" : "0");
}

void Tracking::Tell(TrackerCall call, String data) {
    if (!m_tracker) return;
    m_runtime.Post(
        [tracker = m_tracker, call, data = std::move(data)] { tracker(static_cast<int32_t>(call), data.CStr()); });
}

void Tracking::Store(const Json& event) {
    const String line =
        PrintJson({{"time", Clock::UtcNow().ToString("o")}, {"session", m_sessionId}, {"event", event}}) + '\n';
    const Path file = m_runtime.Folder() / "tracking.log";
    if (FileExists(file) && FileSize(file) + std::ssize(line.Str()) > MAX_FILE_SIZE) {
        MoveFile(file, m_runtime.Folder() / "tracking.1.log");
    }
    AppendToFile(file, line);
}

void AddTrackingEntries(EntryTable& table) {
    const auto logEvent = [](Tracking& tracking, Text event) { return LogFromGame(tracking, event); };
    table.AddFor<Tracking>(TesselBridge_TrackingService_logEvent, logEvent);
    table.AddFor<Tracking>(TesselBridge_TrackingService_logFTEvent, logEvent);

    const auto sessionId = [](Tracking& tracking) { return tracking.SessionId(); };
    table.AddFor<Tracking>(TesselBridge_TrackingService_getSessionId, sessionId);
    table.AddFor<Tracking>(TesselBridge_TrackingService_getGameSessionId, sessionId);

    table.AddFor<Tracking>(TesselBridge_TrackingService_isEnabled,
                           [](Tracking& tracking) { return tracking.IsEnabled(); });
    table.AddFor<Tracking>(TesselBridge_TrackingService_setEnable,
                           [](Tracking& tracking, Bool32 enable) { tracking.SetEnabled(enable != 0); });
    table.AddFor<Tracking>(TesselBridge_TrackingService_isPostEnabled,
                           [](Tracking& tracking) { return tracking.IsPostEnabled(); });
    table.AddFor<Tracking>(TesselBridge_TrackingService_setPostEnable,
                           [](Tracking& tracking, Bool32 enable) { tracking.SetPostEnabled(enable != 0); });
    table.AddFor<Tracking>(
        TesselBridge_TrackingService_setEngineCallback,
        [](Tracking& tracking, auto tracker, CallbackData data) { tracking.SetTracker({tracker, data}); });
}

}  // namespace Brask::Tessel
