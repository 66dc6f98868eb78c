/*
 * Shows at most one message box at a time for SDK errors and account conflicts, and turns the
 * player's answer to a conflict into an event that carries the resolver. The shared state is
 * m_currentPopupId: both entry points show nothing while it is set, and ClearPopup resets it.
 * Every way of closing a box therefore has to reach ClearPopup, or later boxes stay blocked. An
 * error is logged even when its box is dropped. Both conflict answers clear the box before they do
 * anything else.
 */
#include "services/account/auth/auth_service_message_handler.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"

namespace Brask {

constexpr int NoPopup = IUIPopupService::INVALID_ID;

Ref<ErrorInfo> MakeTesselErrorInfo(const Ref<TesselBridge_Error>& error, const String& description) {
    return Make<GenericErrorInfo>(ErrorPriority::Tessel, description, error, true);
}

AuthServiceMessageHandler::AuthServiceMessageHandler(IAuthService& authService, IServiceContext& services)
    : m_authService(&authService), m_services(&services), m_currentPopupId(NoPopup) {}

void AuthServiceMessageHandler::OnTesselError(const Ref<TesselBridge_Error>& error, const String& title,
                                              const String& desc) {
    m_services->GetProvider<IClientLoggerService>()->Log(IClientLoggerService::LogLevel::WARN,
                                                         MakeTesselErrorInfo(error, error->GetReason()));
    if (m_currentPopupId != NoPopup) return;
    // One action serves both the button and the close event, because a second call of ClearPopup
    // does nothing.
    const Action clear = Bind(this, &AuthServiceMessageHandler::ClearPopup);
    m_currentPopupId = m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = title,
        .Message = desc,
        .Options = {{BTN_OK, clear}},
        .Position = PopupPosition::NextInLine,
        .CloseAction = clear,
    });
}

void AuthServiceMessageHandler::OnRefAuthConflict(const Resolver& resolver) {
    if (m_currentPopupId != NoPopup) return;
    // Shared by the three actions below, so that the first answer wins. Without it, a CloseAction
    // that runs while OnConflictResoved takes the box down would count as a no on top of the yes.
    const auto isAnswered = std::make_shared<bool>(false);
    const auto answer = [&](void (AuthServiceMessageHandler::*method)(const Resolver&)) -> Action {
        // Copies the resolver and the flag, which must outlive this call, but holds the handler
        // weakly: an answer that comes after the handler is gone does nothing.
        return [=, handler = WeakRef(this)] {
            if (const auto self = handler.Lock(); self && !std::exchange(*isAnswered, true)) (*self.*method)(resolver);
        };
    };
    m_currentPopupId = m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = AuthServiceConstants::REF_ACCOUNT_ERROR_TITLE,
        .Message = AuthServiceConstants::REF_ACCOUNT_ERROR_MSG,
        .ShowCloseButton = true,
        .Options = {{BTN_NO, answer(&AuthServiceMessageHandler::OnConflictIgnored)},
                    {BTN_YES, answer(&AuthServiceMessageHandler::OnConflictResoved)}},
        .Position = PopupPosition::NextInLine,
        .CloseAction = answer(&AuthServiceMessageHandler::OnConflictIgnored),
    });
}

void AuthServiceMessageHandler::OnConflictResoved(const Resolver& resolver) {
    ClearPopup();
    const auto navigation = m_services->TryGetServiceProvider<INavigationService>();
    if (!navigation) return;
    navigation->HandleNavigationRequest("enter_global_kivologin_flow");
    OnRefAuthConflictAuthenticate.Raise(resolver);
}

void AuthServiceMessageHandler::OnConflictIgnored(const Resolver& resolver) {
    ClearPopup();
    m_authService->ClearAuthConflict();
    OnRefAuthConflictIgnored.Raise(resolver);
}

void AuthServiceMessageHandler::ClearPopup() {
    // The id is reset before the box is taken down, so a CloseAction that runs during
    // DeactivatePopup finds NoPopup and stops there.
    const int id = std::exchange(m_currentPopupId, NoPopup);
    if (id != NoPopup) m_services->GetProvider<IUIPopupService>()->DeactivatePopup(UILayerId::GlobalPopupLayer, id);
}

}  // namespace Brask
