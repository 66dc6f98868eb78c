#include "network/errors/error_handler_service.h"

#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/services/telemetry_types.h"
#include "foundation/service_context.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "network/connectivity/network_controller.h"
#include "network/messages/update_message.h"
#include "states/state.h"
#include "states/state_event.h"

namespace Brask {

namespace {

/// The server marks so the errors that are for the log alone.
bool IsSilentServerError(const Ref<ErrorInfo>& info) {
    const auto error = info.As<WebsocketErrorInfo>();
    return error && error->WebSocketInfo->ErrorExceptionType == ExceptionType::General &&
           error->WebSocketInfo->ErrorOperationCode == 1;
}

bool IsCapacityNotice(ExceptionType type) {
    return type == ExceptionType::SystemCapacityNearing || type == ExceptionType::SystemCapacityReached;
}

String Shorten(const String& description) {
    constexpr size_t Limit = ErrorHandlerService::MAX_DESCRIPTION_LENGTH;
    return Utf16Length(description) > Limit ? TruncateUtf16(description, Limit) + "..." : description;
}

}  // namespace

ErrorHandlerService::ErrorHandlerService(State& applicationState, IServiceContext& services, ErrorReporting reporting)
    : m_applicationState(&applicationState), m_services(&services), m_reporting(std::move(reporting)) {}

void ErrorHandlerService::GenerateErrorTelemetry(const Ref<ErrorInfo>& info) {
    if (m_reporting.GenerateTelemetry) m_reporting.GenerateTelemetry(*info);
}

void ErrorHandlerService::HandleError(ClientLoggerRequestData::LogLevelEnum level, const Ref<ErrorInfo>& info) {
    const auto logger = m_services->TryGetServiceProvider<IClientLoggerService>();
    if (logger && info->LogToServer()) logger->Log(level, info);
    if (IsSilentServerError(info)) return;
    if (info->ExtraData.As<UpdateMessage>()) OrderRefused.Raise();
    if (Offer(info) || info->ErrorPriority == ErrorPriority::FollowUp) return;
    MainThreadDispatcher::QueueOnMainThread([self = Ref(this), info] { self->ShowDialog(info); });
}

void ErrorHandlerService::Withdraw(const Ref<ErrorInfo>& info) {
    if (!info) return;
    if (m_shownError == info) {
        CloseDialog();
        ShowTheHeldError();
    } else {
        m_withdrawnError = info;
    }
}

bool ErrorHandlerService::BootflowRestart() {
    return m_applicationState->ActiveState()->TriggerEvent(Make<Restart>());
}

void ErrorHandlerService::HandleSystemCapacity(const Ref<ErrorInfo>& info) {
    const auto capacity = info.As<SystemCapacityInfo>();
    if (!capacity) return;
    GenerateSystemCapacityPopup(capacity->CapacityType, capacity->GetMsgtitle(), capacity->GetMsgBody(),
                                capacity->CapacityStatus == SystemCapacityStatus::SystemCapacityReached);
}

bool ErrorHandlerService::Offer(const Ref<ErrorInfo>& info) {
    const auto activeState = m_applicationState->ActiveState();
    const auto navigation = m_services->TryGetServiceProvider<INavigationService>();
    return (navigation && navigation->OnError(info)) ||
           (activeState && activeState->TriggerEvent(Make<ErrorEvent>(info)));
}

void ErrorHandlerService::ShowDialog(const Ref<ErrorInfo>& info) {
    if (!m_applicationState) return;
    if (m_currentDialogLevel >= info->ErrorPriority) return HoldBehindAPassingBox(m_shownError, info);
    if (std::exchange(m_withdrawnError, nullptr) == info) return;
    if (info->Passes) {
        HoldBehindAPassingBox(info, m_shownError);
    } else {
        m_heldError = nullptr;  // Its own OK loads the game again, and with it what failed to load.
    }
    CloseDialog();
    if (m_reporting.PerformCrcChecks) m_reporting.PerformCrcChecks();
    GenerateErrorPopup(info);
    // A dialog that could not be shown can never be dismissed, so it must not outrank those to come.
    if (m_currentDialogId != NoDialog) {
        m_currentDialogLevel = info->ErrorPriority;
        m_shownError = info;
    }
    GenerateErrorTelemetry(info);
}

void ErrorHandlerService::GenerateErrorPopup(const Ref<ErrorInfo>& info) {
    String title = ErrorHandlerConstants::GENERAL_ERROR_TITLE;
    if (const auto error = info.As<WebsocketErrorInfo>(); error && error->ErrorPriority == ErrorPriority::Websocket) {
        const WebSocketInfo& details = *error->WebSocketInfo;
        if (IsCapacityNotice(details.ErrorExceptionType)) {
            const String subject = details.MessageContents.empty() ? "" : details.MessageContents.front();
            return GenerateSystemCapacityStompError(
                *Make<SystemCapacityStompInfo>(details.ErrorExceptionType, subject));
        }
        title = EnumName(details.ErrorExceptionType);
    }
    ShowMessageBox(title, PopupText::Plain(Shorten(info->Description)),
                   Bind(this, &ErrorHandlerService::ErrorDialogDismissed), true);
}

void ErrorHandlerService::GenerateSystemCapacityStompError(const SystemCapacityStompInfo& info) {
    GenerateSystemCapacityPopup(info.CapacityType, info.GetMsgtitle(), info.GetMsgBody(),
                                info.ExceptionTypeFb == ExceptionType::SystemCapacityReached);
}

void ErrorHandlerService::GenerateSystemCapacityPopup(SystemCapacityType capacityType, const String& title,
                                                      const String& body, bool reached) {
    Action onOk;
    if (!reached) {
        onOk = [self = WeakRef(this), number = m_dialogNumber + 1] { self->OnNoticeClosed(number); };
    } else if (capacityType == SystemCapacityType::Galaxy) {
        onOk = Bind(this, &ErrorHandlerService::ErrorDialogDismissed);
    } else {
        onOk = Bind(this, &ErrorHandlerService::ErrorDialogDismissedReturnToGalaxyMap);
    }
    ShowMessageBox(title, body, onOk, reached);
}

void ErrorHandlerService::ShowMessageBox(PopupText title, PopupText message, Action onOk, bool offerLogout) {
    m_shownError = nullptr;
    MessageBoxOptions box{.Title = std::move(title),
                          .Message = std::move(message),
                          .Options = {{BUTTON_OK, std::move(onOk), true}},
                          .Position = PopupPosition::NextInLine};
    if (offerLogout && CanLogOut()) box.Options.push_back({BUTTON_LOG_OUT, Bind(this, &ErrorHandlerService::LogOut)});
    ++m_dialogNumber;
    m_currentDialogId = m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(std::move(box));
}

bool ErrorHandlerService::CanLogOut() const {
    // The auth service is ready exactly while the SDK's identity status is `READY`.
    const auto auth = m_services->GetProvider<IAuthService>();
    return auth->IsLoggedIntoHubline() && auth->IsReady() &&
           NetworkController::Instance()->CurrentNetworkInfo().IsWifiOrMobile();
}

void ErrorHandlerService::LogOut() {
    m_heldError = nullptr;
    m_services->GetProvider<IAuthService>()->Logout();
    CloseDialog();
    ReloadGame();
}

void ErrorHandlerService::CloseDialog() {
    m_currentDialogLevel = ErrorPriority::FollowUp;
    m_shownError = nullptr;
    const int dialogId = std::exchange(m_currentDialogId, NoDialog);
    if (dialogId != NoDialog)
        m_services->GetProvider<IUIPopupService>()->DeactivatePopup(UILayerId::GlobalPopupLayer, dialogId);
}

void ErrorHandlerService::HoldBehindAPassingBox(const Ref<ErrorInfo>& shown, const Ref<ErrorInfo>& hidden) {
    // A load of content that failed has ended: nothing loads it again by itself, and whoever waits on it, as a screen
    // behind its loading screen, waits for good. An outage's box, which goes by itself once the server answers, must
    // not take its box away with it, nor keep it from coming.
    if (!shown || !shown->Passes || !hidden.As<DlcErrorInfo>() || hidden->Passes) return;
    m_heldError = hidden;
}

void ErrorHandlerService::ShowTheHeldError() {
    const auto held = std::exchange(m_heldError, nullptr);
    if (held) MainThreadDispatcher::QueueOnMainThread([self = Ref(this), held] { self->ShowDialog(held); });
}

void ErrorHandlerService::OnNoticeClosed(int dialogNumber) {
    if (dialogNumber != m_dialogNumber) return;
    m_currentDialogLevel = ErrorPriority::FollowUp;
    m_shownError = nullptr;
    m_currentDialogId = NoDialog;
}

void ErrorHandlerService::ErrorDialogDismissed() {
    const bool passes = m_shownError && m_shownError->Passes;
    CloseDialog();
    // The first session plays its world on the device, which it saves only at its script's save points: loading the
    // game again would take the player back to the last of them, and nothing of it needs the server. Nor is the game
    // loaded again for a cause that passes by itself: the player would lose the screen they were on and what they had
    // written there, and the connections take themselves up again once the server answers.
    if (passes) return ShowTheHeldError();
    m_heldError = nullptr;
    if (m_services->TryGetServiceProvider<IFTUEService>()) return;
    ReloadGame();
}

void ErrorHandlerService::ReloadGame() {
    const auto login = m_services->TryGetServiceProvider<ILoginService>();
    if (login && login->IsLoggedIntoGame()) login->GenerateGameLogoutTelemetry(TelemetryConstants::ERROR, "");
    if (!Navigate("refresh_data")) BootflowRestart();
}

void ErrorHandlerService::ErrorDialogDismissedReturnToGalaxyMap() {
    CloseDialog();
    Navigate("enter_galaxy_map");
}

bool ErrorHandlerService::Navigate(const String& request) {
    const auto navigation = m_services->TryGetServiceProvider<INavigationService>();
    if (!navigation) return false;
    m_services->GetProvider<ITransitionCoordinatorService>()->Reset(false);
    navigation->HandleNavigationRequest(request);
    return true;
}

WebsocketErrorHandlerService::WebsocketErrorHandlerService(IServiceContext& services) : m_services(&services) {}

void WebsocketErrorHandlerService::OnNotConnected(const String& identifier, const String& operationType, Action) {
    m_services->GetProvider<IErrorHandlerService>()->HandleError(Make<WebsocketErrorInfo>(
        WebSocketErrorType::FailedToConnect,
        fmt::format("Tried to {} when websocket was not connected. Identifier: {}", operationType, identifier)));
}

}  // namespace Brask
