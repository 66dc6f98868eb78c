/*
 * Plays the part of a connected socket by subscribing itself to IFTUEService and raising the usual
 * connection events. Each frame that arrives is parsed, moves the universe clock and is then
 * raised to the listeners with its decoded update and type.
 */
#include "first_session/network/ftue_websocket_service.h"

#include "core/engine_log.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/messages/message_parser.h"
#include "network/messages/update_message.h"
#include "network/stomp/stomp_utils.h"

namespace Brask {

void FTUEWebsocketService::RequestConnection() {
    const Ref<FTUEWebsocketService> self(this);
    // A second request while connected would deliver every frame twice.
    if (!m_hasWebsocketConnection) m_services->GetProvider<IFTUEService>()->Subscribe(self);
    // Set before the events, so that a handler asking HasWebsocketConnection already gets true. A
    // repeated request skips the subscription but raises the events again.
    m_hasWebsocketConnection = true;
    OnAuthenticated.Raise();
    OnWebsocketOpened.Raise();
    OnSocketStatusChanged.Raise({WebSocketMode::Connected});
}

void FTUEWebsocketService::Disconnect() {
    const Ref<FTUEWebsocketService> self(this);
    // Either the context or the service may be gone by now; the flag and the events below follow
    // all the same.
    if (const auto services = m_services.Lock()) {
        if (const auto ftue = services->TryGetServiceProvider<IFTUEService>()) ftue->Unsubscribe(self);
    }
    m_hasWebsocketConnection = false;
    OnWebsocketDisconnected.Raise();
    OnSocketStatusChanged.Raise({WebSocketMode::Closed});
}

void FTUEWebsocketService::StompSubscribe(const String&, const String&) {
    throw NotSupportedError("The offline first session does not subscribe over STOMP");
}

void FTUEWebsocketService::StompUnsubscribe(const String&) {
    throw NotSupportedError("The offline first session does not unsubscribe over STOMP");
}

void FTUEWebsocketService::StompSend(Map<String, String>, const String&) {
    throw NotSupportedError("The offline first session does not send over STOMP");
}

void FTUEWebsocketService::OnFTUEMessageReceived(const Bytes& bytes) {
    const Ref<FTUEWebsocketService> self(this);
    // Declared outside the try so that the handler can name it. A frame that fails before its body
    // is parsed is logged as Invalid.
    MessageTypes type = MessageTypes::Invalid;
    try {
        const auto frame = StompUtils::ParseMessage(bytes);
        // The clock moves before the listeners run, so they handle the update at the time of its
        // own frame.
        m_services->GetProvider<IUniverseTimeProvider>()->UpdateUniverseTimeFromServer(*frame);
        static const Bytes empty;
        // A frame without content is parsed as an empty body.
        const Bytes& body = frame->ContentAsBytes ? *frame->ContentAsBytes : empty;
        const auto update = MessageParser::ParseMessage(body, type);
        OnStompWebsocketMessageReceived.Raise(frame, update, type);
    } catch (const std::exception& error) {
        // The frame is lost, as a bad frame from the server would be; what went wrong is not.
        EngineLog::Error("The first session dropped a message of type " + std::string(EnumName(type).View()) + ": " +
                         DescribeError(error));
    }
}

}  // namespace Brask
