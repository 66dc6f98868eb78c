#pragma once

#include "components/forward.h"
#include "devserver/game/players.h"
#include "devserver/game/push_broker.h"
#include "devserver/game/schema.h"
#include "devserver/game/views.h"
#include "devserver/platform/call.h"
#include "server_api/endpoints/player_endpoint.h"

namespace Brask::DevServer {

class AllianceBook;

/// The game's side of the chat: which world room a player's faction talks in, the one-on-one rooms between two
/// players, the rooms of each alliance and of each coalition, and whom each player has muted. The lines themselves go
/// through the platform, in a channel of the room's players that `OpenChannel` makes. Rooms and mutes are kept in
/// the store, one row a room and a player's mutes.
///
/// It takes no locks: use it on the server's thread.
class GameChat {
public:
    /// Makes or renames a platform channel of exactly these personas.
    using ChannelOpener = std::function<void(const std::string& channelId, const std::string& name,
                                             const std::vector<std::string>& personaIds)>;
    /// The persona of a player, or an empty text for one that has none.
    using PersonaFinder = std::function<std::string(const std::string& playerId)>;

    GameChat(Store& store, const Path& mutesFile, const Path& roomsFile, Schema& schema, PushBroker& broker,
             ChannelOpener openChannel);

    /// The faction's world room; every player of the faction is in it.
    static std::string FactionRoomName(const std::string& faction) { return faction; }
    static std::string Destination(const std::string& playerId) {
        return ViewOf(PlayerEndpoint::SubscribeToPlayer, playerId);
    }

    /// Refuses the player itself and an empty id. Pushes the new mute list to the player.
    void Mute(const std::string& playerId, const std::string& mutedId);
    void Unmute(const std::string& playerId, const std::string& mutedId);
    std::vector<std::string> MutedBy(const std::string& playerId) const;

    /// Opens the room of the two players, or shows again the one they have, and pushes it to both: "Success", or
    /// "MutedByPlayer" when the other player has muted this one, which opens nothing. Refuses the player itself.
    std::string OpenOneOnOne(const Player& player, const Player& other, int64_t now);
    /// The chat orders that arrive as STOMP SEND frames: the player saw the room's last lines, or leaves the room.
    /// Each refuses a room that the player is not in, and pushes the player's rooms. A player who leaves is taken out
    /// of the room's channel, which keeps the members who stay; once both have left, the room is gone.
    void MarkSeen(const Player& player, const std::string& roomId);
    void Leave(const Player& player, const std::string& roomId, const PersonaFinder& personaOf);
    /// Lets every alliance's members into its room, and the members of all alliances of a coalition into the
    /// coalition's, as the alliances stand now; a player who left is let out. The rooms of alliances and coalitions
    /// that are gone keep their lines and let nobody in. Only what changed reaches the platform.
    void OpenGroupRooms(const AllianceBook& book, const std::function<std::string(const std::string&)>& personaOf,
                        int64_t now);
    /// The rooms of the alliance and of its coalition, as the alliance's view tells its members; empty ids for rooms
    /// that it does not have.
    Record AllianceRoomsOf(const std::string& allianceId) const;
    /// The world room, the alliance's and the coalition's rooms and the one-on-one rooms, by type and name.
    Ref<GetChatRoomsResultData> RoomNames(const Player& player) const;

    /// The chat records that the player's own view starts with.
    std::vector<Record> RecordsOf(const std::string& playerId, const std::string& faction) const;
    std::string Snapshot(const std::string& playerId, const std::string& faction) const;

private:
    Record MuteListOf(const std::string& playerId) const;
    Record RoomsOf(const std::string& playerId, const std::string& faction) const;
    /// Tells each member of the room its list of rooms again.
    void PushRooms(const Json& room);
    /// The room of that id, with the player among its members.
    const Json& RoomOf(const std::string& playerId, const std::string& roomId) const;
    /// Makes the platform's channel of a one-on-one room hold exactly these personas.
    void SetChannel(const std::string& roomId, const std::vector<std::string>& personas);

    Platform::Document m_mutes;
    Platform::Document m_rooms;
    Schema& m_schema;
    PushBroker& m_broker;
    ChannelOpener m_openChannel;
};

}  // namespace Brask::DevServer
