/*
 * Builds the error objects for content loads, REST requests, the push channel and capacity
 * notices, and writes their log text. `ToString` starts an empty string and hands it to the
 * virtual `BuildString`, where the REST and WebSocket errors let the base write first and then
 * append their own facts. Capacity notices leave priority and description at their defaults and
 * derive localization ids from enum names instead. `IsUserFacingServerError` later reads the
 * stored error type back to choose between maintenance, a forced update and neither.
 */
#include "network/errors/error_info.h"

#include "core/format.h"
#include "engine/net/http.h"
#include "foundation/operation.h"
#include "states/state_event.h"

namespace Brask {

namespace {

void AppendLine(String& text, std::string_view line) {
    text += line;
    text += '\n';
}

// Fills the pattern with the lower-cased enum names, so `Sector` with `SystemCapacityNearing`
// gives `txt_sector_systemcapacitynearing_title`. Renaming an enumerator therefore changes the id
// that is looked up.
template <class First, class Second>
String CapacityTextId(const char* pattern, First first, Second second) {
    return Format(pattern, ToLower(EnumName(first)), ToLower(EnumName(second)));
}

}  // namespace

ErrorInfo::ErrorInfo(Brask::ErrorPriority priority, String description, Ref<Object> extraData, bool logToServer)
    : ErrorPriority(priority),
      Description(std::move(description)),
      ExtraData(std::move(extraData)),
      m_logToServer(logToServer) {}

String ErrorInfo::ToString() const {
    String text;
    BuildString(text);
    return text;
}

void ErrorInfo::BuildString(String& text) const {
    AppendLine(text, String("Error: ") + EnumName(ErrorPriority));
    // Ends only the base part: an override still appends its own section after an error without
    // extra data.
    if (!ExtraData) return;
    AppendLine(text, "Extra Data: ");
    AppendLine(text, ExtraData->ToString());
}

// A code without a case of its own becomes `Fatal`, the highest priority, so a new code that
// should rank lower needs a case here.
ErrorPriority DlcErrorInfo::ErrorTypeFromOperationErrorCode(OperationErrorCode code) {
    switch (code) {
        case OperationErrorCode::Network: return Brask::ErrorPriority::DlcOperation;
        case OperationErrorCode::AssetDbCorrupted: return Brask::ErrorPriority::AssetDbCorrupted;
        case OperationErrorCode::FollowUp: return Brask::ErrorPriority::FollowUp;
        default: return Brask::ErrorPriority::Fatal;
    }
}

DlcErrorInfo::DlcErrorInfo(OperationErrorCode errorCode, String description)
    : ErrorInfo(ErrorTypeFromOperationErrorCode(errorCode), std::move(description), nullptr, true) {}

// The exception must not be null, since it is read before the body runs. Only a null description
// falls back to its message; an empty one stays empty.
DlcErrorInfo::DlcErrorInfo(const Ref<OperationException>& exception, String description)
    : DlcErrorInfo(exception->OperationErrorCode, description.IsNull() ? String(exception->Message()) : description) {
    // The constructor delegated to passes no extra data, so the exception is attached afterwards.
    ExtraData = exception;
}

// A 503 answer reads like `ServerError: 503 Service Unavailable (request abc)`.
String RestInfo::ToString() const {
    return fmt::format("{}: {} {} (request {})", EnumName(ErrorType), Status, Contents, RequestId);
}

RestErrorInfo::RestErrorInfo(RestInfoErrorType errorType, const Ref<Engine::HttpRequest>& request)
    : RestErrorInfo(errorType, DefaultDescription, request) {}

RestErrorInfo::RestErrorInfo(RestInfoErrorType errorType, String description, const Ref<Engine::HttpRequest>& request,
                             Brask::ErrorPriority priority, Ref<Object> extraData, bool logToServer)
    : ErrorInfo(priority, std::move(description), std::move(extraData), logToServer) {
    // `RestInfo` stays null here, which is why its readers test it first.
    if (!request) return;
    const auto& response = request->Response();
    // The facts are copied now, so a response that reaches the request later does not alter this
    // error.
    RestInfo = Make<Brask::RestInfo>(errorType, request->GetFirstHeaderValue("client-request-id"),
                                     response ? response->StatusCode : -1, response ? response->Message : "Not sent");
}

void RestErrorInfo::BuildString(String& text) const {
    ErrorInfo::BuildString(text);
    if (!RestInfo) return;
    AppendLine(text, "Rest Info: ");
    AppendLine(text, RestInfo->ToString());
}

WebSocketInfo::WebSocketInfo(std::vector<String> messageContents)
    : MessageContents(std::move(messageContents)), Description("Error message received from server") {}

// `ErrorType` keeps its default, `ErrorMessage`, so `Classify` sends an error built from server
// details to neither maintenance nor a forced update, whatever its exception type.
WebSocketInfo::WebSocketInfo(ExceptionType exceptionType, std::vector<String> messageContents, int operationCode)
    : MessageContents(std::move(messageContents)),
      ErrorExceptionType(exceptionType),
      ErrorOperationCode(operationCode) {}

String WebSocketInfo::ToString() const {
    String text;
    AppendLine(text, Description);
    for (const String& line : MessageContents) AppendLine(text, line);
    return text;
}

WebsocketErrorInfo::WebsocketErrorInfo(WebSocketErrorType type, String description, Ref<Object> extraData,
                                       bool logToServer)
    : ErrorInfo(Brask::ErrorPriority::Websocket, std::move(description), std::move(extraData), logToServer),
      WebSocketInfo(Make<Brask::WebSocketInfo>(type)) {}

WebsocketErrorInfo::WebsocketErrorInfo(ExceptionType exceptionType, int operationCode,
                                       std::vector<String> messageContents, Ref<Object> extraData)
    : ErrorInfo(Brask::ErrorPriority::Websocket, "Error message received from the server:\n", std::move(extraData),
                true),
      WebSocketInfo(Make<Brask::WebSocketInfo>(exceptionType, std::move(messageContents), operationCode)) {
    // The member is initialized after the base class, so its text can only be added to the
    // description in the body. The dialog thus shows the server's detail lines below the heading.
    Description += WebSocketInfo->ToString();
}

// `WebSocketInfo` needs no null test: both constructors create it and the reference is const.
void WebsocketErrorInfo::BuildString(String& text) const {
    ErrorInfo::BuildString(text);
    AppendLine(text, "WebSocket Info: ");
    AppendLine(text, WebSocketInfo->ToString());
}

SystemCapacityType ErrorUtil::EntityTypeFromString(std::string_view text) {
    if (text == "SpaceNode") return SystemCapacityType::SpaceNode;
    return text == "Sector" ? SystemCapacityType::Sector : SystemCapacityType::Galaxy;
}

SystemCapacityStatus ErrorUtil::CapacityStatusEnumFromString(std::string_view text) {
    if (text == "SystemCapacityNearing") return SystemCapacityStatus::SystemCapacityNearing;
    return text == "SystemCapacityReached" ? SystemCapacityStatus::SystemCapacityReached : SystemCapacityStatus::None;
}

// An unknown status is kept as `None` rather than refused, and the ids are then built from that
// name.
SystemCapacityInfo::SystemCapacityInfo(std::string_view capacityStatus, SystemCapacityType entityType)
    : CapacityType(entityType), CapacityStatus(ErrorUtil::CapacityStatusEnumFromString(capacityStatus)) {}

String SystemCapacityInfo::GetMsgtitle() const {
    return CapacityTextId(ErrorHandlerConstants::SYSTEM_CAPACITY_MSG_TITLE, CapacityType, CapacityStatus);
}

String SystemCapacityInfo::GetMsgBody() const {
    return CapacityTextId(ErrorHandlerConstants::SYSTEM_CAPACITY_MSG_BODY, CapacityType, CapacityStatus);
}

// The whole message is taken as the entity name: `Sector` gives `Sector`, while `Sector full`
// falls back to `Galaxy`. The message itself is not kept.
SystemCapacityStompInfo::SystemCapacityStompInfo(ExceptionType exceptionType, std::string_view errorMessage)
    : CapacityType(ErrorUtil::EntityTypeFromString(errorMessage)), ExceptionTypeFb(exceptionType) {}

// The exception type comes first in these ids and the capacity type second, whereas
// `SystemCapacityInfo` puts the capacity type first.
String SystemCapacityStompInfo::GetMsgtitle() const {
    return CapacityTextId(ErrorHandlerConstants::SYSTEM_CAPACITY_MSG_TITLE, ExceptionTypeFb, CapacityType);
}

String SystemCapacityStompInfo::GetMsgBody() const {
    return CapacityTextId(ErrorHandlerConstants::SYSTEM_CAPACITY_MSG_BODY, ExceptionTypeFb, CapacityType);
}

namespace {

// Serves both the REST and the WebSocket enum, which must therefore both keep enumerators with
// these two names. Any other type leaves both flags false, which converts to false as a whole.
template <class ErrorType>
UserFacingServerError Classify(ErrorType type) {
    return {.GoToMaintenance = type == ErrorType::MaintenanceMode,
            .GotoForceUpdate = type == ErrorType::MinimumVersionNotMet};
}

}  // namespace

UserFacingServerError IsUserFacingServerError(const Ref<StateEvent>& stateEvent) {
    const auto errorEvent = stateEvent.As<ErrorEvent>();
    if (!errorEvent) return {};
    if (const auto error = errorEvent->ErrorInfo.As<WebsocketErrorInfo>())
        return Classify(error->WebSocketInfo->ErrorType);
    // Unlike the WebSocket error, a REST error may carry no info, and then counts as nothing
    // special.
    if (const auto error = errorEvent->ErrorInfo.As<RestErrorInfo>(); error && error->RestInfo)
        return Classify(error->RestInfo->ErrorType);
    return {};
}

}  // namespace Brask
