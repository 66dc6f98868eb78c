#pragma once

#include <optional>

#include "core/delegate.h"

namespace Brask {

class ErrorInfo;
class IServiceContext;

namespace NetworkControllerMessagingConstants {
inline constexpr const char* CONNECTION_MESSAGE_TITLE = "txt_connection_message_title";
inline constexpr const char* CONNECTION_MESSAGE_MOBILE_DATA = "txt_connection_message_mobile_data";
inline constexpr const char* APPROVE_BUTTON_TXT = "txt_btn_yes";
inline constexpr const char* DECLINE_BUTTON_TXT = "txt_btn_no";
}  // namespace NetworkControllerMessagingConstants

/// Speaks to the player for the network controller, once there is a UI to do it with. It shows one popup at a time.
class NetworkUserMessagingHandler final : public Object {
public:
    void Initialize(IServiceContext& serviceContext);
    bool IsInitialized() const;

    /// False when the UI is not ready, and the error was dropped.
    bool HandleError(const Ref<ErrorInfo>& errorInfo);
    /// Asks a question, given by localization ids; false when it cannot be shown now.
    bool HandleApprovalPopup(const String& title, const String& message, Action approvalAction, Action declineAction);
    void DeactivateCurrentPopup();
    void DeactivateCurrentPopupOnAction(const Action& action);
    /// Forgets the popup without closing it.
    void ClearCurrentPopup() { m_currentPopup.reset(); }

private:
    WeakRef<IServiceContext> m_services;
    std::optional<int> m_currentPopup;
    bool m_popupLoading = false;
};

}  // namespace Brask
