/*
 * Polls the device on every late update and merges the result with what the heartbeat and the
 * player's answers have written into m_networkInfo. The heartbeat handlers and the approval of
 * mobile data announce nothing themselves: they change that state and set m_forceRetry, and the
 * next late update consumes the flag, recomputes both permissions and raises the events. Pausing
 * and signing in or out skip that wait and recompute the permissions at once. The constructor
 * makes the subscriptions, while the heartbeat exists only after InitializeDependencies, so code
 * that can run earlier checks it for null.
 */
#include "network/connectivity/network_controller.h"

#include "components/messages/session.h"
#include "contracts/boot/i_downloader.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/global.h"
#include "engine/net/http.h"
#include "foundation/device/native_calls.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_user_messaging_handler.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/net_stats.h"
#include "network/http/network_heartbeat.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "states/i_application_state_service.h"
#include "states/state.h"

namespace Brask {

namespace {

// Bits that can be combined: 6 means Wi-Fi while airplane mode is on, a state in which data is
// still allowed.
enum AndroidNetworkReachability { NotReachable = 0, Mobile = 1, Wifi = 2, AirplaneMode = 4 };

/// `info` with the device's present reachability and airplane mode.
NetworkInfo DetermineNetworkInfo(NetworkInfo info) {
    const int flags = NativeCalls::Instance().Utils->GetNetworkAvailability();
    // Only the device's fields are overwritten. The copy keeps the heartbeat's outcome and the
    // player's answer, so the result can replace m_networkInfo as a whole.
    info.Reachability =
        Engine::Connectivity{.Mobile = (flags & Mobile) != 0, .Wifi = (flags & Wifi) != 0}.Reachability();
    info.AirplaneMode = (flags & AirplaneMode) != 0;
    return info;
}

// Stores the new value before raising, so a listener that queries the controller reads the same
// value it is given. Setting an unchanged value raises nothing.
void SetPermission(bool& permission, bool allowed, const Event<bool>& changed) {
    if (std::exchange(permission, allowed) != allowed) changed.Raise(allowed);
}

}  // namespace

Ref<NetworkController>& NetworkController::Instance() {
    return Global<Ref<NetworkController>, NetworkController>::Get();
}

// ServerReachable starts out false, so no data is allowed before InitializeDependencies, whatever
// the radios report.
NetworkController::NetworkController()
    : m_networkUserMessagingHandler(Make<NetworkUserMessagingHandler>()), m_networkInfo(DetermineNetworkInfo({})) {
    const auto application = IApplicationManager::Instance();
    m_subscriptions.Add(application->OnLateUpdate, Bind(this, &NetworkController::UpdateNetworkInfo));
    m_subscriptions.Add(application->OnPause, Bind(this, &NetworkController::OnPause));
    m_subscriptions.Add(BraskClientConfig::Instance().OnConfigUpdate,
                        Bind(this, &NetworkController::OnClientConfigUpdate));
}

NetworkController::~NetworkController() = default;

void NetworkController::InitializeDependencies(IServiceContext& context) {
    m_services = &context;
    if (const auto login = context.TryGetServiceProvider<ILoginService>()) {
        m_subscriptions.Add(login->OnLoggedInChanged, Bind(this, &NetworkController::LoggedInStatusChanged));
    }
    m_networkUserMessagingHandler->Initialize(context);
    // The server counts as reachable wherever there is a network, so requests need not wait for
    // the first heartbeat. A failing heartbeat takes this back.
    m_networkInfo.ServerReachable = m_networkInfo.IsWifiOrMobile();
    // The poll compares only reachability and airplane mode, so it would miss the change to
    // ServerReachable without this.
    m_forceRetry = true;

    m_networkHeartbeat = Make<NetworkHeartbeat>(context);
    m_networkHeartbeat->OnSuccess += Bind(this, &NetworkController::OnNetworkHeartbeatSuccess);
    m_networkHeartbeat->OnFailure += Bind(this, &NetworkController::OnNetworkHeartbeatFailure);
    // Started last, when both handlers are attached, so that no result is missed.
    m_networkHeartbeat->Start();
}

void NetworkController::OnDispose() {
    m_subscriptions.Clear();
    m_currentDownloader = nullptr;
    // Disposal may come before InitializeDependencies has made a heartbeat.
    if (m_networkHeartbeat) m_networkHeartbeat->Dispose();
}

bool NetworkController::AreNetworkPermissionsEnabled() const {
    return BraskClientConfig::Instance().IsFeatureEnabled(BraskClientConfig::FeatureNetworkPermissions, false);
}

// With the permissions feature on, a null request is refused even on Wi-Fi; with it off, the
// request plays no part. Either way DownloadsAllowed must hold, so mobile data also needs the
// player's approval.
bool NetworkController::RequestAllowed(const Download* request) const {
    return (request || !AreNetworkPermissionsEnabled()) && DownloadsAllowed();
}

bool NetworkController::SendHttpRequest(const Ref<Engine::HttpRequest>& request) const {
    if (!DataAllowed()) return false;
    request->Send();
    return true;
}

void NetworkController::RequestMobileDownloadPermission(const Ref<IDownloader>& downloader) {
    using namespace NetworkControllerMessagingConstants;
    // Replaced even while a question is open, so a refusal cancels the downloads of whichever
    // downloader asked last.
    m_currentDownloader = downloader;
    if (m_isHandlingMobileDownloadPermissions) return;
    // While the question cannot be shown it does not count as asked, so the downloader asks again.
    m_isHandlingMobileDownloadPermissions = m_networkUserMessagingHandler->HandleApprovalPopup(
        CONNECTION_MESSAGE_TITLE, CONNECTION_MESSAGE_MOBILE_DATA, Bind(this, &NetworkController::ApproveMobileData),
        Bind(this, &NetworkController::DeclineMobileData));
}

void NetworkController::ApproveMobileData() {
    m_networkInfo.DeclinedMobileUsage = false;
    m_networkInfo.MobileAuthorised = true;
    // MobileAuthorised is not among the fields the poll compares, so listeners would not hear that
    // downloads are now allowed.
    m_forceRetry = true;
    m_isHandlingMobileDownloadPermissions = false;
}

// Cancels the downloads first, then leaves the game: through navigation where that service exists,
// otherwise by sending the active application state back to boot. The coordinator is reset before
// the navigation request is made.
void NetworkController::DeclineMobileData() {
    ClearDownloaderQueue();
    m_isHandlingMobileDownloadPermissions = false;
    if (const auto navigation = m_services->TryGetServiceProvider<INavigationService>()) {
        m_services->GetProvider<ITransitionCoordinatorService>()->Reset(true);
        navigation->HandleNavigationRequest("quit_game");
    } else {
        m_services->GetProvider<IApplicationStateService>()->ApplicationState()->ActiveState()->DoTransition(
            "boot_reset");
    }
}

void NetworkController::ClearDownloaderQueue() {
    // The member is emptied before the call, so a nested call during the cancelling finds nothing
    // left to cancel.
    if (const auto downloader = std::exchange(m_currentDownloader, nullptr)) downloader->CancelAllDownloads(true);
}

void NetworkController::ResetMobileDataPermissions() {
    m_networkInfo.DeclinedMobileUsage = false;
    m_networkInfo.MobileAuthorised = false;
}

// The heartbeat is attached to the service before the event tells the other listeners. A service
// added before InitializeDependencies is announced but gets no heartbeat listeners here.
void NetworkController::WebsocketServiceAdded(const Ref<IWebsocketService>& service) {
    if (m_networkHeartbeat) m_networkHeartbeat->AddWebsocketListeners(*service);
    OnWebsocketServiceAdded.Raise(service);
}

void NetworkController::WebsocketServiceRemoved(const Ref<IWebsocketService>& service) {
    if (m_networkHeartbeat) m_networkHeartbeat->RemoveWebsocketListeners();
    OnWebsocketServiceRemoved.Raise(service);
}

void NetworkController::LoggedInStatusChanged(bool loggedIn) {
    m_tesselAuthenticated = loggedIn;
    UpdateWebsocketPermission();
    UpdateGameServerRequestPermission();
}

// Runs on each late update and returns early unless the device's state changed or a refresh was
// forced.
void NetworkController::UpdateNetworkInfo() {
    const NetworkInfo info = DetermineNetworkInfo(m_networkInfo);
    const bool changed =
        info.Reachability != m_networkInfo.Reachability || info.AirplaneMode != m_networkInfo.AirplaneMode;
    // The exchange comes first in the condition so that the flag is cleared on every pass. After a
    // real change it would otherwise cause a second announcement in the next frame.
    if (!std::exchange(m_forceRetry, false) && !changed) return;
    // Stored before anything below runs, because the log and both permissions read m_networkInfo.
    m_networkInfo = info;
    if (info.IsWifi()) HandleChangeToLocalAreaNetwork();
    OnNetworkInfoChangedInternal();
}

// On Wi-Fi downloads need no approval, so an open question is closed without running either
// answer. Clearing the flag lets the question be asked again once the device is back on mobile
// data.
void NetworkController::HandleChangeToLocalAreaNetwork() {
    m_networkUserMessagingHandler->DeactivateCurrentPopup();
    m_isHandlingMobileDownloadPermissions = false;
}

void NetworkController::OnNetworkInfoChangedInternal() {
    LogNetworkState();
    UpdateWebsocketPermission();
    UpdateGameServerRequestPermission();
    // Raised last, so listeners find both permissions already up to date.
    OnNetworkInfoChanged.Raise(m_networkInfo);
}

void NetworkController::UpdateWebsocketPermission() {
    // All three must hold: with data allowed and the player signed in, going to the background
    // still withdraws the permission, and returning restores it.
    SetPermission(m_isWebsocketConnectionPermitted, !m_backgrounded && m_tesselAuthenticated && DataAllowed(),
                  OnWebsocketPermissionsChanged);
}

void NetworkController::UpdateGameServerRequestPermission() {
    SetPermission(m_isGameServerRequestPermitted, !m_backgrounded && DataAllowed(),
                  OnGameServerRequestPermissionsChanged);
}

// Recomputes at once, so the permissions are withdrawn in the pause callback itself and do not
// depend on a later update.
void NetworkController::OnPause(bool pause) {
    m_backgrounded = pause;
    GameStateLogger::LogPauseState(pause);
    UpdateWebsocketPermission();
    UpdateGameServerRequestPermission();
}

void NetworkController::LogNetworkState() const {
    using namespace GameStateLoggerKeys;
    const NetworkInfo& info = m_networkInfo;
    GameStateLogger::SetKeyValue(NETWORK_REACHABILITY, EnumName(info.Reachability));
    GameStateLogger::SetKeyValue(NETWORK_DATA_ALLOWED, info.DataAllowed());
    GameStateLogger::SetKeyValue(NETWORK_IS_MOBILE_DATA, info.IsMobile());
    GameStateLogger::SetKeyValue(NETWORK_AIRPLANE_MODE, info.AirplaneMode);
    GameStateLogger::SetKeyValue(NETWORK_SERVER_REACHABLE, info.ServerReachable);
    // The state above is logged regardless; the traffic counters need the feature, which counts as
    // off when the configuration does not set it.
    if (!BraskClientConfig::Instance().IsFeatureEnabled(BraskClientConfig::FeatureLogNetStats, false)) return;

    const String prefix = info.IsWifi() ? NETSTATS_WIFI : NETSTATS_MOBILE;
    const auto log = [&](NetStats::Subsystem subsystem, const char* up, const char* down) {
        GameStateLogger::SetKeyValue(prefix + up, NetStats::Items()[subsystem].Uploaded);
        GameStateLogger::SetKeyValue(prefix + down, NetStats::Items()[subsystem].Downloaded);
    };
    log(NetStats::Dlc, NETSTATS_DLC_UP, NETSTATS_DLC_DOWN);
    log(NetStats::Websocket, NETSTATS_WEBSOCKET_UP, NETSTATS_WEBSOCKET_DOWN);
    log(NetStats::Http, NETSTATS_HTTP_UP, NETSTATS_HTTP_DOWN);
}

void NetworkController::OnClientConfigUpdate() {
    LogNetworkState();
    // The configuration can arrive before the heartbeat exists.
    if (m_networkHeartbeat) m_networkHeartbeat->UpdateTimeout();
}

void NetworkController::OnNetworkHeartbeatSuccess() {
    m_networkInfo.ServerTimedOut = false;
    m_outageTold = false;
    // The server answers again: the box that said it could not be reached goes, and loads nothing again, so the player
    // stays on the screen they were on, with what they had written.
    if (const auto told = std::exchange(m_outageError, nullptr)) {
        // The services are held weakly and may be gone by now; the error is then simply forgotten.
        const auto services = m_services.Lock();
        const auto errors = services ? services->TryGetServiceProvider<IErrorHandlerService>() : nullptr;
        if (errors) errors->Withdraw(told);
    }
    // Only the step from unreachable to reachable forces an announcement, so a run of successes
    // stays quiet.
    if (!std::exchange(m_networkInfo.ServerReachable, true)) m_forceRetry = true;
}

void NetworkController::OnNetworkHeartbeatFailure(NetworkHeartbeat& heartbeat) {
    // Of a run of failures only the first forces an announcement.
    if (std::exchange(m_networkInfo.ServerReachable, false)) m_forceRetry = true;
    // Must be set before the text is chosen below: with a network present, a timeout reads as a
    // slow server and other failures as an unreachable one.
    m_networkInfo.ServerTimedOut = heartbeat.HasTimedOut();
    // Returns without marking the outage as told, so a later failed ping tells the player once the
    // UI is ready.
    if (!m_networkUserMessagingHandler->IsInitialized()) return;
    // One box tells of one outage, and it is that box that goes once the server answers: the pings that go on failing
    // every two seconds tell the player nothing new, so the box comes back only once the server has answered and a
    // later attempt fails again. The status overlay says meanwhile that there is no connection.
    if (m_outageTold) return;
    const String description =
        m_services->GetProvider<ILocalizationService>()->Translate(m_networkInfo.NetworkConnectionError());
    const auto error = Make<GenericErrorInfo>(ErrorPriority::Fatal, description, heartbeat.LastResponse(),
                                              heartbeat.LastRequestSuccedded());
    // Marks the cause as one that goes by itself: the error service then does not load the game
    // again when the player presses OK.
    error->Passes = true;
    m_outageTold = m_networkUserMessagingHandler->HandleError(error);
    // Kept because the error service compares by reference: Withdraw needs this very object.
    if (m_outageTold) m_outageError = error;
}

}  // namespace Brask
