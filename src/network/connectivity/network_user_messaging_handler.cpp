/*
 * Passes errors to the error service and shows the approval question, refusing both until every
 * service it needs is there. The return values matter: on false nothing was shown or passed on,
 * and the caller may try again. m_currentPopup holds the open question's id and blocks another
 * until it is cleared.
 */
#include "network/connectivity/network_user_messaging_handler.h"

#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

namespace {

constexpr UILayerId PopupLayer = UILayerId::GlobalPopupLayer;

}  // namespace

void NetworkUserMessagingHandler::Initialize(IServiceContext& serviceContext) {
    m_services = &serviceContext;
}

// Checked afresh on each call, since services can come and go and localization may be registered
// before it is ready.
bool NetworkUserMessagingHandler::IsInitialized() const {
    const auto services = m_services.Lock();
    if (!services) return false;
    const auto localization = services->TryGetServiceProvider<ILocalizationService>();
    return localization && localization->IsReady() && services->TryGetServiceProvider<IUIPopupService>() &&
           services->TryGetServiceProvider<IErrorHandlerService>() &&
           services->TryGetServiceProvider<IUILayerService>();
}

bool NetworkUserMessagingHandler::HandleError(const Ref<ErrorInfo>& errorInfo) {
    if (!IsInitialized()) return false;
    m_services->GetProvider<IErrorHandlerService>()->HandleError(errorInfo);
    return true;
}

bool NetworkUserMessagingHandler::HandleApprovalPopup(const String& title, const String& message, Action approvalAction,
                                                      Action declineAction) {
    using namespace NetworkControllerMessagingConstants;
    if (m_popupLoading || m_currentPopup || !IsInitialized()) return false;
    // The layer can be absent even when the layer service exists.
    if (!m_services->GetProvider<IUILayerService>()->HasLayer(EnumName(PopupLayer))) return false;

    const auto button = [this](const char* label, Action action) {
        // The button holds a strong reference, so the handler outlives the open box.
        return GenericMessageBoxOption{label,
                                       [self = Ref(this), action] { self->DeactivateCurrentPopupOnAction(action); }};
    };
    // Refuses a second question asked while the box is being activated, before its id is known.
    m_popupLoading = true;
    m_currentPopup = m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = PopupLayer,
        .Title = title,
        .Message = message,
        .Options = {button(APPROVE_BUTTON_TXT, approvalAction), button(DECLINE_BUTTON_TXT, declineAction)},
        .Position = PopupPosition::NextInLine,
    });
    m_popupLoading = false;
    return true;
}

void NetworkUserMessagingHandler::DeactivateCurrentPopup() {
    // The id is cleared first, so a nested call does not close the popup twice.
    if (const auto popup = std::exchange(m_currentPopup, std::nullopt)) {
        m_services->GetProvider<IUIPopupService>()->DeactivatePopup(PopupLayer, *popup);
    }
}

void NetworkUserMessagingHandler::DeactivateCurrentPopupOnAction(const Action& action) {
    // The action runs while the popup still counts as open, so a question asked from within it is
    // refused.
    action();
    DeactivateCurrentPopup();
}

}  // namespace Brask
