#pragma once

#include "sdk_bridge/native_handle.h"

namespace Brask {

/// One event of the SDK's operational-telemetry store.
class TesselBridge_OperationalTelemetryEvent final : public NativeHandle {
public:
    explicit TesselBridge_OperationalTelemetryEvent(Tessel::Handle handle);

    String GetEventType() const;
    double GetLoggedTime() const;
    String GetEventDictionaryString() const;
    Json GetEventDictionary() const;
};

/// The read side of the SDK's operational-telemetry store.
class TesselBridge_OperationalTelemetryDispatch final
    : public StatelessBinding<TesselBridge_OperationalTelemetryDispatch> {
public:
    static constexpr const char* EVENTTYPE_TRACKING_CORBEL_PAYLOADS = "com.kivo.tessel.tracking.corbel";
    static constexpr const char* EVENTTYPE_NETWORK_METRICS = "com.kivo.tessel.network";
    static constexpr const char* NOTIFICATION_OT_EVENT_THRESHOLD_WARNING =
        "tessel.notification.ot.eventthresholdwarning";

    static RefList<TesselBridge_OperationalTelemetryEvent> GetEvents(const String& type);
    static void SetMaxEventCount(const String& type, int32_t count);
    static int32_t GetMaxEventCount(const String& type);
};

}  // namespace Brask
