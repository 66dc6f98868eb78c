/*
 * Keeps a session alive while the player is active and asks an idle player whether to stay. At
 * each update `OnUpdate` notes input and, once `m_pingTime` is reached, either pings or opens a
 * dialog, whose confirmation also pings. A ping that goes out sets the next due time.
 */
#include "network/stomp/heartbeat_helper.h"

#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/clock.h"
#include "engine/platform/input.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "network/stomp/web_socket_connection.h"

namespace Brask {

namespace {

bool IsPlayerActive() {
    using Engine::Input;
    static const auto keys = EnumValues<Engine::Key>();
    return !Input::Touches().empty() || Input::IsHeld(Engine::MouseButton::Left) || !Input::Keystrokes().empty() ||
           std::ranges::any_of(keys, [](Engine::Key key) { return Input::IsHeld(key); });
}

}  // namespace

HeartbeatHelper::HeartbeatHelper(IServiceContext& services, WebSocketConnection& connection, TimeSpan timeout,
                                 Action pingSession)
    : m_services(&services), m_pingSession(std::move(pingSession)), m_connection(&connection), m_timeout(timeout) {
    ResetTimeout();
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate, Bind(this, &HeartbeatHelper::OnUpdate));
}

void HeartbeatHelper::OnDispose() {
    m_subscriptions.Clear();
    const auto services = m_services.Lock();
    const auto popups = services ? services->TryGetServiceProvider<IUIPopupService>() : nullptr;
    if (const auto popup = std::exchange(m_activePopupId, std::nullopt); popup && popups)
        popups->DeactivatePopup(UILayerId::GlobalPopupLayer, *popup);
}

void HeartbeatHelper::ResetTimeout() {
    // Without a timeout above zero the due time is out of reach, so `OnUpdate` neither pings nor
    // asks.
    m_pingTime = m_timeout > TimeSpan() ? Clock::UtcNow() + m_timeout : DateTime::MaxValue();
}

void HeartbeatHelper::OnUpdate() {
    const DateTime now = Clock::UtcNow();
    if (IsPlayerActive()) m_lastUserInteractionTime = now;
    if (now < m_pingTime) return;
    // With a timeout of 60 seconds and now at 100, input at 40 or later leads to a ping, and input
    // at 39 to the dialog.
    if (m_lastUserInteractionTime + m_timeout >= now) {
        SendPing();
    } else if (!IsLoading()) {
        ShowDialog();
    }
}

bool HeartbeatHelper::IsLoading() const {
    return m_services->GetProvider<ITransitionCoordinatorService>()->IsAnyLoadingScreenActive();
}

void HeartbeatHelper::SendPing() {
    // Returning before `ResetTimeout` leaves a due ping due, so `OnUpdate` tries again at the next
    // update.
    if (!m_connection || !m_connection->IsConnected()) return;
    m_pingSession();
    ResetTimeout();
}

void HeartbeatHelper::ShowDialog() {
    if (!m_connection->IsConnected()) return;
    // Stops the timer while the dialog is up; otherwise the next update would open another.
    m_pingTime = DateTime::MaxValue();
    m_activePopupId = m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = "txt_dlg_session_is_about_to_expire_header",
        .Message = "txt_dlg_session_is_about_to_expire_message",
        .Options = {{"txt_btn_yes", BindStrong(this, &HeartbeatHelper::ConfirmDialogAction)}},
    });
}

void HeartbeatHelper::ConfirmDialogAction() {
    // Forgets the answered dialog, so that `OnDispose` does not try to close it.
    m_activePopupId.reset();
    SendPing();
}

}  // namespace Brask
