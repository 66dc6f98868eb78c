/*
 * Judges answers from the game server by their status code and minimum-version headers, and
 * reports refusals through the error handler service. Each handler returns `Continue` for an
 * answer that it has no quarrel with, and otherwise a verdict on the request. The version check
 * does not look at the status, so a 503 or 401 without version headers would be reported as a
 * server error if that check saw it first. The handlers hold no state beyond the weak link to the
 * services, which they look up at each use.
 */
#include "network/http/response_handlers.h"

#include "components/messages/session.h"
#include "contracts/app/i_engine_application.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/http_request_utils.h"
#include "network/stomp/stomp_utils.h"

namespace Brask {

using Engine::HttpRequest;
using Engine::HttpResponse;

ServerResponseHandler::ServerResponseHandler(IServiceContext& services) : m_services(&services) {}

// Takes a text id and translates it here, whereas `RaiseError` takes finished text.
void ServerResponseHandler::RaiseNotice(RestInfoErrorType type, std::string_view textId,
                                        const Ref<HttpRequest>& request) const {
    m_services->GetProvider<IErrorHandlerService>()->HandleError(
        ClientLoggerRequestData::LogLevelEnum::INFO,
        Make<RestErrorInfo>(type, Translate(textId), request, ErrorPriority::Rest, nullptr, false));
}

// The caller translates the description first. The request must not be null, as it is dereferenced
// to decide whether the failure may be logged to the server.
void ServerResponseHandler::RaiseError(RestInfoErrorType type, String description, const Ref<HttpRequest>& request,
                                       Ref<Object> extraData) const {
    m_services->GetProvider<IErrorHandlerService>()->HandleError(
        Make<RestErrorInfo>(type, std::move(description), request, ErrorPriority::Rest, std::move(extraData),
                            HTTPRequestUtils::MayLogFailureToServer(*request)));
}

String ServerResponseHandler::Translate(std::string_view textId) const {
    return m_services->GetProvider<ILocalizationService>()->Translate(textId);
}

HandlerResult MaintenanceModeHandler::Handle(const Ref<HttpRequest>& request, const HttpResponse& response) {
    if (response.StatusCode != 503) return HandlerResult::Continue;
    RaiseNotice(RestInfoErrorType::MaintenanceMode, MAINTENANCE_MESSAGE, request);
    return HandlerResult::CancelRequest;
}

HandlerResult UnauthorizedHandler::Handle(const Ref<HttpRequest>& request, const HttpResponse& response) {
    if (response.StatusCode != 401) return HandlerResult::Continue;
    // A late 401 for a replaced session raises no error, since it says nothing about the session
    // now in use. The verdict is the same either way.
    if (!IsExpiredRequest(request)) {
        // The server answered, and turned the session down: the player's box says so, in the player's words. The
        // request and where it went are for the server's log alone.
        const Error refused("Error establishing HTTP connection. " +
                            HTTPRequestUtils::UrlForDisplay(request->Url()).Str());
        RaiseError(RestInfoErrorType::FailedToConnect, Translate(SESSION_ENDED_MESSAGE), request,
                   Make<CaughtException>(refused));
    }
    return HandlerResult::DoNotContinue;
}

// Compares the session id that the request carried with the current one. Sent under "A" while "A"
// is still current, the refusal is real and the result is false; if "B" or no session is current,
// the request tracker decides. Without an id there is nothing to compare, so the refusal counts as
// real.
bool UnauthorizedHandler::IsExpiredRequest(const Ref<HttpRequest>& request) const {
    const String sentSessionId = request->GetFirstHeaderValue(StompHeaders::AUTHORIZATION);
    if (sentSessionId.IsNullOrEmpty()) return false;
    const auto session = m_services->GetProvider<IAuthService>()->CurrentSession();
    if (session && session->Id == sentSessionId) return false;
    return GameServerRequestTracker::IsRequestExpired(request);
}

// Every platform but the iPhone gets the Android header.
const char* VersionHeaderHandler::MinimumVersionHeader(const IServiceContext& services) {
    const bool isIPhone =
        services.GetProvider<IEngineApplication>()->Platform() == Engine::RuntimePlatform::IPhonePlayer;
    return isIPhone ? HEADER_PROPERTY_MINIMUM_VERSION_IOS : HEADER_PROPERTY_MINIMUM_VERSION_ANDROID;
}

HandlerResult VersionHeaderHandler::GetErrorHandlerResultForPath(std::string_view localPath) {
    static constexpr std::pair<std::string_view, HandlerResult> Exclusions[] = {
        {EXCLUDED_PATH_CONFIG, HandlerResult::SucceedWithError},
        {EXCLUDED_PATH_PING, HandlerResult::SucceedWithError},
        {EXCLUDED_PATH_CLIENT_DATA_LOCATION, HandlerResult::Continue},
        {EXCLUDED_PATH_ASSET_MANIFEST, HandlerResult::Continue},
        {EXCLUDED_PATH_CLIENT_LOGGER, HandlerResult::Continue},
        {EXCLUDED_PATH_TELEMETRY, HandlerResult::Continue},
    };
    // A verdict registered for the path in `GameServerRequest` wins over the table.
    if (const auto custom = GameServerRequest::GetErrorHandlerResultForPath(localPath)) return *custom;
    for (const auto& [prefix, result] : Exclusions) {
        // Matches by prefix, so "/config/x" gets the verdict of "/config".
        if (localPath.starts_with(prefix)) return result;
    }
    return HandlerResult::CancelRequest;
}

HandlerResult VersionHeaderHandler::Handle(const Ref<HttpRequest>& request, const HttpResponse& response) {
    // Only an answer with neither header is a server error. One that names just the other
    // platform's minimum gets past this test and throws below.
    if (response.GetFirstHeaderValue(HEADER_PROPERTY_MINIMUM_VERSION_IOS).IsNullOrEmpty() &&
        response.GetFirstHeaderValue(HEADER_PROPERTY_MINIMUM_VERSION_ANDROID).IsNullOrEmpty()) {
        RaiseError(RestInfoErrorType::ServerError, Translate(GameServerRequest::SERVER_HANDLER_ERROR_MSG), request);
        return HandlerResult::DoNotContinue;
    }
    const String minimum = response.GetFirstHeaderValue(MinimumVersionHeader(*m_services.Lock()));
    if (minimum.IsNullOrEmpty()) throw FormatError("The answer has no minimum version for this platform");
    const VersionNumber required(minimum);

    // Paths with `Continue` are let through only here, so even they need the header. With a
    // minimum of 2.5.0, client 2.5.0 passes everywhere. Client 2.4.9 passes on "/telemetry/", gets
    // a notice and `SucceedWithError` on "/config", and a notice and `CancelRequest` on a path
    // with no entry.
    const HandlerResult pathResult = GetErrorHandlerResultForPath(HTTPRequestUtils::LocalPath(request->CurrentUrl()));
    if (pathResult == HandlerResult::Continue ||
        m_services->GetProvider<IGameVersionManager>()->CurrentVersion() >= required) {
        return HandlerResult::Continue;
    }
    RaiseNotice(RestInfoErrorType::MinimumVersionNotMet, MINIMUM_CLIENT_VERSION_MESSAGE, request);
    return pathResult;
}

}  // namespace Brask
