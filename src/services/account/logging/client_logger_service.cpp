/*
 * Collects log records, completes them with the time, the session and the player, and passes them
 * on while logging is enabled and the player consents. Depending on the configuration a record
 * goes to the server at once or is appended to a file of the current telemetry session. The sender
 * later reads those files and uploads their records one by one, and gives the failed ones back to
 * the service's Log. The service and the sender share one queue, and a configuration update is
 * what switches the sender on or off.
 */
#include "services/account/logging/client_logger_service.h"

#include "components/messages/session.h"
#include "contracts/services/i_auth_service.h"
#include "core/crypto.h"
#include "foundation/time/time_util.h"
#include "network/connectivity/network_controller.h"
#include "network/errors/error_info.h"
#include "network/http/net_stats.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "server_api/endpoints/client_logger_endpoint.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"

namespace Brask {
namespace {

using Record = ClientLoggerRequestData;

class ClientLoggerSessionLoggerDelegate final : public ISessionLoggerDelegate {
public:
    // Must stay empty: Upload reads the whole file as the elements of a JSON array, and a header
    // would break the parsing.
    Bytes GetHeader() const override { return {}; }
};

Ref<Record> MakeRecord(Record::LogLevelEnum level, const String& message) {
    auto record = Make<Record>();
    record->LogLevel = level;
    record->Message = message;
    return record;
}

/// An entry that is there already stays.
void AddLogEntry(Record& record, const String& key, const String& text) {
    // Empty texts are left out, so a missing key means that there was nothing to tell. Because
    // TryAdd keeps what is there, a record that is logged again after a failed upload keeps the
    // time and the session it had at first.
    if (!text.IsNullOrEmpty()) record.LogEntries.TryAdd(key, text);
}

void AddLogEntriesFromErrorInfo(Record& record, const Ref<ErrorInfo>& error) {
    AddLogEntry(record, "errorType", EnumName(error->ErrorPriority));
    if (error->ExtraData) AddLogEntry(record, "errorExtraData", error->ExtraData->ToString());
    // The error may be of a derived kind; each cast gives null when it is not, and then its block
    // is skipped. A REST error can also come without its RestInfo.
    if (const auto rest = error.As<RestErrorInfo>(); rest && rest->RestInfo) {
        const RestInfo& info = *rest->RestInfo;
        AddLogEntry(record, "restRequestId", info.RequestId);
        AddLogEntry(record, "restRequestResult", fmt::format("{}: {}", info.Status, info.Contents));
    }
    if (const auto socket = error.As<WebsocketErrorInfo>()) {
        const WebSocketInfo& info = *socket->WebSocketInfo;
        AddLogEntry(record, "webSocketErrorType", EnumName(error->ErrorPriority));
        AddLogEntry(record, "webSocketErrorDescription", error->Description);
        AddLogEntry(record, "webSocketErrorExceptionType", EnumName(info.ErrorExceptionType));
        AddLogEntry(record, "webSocketErrorOperationCode", std::to_string(info.ErrorOperationCode));
        AddLogEntry(record, "webSocketMessageContents", Join(" ,", info.MessageContents));
    }
}

}  // namespace

// Shared by the callbacks of all requests made for one file. It lives until the last of them is
// released.
struct ClientLoggerSessionSender::Batch {
    Ref<Session> File;
    size_t Unanswered = 0;
    std::vector<Ref<Record>> Failed = {};
};

void ClientLoggerSessionSender::OnStarted() {
    // m_sessionCount counts the requests still without an outcome. While there are some, their
    // files are still in the queue, and going on would upload them a second time.
    if (m_sessionCount > 0) return;  // Switched off and on again before the answers came.
    // Works on a copy of the lists, since Upload may delete a session from the queue during the
    // loop.
    for (const auto& [key, sessions] : m_queue->GetCopyOfAllSessions()) {
        for (const auto& session : sessions) Upload(session);
    }
}

void ClientLoggerSessionSender::Upload(const Ref<Session>& session) {
    const Path& path = session->GetFullPath();
    std::vector<Ref<Record>> records;
    // The file holds the records without enclosing brackets, so they are added here to read it as
    // one array. A file that is missing, can't be parsed or holds no record is dropped, as it
    // would otherwise be tried again at each start.
    if (!FileExists(path) || !Serializer::TryDeserialize(fmt::format("[{}]", ReadTextFile(path)), records) ||
        records.empty()) {
        return m_queue->DeleteSession(session);
    }

    // The full number is set before the first request goes out. Counting up inside the loop would
    // let an early answer reach zero and delete the file while other records are still unsent.
    const auto batch = std::make_shared<Batch>(Batch{session, records.size()});
    for (const auto& record : records) {
        const auto onSent = [self = Ref(this), batch] { self->HTTPSessionDone(*batch); };
        // A failure is noted first and then counted as an outcome like a success, because the last
        // onSent reads the list of failures.
        const auto onFailed = [=](const auto&) {
            batch->Failed.push_back(record);
            onSent();
        };
        ++m_sessionCount;
        ClientLoggerEndpoint::LogMessageREST(*m_services.Lock(), record, onSent, onFailed, onFailed);
    }
}

void ClientLoggerSessionSender::HTTPSessionDone(Batch& batch) {
    --m_sessionCount;
    // With three records the first two outcomes bring the count to 2 and 1 and return here; the
    // third brings it to 0 and closes the batch.
    if (--batch.Unanswered > 0) return;
    if (const auto services = m_services.Lock()) {
        for (const auto& record : batch.Failed) {
            // Goes through the public Log, so the switch and the consent are checked again, and
            // the record takes whichever route is configured by now. A null element of the file's
            // array is skipped.
            if (record) services->GetProvider<IClientLoggerService>()->Log(record);
        }
    }
    m_queue->DeleteSession(batch.File);
}

// The sender is given m_queue in the initializer list, which works because m_queue is declared
// before m_logSender in the class. Keep that order.
ClientLoggerService::ClientLoggerService(IServiceContext& services)
    : m_services(&services), m_logSender(Make<ClientLoggerSessionSender>(services, m_queue)) {
    m_queue->InitializeWithRootFolder("clientlogger/");
    BraskClientConfig::Instance().OnConfigUpdate += Bind(this, &ClientLoggerService::OnClientConfigUpdated);
}

void ClientLoggerService::OnClientConfigUpdated() {
    const auto& config = BraskClientConfig::Instance();
    m_persistErrors = config.ClientLoggerPerisistence();
    // Without a configured size the queue keeps the limit it has.
    if (const auto size = config.ClientLoggerPersistentBufferSize()) m_queue->SetMaxLogSize(*size);
    m_logSender->SetTimeOut(config.ClientLoggerSenderTimeout());
    m_logSender->SetEnable(config.ClientLoggerEnabled() && HasUsageSharingConsent());
    // Comes last because Log drops records while the sender is disabled, and because the route
    // depends on m_persistErrors as set above.
    LogNetStats();
}

void ClientLoggerService::RefreshUsageSharingConsent() {
    // Nothing is lost by returning here: OnClientConfigUpdated reads the consent itself once a
    // configuration arrives.
    if (!BraskClientConfig::IsLoaded()) return;
    m_logSender->SetEnable(BraskClientConfig::Instance().ClientLoggerEnabled() && HasUsageSharingConsent());
}

void ClientLoggerService::Log(LogLevel logLevel, OperationErrorCode errorCode, const String& errorString) {
    // Wraps the code and the text in an ErrorInfo, so that both kinds of call share the path of
    // the overload below.
    Log(logLevel, Make<DlcErrorInfo>(Make<OperationException>(errorCode, errorString), errorString));
}

void ClientLoggerService::Log(LogLevel logLevel, const Ref<ErrorInfo>& errorInfo) {
    const String& description = errorInfo->Description;
    const auto record =
        MakeRecord(logLevel, description.IsNullOrEmpty() ? "An unknown error has occured." : description);
    AddLogEntriesFromErrorInfo(*record, errorInfo);
    Log(record);
}

void ClientLoggerService::Log(const Ref<Record>& data) {
    // The sender's switch holds the consent as it was at the last SetEnable. Asking again for each
    // record makes a withdrawal count even before RefreshUsageSharingConsent is called.
    if (!m_logSender->IsEnabled() || !HasUsageSharingConsent()) return;
    AddStandardEntries(*data);
    m_persistErrors ? LogMessagePersistent(data) : LogMessageImmediate(data);
}

void ClientLoggerService::LogNetStats() {
    if (!BraskClientConfig::Instance().IsFeatureEnabled(BraskClientConfig::FeatureLogNetStats, false)) return;
    const auto record = MakeRecord(LogLevel::INFO, "NetStats");
    const bool isWifi = NetworkController::Instance()->CurrentNetworkInfo().IsWifi();
    // The names follow the order of NetStats::Items, as both are read with the same index. On
    // wifi, index 1 gives the key "netstats_wifi_websocket".
    const std::array<const char*, NetStats::COUNT> channels = {"_dlc", "_websocket", "_http"};
    for (size_t i = 0; i < channels.size(); ++i) {
        const NetStats::Item& item = NetStats::Items()[i];
        AddLogEntry(*record, String(isWifi ? "netstats_wifi_" : "netstats_mobile_") + channels[i],
                    fmt::format(R"({{ "Uploaded" : "{}", "Downloaded" : "{}" }})", item.Uploaded, item.Downloaded));
    }
    Log(record);
}

void ClientLoggerService::AddStandardEntries(Record& record) const {
    AddLogEntry(record, "utcLogTime", TimeUtil::UtcTimeString());
    const auto auth = m_services->TryGetServiceProvider<IAuthService>();
    // Before a login there may be no auth service or no session; the record then goes out with the
    // time alone.
    if (const auto session = auth ? auth->CurrentSession() : nullptr) {
        // The id is a credential; its digest still tells the records of one session apart.
        AddLogEntry(record, "clientSessionId", ToHex(Sha256(AsBytes(session->Id))));
        AddLogEntry(record, "playerId", session->PlayerId);
    }
}

void ClientLoggerService::LogMessagePersistent(const Ref<Record>& record) {
    const String key = BraskTelemetryController::Instance().GetSessionId();
    // The telemetry session id names the file, so without one the record is not kept.
    if (key.IsNullOrEmpty()) return;
    m_queue->AppendLogForSession(key, PrintJson(ToJson(record)), *Make<ClientLoggerSessionLoggerDelegate>());
}

void ClientLoggerService::LogMessageImmediate(const Ref<Record>& record) {
    const auto services = m_services.Lock();
    const auto socket = services->TryGetServiceProvider<IWebsocketService>();
    // The open socket is preferred; REST serves when it can't log or is not connected. No
    // callbacks are passed on either route, so an immediate record is not logged again from here
    // if it fails.
    if (socket && socket->SupportsLogging() && socket->HasWebsocketConnection()) {
        ClientLoggerEndpoint::LogMessageSocket(*services, record);
    } else {
        ClientLoggerEndpoint::LogMessageREST(*services, record);
    }
}

}  // namespace Brask
