#pragma once

#include "components/messages/client_config.h"
#include "core/delegate.h"
#include "network/errors/error_info.h"

namespace Brask {

/// Where every failure that the player may have to see is raised. Main thread only.
class IErrorHandlerService : public virtual Object {
public:
    /// For a state that takes an error itself; a dialog sends its own.
    virtual void GenerateErrorTelemetry(const Ref<ErrorInfo>& info) = 0;
    void HandleError(const Ref<ErrorInfo>& info) { HandleError(ClientLoggerRequestData::LogLevelEnum::ERROR, info); }
    /// Logs the error if it asks for that, and offers it to the navigation and then to the active state. If neither
    /// takes it, it becomes the one error dialog next frame, unless one of at least its priority is showing.
    virtual void HandleError(ClientLoggerRequestData::LogLevelEnum level, const Ref<ErrorInfo>& info) = 0;
    /// The cause of an error raised before has passed, as when a lost server answers again: its dialog, while it is
    /// the one on show, goes without loading the game again, and one still to show does not come. The player stays
    /// where they are, with what they were doing.
    virtual void Withdraw(const Ref<ErrorInfo>& info) = 0;
    /// Whether a state took the `Restart` event.
    virtual bool BootflowRestart() = 0;
    /// Shows the notice of a `SystemCapacityInfo`, and ignores anything else.
    virtual void HandleSystemCapacity(const Ref<ErrorInfo>& info) = 0;

    /// The game server refused an order of the player's: an error frame that carries the server's update arrived.
    /// Raised by `HandleError` before the error is offered, for whoever waits on an order it sent; a frame does not
    /// say which order it answers.
    Event<> OrderRefused;
};

/// Reports attempts to use the WebSocket while it is down.
class IWebsocketErrorHandlerService : public virtual Object {
public:
    virtual void OnNotConnected(const String& identifier, const String& operationType, Action retryCallback) = 0;
};

}  // namespace Brask
