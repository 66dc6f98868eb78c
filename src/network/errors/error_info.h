#pragma once

#include <vector>

#include "components/enums.h"
#include "components/forward.h"
#include "components/instances/status_enums.h"
#include "core/enum.h"
#include "core/object.h"

namespace Brask {

namespace Engine {
class HttpRequest;
}
class OperationException;
enum class OperationErrorCode : int32_t;

/// A higher one replaces the dialog of a lower one. `FollowUp` never shows a dialog.
BRASK_ENUM(ErrorPriority, FollowUp, Tessel, NetworkDown, Websocket, Rest, DlcOperation, AssetDbCorrupted, ViewService,
           Boot, Fatal);

namespace ErrorHandlerConstants {
inline constexpr const char* GENERAL_ERROR_TITLE = "txt_general_error_title";
inline constexpr const char* SYSTEM_CAPACITY_MSG_TITLE = "txt_{0}_{1}_title";
inline constexpr const char* SYSTEM_CAPACITY_MSG_BODY = "txt_{0}_{1}_body";
}  // namespace ErrorHandlerConstants

/// A failure that the player may have to see; hand it to `IErrorHandlerService`.
class ErrorInfo : public Object {
public:
    /// Whether it also goes to the server's client log.
    bool LogToServer() const { return m_logToServer; }
    /// For logs. The description is no part of it.
    String ToString() const override;
    virtual void BuildString(String& text) const;

    Brask::ErrorPriority ErrorPriority = Brask::ErrorPriority::FollowUp;
    /// The text of the dialog, already translated.
    String Description;
    /// Where it came from: a `CaughtException`, an SDK error, a message. May be null.
    Ref<Object> ExtraData;
    /// Its cause passes by itself, as a server that does not answer comes back: the OK of its dialog leaves the player
    /// where they are rather than loading the game again, and `IErrorHandlerService::Withdraw` takes the dialog away.
    bool Passes = false;

protected:
    explicit ErrorInfo(bool logToServer = true) : m_logToServer(logToServer) {}
    ErrorInfo(Brask::ErrorPriority priority, String description, Ref<Object> extraData, bool logToServer);

private:
    bool m_logToServer;
};

/// An exception as the extra data of an error.
class CaughtException final : public Object {
public:
    explicit CaughtException(const std::exception& error) : Message(error.what()), m_text(DescribeError(error)) {}
    String ToString() const override { return m_text; }

    const String Message;

private:
    String m_text;
};

/// An error with nothing particular to its source.
class GenericErrorInfo final : public ErrorInfo {
public:
    GenericErrorInfo(Brask::ErrorPriority priority, String description, Ref<Object> extraData, bool logToServer)
        : ErrorInfo(priority, std::move(description), std::move(extraData), logToServer) {}
};

/// A failed content download or asset load.
class DlcErrorInfo final : public ErrorInfo {
public:
    static Brask::ErrorPriority ErrorTypeFromOperationErrorCode(OperationErrorCode code);

    DlcErrorInfo(OperationErrorCode errorCode, String description);
    /// A null description is the exception's message.
    explicit DlcErrorInfo(const Ref<OperationException>& exception, String description = {});
};

BRASK_ENUM(RestInfoErrorType, RequestFailed, ServerError, FailedToConnect, MaintenanceMode, MinimumVersionNotMet);

/// The facts of one REST exchange.
class RestInfo final : public Object {
public:
    RestInfo(RestInfoErrorType errorType, String requestId, int status, String contents)
        : RequestId(std::move(requestId)), Status(status), Contents(std::move(contents)), ErrorType(errorType) {}
    String ToString() const override;

    String RequestId;
    /// -1 without a response.
    int Status;
    /// The reason phrase, or "Not sent".
    String Contents;
    RestInfoErrorType ErrorType;
};

/// A REST request that failed or was refused.
class RestErrorInfo final : public ErrorInfo {
public:
    static constexpr const char* DefaultDescription = "Request returned an error response";

    RestErrorInfo(RestInfoErrorType errorType, const Ref<Engine::HttpRequest>& request);
    RestErrorInfo(RestInfoErrorType errorType, String description, const Ref<Engine::HttpRequest>& request,
                  Brask::ErrorPriority priority = Brask::ErrorPriority::Rest, Ref<Object> extraData = nullptr,
                  bool logToServer = true);
    void BuildString(String& text) const override;

    /// Null when no request was given.
    Ref<Brask::RestInfo> RestInfo;
};

BRASK_ENUM(WebSocketErrorType, FailedToSubscribe, FailedToUnsubscribe, ErrorMessage, FailedToParseMessage,
           FailedToConnect, MaintenanceMode, MinimumVersionNotMet);

/// The facts of one WebSocket failure.
class WebSocketInfo final : public Object {
public:
    explicit WebSocketInfo(WebSocketErrorType type, ExceptionType exceptionType = ExceptionType::General)
        : ErrorType(type), ErrorExceptionType(exceptionType) {}
    explicit WebSocketInfo(std::vector<String> messageContents);
    WebSocketInfo(ExceptionType exceptionType, std::vector<String> messageContents, int operationCode);
    String ToString() const override;

    /// The detail lines of a server's error message. The exception type and operation code are the server's too.
    std::vector<String> MessageContents;
    WebSocketErrorType ErrorType = WebSocketErrorType::ErrorMessage;
    ExceptionType ErrorExceptionType = ExceptionType::General;
    int ErrorOperationCode = 0;
    String Description;
};

/// A failure of the push channel, or an error message that came over it.
class WebsocketErrorInfo final : public ErrorInfo {
public:
    WebsocketErrorInfo(WebSocketErrorType type, String description, Ref<Object> extraData = nullptr,
                       bool logToServer = true);
    WebsocketErrorInfo(ExceptionType exceptionType, int operationCode, std::vector<String> messageContents,
                       Ref<Object> extraData);
    void BuildString(String& text) const override;

    const Ref<Brask::WebSocketInfo> WebSocketInfo;
};

/// Reads the server's capacity names, which match in exact case only.
namespace ErrorUtil {
/// `Galaxy` for any other text.
SystemCapacityType EntityTypeFromString(std::string_view text);
/// `None` for any other text.
SystemCapacityStatus CapacityStatusEnumFromString(std::string_view text);
}  // namespace ErrorUtil

/// A capacity notice that came as the outcome of a request.
class SystemCapacityInfo final : public ErrorInfo {
public:
    SystemCapacityInfo(std::string_view capacityStatus, SystemCapacityType entityType);
    // Both are localization ids.
    String GetMsgtitle() const;
    String GetMsgBody() const;

    SystemCapacityType CapacityType;
    SystemCapacityStatus CapacityStatus;
};

/// A capacity notice that came as a pushed error message.
class SystemCapacityStompInfo final : public ErrorInfo {
public:
    SystemCapacityStompInfo(ExceptionType exceptionType, std::string_view errorMessage);
    // Both are localization ids.
    String GetMsgtitle() const;
    String GetMsgBody() const;

    SystemCapacityType CapacityType;
    ExceptionType ExceptionTypeFb;
};

class StateEvent;

/// What a server error asks the client to show instead of a popup.
struct UserFacingServerError {
    explicit operator bool() const { return GoToMaintenance || GotoForceUpdate; }

    bool GoToMaintenance = false;
    bool GotoForceUpdate = false;
};

/// Whether the event carries a REST or WebSocket error that sends the player to maintenance or to a forced update.
UserFacingServerError IsUserFacingServerError(const Ref<StateEvent>& stateEvent);

}  // namespace Brask
