/*
 * Passes each answer of the game server through a chain of handlers before the caller's callback
 * hears of it. `Create` ties a chain to a new request and tracks it; the answer then comes to
 * `OnResponseCallback`, which runs the handlers, ends the tracking and calls back if the verdict
 * allows. The tracked requests and the verdicts set for path prefixes are global state, shared by
 * all chains.
 */
#include "network/http/game_server_request.h"

#include "contracts/ui/i_localization_service.h"
#include "core/global.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/http_request_utils.h"
#include "network/http/response_handlers.h"

namespace Brask {

namespace {

using Engine::HttpRequest;
using Engine::HttpResponse;

struct TrackedRequests {
    Set<Ref<HttpRequest>> ActiveRequests;
    Set<Ref<HttpRequest>> ExpiredRequests;
};

using Tracked = Global<TrackedRequests>;
using CustomExclusions = Global<Map<String, HandlerResult>, GameServerRequest>;

}  // namespace

void GameServerRequestTracker::AddRequest(const Ref<HttpRequest>& request) {
    Tracked::Get().ActiveRequests.Add(request);
}

// Clears both sets, because the request may have been moved to the expired one while it was under
// way.
void GameServerRequestTracker::RemoveRequest(const Ref<HttpRequest>& request) {
    Tracked::Get().ActiveRequests.Remove(request);
    Tracked::Get().ExpiredRequests.Remove(request);
}

bool GameServerRequestTracker::IsRequestExpired(const Ref<HttpRequest>& request) {
    return Tracked::Get().ExpiredRequests.Contains(request);
}

// Only marks the requests and cancels nothing. One added afterwards is not expired.
void GameServerRequestTracker::ExpireAllActiveRequests() {
    TrackedRequests& tracked = Tracked::Get();
    for (const auto& request : tracked.ActiveRequests) tracked.ExpiredRequests.Add(request);
    tracked.ActiveRequests.Clear();
}

Ref<HttpRequest> GameServerRequest::Create(IServiceContext& services, String url, Engine::HttpMethod methodType,
                                           HttpRequest::Callback callback) {
    const auto chain = Make<GameServerRequest>(services, std::move(callback));
    // The strong binding keeps the chain alive until the answer, as the local reference ends with
    // this function.
    auto request =
        Make<HttpRequest>(std::move(url), methodType, BindStrong(chain.Get(), &GameServerRequest::OnResponseCallback));
    // Tracking starts before sending, so a request still waiting to be sent can expire too.
    GameServerRequestTracker::AddRequest(request);
    return request;
}

void GameServerRequest::AddCustomErrorHandlerResult(const String& url, HandlerResult result) {
    CustomExclusions::Get().Set(url, result);
}

void GameServerRequest::RemoveCustomErrorHandlerResult(const String& url) {
    CustomExclusions::Get().Remove(url);
}

// The stored keys are compared as prefixes: `/a/` covers `/a/b`. Where prefixes overlap, the first
// in the map's order wins, not the longest.
std::optional<HandlerResult> GameServerRequest::GetErrorHandlerResultForPath(std::string_view localPath) {
    for (const auto& [prefix, result] : CustomExclusions::Get()) {
        if (localPath.starts_with(prefix.View())) return result;
    }
    return std::nullopt;
}

// The order matters: the first verdict other than `Continue` ends the chain, so the version
// handler sees only answers that the other two let through.
GameServerRequest::GameServerRequest(IServiceContext& services, HttpRequest::Callback callback)
    : m_handlers{Make<MaintenanceModeHandler>(services), Make<UnauthorizedHandler>(services),
                 Make<VersionHeaderHandler>(services)},
      m_services(&services),
      m_callback(std::move(callback)) {}

void GameServerRequest::OnResponseCallback(const Ref<HttpRequest>& request, const Ref<HttpResponse>& response) {
    // An answer may outlive the application state that asked for it.
    const HandlerResult result = m_services ? HandleRequest(request, response) : HandlerResult::CancelRequest;
    // Runs after the handlers, so they can still ask `IsRequestExpired`, and whatever the verdict,
    // so that no answered request stays in the sets.
    GameServerRequestTracker::RemoveRequest(request);
    if (result == HandlerResult::Continue || result == HandlerResult::SucceedWithError) m_callback(request, response);
}

HandlerResult GameServerRequest::HandleRequest(const Ref<HttpRequest>& request, const Ref<HttpResponse>& response) {
    // Without a response there is nothing to inspect; the caller gets the null response and must
    // deal with it.
    if (!response) return HandlerResult::Continue;
    for (const auto& handler : m_handlers) {
        try {
            const HandlerResult result = handler->Handle(request, *response);
            if (result != HandlerResult::Continue) return result;
        } catch (const std::exception&) {
            // A handler that throws ends the chain: the error is raised and the request's callback
            // is not called.
            HandleGenericServerError(request, *handler);
            return HandlerResult::DoNotContinue;
        }
    }
    return HandlerResult::Continue;
}

// Must be called from within a catch block, since `std::current_exception` supplies the cause.
void GameServerRequest::HandleGenericServerError(const Ref<HttpRequest>& request,
                                                 const IServerResponseHandler& handler) {
    const Error error(fmt::format("Error in handler {} on url {}", TypeName(typeid(handler)),
                                  HTTPRequestUtils::UrlForDisplay(request->Url())),
                      std::current_exception());
    const String description = m_services->GetProvider<ILocalizationService>()->Translate(SERVER_HANDLER_ERROR_MSG);
    m_services->GetProvider<IErrorHandlerService>()->HandleError(
        Make<RestErrorInfo>(RestInfoErrorType::ServerError, description, request, ErrorPriority::Rest,
                            Make<CaughtException>(error), HTTPRequestUtils::MayLogFailureToServer(*request)));
}

}  // namespace Brask
