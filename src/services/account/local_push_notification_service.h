#pragma once

#include "contracts/services/i_local_push_notification_service.h"
#include "services/account/local_pn_platform.h"

namespace Brask {

/// Checks each request, and passes it to the device under the current player's id.
class LocalPushNotificationService final : public ILocalPushNotificationService {
public:
    /// Keeps the notifications of two players on one device apart.
    static String ComposeIdentifier(const String& playerId, const String& id) { return playerId + "_" + id; }

    void SetLocalPNsEnabled(bool value) override;
    void SetCurrentPlayer(const String& playerId) override;
    void SchedulePush(const String& identifier, const LocalPushNotification& pn) override;
    void CancelPush(const String& identifier) override;

private:
    String m_currentPlayer;
    Ref<ILocalPNPlatform> m_platform = Make<AndroidLocalPNPlatform>();
    bool m_bPNsEnabled = true;
};

}  // namespace Brask
