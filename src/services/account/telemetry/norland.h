#pragma once

// The Norland pipeline keeps events on the device and uploads them to the game server. One file of its queue is
//
//     int32 key | int32 1 | int32 0 | int32 N | N bytes: the context, as JSON | events, as JSON, joined by ",\r\n"
//
// with little-endian integers.

#include "services/account/telemetry/session_sender.h"
#include "services/account/telemetry/telemetry_gateway.h"

namespace Brask {

class IHTTPRequestService;

class NorlandSessionLoggerDelegate final : public ISessionLoggerDelegate {
public:
    static constexpr int32_t HeaderKey = 0x04BFEED2;

    /// Tells whether the context changed.
    bool SetHeader(const String& header) { return !std::exchange(m_header, header).IsIdentical(header); }
    Bytes GetHeader() const override;

private:
    String m_header;
};

/// Stamps each event with a step number and the server's time, and stores it under the telemetry session's id.
class NorlandForwardingTelemetryService final : public ITelemetryForwarder {
public:
    explicit NorlandForwardingTelemetryService(Ref<SessionLogger> queue) : m_queue(std::move(queue)) {}

    bool IsInterestedInEvent(const TelemetryEvent&) const override { return true; }
    void ResetStepCounter() { m_step = 0; }

private:
    void Forward(TelemetryEvent& event) override;

    Ref<SessionLogger> m_queue;
    Ref<NorlandSessionLoggerDelegate> m_loggerDelegate = Make<NorlandSessionLoggerDelegate>();
    int m_step = 0;
};

/// Posts each file as one envelope. It is deleted once the server has answered 200, or when it cannot be read.
class NorlandSessionSender final : public SessionSender {
public:
    explicit NorlandSessionSender(Ref<SessionLogger> queue) : SessionSender(std::move(queue)) {}

    /// Null for a file that is unusable.
    static String BuildRequest(const Session& session);

    WeakRef<IHTTPRequestService> HTTPRequestService;

private:
    void Upload(const Ref<Session>& session) override;
};

}  // namespace Brask
