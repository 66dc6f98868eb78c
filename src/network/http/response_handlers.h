#pragma once

#include "network/http/game_server_request.h"

namespace Brask {

enum class RestInfoErrorType : int32_t;

/// What the game's three response handlers share.
class ServerResponseHandler : public IServerResponseHandler {
public:
    explicit ServerResponseHandler(IServiceContext& services);

protected:
    /// Something that the server has decided, which is no fault and so is not logged to it.
    void RaiseNotice(RestInfoErrorType type, std::string_view textId, const Ref<Engine::HttpRequest>& request) const;
    void RaiseError(RestInfoErrorType type, String description, const Ref<Engine::HttpRequest>& request,
                    Ref<Object> extraData = nullptr) const;
    String Translate(std::string_view textId) const;

    WeakRef<IServiceContext> m_services;
};

/// Takes every 503.
class MaintenanceModeHandler final : public ServerResponseHandler {
public:
    static constexpr const char* MAINTENANCE_MESSAGE = "txt_maintenance_mode_message";

    using ServerResponseHandler::ServerResponseHandler;
    HandlerResult Handle(const Ref<Engine::HttpRequest>& request, const Engine::HttpResponse& response) override;
};

/// Takes every 401.
class UnauthorizedHandler final : public ServerResponseHandler {
public:
    /// What the player is told: the server no longer takes the session, as the push connection tells them too.
    static constexpr const char* SESSION_ENDED_MESSAGE = "txt_err_session_ended";

    using ServerResponseHandler::ServerResponseHandler;
    HandlerResult Handle(const Ref<Engine::HttpRequest>& request, const Engine::HttpResponse& response) override;

private:
    /// It was under way at a pause, under a session that has been replaced since.
    bool IsExpiredRequest(const Ref<Engine::HttpRequest>& request) const;
};

/// Requires a minimum-version header on every answer, and a client that meets it.
class VersionHeaderHandler final : public ServerResponseHandler {
public:
    static constexpr const char* EXCLUDED_PATH_CLIENT_DATA_LOCATION = "/clientdatalocation";
    static constexpr const char* EXCLUDED_PATH_CONFIG = "/config";
    static constexpr const char* EXCLUDED_PATH_ASSET_MANIFEST = "/assetmanifest";
    static constexpr const char* EXCLUDED_PATH_CLIENT_LOGGER = "/clientlogger";
    static constexpr const char* EXCLUDED_PATH_PING = "/ping/sessionV2";
    static constexpr const char* EXCLUDED_PATH_TELEMETRY = "/telemetry/";
    static constexpr const char* MINIMUM_CLIENT_VERSION_MESSAGE = "txt_message_minimum_version_not_met";
    static constexpr const char* HEADER_PROPERTY_MINIMUM_VERSION_IOS = "client.version.minimum.ios";
    static constexpr const char* HEADER_PROPERTY_MINIMUM_VERSION_ANDROID = "client.version.minimum.android";

    /// The one of the two that holds for the running platform. Pushed frames carry it too.
    static const char* MinimumVersionHeader(const IServiceContext& services);
    /// The verdict on a client that is too old.
    static HandlerResult GetErrorHandlerResultForPath(std::string_view localPath);

    using ServerResponseHandler::ServerResponseHandler;
    HandlerResult Handle(const Ref<Engine::HttpRequest>& request, const Engine::HttpResponse& response) override;
};

}  // namespace Brask
