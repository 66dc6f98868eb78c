#pragma once

#include "contracts/services/i_client_logger_service.h"
#include "foundation/service_context.h"
#include "services/account/telemetry/session_sender.h"

namespace Brask {

/// Uploads each record of a file as a request of its own. The file goes when all have had their outcome; those that
/// failed are then logged again.
class ClientLoggerSessionSender final : public SessionSender {
public:
    ClientLoggerSessionSender(IServiceContext& services, Ref<SessionLogger> queue)
        : SessionSender(std::move(queue)), m_services(&services) {}

private:
    struct Batch;

    /// Sends all that is archived.
    void OnStarted() override;
    void Upload(const Ref<Session>& session) override;
    void HTTPSessionDone(Batch& batch);

    WeakRef<IServiceContext> m_services;
};

/// It is off until a client configuration arrives, and logs the traffic statistics at each one.
class ClientLoggerService final : public IClientLoggerService {
public:
    explicit ClientLoggerService(IServiceContext& services);

    using IClientLoggerService::Log;
    void Log(LogLevel logLevel, OperationErrorCode errorCode, const String& errorString) override;
    void Log(LogLevel logLevel, const Ref<ErrorInfo>& errorInfo) override;
    void Log(const Ref<ClientLoggerRequestData>& data) override;
    void RefreshUsageSharingConsent() override;
    /// Only with the feature "LogNetStats".
    void LogNetStats();

private:
    void OnClientConfigUpdated();
    void AddStandardEntries(ClientLoggerRequestData& record) const;
    void LogMessagePersistent(const Ref<ClientLoggerRequestData>& record);
    void LogMessageImmediate(const Ref<ClientLoggerRequestData>& record);

    WeakRef<IServiceContext> m_services;
    Ref<SessionLogger> m_queue = Make<SessionLogger>();
    Ref<ClientLoggerSessionSender> m_logSender;
    bool m_persistErrors = false;
};

}  // namespace Brask
