#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/net/http.h"
#include "foundation/util/url_util.h"

namespace Brask {

/// In order; empty for none.
using NameValueCollection = UrlParameters;

/// The answer arrived and was accepted.
using OnRequestFinishedDelegate = Engine::HttpRequest::Callback;
/// The answer arrived with a status that is no success. The response may be null.
using OnRequestErrorDelegate = Engine::HttpRequest::Callback;
/// No answer arrived, or the request was given up while it waited for permission.
using OnRequestFailedDelegate = Delegate<void(const Ref<Engine::HttpRequest>&)>;

/// Sends REST requests to the game server, holding them while the network does not permit it.
///
/// `endPoint` is relative to the server's address. At most one callback runs, on the main thread; any may be empty.
class IHTTPRequestService : public virtual Object {
public:
    virtual void SendRequest(const String& endPoint, Engine::HttpMethod methodType,
                             const NameValueCollection& urlParams, const NameValueCollection& headers,
                             OnRequestFinishedDelegate finishedCallback, OnRequestErrorDelegate errorCallback,
                             OnRequestFailedDelegate failedCallback) = 0;
    /// A null `requestBody` sends the content type and no body.
    virtual void SendRequestWithBody(const String& endPoint, Engine::HttpMethod methodType,
                                     const NameValueCollection& urlParams, const NameValueCollection& headers,
                                     OnRequestFinishedDelegate finishedCallback, OnRequestErrorDelegate errorCallback,
                                     OnRequestFailedDelegate failedCallback,
                                     const nlohmann::ordered_json& requestBody) = 0;
    /// The text is sent unchanged, as JSON.
    virtual void SendRequestWithRawBody(const String& endPoint, Engine::HttpMethod methodType,
                                        const NameValueCollection& urlParams, const NameValueCollection& headers,
                                        OnRequestFinishedDelegate finishedCallback,
                                        OnRequestErrorDelegate errorCallback, OnRequestFailedDelegate failedCallback,
                                        const String& requestBody) = 0;

    /// What stands in for an empty `failedCallback`: tells the error handler that the network is down.
    virtual void DefaultRequestFailedHandler(const Ref<Engine::HttpRequest>& request) = 0;
};

}  // namespace Brask
