#pragma once

#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"

namespace Brask {

/// The live connection over which events in the player's groups are announced.
class TesselBridge_GroupNotificationService final : public StatelessBinding<TesselBridge_GroupNotificationService> {
public:
    enum class NotificationType : int32_t {
        GROUP_JOIN_REQUEST_SENT,
        GROUP_JOIN_REQUEST_ACCEPTED,
        GROUP_JOIN_REQUEST_REJECTED,
        GROUP_INVITATION_SENT,
        GROUP_MEMBER_KICKED,
        GROUP_MEMBER_ADDED,
        MEMBER_ROLE_CHANGED,
        GROUP_USER_MUTED,
        GROUP_USER_UNMUTED,
        UNDEFINED,
    };

    struct GroupNotification {
        String fromPersonaId;
        String fromDisplayName;
        String groupId;
        String groupDisplayName;
        String newRole;
        NotificationType type = NotificationType::GROUP_JOIN_REQUEST_SENT;
    };

    struct NotificationListener final : ListenerHandle {};
    struct DisconnectedListener final : ListenerHandle {};

    using ConnectCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
    using NotificationCallback = Delegate<void(const GroupNotification& notification)>;
    using DisconnectedCallback = Delegate<void(TesselBridge_MessagingService::DisconnectionReason reason)>;

    static void Connect(const ConnectCallback& callback);
    static void Disconnect();
    static void Attach();
    static void Detach();

    static Ref<NotificationListener> AddGroupNotificationListener(const NotificationCallback& callback);
    static void RemoveGroupNotificationListener(const Ref<NotificationListener>& listener);
    static Ref<DisconnectedListener> AddGroupDisconnectedListener(const DisconnectedCallback& callback);
    static void RemoveGroupDisconnectedListener(const Ref<DisconnectedListener>& listener);
};

}  // namespace Brask
