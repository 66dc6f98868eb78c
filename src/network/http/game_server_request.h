#pragma once

#include "engine/net/http.h"

namespace Brask {

class IServiceContext;

/// A response handler's verdict. All but `Continue` end the chain; after `SucceedWithError` the caller still hears.
BRASK_ENUM(HandlerResult, Continue, DoNotContinue, CancelRequest, SucceedWithError);

/// Looks at every answer of the game server before its caller does.
class IServerResponseHandler : public virtual Object {
public:
    virtual HandlerResult Handle(const Ref<Engine::HttpRequest>& request, const Engine::HttpResponse& response) = 0;
};

/// Knows which requests were under way when the application was paused.
class GameServerRequestTracker {
public:
    GameServerRequestTracker() = delete;

    static void AddRequest(const Ref<Engine::HttpRequest>& request);
    static void RemoveRequest(const Ref<Engine::HttpRequest>& request);
    static bool IsRequestExpired(const Ref<Engine::HttpRequest>& request);
    static void ExpireAllActiveRequests();
};

/// Puts the maintenance, session and minimum-version handlers between a request and its callback.
class GameServerRequest final : public Object {
public:
    static constexpr const char* SERVER_HANDLER_ERROR_MSG = "txt_err_server_handler_msg";

    /// A tracked request, not yet sent, that owns its chain.
    static Ref<Engine::HttpRequest> Create(IServiceContext& services, String url, Engine::HttpMethod methodType,
                                           Engine::HttpRequest::Callback callback);

    // Overrides of what a client that is too old means for the paths with a prefix.
    static void AddCustomErrorHandlerResult(const String& url, HandlerResult result);
    static void RemoveCustomErrorHandlerResult(const String& url);
    static std::optional<HandlerResult> GetErrorHandlerResultForPath(std::string_view localPath);

    GameServerRequest(IServiceContext& services, Engine::HttpRequest::Callback callback);

private:
    void OnResponseCallback(const Ref<Engine::HttpRequest>& request, const Ref<Engine::HttpResponse>& response);
    HandlerResult HandleRequest(const Ref<Engine::HttpRequest>& request, const Ref<Engine::HttpResponse>& response);
    void HandleGenericServerError(const Ref<Engine::HttpRequest>& request, const IServerResponseHandler& handler);

    std::vector<Ref<IServerResponseHandler>> m_handlers;
    WeakRef<IServiceContext> m_services;
    Engine::HttpRequest::Callback m_callback;
};

}  // namespace Brask
