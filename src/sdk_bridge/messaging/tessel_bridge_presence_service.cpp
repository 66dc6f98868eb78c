/*
 * Forwards the presence API to the SDK and converts incoming status updates into C++ structs.
 * Connecting answers through a callback, but publishing a status and changing subscriptions return
 * their error object directly. Updates, errors and disconnections then arrive through three
 * separate listeners, each added and removed with its own pair of native calls.
 */
#include "sdk_bridge/messaging/tessel_bridge_presence_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

using PresenceStatusUpdate = TesselBridge_PresenceService::PresenceStatusUpdate;

template <>
struct Marshaller<PresenceStatusUpdate> {
    // One reader carries the marshal type, so both strings are converted in the same way. The
    // braces fill the struct by position, and the timestamp is passed on without a change of unit.
    static PresenceStatusUpdate From(const Tessel::NativePresenceUpdate& native, MarshalType type) {
        const NativeReader read{type};
        return {read(native.personaId), read(native.status), native.timestamp};
    }
};

void TesselBridge_PresenceService::Connect(const PresenceCallback& callback) {
    Call(TesselBridge_PresenceService_connect, callback);
}

void TesselBridge_PresenceService::Disconnect() {
    Call(TesselBridge_PresenceService_disconnect);
}

void TesselBridge_PresenceService::Attach() {
    Call(TesselBridge_PresenceService_attach);
}

void TesselBridge_PresenceService::Detach() {
    Call(TesselBridge_PresenceService_detach);
}

Ref<TesselBridge_Error> TesselBridge_PresenceService::UpdateStatus(const String& status) {
    // The returned error object is the whole report of this call, as there is no callback, so a
    // caller that drops it learns nothing of a failure.
    return Call<Ref<TesselBridge_Error>>(TesselBridge_PresenceService_updateStatus, status);
}

Ref<TesselBridge_Error> TesselBridge_PresenceService::Subscribe(const StringList& personaIds) {
    // Takes the full list in one native call and returns a single error for it, which doesn't tell
    // the ids apart.
    return Call<Ref<TesselBridge_Error>>(TesselBridge_PresenceService_subscribe, personaIds);
}

Ref<TesselBridge_Error> TesselBridge_PresenceService::Unsubscribe(const StringList& personaIds) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_PresenceService_unsubscribe, personaIds);
}

Ref<TesselBridge_PresenceService::PresenceUpdatedListener> TesselBridge_PresenceService::AddPresenceUpdatedListener(
    const PresenceStatusCallback& callback) {
    return Call<Ref<PresenceUpdatedListener>>(TesselBridge_PresenceService_addPresenceUpdatedListener, callback);
}

void TesselBridge_PresenceService::RemovePresenceUpdatedListener(const Ref<PresenceUpdatedListener>& listener) {
    RemoveListener(TesselBridge_PresenceService_removePresenceUpdatedListener, listener);
}

Ref<TesselBridge_PresenceService::PresenceErrorListener> TesselBridge_PresenceService::AddPresenceerrorListener(
    const PresenceErrorCallback& callback) {
    // The object returned here is the one that `RemovePresenceErrorListener` takes.
    return Call<Ref<PresenceErrorListener>>(TesselBridge_PresenceService_addPresenceErrorListener, callback);
}

void TesselBridge_PresenceService::RemovePresenceErrorListener(const Ref<PresenceErrorListener>& listener) {
    RemoveListener(TesselBridge_PresenceService_removePresenceErrorListener, listener);
}

Ref<TesselBridge_PresenceService::PresenceDisconnectedListener>
TesselBridge_PresenceService::AddPresenceDisconnectedListener(const PresenceDisconnectedCallback& callback) {
    return Call<Ref<PresenceDisconnectedListener>>(TesselBridge_PresenceService_addPresenceDisconnectedListener,
                                                   callback);
}

void TesselBridge_PresenceService::RemovePresenceDisconnectedListener(
    const Ref<PresenceDisconnectedListener>& listener) {
    // Like the other two removals here, this goes through `RemoveListener` with the listener
    // object itself.
    RemoveListener(TesselBridge_PresenceService_removePresenceDisconnectedListener, listener);
}

}  // namespace Brask
