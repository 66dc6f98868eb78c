#pragma once

#include "core/delegate.h"
#include "network/connectivity/network_info.h"

namespace Brask {

namespace Engine {
class HttpRequest;
}
class Download;
class ErrorInfo;
class IDownloader;
class IServiceContext;
class IWebsocketService;
class NetworkHeartbeat;
class NetworkUserMessagingHandler;

/// Decides whether the client may talk to the game server, from the device's radios, the heartbeat, the sign-in state
/// and whether the application is in front. Main thread only.
class NetworkController final : public Disposable {
public:
    /// The running application's controller. The application state sets it; null outside a run.
    static Ref<NetworkController>& Instance();

    NetworkController();
    ~NetworkController() override;

    /// Starts the heartbeat. Requests are permitted from the next late frame on.
    void InitializeDependencies(IServiceContext& context);

    NetworkInfo CurrentNetworkInfo() const { return m_networkInfo; }
    bool DataAllowed() const { return m_networkInfo.DataAllowed(); }
    bool DownloadsAllowed() const { return m_networkInfo.DownloadsAllowed(); }
    bool NetworkAvailable() const { return m_networkInfo.IsWifiOrMobile(); }
    bool IsWebsocketConnectionPermitted() const { return m_isWebsocketConnectionPermitted; }
    bool IsGameServerRequestPermitted() const { return m_isGameServerRequestPermitted; }
    bool AreNetworkPermissionsEnabled() const;
    bool RequestAllowed(const Download* request) const;

    /// Sends at once, past the request queue, if data is allowed; tells whether it did.
    bool SendHttpRequest(const Ref<Engine::HttpRequest>& request) const;

    /// Asks the player whether to download over mobile data. A refusal cancels all of the downloader's downloads.
    void RequestMobileDownloadPermission(const Ref<IDownloader>& downloader);
    bool IsAskingForMobilePermission() const { return m_isHandlingMobileDownloadPermissions; }
    void ApproveMobileData();
    void DeclineMobileData();
    void ClearDownloaderQueue();
    void ResetMobileDataPermissions();

    // For whoever registers and removes the live WebSocket service.
    void WebsocketServiceAdded(const Ref<IWebsocketService>& service);
    void WebsocketServiceRemoved(const Ref<IWebsocketService>& service);

    /// Follows the login service. Only the WebSocket needs a signed-in player.
    void LoggedInStatusChanged(bool loggedIn);

    Event<bool> OnWebsocketPermissionsChanged;
    Event<bool> OnGameServerRequestPermissionsChanged;
    Event<NetworkInfo> OnNetworkInfoChanged;
    Event<const Ref<IWebsocketService>&> OnWebsocketServiceAdded;
    Event<const Ref<IWebsocketService>&> OnWebsocketServiceRemoved;

private:
    void OnDispose() override;
    void UpdateNetworkInfo();
    void HandleChangeToLocalAreaNetwork();
    void OnNetworkInfoChangedInternal();
    void UpdateWebsocketPermission();
    void UpdateGameServerRequestPermission();
    void OnPause(bool pause);
    /// Also the traffic, when the feature "LogNetStats" is on.
    void LogNetworkState() const;
    void OnClientConfigUpdate();
    void OnNetworkHeartbeatSuccess();
    void OnNetworkHeartbeatFailure(NetworkHeartbeat& heartbeat);

    WeakRef<IServiceContext> m_services;
    Ref<NetworkUserMessagingHandler> m_networkUserMessagingHandler;
    Ref<NetworkHeartbeat> m_networkHeartbeat;
    NetworkInfo m_networkInfo;
    bool m_isWebsocketConnectionPermitted = false;
    bool m_isGameServerRequestPermitted = false;
    bool m_backgrounded = false;
    bool m_tesselAuthenticated = false;
    /// The next check announces the state even if the device's has not changed.
    bool m_forceRetry = true;
    bool m_isHandlingMobileDownloadPermissions = false;
    /// The player was told of the outage that is going on: the heartbeat has failed since it last succeeded, and the
    /// error went to the handler.
    bool m_outageTold = false;
    /// The error by which the player was told of the outage, withdrawn once the server answers again.
    Ref<ErrorInfo> m_outageError;
    Ref<IDownloader> m_currentDownloader;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
