#include "sdk_bridge/friends/tessel_bridge_friends_notification_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

using FriendsNotification = TesselBridge_FriendsNotificationService::FriendsNotification;

template <>
struct Marshaller<FriendsNotification> {
    static FriendsNotification From(const Tessel::NativeFriendsNotification& native, MarshalType type) {
        const NativeReader read{type};
        return {read(native.fromPersonaId), read(native.fromDisplayName),
                static_cast<decltype(FriendsNotification::type)>(native.type)};
    }
};

void TesselBridge_FriendsNotificationService::Connect(const ConnectCallback& callback) {
    Call(TesselBridge_FriendsNotificationService_connect, callback);
}

void TesselBridge_FriendsNotificationService::Disconnect() {
    Call(TesselBridge_FriendsNotificationService_disconnect);
}

void TesselBridge_FriendsNotificationService::Attach() {
    Call(TesselBridge_FriendsNotificationService_attach);
}

void TesselBridge_FriendsNotificationService::Detach() {
    Call(TesselBridge_FriendsNotificationService_detach);
}

Ref<TesselBridge_FriendsNotificationService::NotificationListener>
TesselBridge_FriendsNotificationService::AddFriendsNotificationListener(const NotificationCallback& callback) {
    return Call<Ref<NotificationListener>>(TesselBridge_FriendsNotificationService_addFriendsNotificationListener,
                                           callback);
}

void TesselBridge_FriendsNotificationService::RemoveFriendsNotificationListener(
    const Ref<NotificationListener>& listener) {
    RemoveListener(TesselBridge_FriendsNotificationService_removeFriendsNotificationListener, listener);
}

Ref<TesselBridge_FriendsNotificationService::DisconnectedListener>
TesselBridge_FriendsNotificationService::AddFriendsDisconnectedListener(const DisconnectedCallback& callback) {
    return Call<Ref<DisconnectedListener>>(TesselBridge_FriendsNotificationService_addFriendsDisconnectedListener,
                                           callback);
}

void TesselBridge_FriendsNotificationService::RemoveFriendsDisconnectedListener(
    const Ref<DisconnectedListener>& listener) {
    RemoveListener(TesselBridge_FriendsNotificationService_removeFriendsDisconnectedListener, listener);
}

}  // namespace Brask
