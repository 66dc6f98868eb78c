#pragma once

#include "contracts/ui/i_ui_popup_service.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

class IServiceContext;
class State;

/// What the error handler asks of the account and content services above the network layer; the application hands
/// them in. Either may be empty.
struct ErrorReporting {
    /// Logs the error's telemetry event.
    Delegate<void(const ErrorInfo&)> GenerateTelemetry;
    /// Makes content-bundle loads check their CRCs for a while, since a corrupt bundle may be why an error shows.
    Action PerformCrcChecks;
};

/// See `IErrorHandlerService`. Dismissing the dialog reloads the game's data, or restarts the boot flow before there is
/// a game.
class ErrorHandlerService final : public IErrorHandlerService {
public:
    static constexpr const char* MINIMUM_VERSION_POPUP_MESSAGE_TITLE = "txt_title_minimum_version_not_met";
    static constexpr const char* MINIMUM_VERSION_POPUP_MESSAGE = "txt_message_minimum_version_not_met";
    static constexpr const char* BUTTON_OK = "txt_btn_ok";
    static constexpr const char* BUTTON_LOG_OUT = "txt_btn_logout";
    static constexpr size_t MAX_DESCRIPTION_LENGTH = 600;

    /// `applicationState` is the root state, and is held weakly.
    ErrorHandlerService(State& applicationState, IServiceContext& services, ErrorReporting reporting);

    void GenerateErrorTelemetry(const Ref<ErrorInfo>& info) override;
    using IErrorHandlerService::HandleError;
    void HandleError(ClientLoggerRequestData::LogLevelEnum level, const Ref<ErrorInfo>& info) override;
    void Withdraw(const Ref<ErrorInfo>& info) override;
    bool BootflowRestart() override;
    void HandleSystemCapacity(const Ref<ErrorInfo>& info) override;

private:
    static constexpr int NoDialog = IPopupManager::INVALID_ID;

    bool Offer(const Ref<ErrorInfo>& info);
    void ShowDialog(const Ref<ErrorInfo>& info);
    void GenerateErrorPopup(const Ref<ErrorInfo>& info);
    void GenerateSystemCapacityStompError(const SystemCapacityStompInfo& info);
    void GenerateSystemCapacityPopup(SystemCapacityType capacityType, const String& title, const String& body,
                                     bool reached);
    void ShowMessageBox(PopupText title, PopupText message, Action onOk, bool offerLogout);
    bool CanLogOut() const;
    void LogOut();

    void CloseDialog();
    /// Keeps a failed content load's error that the box of a cause that passes keeps off the screen, by replacing it or
    /// by being there first, to show once that box has gone.
    void HoldBehindAPassingBox(const Ref<ErrorInfo>& shown, const Ref<ErrorInfo>& hidden);
    /// The box of a cause that passes has gone: the error it kept off the screen shows now.
    void ShowTheHeldError();
    void OnNoticeClosed(int dialogNumber);
    void ErrorDialogDismissed();
    /// Loads the game's data again, or starts the boot flow again where there is no navigation yet.
    void ReloadGame();
    void ErrorDialogDismissedReturnToGalaxyMap();
    /// False while there is no navigation yet.
    bool Navigate(const String& request);

    WeakRef<State> m_applicationState;
    WeakRef<IServiceContext> m_services;
    ErrorReporting m_reporting;
    ErrorPriority m_currentDialogLevel = ErrorPriority::FollowUp;
    int m_currentDialogId = NoDialog;
    /// Counts the boxes shown, so that a notice can tell whether it is still the latest.
    int m_dialogNumber = 0;
    /// The error of the dialog on show, and the last one withdrawn before its dialog came.
    Ref<ErrorInfo> m_shownError;
    Ref<ErrorInfo> m_withdrawnError;
    /// See `HoldBehindAPassingBox`.
    Ref<ErrorInfo> m_heldError;
};

/// Raises each such attempt as an error. It does not retry.
class WebsocketErrorHandlerService final : public IWebsocketErrorHandlerService {
public:
    explicit WebsocketErrorHandlerService(IServiceContext& services);
    void OnNotConnected(const String& identifier, const String& operationType, Action retryCallback) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
