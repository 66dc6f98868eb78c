#pragma once

#include <array>

#include "services/account/telemetry/tally_event.h"

namespace Brask {

/// An event on its way to the forwarders.
class TelemetryEvent final : public Object {
public:
    /// Adds the player's level, galaxy and faction to the event's core.
    TelemetryEvent(String eventName, Ref<Brask::TallyEvent> tallyEvent);
    /// An event that the SDK made.
    explicit TelemetryEvent(Json eventData);

    Json& GetJson() { return TallyEvent ? TallyEvent->getJson() : m_eventData; }
    String GetJsonString() const { return TallyEvent ? TallyEvent->getJsonString() : PrintJson(m_eventData); }
    String ToString() const override { return fmt::format("[{}] {}", EventName, GetJsonString()); }

    /// What it is routed by; not always the name inside it.
    String EventName;
    Ref<Brask::TallyEvent> TallyEvent;

private:
    Json m_eventData;
};

/// A sink of events.
class ITelemetryForwarder : public virtual Object {
public:
    /// Does nothing while it is off.
    void LogEvent(const Ref<TelemetryEvent>& event) {
        if (m_enabled) Forward(*event);
    }
    virtual bool IsInterestedInEvent(const TelemetryEvent& event) const = 0;
    bool IsEnabled() const { return m_enabled; }
    virtual void SetEnable(bool enabled) { m_enabled = enabled; }

private:
    virtual void Forward(TelemetryEvent& event) = 0;

    bool m_enabled = false;
};

/// What the game logs its events to.
class ITelemetryService : public ITelemetryForwarder {
public:
    virtual const std::vector<Ref<ITelemetryForwarder>>& GetForwarders() const = 0;
};

/// Hands each event to the forwarders that want it, in order.
class TelemetryGateway final : public ITelemetryService {
public:
    void AddForwarder(Ref<ITelemetryForwarder> forwarder) { m_forwarders.push_back(std::move(forwarder)); }
    const std::vector<Ref<ITelemetryForwarder>>& GetForwarders() const override { return m_forwarders; }
    /// Whether all of them are.
    bool IsInterestedInEvent(const TelemetryEvent& event) const override;
    /// Switches the forwarders too.
    void SetEnable(bool enabled) override;

private:
    void Forward(TelemetryEvent& event) override;

    std::vector<Ref<ITelemetryForwarder>> m_forwarders;
};

/// Passes events to the SDK's tracking service, but for the boot events, which it makes itself.
class TesselForwardingTelemetryService final : public ITelemetryForwarder {
public:
    static constexpr std::array<std::string_view, 2> TESSEL_EVENT_BLACKLIST = {"boot_start", "boot_end"};

    bool IsInterestedInEvent(const TelemetryEvent& event) const override;

private:
    void Forward(TelemetryEvent& event) override;
};

/// Leaves taps, page views and errors as breadcrumbs for the crash reporter.
class CrashReportTelemetryService final : public ITelemetryForwarder {
public:
    static constexpr std::array<std::string_view, 3> CRASH_REPORT_EVENT_WHITELIST = {"ui_interaction", "page_view",
                                                                                     "error"};

    /// On, until the gateway that it joins is switched.
    CrashReportTelemetryService() { SetEnable(true); }

    bool IsInterestedInEvent(const TelemetryEvent& event) const override;

private:
    void Forward(TelemetryEvent& event) override;
};

}  // namespace Brask
