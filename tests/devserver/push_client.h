#pragma once

#include <gtest/gtest.h>

#include "components/messages.h"
#include "devserver/game/push_broker.h"
#include "devserver/http_server.h"
#include "engine/net/web_socket.h"
#include "network/messages/message_parser.h"
#include "support/pump.h"

namespace Brask::DevServer {

/// One player's push connection: what arrived on each subscription, in order.
class PushClient {
public:
    PushClient(const HttpServer& server, String session) : m_session(std::move(session)) {
        m_socket = Make<Engine::WebSocket>("ws://" + server.Address() + "/websocket");
        m_socket->UpgradeHeaders.AddHeader("Authorization", m_session);
        m_socket->OnBinary.Add([this](const Bytes& bytes) {
            const Frame frame = Frame::Parse(AsText(bytes));
            MessageTypes type{};
            Received[frame.Header("subscription")].push_back(MessageParser::ParseMessage(AsBytes(frame.Body), type));
            if (frame.Header("subscription-confirmation") == "confirmation") ++m_handled;
        });
        m_socket->Open();
        EXPECT_TRUE(PumpUntil([&] { return m_socket->IsOpen(); }));
    }
    ~PushClient() { m_socket->Close(); }

    /// Subscribes and waits for the view's first message.
    const UpdateMessage& Subscribe(const std::string& id, const std::string& destination) {
        Send("SUBSCRIBE", id, destination);
        EXPECT_TRUE(PumpUntil([&] { return Received.contains(id); })) << destination;
        return *Received.at(id).front();
    }
    void Send(const char* command, const std::string& id, const std::string& destination) {
        m_socket->Send(AsBytes(fmt::format("{}\nAuthorization:{}\nid:{}\ndestination:{}\n\n{}", command, m_session, id,
                                           destination, '\0')));
    }

    /// Waits until the server has handled every frame sent so far, and what it pushed before has arrived: it handles a
    /// socket's frames in turn, and answers a subscription to the confirmations at once.
    void AwaitHandled() {
        const int before = m_handled;
        Send("SUBSCRIBE", "confirmation", "/user/queue/confirmation");
        EXPECT_TRUE(PumpUntil([&] { return m_handled > before; }));
    }

    void SendBody(const std::string& destination, const std::string& body) {
        m_socket->Send(
            AsBytes(fmt::format("SEND\nAuthorization:{}\ndestination:{}\ncontent-type:application/json\n\n{}{}",
                                m_session, destination, body, '\0')));
    }

    const String& Session() const { return m_session; }

    std::map<std::string, std::vector<Ref<UpdateMessage>>> Received;

private:
    String m_session;
    Ref<Engine::WebSocket> m_socket;
    int m_handled = 0;  // Confirmations of the subscription that `AwaitHandled` makes.
};

}  // namespace Brask::DevServer
