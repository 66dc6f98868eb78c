#include "sdk_bridge/groups/tessel_bridge_group_notification_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

using GroupNotification = TesselBridge_GroupNotificationService::GroupNotification;

template <>
struct Marshaller<GroupNotification> {
    static GroupNotification From(const Tessel::NativeGroupNotification& native, MarshalType type) {
        const NativeReader read{type};
        return {read(native.fromPersonaId), read(native.fromDisplayName),
                read(native.groupId),       read(native.groupDisplayName),
                read(native.newRole),       static_cast<decltype(GroupNotification::type)>(native.type)};
    }
};

void TesselBridge_GroupNotificationService::Connect(const ConnectCallback& callback) {
    Call(TesselBridge_GroupNotificationService_connect, callback);
}

void TesselBridge_GroupNotificationService::Disconnect() {
    Call(TesselBridge_GroupNotificationService_disconnect);
}

void TesselBridge_GroupNotificationService::Attach() {
    Call(TesselBridge_GroupNotificationService_attach);
}

void TesselBridge_GroupNotificationService::Detach() {
    Call(TesselBridge_GroupNotificationService_detach);
}

Ref<TesselBridge_GroupNotificationService::NotificationListener>
TesselBridge_GroupNotificationService::AddGroupNotificationListener(const NotificationCallback& callback) {
    return Call<Ref<NotificationListener>>(TesselBridge_GroupNotificationService_addGroupNotificationListener,
                                           callback);
}

void TesselBridge_GroupNotificationService::RemoveGroupNotificationListener(const Ref<NotificationListener>& listener) {
    RemoveListener(TesselBridge_GroupNotificationService_removeGroupNotificationListener, listener);
}

Ref<TesselBridge_GroupNotificationService::DisconnectedListener>
TesselBridge_GroupNotificationService::AddGroupDisconnectedListener(const DisconnectedCallback& callback) {
    return Call<Ref<DisconnectedListener>>(TesselBridge_GroupNotificationService_addGroupDisconnectedListener,
                                           callback);
}

void TesselBridge_GroupNotificationService::RemoveGroupDisconnectedListener(const Ref<DisconnectedListener>& listener) {
    RemoveListener(TesselBridge_GroupNotificationService_removeGroupDisconnectedListener, listener);
}

}  // namespace Brask
