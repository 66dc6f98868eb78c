#pragma once

#include "sdk_bridge/tessel_bridge_error.h"
#include "sdk_bridge/tracking/i_tessel_tracker.h"

namespace Brask {

/// An event builder that knows its JSON text and whether building it went wrong; `TallyEvent` is one.
template <class Event>
concept TrackableEvent = requires(Event& event) {
    { event.getError() } -> std::convertible_to<Ref<TesselBridge_Error>>;
    { event.getJsonString() } -> std::convertible_to<String>;
};

/// The SDK's tracking module: takes the game's telemetry events and reports the tracking session.
class TesselBridge_TrackingService final : public StatelessBinding<TesselBridge_TrackingService> {
public:
    static constexpr const char* TESSEL_NOTIFICATION_TRACKING2_POST_RESULTS =
        "tessel.notification.tracking2.postresults";

    static Ref<TesselBridge_TrackingService> GetService() { return GetComponent(); }

    static void registerTracker(const Ref<ITesselTracker>& tracker);
    static void unregisterTracker(const Ref<ITesselTracker>& tracker);

    /// An event that recorded an error is not sent; its error is returned.
    template <TrackableEvent Event>
    static Ref<TesselBridge_Error> LogEvent(const Ref<Event>& event) {
        Ref<TesselBridge_Error> error = event->getError();
        return error->IsNull() ? LogEvent(event->getJsonString()) : error;
    }

    template <TrackableEvent Event>
    static Ref<TesselBridge_Error> LogFTEvent(const Ref<Event>& event) {
        Ref<TesselBridge_Error> error = event->getError();
        return error->IsNull() ? LogFTEvent(event->getJsonString()) : error;
    }

    static Ref<TesselBridge_Error> LogEvent(const String& eventData);
    static Ref<TesselBridge_Error> LogFTEvent(const String& eventData);

    static bool IsEnabled();
    static void SetEnable(bool enable);
    static bool IsPostEnabled();
    static void SetPostEnable(bool enable);
    static String GetSessionId();
    static String GetGameSessionId();
    static void SetContextAttribute(const String& key, const Json& value);
    static void SetPlayerId(const String& key, const String& value);
};

}  // namespace Brask
