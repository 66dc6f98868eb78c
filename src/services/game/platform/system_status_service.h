#pragma once

#include "core/delegate.h"

namespace Brask {

struct SystemStatus {
    String ActivityState;
    /// A question is up that the player answers: the client is busy with nothing meanwhile.
    bool WaitsOnPlayer = false;
};

/// What the client is busy with while it loads, for the progress display.
class ISystemStatusService : public virtual Object {
public:
    virtual void SetActivityState(String state) = 0;
    virtual void SetWaitsOnPlayer(bool waits) = 0;
    virtual SystemStatus GetStatus() const = 0;

    Event<const SystemStatus&> OnStatusChanged;
};

class SystemStatusService final : public ISystemStatusService {
public:
    void SetActivityState(String state) override {
        m_status.ActivityState = std::move(state);
        OnStatusChanged.Raise(m_status);
    }
    void SetWaitsOnPlayer(bool waits) override {
        m_status.WaitsOnPlayer = waits;
        OnStatusChanged.Raise(m_status);
    }
    SystemStatus GetStatus() const override { return m_status; }

private:
    SystemStatus m_status;
};

}  // namespace Brask
