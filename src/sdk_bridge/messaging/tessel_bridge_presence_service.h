/*
 * Declares the static presence API, which runs beside chat with its own connect and disconnect
 * calls. Subscribing names the personas to follow, but their updates come to the listeners added
 * separately, so a caller needs both to see anything.
 */
#pragma once

#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"

namespace Brask {

/// Publishes the player's status text and follows that of other players.
class TesselBridge_PresenceService final : public StatelessBinding<TesselBridge_PresenceService> {
public:
    // The first two fields are both strings and are filled by position, so swapping them would
    // compile and mix up persona and status.
    struct PresenceStatusUpdate {
        String personaId;
        String status;
        int64_t timestamp = 0;
    };

    // Three distinct types keep a handle from being given to the Remove method of another kind.
    struct PresenceUpdatedListener final : ListenerHandle {};
    struct PresenceErrorListener final : ListenerHandle {};
    struct PresenceDisconnectedListener final : ListenerHandle {};

    using PresenceCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
    using PresenceStatusCallback = Delegate<void(const PresenceStatusUpdate& update)>;
    using PresenceErrorCallback = Delegate<void(const Ref<TesselBridge_Error>& error, const String& data)>;
    using PresenceDisconnectedCallback = Delegate<void(TesselBridge_MessagingService::DisconnectionReason reason)>;

    static void Connect(const PresenceCallback& callback);
    static void Disconnect();
    static void Attach();
    static void Detach();

    // Returns an error object instead of taking a delegate, as do the two subscription calls
    // below.
    static Ref<TesselBridge_Error> UpdateStatus(const String& status);
    static Ref<TesselBridge_Error> Subscribe(const StringList& personaIds);
    static Ref<TesselBridge_Error> Unsubscribe(const StringList& personaIds);

    static Ref<PresenceUpdatedListener> AddPresenceUpdatedListener(const PresenceStatusCallback& callback);
    static void RemovePresenceUpdatedListener(const Ref<PresenceUpdatedListener>& listener);
    static Ref<PresenceErrorListener> AddPresenceerrorListener(const PresenceErrorCallback& callback);
    static void RemovePresenceErrorListener(const Ref<PresenceErrorListener>& listener);
    static Ref<PresenceDisconnectedListener> AddPresenceDisconnectedListener(
        const PresenceDisconnectedCallback& callback);
    static void RemovePresenceDisconnectedListener(const Ref<PresenceDisconnectedListener>& listener);
};

}  // namespace Brask
