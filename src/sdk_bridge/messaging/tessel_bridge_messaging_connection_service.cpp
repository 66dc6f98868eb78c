/*
 * Forwards each call of the connection-only API to its native entry point and keeps no state of
 * its own. Connect and reconnect report through a callback; the object returned when a listener is
 * added is what its removal needs.
 */
#include "sdk_bridge/messaging/tessel_bridge_messaging_connection_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_MessagingConnectionService::Connect(const ConnectCallback& callback) {
    Call(TesselBridge_MessagingConnectionService_connect, callback);
}

void TesselBridge_MessagingConnectionService::Disconnect() {
    Call(TesselBridge_MessagingConnectionService_disconnect);
}

void TesselBridge_MessagingConnectionService::Reconnect(const ConnectCallback& callback) {
    Call(TesselBridge_MessagingConnectionService_reconnect, callback);
}

Ref<TesselBridge_MessagingConnectionService::DisconnectedListener>
TesselBridge_MessagingConnectionService::AddDisconnectedListener(const DisconnectedCallback& callback) {
    return Call<Ref<DisconnectedListener>>(TesselBridge_MessagingConnectionService_addDisconnectedListener, callback);
}

// Reads the native listener out of the object, so the reference must not be null.
void TesselBridge_MessagingConnectionService::RemoveDisconnectedListener(const Ref<DisconnectedListener>& listener) {
    Call(TesselBridge_MessagingConnectionService_removeDisconnectedListener, listener->listener);
}

}  // namespace Brask
