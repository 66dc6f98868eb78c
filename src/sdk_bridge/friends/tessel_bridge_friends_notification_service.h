#pragma once

#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"

namespace Brask {

/// The live friends connection, over which invitations and their answers are announced.
class TesselBridge_FriendsNotificationService final : public StatelessBinding<TesselBridge_FriendsNotificationService> {
public:
    enum class NotificationType : int32_t {
        FRIEND_INVITE,
        ACCEPT_FRIEND_INVITE,
        REJECT_FRIEND_INVITE,
        REMOVE_FRIEND,
        UNDEFINED
    };

    struct FriendsNotification {
        String fromPersonaId;
        String fromDisplayName;
        NotificationType type = NotificationType::FRIEND_INVITE;
    };

    struct NotificationListener final : ListenerHandle {};
    struct DisconnectedListener final : ListenerHandle {};

    using ConnectCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
    using NotificationCallback = Delegate<void(const FriendsNotification& notification)>;
    using DisconnectedCallback = Delegate<void(TesselBridge_MessagingService::DisconnectionReason reason)>;

    static void Connect(const ConnectCallback& callback);
    static void Disconnect();
    static void Attach();
    static void Detach();

    static Ref<NotificationListener> AddFriendsNotificationListener(const NotificationCallback& callback);
    static void RemoveFriendsNotificationListener(const Ref<NotificationListener>& listener);
    static Ref<DisconnectedListener> AddFriendsDisconnectedListener(const DisconnectedCallback& callback);
    static void RemoveFriendsDisconnectedListener(const Ref<DisconnectedListener>& listener);
};

}  // namespace Brask
