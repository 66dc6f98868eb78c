#include "sdk_bridge/tracking/tessel_bridge_operational_telemetry.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_OperationalTelemetryEvent::TesselBridge_OperationalTelemetryEvent(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_OperationalTelemetryEvent_Dispose) {}

String TesselBridge_OperationalTelemetryEvent::GetEventType() const {
    return Call<String>(TesselBridge_OperationalTelemetryEvent_getEventType, *this);
}

double TesselBridge_OperationalTelemetryEvent::GetLoggedTime() const {
    return Call<double>(TesselBridge_OperationalTelemetryEvent_getLoggedTime, *this);
}

String TesselBridge_OperationalTelemetryEvent::GetEventDictionaryString() const {
    return Call<String>(TesselBridge_OperationalTelemetryEvent_getEventDictionary, *this);
}

Json TesselBridge_OperationalTelemetryEvent::GetEventDictionary() const {
    return Call<Json>(TesselBridge_OperationalTelemetryEvent_getEventDictionary, *this);
}

RefList<TesselBridge_OperationalTelemetryEvent> TesselBridge_OperationalTelemetryDispatch::GetEvents(
    const String& type) {
    return Call<RefList<TesselBridge_OperationalTelemetryEvent>>(TesselBridge_OperationalTelemetryDispatch_getEvents,
                                                                 type);
}

void TesselBridge_OperationalTelemetryDispatch::SetMaxEventCount(const String& type, int32_t count) {
    Call(TesselBridge_OperationalTelemetryDispatch_setMaxEventCount, type, count);
}

int32_t TesselBridge_OperationalTelemetryDispatch::GetMaxEventCount(const String& type) {
    return Call<int32_t>(TesselBridge_OperationalTelemetryDispatch_getMaxEventCount, type);
}

}  // namespace Brask
