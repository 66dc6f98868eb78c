/*
 * Carries a STOMP-like text protocol over WebSockets, turning client frames into subscriptions and
 * orders and sending views back as MESSAGE frames. The callbacks from Handlers admit a socket by
 * its session, register it, feed what arrives through Frame::Parse to OnMessage, and forget the
 * socket on close. Subscriptions live in m_subscriptionIds, one Watcher a socket, which maps the
 * ids the client chose to destinations and keeps the capacity verdicts that pushes consult.
 * Outgoing frames are built in Send, except for the bytes given to SendRaw.
 */
#include "devserver/game/push_broker.h"

#include <iostream>

#include "devserver/game/views.h"
#include "server_api/endpoints/chat_endpoint.h"
#include "server_api/endpoints/client_logger_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/player_mail_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"

namespace Brask::DevServer {
namespace {

constexpr const char* ConfirmationChannel = "confirmation";
// Has a second role: a subscription under this id is what takes a player's place in the galaxy,
// see IsTurnedAway.
constexpr const char* ErrorChannel = "errors";
constexpr uint16_t PolicyViolation = 1008;

/// The SENDs that only tell the server something.
constexpr std::string_view Notices[] = {PlayerEndpoint::PingSession.Destination,
                                        ClientLoggerEndpoint::LogMessageSocket.Destination,
                                        ChatEndpoint::SawChatRoom.Destination};

/// Takes the first line off `text`, without the carriage return that may end it.
std::string_view TakeLine(std::string_view& text) {
    std::string_view line = text.substr(0, text.find('\n'));
    // The min covers a last line without a newline: for "AB" the line is 2 long, and removing 3
    // would run past the end.
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

/// The frames that a client sends and the broker reads; others are refused.
constexpr std::string_view KnownCommands[] = {"CONNECT", "STOMP", "SUBSCRIBE", "UNSUBSCRIBE", "SEND", "DISCONNECT"};

}  // namespace

Frame Frame::Parse(std::string_view bytes) {
    Frame frame;
    frame.Command = TakeLine(bytes);
    // An empty line ends the headers. So does the end of the text, which also yields an empty
    // line, so a frame cut short still ends the loop.
    for (auto line = TakeLine(bytes); !line.empty(); line = TakeLine(bytes)) {
        const size_t colon = line.find(':');
        // Splits at the first colon, so "destination:/a:b" gives the value "/a:b". A line without
        // a colon is skipped.
        if (colon != line.npos) frame.Headers.emplace(line.substr(0, colon), line.substr(colon + 1));
    }
    // Cuts at the last NUL, so a binary body may hold NULs of its own. Without one, rfind gives
    // npos and the whole rest is the body.
    frame.Body = bytes.substr(0, bytes.rfind('\0'));
    return frame;
}

// A missing header and an empty one both read as ""; where the difference matters, ask
// Headers.contains, as OnMessage does.
std::string Frame::Header(const std::string& name) const {
    const auto found = Headers.find(name);
    return found == Headers.end() ? "" : found->second;
}

std::string Frame::Summary() const {
    return Printable(Command, 32) + ' ' + Printable(Header("destination"));
}

int64_t NowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The callbacks capture this, so the broker must outlive whatever holds them.
SocketHandlers PushBroker::Handlers() {
    return {
        .Refuse = [this](const Request& request) -> std::optional<Response> {
            if (m_players.FindBySession(request.Header("Authorization"))) return std::nullopt;
            return Response::Text("The session is not valid.", 401);
        },
        // However many sessions a player opens, the player's sockets share one cap.
        .Owner =
            [this](const Request& request) {
                const auto player = m_players.FindBySession(request.Header("Authorization"));
                return player ? player->Id : request.Header("Authorization");
            },
        .OnOpen =
            [this](const Session& session) {
                const auto player = m_players.FindBySession(session->UpgradeRequest().Header("Authorization"));
                // The player is looked up again here and may be gone by now. The id is then empty,
                // and Watches refuses an empty id every view.
                m_subscriptionIds.try_emplace(session, Watcher{player ? player->Id : std::string(), {}});
            },
        .OnMessage = [this](const Session& session, const std::string& data,
                            bool) { OnMessage(session, Frame::Parse(data)); },
        .OnClosed = [this](const Session& session, uint16_t) { m_subscriptionIds.erase(session); },
    };
}

void PushBroker::OnMessage(const Session& session, const Frame& frame) {
    // The hook sees a frame before its session is checked. It can drop the frame silently by
    // leaving the refusal empty.
    if (const FrameVerdict verdict = OnFrame ? OnFrame(frame) : FrameVerdict{}; !verdict.Handle) {
        if (!verdict.Refusal.empty()) SendError(session, verdict.Refusal);
        return;
    }
    // A frame that names no session, as one cut short in its headers, is answered; one that names another session
    // than the socket's is not the socket's to send, and ends it.
    const bool isKnown = std::ranges::find(KnownCommands, frame.Command) != std::end(KnownCommands);
    if (!frame.Headers.contains("Authorization")) {
        return SendError(session, isKnown ? "The " + frame.Command + " frame names no session."
                                          : std::string("The frame cannot be read."));
    }
    const std::string sessionId = frame.Header("Authorization");
    if (sessionId != session->UpgradeRequest().Header("Authorization")) {
        return session->Close(PolicyViolation, "The frame's session is not the socket's.");
    }
    const auto player = m_players.FindBySession(sessionId);
    // The session is looked up for each frame, since it may have ended after the socket was
    // opened.
    if (!player) return session->Close(PolicyViolation, "The session is not valid.");

    // CONNECT gets no answer: clients read nothing but MESSAGE frames, and subscribe before they connect.
    if (frame.Command == "SUBSCRIBE") {
        OnSubscribe(session, *player, frame);
    } else if (frame.Command == "UNSUBSCRIBE") {
        auto& watcher = m_subscriptionIds[session];
        watcher.Ids.erase(frame.Header("id"));
        watcher.TurnedAway.erase(frame.Header("id"));
    } else if (frame.Command == "SEND") {
        OnSendFrame(session, *player, frame);
    } else if (!isKnown) {
        // CONNECT, STOMP and DISCONNECT are known but match no branch above, so they pass without
        // effect or answer.
        SendError(session, "The dev server reads no such frame.");
    }
}

void PushBroker::OnSubscribe(const Session& session, const Player& player, const Frame& frame) {
    const std::string id = frame.Header("id");
    const std::string destination = frame.Header("destination");
    auto& ids = m_subscriptionIds[session].Ids;
    // Subscribing again under an id already held replaces its destination and adds nothing to the
    // count, so it is allowed even at the cap.
    if (!ids.contains(id) && ids.size() >= MaxSubscriptionsPerSocket) {
        return SendError(session, fmt::format("A push connection holds at most {} subscriptions; end one before "
                                              "another is made.",
                                              MaxSubscriptionsPerSocket));
    }
    // A view that is not the subscriber's to see keeps its subscription, and sends it nothing but an empty snapshot.
    ids[id] = destination;
    Send(session, ConfirmationChannel, "", {{"subscription-confirmation", id}});
    if (id == ConfirmationChannel) return;
    // Must run before the return for the error channel, because subscribing to that channel is
    // what claims the galaxy place.
    const bool isTurnedAway = IsTurnedAway(session, id, destination);
    if (id == ErrorChannel) return;
    std::optional<std::string> snapshot =
        !isTurnedAway && Snapshots && Watches(player.Id, destination) ? Snapshots(player, destination) : std::nullopt;
    // The subscriber gets a first message in either case: the snapshot, or an empty record list
    // when the view is turned away, not permitted or has no snapshot.
    Send(session, id, snapshot ? *snapshot : m_schema.EncodeRecords({}));
}

// Decides whether the subscription finds a place and records the verdict in the session's watcher.
// The verdict stands until the id is subscribed again or dropped; a place that falls free later
// does not change it.
bool PushBroker::IsTurnedAway(const Session& session, const std::string& id, const std::string& destination) {
    Watcher& watcher = m_subscriptionIds[session];
    const bool isGalaxy = id == ErrorChannel;
    // Destinations other than sectors have no cap of their own and merely follow the galaxy
    // verdict.
    if (!isGalaxy && !MatchView(SectorEndpoint::SubscribeToSector, destination)) return watcher.IsTurnedAwayFromGalaxy;
    // Subscriptions that were turned away hold no place, so they don't keep others out.
    const auto holdsPlace = [&](const Watcher& other) {
        if (isGalaxy) return other.Ids.contains(ErrorChannel) && !other.IsTurnedAwayFromGalaxy;
        return std::ranges::any_of(
            other.Ids, [&](const auto& each) { return each.second == destination && other.Hears(each.first); });
    };
    // A set of player ids, so that a player with several sockets counts once.
    std::set<std::string> players;
    for (const auto& [other, each] : m_subscriptionIds) {
        if (other != session && holdsPlace(each)) players.insert(each.PlayerId);
    }
    const int capacity = isGalaxy ? Capacity.Galaxy : Capacity.Sector;
    const auto taken = static_cast<int64_t>(players.size());
    // A player who watches it already on another connection takes no second place.
    const bool isReached = !players.contains(watcher.PlayerId) && taken >= capacity;
    if (isGalaxy) {
        watcher.IsTurnedAwayFromGalaxy = isReached;
    } else if (isReached) {
        watcher.TurnedAway.insert(id);
    } else {
        watcher.TurnedAway.erase(id);
    }
    // After this player, capacity - taken - 1 places are left; the notice goes out when that is a
    // tenth of the capacity or less. With a capacity of 50, 44 taken leaves 5, and 5 * 10 <= 50
    // warns; 43 taken leaves 6 and does not. This also holds when the cap is reached, so isReached
    // picks the notice's type.
    const bool isNearing = !players.contains(watcher.PlayerId) && (capacity - taken - 1) * 10 <= capacity;
    if (isReached || isNearing) SendCapacityNotice(session, isReached, isGalaxy ? "Galaxy" : "Sector");
    // A free place in the sector doesn't help a socket that the galaxy turned away.
    return isReached || (!isGalaxy && watcher.IsTurnedAwayFromGalaxy);
}

bool PushBroker::Watcher::Hears(const std::string& id) const {
    // These two channels stay open to a socket that was turned away, so it still gets its capacity
    // notice, errors and confirmations.
    if (id == ErrorChannel || id == ConfirmationChannel) return true;
    return !IsTurnedAwayFromGalaxy && !TurnedAway.contains(id);
}

void PushBroker::SendCapacityNotice(const Session& session, bool isReached, const std::string& area) {
    // The client reads the area from the notice's first line.
    const Json notice{{"error_details", area},
                      {"error_type", isReached ? "SystemCapacityReached" : "SystemCapacityNearing"},
                      {"error_operation_code", 0}};
    Send(session, ErrorChannel, m_schema.EncodeRecords({{"ErrorMessage", notice}}));
}

void PushBroker::OnSendFrame(const Session& session, const Player& player, const Frame& frame) {
    const std::string destination = frame.Header("destination");
    // Notices are accepted without an answer and never reach OnSend.
    if (std::ranges::any_of(Notices,
                            [&](std::string_view notice) { return Router::Match(notice, destination).has_value(); })) {
        return;
    }
    if (!OnSend) return SendError(session, "The dev server does not implement " + destination);
    std::optional<std::string> error;
    try {
        error = OnSend(player, frame);
    } catch (const std::exception& failure) {
        // Every order that is not carried out is answered, even one that fails in a way nobody foresaw.
        std::cerr << "devserver: the order to " << destination << " failed: " << failure.what() << '\n';
        // The client gets this general text; the exception's own message goes to the log alone.
        error = "The order could not be carried out.";
    }
    if (error) SendError(session, *error);
}

// Errors travel as an ErrorMessage record in an ordinary MESSAGE frame and leave the connection
// open.
void PushBroker::SendError(const Session& session, const std::string& details) {
    const Json error{{"error_details", details}, {"error_type", "General"}, {"error_operation_code", 0}};
    Send(session, ErrorChannel, m_schema.EncodeRecords({{"ErrorMessage", error}}));
}

// Addresses a subscription id, where PushTo addresses a destination. The records are encoded once
// for all receivers.
void PushBroker::Push(const std::string& subscriptionId, const std::vector<Record>& records) {
    PushBytes(subscriptionId, m_schema.EncodeRecords(records));
}

void PushBroker::PushBytes(const std::string& subscriptionId, const std::string& body) {
    for (const auto& [session, watcher] : m_subscriptionIds) {
        if (watcher.Ids.contains(subscriptionId) && watcher.Hears(subscriptionId)) Send(session, subscriptionId, body);
    }
}

void PushBroker::PushTo(const std::string& destination, const std::string& body) {
    for (const auto& [session, watcher] : m_subscriptionIds) {
        // Permission is asked at most once a socket, and not before one of its subscriptions
        // matches. A socket with two ids on the destination gets the body twice, once under each
        // id.
        std::optional<bool> mayWatch;
        for (const auto& [id, subscribed] : watcher.Ids) {
            if (subscribed != destination || !watcher.Hears(id)) continue;
            if (!mayWatch) mayWatch = Watches(watcher.PlayerId, destination);
            if (*mayWatch) Send(session, id, body);
        }
    }
}

// Counts subscriptions that were turned away too, since it doesn't ask Hears.
bool PushBroker::IsSubscribed(const std::string& destination) const {
    return std::ranges::any_of(m_subscriptionIds, [&](const auto& entry) {
        return std::ranges::any_of(entry.second.Ids, [&](const auto& id) { return id.second == destination; });
    });
}

bool PushBroker::Watches(const std::string& playerId, const std::string& destination) const {
    if (playerId.empty() || destination.empty()) return false;
    const auto own = MatchView(PlayerEndpoint::SubscribeToPlayer, destination);
    const auto mail = MatchView(PlayerMailEndpoint::SubscribeToPlayerMail, destination);
    // A player's own view and mail are open to that player alone; whatever passes here must still
    // satisfy MayWatch, if it is set.
    if ((own && own->at("playerId") != playerId) || (mail && mail->at("targetPlayerId") != playerId)) return false;
    return !MayWatch || MayWatch(playerId, destination);
}

void PushBroker::DropConnections() {
    // The map is emptied before the first drop, so an OnClosed that runs during Drop erases from
    // the new, empty map and not from the one being walked.
    for (const auto& [session, watcher] : std::exchange(m_subscriptionIds, {})) session->Drop();
}

void PushBroker::CloseEndedSessions() {
    for (auto each = m_subscriptionIds.begin(); each != m_subscriptionIds.end();) {
        // A copy, because erasing the entry destroys its key while the session is still needed for
        // Close.
        const Session session = each->first;
        if (m_players.FindBySession(session->UpgradeRequest().Header("Authorization"))) {
            ++each;
            continue;
        }
        // Erased before Close, so an OnClosed that runs at once finds nothing to remove and leaves
        // the iterator valid.
        each = m_subscriptionIds.erase(each);
        session->Close(SessionEnded, "The session has ended.");
    }
}

// Sends the bytes as they are, without a frame around them, to every registered socket whatever
// its subscriptions.
void PushBroker::SendRaw(const std::string& bytes) {
    for (const auto& [session, watcher] : m_subscriptionIds) session->SendBinary(bytes);
}

void PushBroker::Send(const Session& session, const std::string& subscriptionId, const std::string& body,
                      HeaderList headers) const {
    // Read once, so the three time headers of a frame agree.
    const std::string now = std::to_string(Clock ? Clock() : NowMillis());
    headers.insert(headers.end(), {{"subscription", subscriptionId},
                                   {"content-type", "application/octet-stream"},
                                   {"content-length", std::to_string(body.size())},
                                   {MinimumVersionHeader, MinimumVersion},
                                   {"universeTime", now},
                                   {"timeUpdateTimestamp", now},
                                   {"serverTime", now}});
    std::string frame = "MESSAGE\n";
    for (const auto& [name, value] : headers) frame += name + ':' + value + '\n';
    // The blank line ends the headers and the NUL ends the frame. The content-length leaves that
    // NUL out, which lets a reader take a body with NULs inside it whole.
    session->SendBinary(frame + '\n' + body + '\0');
}

}  // namespace Brask::DevServer
