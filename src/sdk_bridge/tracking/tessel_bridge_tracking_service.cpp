#include "sdk_bridge/tracking/tessel_bridge_tracking_service.h"

#include "sdk_bridge/native_call.h"
#include "sdk_bridge/tracking/tessel_bridge_tracker.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_TrackingService::registerTracker(const Ref<ITesselTracker>& tracker) {
    TesselBridge_Tracker::Instance()->registerTracker(tracker);
}

void TesselBridge_TrackingService::unregisterTracker(const Ref<ITesselTracker>& tracker) {
    TesselBridge_Tracker::Instance()->unregisterTracker(tracker);
}

Ref<TesselBridge_Error> TesselBridge_TrackingService::LogEvent(const String& eventData) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_TrackingService_logEvent, eventData);
}

Ref<TesselBridge_Error> TesselBridge_TrackingService::LogFTEvent(const String& eventData) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_TrackingService_logFTEvent, eventData);
}

bool TesselBridge_TrackingService::IsEnabled() {
    return Call<bool>(TesselBridge_TrackingService_isEnabled);
}

void TesselBridge_TrackingService::SetEnable(bool enable) {
    Call(TesselBridge_TrackingService_setEnable, enable);
}

bool TesselBridge_TrackingService::IsPostEnabled() {
    return Call<bool>(TesselBridge_TrackingService_isPostEnabled);
}

void TesselBridge_TrackingService::SetPostEnable(bool enable) {
    Call(TesselBridge_TrackingService_setPostEnable, enable);
}

String TesselBridge_TrackingService::GetSessionId() {
    return Call<String>(TesselBridge_TrackingService_getSessionId);
}

String TesselBridge_TrackingService::GetGameSessionId() {
    return Call<String>(TesselBridge_TrackingService_getGameSessionId);
}

void TesselBridge_TrackingService::SetContextAttribute(const String& key, const Json& value) {
    Call(TesselBridge_TrackingService_setContextAttribute, PrintJson({{"k", key}, {"v", value}}));
}

void TesselBridge_TrackingService::SetPlayerId(const String& key, const String& value) {
    Call(TesselBridge_TrackingService_setPlayerId, key, value);
}

}  // namespace Brask
