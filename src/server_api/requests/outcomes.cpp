/*
 * Wraps error callbacks with the HTTP service's default failure handling, and fails watched
 * requests whose handlers were released.
 */
#include "server_api/requests/outcomes.h"

#include "network/http/i_http_request_service.h"

namespace Brask {

RequestCallback ReportFailure(IServiceProvider& services, RequestCallback callback) {
    // Held weakly because the callback may outlive the HTTP service; the default handling is then
    // skipped, but `callback` still runs.
    return [http = WeakRef(services.GetProvider<IHTTPRequestService>()),
            callback](const Ref<Engine::HttpRequest>& request) {
        if (http) http->DefaultRequestFailedHandler(request);
        callback(request);
    };
}

void RequestWatch::FailDroppedRequests() {
    // Moving the list out first lets an error callback start a new request, which appends to
    // `m_outcomes`, without disturbing this loop.
    for (const auto& outcome : std::exchange(m_outcomes, {})) {
        // The handlers of a request share its outcome. At a count of 2 or more something besides
        // this list still holds it, so an answer may come; at 1 none can.
        if (outcome->RefCount() > 1) {
            m_outcomes.push_back(outcome);
        } else {
            CatchAndLog("a request's error callback", [&] { outcome->Fail(); });
        }
    }
}

}  // namespace Brask
