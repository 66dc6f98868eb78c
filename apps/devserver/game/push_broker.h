#pragma once

#include "devserver/game/world.h"
#include "devserver/router.h"

namespace Brask::DevServer {

/// A STOMP frame from a client.
struct Frame {
    static Frame Parse(std::string_view bytes);
    /// Empty when absent.
    std::string Header(const std::string& name) const;

    std::string Command;
    std::map<std::string, std::string> Headers;
    std::string Body;
};

/// Milliseconds since 1970, on real time.
int64_t NowMillis();

/// The server's side of the push channel: it confirms subscriptions and opens each view with a snapshot.
class PushBroker {
public:
    static constexpr const char* MinimumVersionHeader = "client.version.minimum.android";

    PushBroker(Schema& schema, const World& world, const Players& players)
        : m_schema(schema), m_world(world), m_players(players) {}

    /// For the path "/websocket". An upgrade without a session is refused with 401.
    SocketHandlers Handlers();

    /// Sends one frame to every client that holds a subscription with this id.
    void Push(const std::string& subscriptionId, const std::vector<Record>& records);
    /// The same with any body.
    void PushBytes(const std::string& subscriptionId, const std::string& body);
    void DropConnections();

    /// Every frame and answer says that clients need at least this.
    std::string MinimumVersion = "0.0.0";
    /// Sees each frame first. Returning true keeps the broker from handling it.
    std::function<bool(const Frame&)> OnFrame;

private:
    using Session = SocketHandlers::Session;

    void OnMessage(const Session& session, const Frame& frame);
    void OnSubscribe(const Session& session, const Player& player, const Frame& frame);
    void OnSend(const Session& session, const std::string& destination);
    std::vector<Record> Snapshot(const Player& player, const std::string& destination) const;
    void Send(const Session& session, const std::string& subscriptionId, const std::string& body,
              HeaderList headers = {}) const;

    Schema& m_schema;
    const World& m_world;
    const Players& m_players;
    std::map<Session, std::set<std::string>> m_subscriptionIds;
};

}  // namespace Brask::DevServer
