#pragma once

#include "devserver/game/push_broker.h"
#include "devserver/game/schema.h"
#include "devserver/platform/call.h"

namespace Brask::DevServer {

/// The game's side of the chat: which world room a player's faction talks in, and whom each player has muted. The
/// lines themselves go through the platform. Mutes are kept in a file of the data folder.
///
/// It takes no locks: use it on the server's thread.
class ChatMutes {
public:
    ChatMutes(Path file, Schema& schema, PushBroker& broker);

    /// The faction's world room; every player of the faction is in it.
    static std::string FactionRoomName(const std::string& faction) { return faction; }
    static std::string Destination(const std::string& playerId) { return "/brask/player/" + playerId; }

    /// Refuses the player itself and an empty id. Pushes the new mute list to the player.
    void Mute(const std::string& playerId, const std::string& mutedId);
    void Unmute(const std::string& playerId, const std::string& mutedId);
    std::vector<std::string> MutedBy(const std::string& playerId) const;

    /// The chat records that the player's own view starts with.
    std::vector<Record> RecordsOf(const std::string& playerId, const std::string& faction) const;
    std::string Snapshot(const std::string& playerId, const std::string& faction) const;

private:
    Record MuteListOf(const std::string& playerId) const;

    Platform::Document m_state;
    Schema& m_schema;
    PushBroker& m_broker;
};

}  // namespace Brask::DevServer
