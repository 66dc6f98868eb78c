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

/// An event on its way into the queue: it takes the next step number and the server's time as it is made, and writes
/// both into the event's own JSON the first time that JSON is asked for.
class NorlandTelemetryEvent final : public Object {
public:
    /// What its queue is registered under at the controller.
    static constexpr const char* TelemetryType = "NorlandTelemetryEvent";

    explicit NorlandTelemetryEvent(TelemetryEvent& event);

    String GetJsonString();
    /// The next event takes the step 0.
    static void ResetStepCounter();

private:
    Json& m_data;
    int m_step;
    DateTime m_date;
    bool m_updatedJSON = false;
};

/// Stamps each event with a step number and the server's time, and stores it under the telemetry session's id.
class NorlandForwardingTelemetryService final : public ITelemetryForwarder {
public:
    bool IsInterestedInEvent(const TelemetryEvent&) const override { return true; }
    using ITelemetryForwarder::LogEvent;
    /// Stores it, unless no telemetry session is known.
    void LogEvent(NorlandTelemetryEvent& event);

private:
    void Forward(TelemetryEvent& event) override;

    Ref<NorlandSessionLoggerDelegate> m_loggerDelegate = Make<NorlandSessionLoggerDelegate>();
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
    /// The server has the file, so it goes.
    void SessionSendSuccess(const Ref<Session>& session);
    /// The file stays archived, for a later attempt.
    void SessionSendFailed(const Ref<Session>& session);
};

}  // namespace Brask
