/*
 * Decides when a queue's next file is uploaded. Frame updates, the loss of focus and quitting all
 * lead to SendSession, which archives the session and gives it to the derived Upload; that class
 * must raise and lower the shared count of requests.
 */
#include "services/account/telemetry/session_sender.h"

#include "core/clock.h"
#include "foundation/frame/i_application_manager.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

SessionSender::SessionSender(Ref<SessionLogger> queue) : m_queue(std::move(queue)) {
    const auto application = IApplicationManager::Instance();
    application->OnQuit += Bind(this, &SessionSender::SendSession);
    application->OnFocus += Bind(this, &SessionSender::OnFocusCallback);
}

void SessionSender::SetEnable(bool enabled) {
    // An unchanged state returns at once, as a second Add would subscribe the frame handler twice.
    if (std::exchange(m_enabled, enabled) == enabled) return;
    auto& frames = IApplicationManager::Instance()->OnUpdate;
    if (!enabled) return frames.Remove(Bind(this, &SessionSender::OnUpdate));
    frames.Add(Bind(this, &SessionSender::OnUpdate));
    // Restarts the clock but keeps the gathered time: 100 of 300 seconds before a pause leave 200
    // after it.
    m_lastTick = Clock::Monotonic();
    OnStarted();
}

void SessionSender::SendSession() {
    if (!m_enabled || m_sessionCount > 0 || !HasUsageSharingConsent()) return;
    const auto session = m_queue->GetStoredSession();
    if (!session) return;
    // Closes the open file, so that no row is appended to it during its upload.
    m_queue->ArchiveSession(session);
    if (session->Archived) Upload(session);
}

void SessionSender::OnUpdate() {
    const double now = Clock::Monotonic();
    m_elapsed += now - std::exchange(m_lastTick, now);
    // Time still gathers during a request, so an overdue attempt follows soon after the answer.
    if (m_elapsed <= m_sendTimeOut.TotalSeconds() || m_sessionCount > 0) return;
    m_elapsed = 0;
    SendSession();
}

void SessionSender::OnFocusCallback(bool focus) {
    if (!focus) SendSession();
}

}  // namespace Brask
