#pragma once

#include "components/messages/client_config.h"
#include "foundation/operation.h"

namespace Brask {

class ErrorInfo;

/// Sends diagnostic records to the game server, at once or by way of a queue on the device. Records are dropped unless
/// the configuration enables it and the player consents.
class IClientLoggerService : public virtual Object {
public:
    using LogLevel = ClientLoggerRequestData::LogLevelEnum;

    virtual void Log(LogLevel logLevel, OperationErrorCode errorCode, const String& errorString) = 0;
    void Log(const Ref<ErrorInfo>& info) { Log(LogLevel::ERROR, info); }
    virtual void Log(LogLevel logLevel, const Ref<ErrorInfo>& errorInfo) = 0;
    virtual void Log(const Ref<ClientLoggerRequestData>& data) = 0;
    /// Switches the upload by the player's consent at once, rather than at the next configuration.
    virtual void RefreshUsageSharingConsent() {}
};

}  // namespace Brask
