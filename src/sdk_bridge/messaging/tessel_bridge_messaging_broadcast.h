#pragma once

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// One step in the life of a broadcast.
struct TesselBridge_MessagingBroadcastEvent {
    String type;
    int64_t timestamp = 0;
};

/// A message that was broadcast to a group.
struct TesselBridge_MessagingBroadcastMessage {
    String broadcastId;
    String senderId;
    String status;
    std::vector<TesselBridge_MessagingBroadcastEvent> events;
    int64_t created = 0;
    int64_t updated = 0;
};

/// A message to broadcast to a group.
struct TesselBridge_OutgoingBroadcast {
    String groupId;
    String messageContent;
};

/// Converts the native form, releasing what `type` says is the receiver's.
TesselBridge_MessagingBroadcastMessage ToMessage(const Tessel::TesselBridge_MessagingBroadcastMessageImpl& native,
                                                 MarshalType type);

}  // namespace Brask
