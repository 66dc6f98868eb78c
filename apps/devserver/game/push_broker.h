#pragma once

#include <set>

#include "devserver/game/players.h"
#include "devserver/game/schema.h"
#include "devserver/router.h"

namespace Brask::DevServer {

/// A STOMP frame from a client.
struct Frame {
    static Frame Parse(std::string_view bytes);
    /// Empty when absent.
    std::string Header(const std::string& name) const;
    /// The command and the destination, for a log, as `Printable` shows what a caller sent.
    std::string Summary() const;

    std::string Command;
    std::map<std::string, std::string> Headers;
    std::string Body;
};

/// Milliseconds since 1970, on real time.
int64_t NowMillis();

/// The server's side of the push channel: it confirms subscriptions, opens each view with a snapshot, and carries what
/// changes to the subscriptions of its destination.
class PushBroker {
public:
    static constexpr const char* MinimumVersionHeader = "client.version.minimum.android";
    /// What a player's new subscription to a destination starts with; nothing for a view that the player may not see.
    using SnapshotSource = std::function<std::optional<std::string>(const Player&, const std::string& destination)>;

    PushBroker(Schema& schema, const Players& players) : m_schema(schema), m_players(players) {}

    /// For the path "/websocket". An upgrade without a session is refused with 401.
    SocketHandlers Handlers();

    /// Sends one frame to every client that holds a subscription with this id.
    void Push(const std::string& subscriptionId, const std::vector<Record>& records);
    /// The same with any body.
    void PushBytes(const std::string& subscriptionId, const std::string& body);
    /// Sends one frame to every subscription to `destination`.
    void PushTo(const std::string& destination, const std::string& body);
    /// Whether any client holds a subscription to `destination`.
    bool IsSubscribed(const std::string& destination) const;
    void DropConnections();
    /// Closes each socket whose session has ended (expired, or closed by later sign-ins), with `SessionEnded` and a
    /// reason, so that its client stops hearing the player's pushes and tells its player.
    void CloseEndedSessions();

    /// The subscriptions that one socket may hold at once. The client holds a dozen channels, besides one for each
    /// view on screen (the asteroid fields of its sector, the nodes and projects it shows, the sectors' governance),
    /// and never comes near; a subscription past it is refused on the error channel, and those before it stay.
    static constexpr size_t MaxSubscriptionsPerSocket = 256;
    /// The close code of a socket whose session has ended.
    static constexpr uint16_t SessionEnded = 4001;
    /// Sends these bytes as they are, as one binary frame, to every open session: for tests of frames that are no push.
    void SendRaw(const std::string& bytes);

    /// Every frame and answer says that clients need at least this.
    std::string MinimumVersion = "0.0.0";
    /// What `OnFrame` makes of a frame.
    struct FrameVerdict {
        /// False keeps the broker from handling the frame.
        bool Handle = true;
        /// For a frame that is not handled, the error record sent on the player's error channel in its place, as if
        /// the order had been refused; nothing when empty.
        std::string Refusal;
    };
    /// The server time that each frame announces, in milliseconds since 1970: the world's clock, which a test may
    /// hold or advance, and from which the client counts every arrival and timer. Real time when unset.
    std::function<int64_t()> Clock;
    /// Sees each frame first.
    std::function<FrameVerdict(const Frame&)> OnFrame;
    SnapshotSource Snapshots;
    /// Whether a player may see a view, as its snapshot would show it: a subscription of one who may not hears nothing
    /// of it, neither its snapshot nor its pushes, for as long as that holds. Unset, every view is open to whoever
    /// subscribes, but a player's own view and mailbox, which are the player's alone.
    std::function<bool(const std::string& playerId, const std::string& destination)> MayWatch;
    /// Answers a SEND of the player; an error text becomes an error record on the player's error channel. Unset, every
    /// SEND that is not a notice is refused.
    std::function<std::optional<std::string>(const Player&, const Frame&)> OnSend;

    /// How many players the server serves at once: in the galaxy, counted by their push connections as each opens its
    /// error channel, and in each sector, counted by the players who watch its view. A player past a capacity is
    /// turned away, with a notice on the error channel: the galaxy's views, or the sector's, stay empty for that
    /// connection. A player who takes one of the last tenth of the places is let in and warned.
    struct Capacities {
        int Galaxy = 5000;
        int Sector = 500;
    };
    Capacities Capacity;

private:
    using Session = SocketHandlers::Session;

    void OnMessage(const Session& session, const Frame& frame);
    void OnSubscribe(const Session& session, const Player& player, const Frame& frame);
    void OnSendFrame(const Session& session, const Player& player, const Frame& frame);
    void SendError(const Session& session, const std::string& details);
    /// Checks the player against the capacity of the area that the subscription enters (`GalaxyArea` for the error
    /// channel); true when the player is turned away.
    bool IsTurnedAway(const Session& session, const std::string& id, const std::string& destination);
    /// A capacity notice of the area ("Galaxy" or "Sector") on the player's error channel.
    void SendCapacityNotice(const Session& session, bool isReached, const std::string& area);
    void Send(const Session& session, const std::string& subscriptionId, const std::string& body,
              HeaderList headers = {}) const;
    bool Watches(const std::string& playerId, const std::string& destination) const;

    /// What one socket holds: the player that its session names, and its subscriptions' destinations by their id.
    struct Watcher {
        std::string PlayerId;
        std::map<std::string, std::string> Ids;
        /// The subscriptions turned away for a full sector; everything, when the galaxy was full.
        std::set<std::string> TurnedAway;
        bool IsTurnedAwayFromGalaxy = false;

        /// Whether the subscription hears its view's pushes; the channels are heard by every connection.
        bool Hears(const std::string& id) const;
    };

    Schema& m_schema;
    const Players& m_players;
    std::map<Session, Watcher> m_subscriptionIds;
};

}  // namespace Brask::DevServer
