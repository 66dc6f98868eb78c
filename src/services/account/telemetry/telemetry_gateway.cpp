#include "services/account/telemetry/telemetry_gateway.h"

#include <algorithm>

#include "contracts/services/telemetry_types.h"
#include "foundation/logging/game_state_logger.h"
#include "sdk_bridge/tracking/tessel_bridge_tracking_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"

namespace Brask {

TelemetryEvent::TelemetryEvent(String eventName, Ref<Brask::TallyEvent> tallyEvent)
    : EventName(std::move(eventName)), TallyEvent(std::move(tallyEvent)) {
    using namespace TelemetryConstants;
    const auto known = [](const char* key) {
        const String value = BraskTelemetryController::Instance().CustomKeys().GetOrDefault(key);
        return value.IsNullOrEmpty() ? UNKNOWN : value.Str();
    };
    TallyEvent->addCoreParameter(CUSTOM,
                                 {{LEV, known(HQ_LEVEL)}, {GALAXYID, known(GALAXYID)}, {FACTION, known(FACTION)}});
}

TelemetryEvent::TelemetryEvent(Json eventData) : m_eventData(std::move(eventData)) {
    const Json::json_pointer name("/core/en");
    if (m_eventData.contains(name) && m_eventData[name].is_string()) EventName = m_eventData[name].get<String>();
}

bool TelemetryGateway::IsInterestedInEvent(const TelemetryEvent& event) const {
    return std::ranges::all_of(m_forwarders, [&](const auto& each) { return each->IsInterestedInEvent(event); });
}

void TelemetryGateway::SetEnable(bool enabled) {
    ITelemetryService::SetEnable(enabled);
    for (const auto& forwarder : m_forwarders) forwarder->SetEnable(enabled);
}

void TelemetryGateway::Forward(TelemetryEvent& event) {
    for (const auto& forwarder : m_forwarders) {
        if (forwarder->IsInterestedInEvent(event)) forwarder->LogEvent(&event);
    }
}

bool TesselForwardingTelemetryService::IsInterestedInEvent(const TelemetryEvent& event) const {
    return std::ranges::find(TESSEL_EVENT_BLACKLIST, event.EventName.View()) == TESSEL_EVENT_BLACKLIST.end();
}

void TesselForwardingTelemetryService::Forward(TelemetryEvent& event) {
    // The switches only follow a change of mind at the next configuration update.
    if (!HasUsageSharingConsent()) return;
    if (event.TallyEvent) {
        TesselBridge_TrackingService::LogEvent(event.TallyEvent);
    } else {
        TesselBridge_TrackingService::LogEvent(event.GetJsonString());
    }
}

bool CrashReportTelemetryService::IsInterestedInEvent(const TelemetryEvent& event) const {
    return std::ranges::find(CRASH_REPORT_EVENT_WHITELIST, event.EventName.View()) !=
           CRASH_REPORT_EVENT_WHITELIST.end();
}

void CrashReportTelemetryService::Forward(TelemetryEvent& event) {
    GameStateLogger::LogMessage(event.ToString());
}

}  // namespace Brask
