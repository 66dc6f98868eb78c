#pragma once

#include "core/json.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_gateway.h"

namespace Brask {

/// Keeps the status of each event of one name that reaches telemetry, with its code where it has one, and its type.
class TelemetryRecorder final : public ITelemetryForwarder {
public:
    explicit TelemetryRecorder(String eventName) : m_eventName(std::move(eventName)) {}
    bool IsInterestedInEvent(const TelemetryEvent&) const override { return true; }
    std::vector<std::string> Statuses;
    std::vector<std::string> Types;
    /// Each event whole.
    std::vector<Json> Events;

    /// Starts telemetry, and records the events of that name that reach it.
    static Ref<TelemetryRecorder> Start(String eventName) {
        auto& telemetry = BraskTelemetryController::Instance();
        telemetry.Initialize();
        auto recorder = Make<TelemetryRecorder>(std::move(eventName));
        telemetry.GetTelemetryService().As<TelemetryGateway>()->AddForwarder(recorder);
        telemetry.GetTelemetryService()->SetEnable(true);
        return recorder;
    }

private:
    void Forward(TelemetryEvent& event) override {
        if (event.EventName != m_eventName) return;
        const Json& json = event.GetJson();
        const std::string code = json.value("status_code", "");
        Statuses.push_back(json.value("status", "") + (code.empty() ? "" : " " + code));
        Types.push_back(json.value("type", ""));
        Events.push_back(json);
    }

    String m_eventName;
};

}  // namespace Brask
