#include "sdk_bridge/messaging/tessel_bridge_messaging_broadcast.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

template <>
struct Marshaller<TesselBridge_MessagingBroadcastEvent> {
    static TesselBridge_MessagingBroadcastEvent From(const Tessel::NativeBroadcastEvent& native, MarshalType type) {
        return {FromNative<String>(native.type, type), native.timestamp};
    }
};

TesselBridge_MessagingBroadcastMessage ToMessage(const Tessel::TesselBridge_MessagingBroadcastMessageImpl& native,
                                                 MarshalType type) {
    const NativeReader read{type};
    return {
        read(native.broadcastId), read(native.senderId),
        read(native.status),      FromNative<std::vector<TesselBridge_MessagingBroadcastEvent>>(native.events, type),
        native.created,           native.updated};
}

}  // namespace Brask
