#pragma once

#include "core/date_time.h"
#include "core/delegate.h"
#include "services/account/telemetry/session_logger.h"

namespace Brask {

/// Uploads a queue's files while it is enabled: one each interval, and one when the application loses the focus or
/// quits, but never while an upload is in flight or against the player's consent.
class SessionSender : public virtual Object {
public:
    bool IsEnabled() const { return m_enabled; }
    /// The time since the last attempt is kept while it is off.
    void SetEnable(bool enabled);
    void SetTimeOut(TimeSpan interval) { m_sendTimeOut = interval; }
    /// Uploads the queue's next file.
    void SendSession();

protected:
    explicit SessionSender(Ref<SessionLogger> queue);

    virtual void OnStarted() {}
    /// Is given an archived session.
    virtual void Upload(const Ref<Session>& session) = 0;

    const Ref<SessionLogger> m_queue;
    /// Requests in flight.
    int m_sessionCount = 0;

private:
    void OnUpdate();
    void OnFocusCallback(bool focus);

    TimeSpan m_sendTimeOut = TimeSpan::FromSeconds(300);
    bool m_enabled = false;
    double m_elapsed = 0;
    double m_lastTick = 0;
};

}  // namespace Brask
