#pragma once

#include "devserver/platform/accounts.h"
#include "devserver/platform/event_log.h"

namespace Brask::DevServer::Platform {

/// Chat channels with their members and latest messages. Only members read and write. A channel numbers its messages
/// from 1.
class ChatRooms {
public:
    /// Throws `StoreSpoiled`, naming the row, for a channel or a line that is not what the server wrote.
    ChatRooms(Store& store, const Path& file, const Accounts& accounts, EventLog& events);

    /// The world room that a persona's player talks in, or nothing for a persona that has no player: only players
    /// join world rooms, each its own, and open chats. Unset (a platform on its own), anybody may join any world room.
    std::function<std::optional<std::string>(const std::string& personaId)> WorldRoomOf;

    /// The caller's channels, and the position from which to poll for what happens next.
    Json Channels(const Call& call) const;
    Json JoinWorld(const Call& call);
    /// Opens the channel of the caller and the given personas; the same people always get the same one. Serving a
    /// game, they are all players.
    Json Invite(const Call& call);
    /// Takes the caller out of a world room or of a chat that somebody opened with it; the game's channels are kept.
    /// A chat that it left is not its again until it sends that invitation itself.
    Json Leave(const Call& call);
    /// Newest first, with the number of the channel's newest message.
    Json History(const Call& call);
    Json Send(const Call& call);

    /// Tells those who are new in the channel that `inviter` brought them in. Of an invitation, those who left it stay
    /// out unless it is their own.
    void SetChannel(const std::string& id, const std::string& name, ChannelType type, const Personas& members,
                    const std::string& inviter);

private:
    Json& ChannelOfCaller(const Call& call);
    /// Refuses a new channel of a caller's own to a player who has opened as many as one may: the world rooms it is in
    /// and the invitations that it opened, whether or not it left them.
    void RequireRoomFor(const std::string& personaId) const;
    /// Refuses a new channel of a caller's own when a platform on its own holds as many as it may.
    void RequireTableRoom() const;

    /// Writes the channel's row, without its messages, and one message's row.
    void SaveChannel(const Json& channel);
    void SaveLine(const Json& channel, const Json& message);

    Store& m_store;
    /// Its channels, each with its messages; the record itself holds none, each channel and line being a row.
    Document m_state;
    const Accounts& m_accounts;
    EventLog& m_events;
};

}  // namespace Brask::DevServer::Platform
