/*
 * Stores events in files on the device and turns each file into one upload. Forward stamps an
 * event, LogEvent appends it to the queue under the session id, and the delegate supplies the
 * prefix and context that begin a file. Upload later has BuildRequest read the file back and wrap
 * it in an envelope, and the answer decides whether the file goes or stays. FilePrefix is shared
 * by writer and reader: after a change to its key or versions, files already on the device no
 * longer match, and Upload deletes them.
 */
#include "services/account/telemetry/norland.h"

#include <bit>
#include <ctime>

#include "contracts/services/telemetry_types.h"
#include "core/global.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/time/server_time_util.h"
#include "network/http/i_http_request_service.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"

namespace Brask {
namespace {

using namespace TelemetryConstants;

struct FilePrefix {
    int32_t Key = NorlandSessionLoggerDelegate::HeaderKey;
    int32_t Version = 1;
    int32_t SecondVersion = 0;
    int32_t ContextSize = 0;
};
// The struct is copied to and from files as raw bytes, so it may have no padding and the host must
// be little-endian.
static_assert(sizeof(FilePrefix) == 16 && std::endian::native == std::endian::little);

String ServerTimestamp() {
    return ServerTimeUtil::Instance().ServerTime().ToString(TallyEvent::TimestampFormat);
}

/// A file's events, followed by the members of its context.
std::optional<Json> ReadContextWithEvents(const Path& path) {
    const Bytes file = FileExists(path) ? ReadFile(path) : Bytes();
    // A file of exactly 16 bytes has neither context nor events, and is refused too.
    if (file.size() <= sizeof(FilePrefix)) return std::nullopt;
    FilePrefix prefix;
    // Compares the first 12 bytes, the key and both versions, with a fresh prefix. ContextSize
    // varies from file to file and is read afterwards.
    if (std::memcmp(&prefix, file.data(), offsetof(FilePrefix, ContextSize)) != 0) return std::nullopt;
    std::memcpy(&prefix, file.data(), sizeof(prefix));

    const std::string_view text = AsText(file).substr(sizeof(prefix));
    // Keeps substr within the text, as a start past the end would throw. A 20-byte file has 4
    // bytes after the prefix, so a size of 5 is refused.
    if (prefix.ContextSize < 0 || static_cast<size_t>(prefix.ContextSize) > text.size()) return std::nullopt;
    const auto context = prefix.ContextSize ? TryParseJson(text.substr(0, prefix.ContextSize)) : Json();
    // Rows are stored without brackets, so adding them makes one array. A single row cut short
    // makes the parse fail, and the whole file is then unusable.
    const auto events = TryParseJson(fmt::format("[{}]", text.substr(prefix.ContextSize)));
    if (!context || !events) return std::nullopt;

    Json result;
    result[EVENTS] = *events;
    if (context->is_object()) result.update(*context);
    return result;
}

Json DescribeDevice() {
    using Environment = TesselBridge_ApplicationEnvironment;
    // Fills tzname, whose entry 0 is the zone's standard name, in summer too.
    tzset();
    return {{SYSTEM_VERSION, Environment::GetApplicationVersion()},
            {TIMEZONE, std::string(tzname[0])},
            {UNDERAGE_FLAG, TesselUtil::Instance().IsCoppaCompliant() ? "false" : "true"},
            {HARDWARE_ID, Environment::GetDeviceString()}};
}

}  // namespace

// For a context of 300 bytes the prefix ends in 2C 01 00 00, and the header is 316 bytes long.
Bytes NorlandSessionLoggerDelegate::GetHeader() const {
    const auto prefix = std::bit_cast<std::array<uint8_t, sizeof(FilePrefix)>>(
        FilePrefix{.ContextSize = static_cast<int32_t>(m_header.Size())});
    Bytes header(prefix.begin(), prefix.end());
    header.insert(header.end(), m_header.Str().begin(), m_header.Str().end());
    return header;
}

// Takes its step even if LogEvent then drops the event, so stored steps may have gaps. It refers
// to the event's own JSON, so the event must outlive it.
NorlandTelemetryEvent::NorlandTelemetryEvent(TelemetryEvent& event)
    : m_data(event.GetJson()),
      m_step(Global<int, NorlandTelemetryEvent>::Get()++),
      m_date(ServerTimeUtil::Instance().ServerTime()) {}

String NorlandTelemetryEvent::GetJsonString() {
    if (!std::exchange(m_updatedJSON, true)) {
        Json& core = m_data["core"];
        core["s"] = m_step;
        core["ts_event"] = m_date.ToString(TallyEvent::TimestampFormat);
    }
    return PrintJson(m_data);
}

void NorlandTelemetryEvent::ResetStepCounter() {
    Global<int, NorlandTelemetryEvent>::Get() = 0;
}

void NorlandForwardingTelemetryService::Forward(TelemetryEvent& event) {
    NorlandTelemetryEvent stamped(event);
    LogEvent(stamped);
}

void NorlandForwardingTelemetryService::LogEvent(NorlandTelemetryEvent& event) {
    if (!IsEnabled()) return;
    auto& controller = BraskTelemetryController::Instance();
    const auto queue = controller.GetPersistanceQueueForTelemetryType(NorlandTelemetryEvent::TelemetryType);
    if (!queue) return;
    // The open file begins with the old context, so it is closed and the next append starts one
    // with the new header.
    if (m_loggerDelegate->SetHeader(controller.GetGlobalTesselContext())) queue->ArchiveCurrentSession();
    const String sessionId = controller.GetSessionId();
    if (sessionId.IsNullOrEmpty()) return;
    queue->AppendLogForSession(sessionId, event.GetJsonString(), *m_loggerDelegate);
}

String NorlandSessionSender::BuildRequest(const Session& session) {
    const auto context = ReadContextWithEvents(session.GetFullPath());
    if (!context) return nullptr;
    const auto& keys = BraskTelemetryController::Instance().CustomKeys();
    const auto birthdate = TesselUtil::Instance().GetPlayerBirthdate();

    Json envelope;
    envelope[CONTEXTS] = Json::array({*context});
    if (const String* id = keys.Find(KIVODEVICEID)) envelope[DEVICE_ID_MAP][KIVO_DEVICE_ID] = *id;
    if (const String* language = keys.Find(LOCATION)) envelope[LOCATION] = *language;
    envelope[PLATFORM] = ANDROID;
    envelope[SDK_VERSION] = TesselBridge_Base::GetSdkVersion();
    envelope[TITLE_ID_TYPE] = SELL_ID;
    envelope[TAXONOMY_VERSION] = TWO_POINT_ZERO;
    envelope[EVENT_TYPE] = CLIENT;
    envelope[MAC] = TesselBridge_ApplicationEnvironment::GetMACAddress();
    envelope[TIMESTAMP_POST] = ServerTimestamp();
    envelope[GAME_BUILD_VERSION] = GameVersionManager::CurrentVersion().ToString();
    envelope[CUSTOM] = DescribeDevice();
    envelope[RELEASE_TYPE] = OTHER;
    envelope[GAME_TYPE] = ONLINE;
    // The key that the file was stored under, which may belong to an earlier run and differ from
    // the present SID.
    envelope[SID] = session.SessionKey;
    envelope[IS_IN_SESSION] = "true";
    envelope[IS_PLAYER_SPECIFIC] = "true";
    // Gives year and month without a leading zero: May 2001 becomes "2001-5".
    envelope[DATE_OF_BIRTH] = birthdate ? fmt::format("{}-{}", birthdate->Year(), birthdate->Month()) : "";
    if (const String* id = keys.Find(TITLE_ID)) envelope[TITLE_ID] = *id;
    return PrintJson(Json::array({envelope}));
}

void NorlandSessionSender::Upload(const Ref<Session>& session) {
    const String body = BuildRequest(*session);
    if (body.IsNull()) return m_queue->DeleteSession(session);
    const auto http = HTTPRequestService.Lock();
    // The file stays archived and the count is untouched, so a later attempt is not blocked.
    if (!http) return;

    // Each callback ends in onAnswer, which lowers the count again. If one did not, SendSession
    // would refuse every later file.
    ++m_sessionCount;
    const auto onAnswer = [self = Ref(this), session](const auto&, const Ref<Engine::HttpResponse>& response) {
        response && response->StatusCode == 200 ? self->SessionSendSuccess(session) : self->SessionSendFailed(session);
    };
    http->SendRequestWithRawBody(
        String("telemetry/") + UrlUtil::UrlEncode(session->SessionKey), Engine::HttpMethod::Post, {}, {}, onAnswer,
        onAnswer, [onAnswer](const Ref<Engine::HttpRequest>& request) { onAnswer(request, nullptr); }, body);
}

void NorlandSessionSender::SessionSendSuccess(const Ref<Session>& session) {
    m_queue->DeleteSession(session);
    --m_sessionCount;
}

void NorlandSessionSender::SessionSendFailed(const Ref<Session>&) {
    --m_sessionCount;
}

}  // namespace Brask
