#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

/// A screen that holds the player on the server's word. It drops any loading screen and answers the action "Retry".
class ServerNoticeState : public HierarchicalNavigationState {
protected:
    virtual void HandleRetry() = 0;

private:
    void OnEnter() override;
    void OnLeave() override { m_subscriptions.Clear(); }

    Subscriptions m_subscriptions;
};

/// This version is too old. There is no way on but to update.
class ForcedUpdateState final : public ServerNoticeState {
public:
    /// Opens the platform's store page.
    static void HandleForcedUpdate(IServiceContext& services);

private:
    void HandleRetry() override { HandleForcedUpdate(Services()); }
};

class MaintenanceModeState final : public ServerNoticeState {
private:
    void HandleRetry() override { DoTransition("advance"); }
};

}  // namespace Brask
