/*
 * Keeps who may talk with whom and tells players and the platform when that changes. Mutes are one
 * list per player; one-on-one rooms and group rooms are rows in a second document, under "rooms"
 * and "groups". An order on a one-on-one room works on a copy of its row, sets the platform
 * channel if the people in it change, writes the row, and then pushes fresh room lists. Group
 * rooms are instead compared as a whole with what the alliances now call for, and the views are
 * built from the rows of that last comparison.
 */
#include "devserver/game/chat_orders.h"

#include "components/messages/chat.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {
namespace {

/// What one player may mute, so that a caller cannot make the file grow without bound.
constexpr size_t MAX_MUTED = 500;
/// One-on-one rooms that one player may open and keep. A room counts against its opener alone, who is its first
/// member, so that others who open rooms with a player take none of that player's places; it counts whether or not
/// the opener left it, until both have.
constexpr size_t MAX_ROOMS_PER_PLAYER = 100;

/// The room of two players has the same id whoever asked first.
std::string RoomIdOf(const std::string& a, const std::string& b) {
    // The smaller id comes first: players "p2" and "p1" get "pair:p1:p2" in either order, so a
    // second request finds the first one's row.
    return a < b ? fmt::format("pair:{}:{}", a, b) : fmt::format("pair:{}:{}", b, a);
}

/// The rooms that a group of players shares: each alliance's, and each coalition's, named after its top alliance.
std::string AllianceRoomId(const std::string& allianceId) {
    return "alliance:" + allianceId;
}
std::string CoalitionRoomId(const std::string& rootAllianceId) {
    return "coalition:" + rootAllianceId;
}

bool Holds(const Json& list, const std::string& id) {
    return std::ranges::find(list, Json(id)) != list.end();
}

void Erase(Json& list, const std::string& id) {
    const auto found = std::ranges::find(list, Json(id));
    // Takes out the first match only, and leaves a list without the id as it is.
    if (found != list.end()) list.erase(found);
}

}  // namespace

GameChat::GameChat(Store& store, const Path& mutesFile, const Path& roomsFile, Schema& schema, PushBroker& broker,
                   ChannelOpener openChannel)
    : m_mutes(store, mutesFile, {{"muted", Json::object()}}, {"muted"}),
      m_rooms(store, roomsFile, {{"rooms", Json::object()}, {"groups", Json::object()}}, {"rooms", "groups"}),
      m_schema(schema),
      m_broker(broker),
      m_openChannel(std::move(openChannel)) {}

std::vector<std::string> GameChat::MutedBy(const std::string& playerId) const {
    const auto& muted = m_mutes.EntriesOf("muted");
    const auto found = muted.find(playerId);
    // The caller gets a copy, so Mute and Unmute can change it freely until they keep it. A player
    // without a row has muted nobody.
    return found == muted.end() ? std::vector<std::string>() : found->second.get<std::vector<std::string>>();
}

void GameChat::Mute(const std::string& playerId, const std::string& mutedId) {
    if (mutedId.empty() || mutedId == playerId) throw RefusedOrder("A player cannot mute itself or nobody");
    auto muted = MutedBy(playerId);
    // Muting someone twice writes nothing and is not held against the limit, but the list is still
    // pushed, so the client is brought in step either way.
    if (std::ranges::find(muted, mutedId) == muted.end()) {
        if (muted.size() >= MAX_MUTED) throw RefusedOrder(fmt::format("At most {} players can be muted", MAX_MUTED));
        muted.push_back(mutedId);
        m_mutes.Keep("muted", playerId, muted);
    }
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({MuteListOf(playerId)}));
}

void GameChat::Unmute(const std::string& playerId, const std::string& mutedId) {
    auto muted = MutedBy(playerId);
    // The row is written only when an id was really taken out; the push below happens regardless.
    if (std::erase(muted, mutedId) > 0) m_mutes.Keep("muted", playerId, muted);
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({MuteListOf(playerId)}));
}

std::string GameChat::OpenOneOnOne(const Player& player, const Player& other, int64_t now) {
    if (other.Id.empty() || other.Id == player.Id) throw RefusedOrder("A player cannot open a chat with itself");
    // A mute by the other player is an answer and not a refusal, and it is checked before the room
    // is looked up, so it also stops an existing room from being shown again.
    if (Contains(MutedBy(other.Id), player.Id)) return "MutedByPlayer";
    const auto& rooms = m_rooms.EntriesOf("rooms");
    const std::string roomId = RoomIdOf(player.Id, other.Id);
    const auto found = rooms.find(roomId);
    // The room is changed as a copy, which is kept once its row is written.
    Json room;
    if (found == rooms.end()) {
        // A room that the player left still counts: only a room that both left is gone, and makes room.
        const auto opened = std::ranges::count_if(rooms, [&](const auto& entry) {
            const Json& members = entry.second.at("members");
            // The first member is the opener because the row below lists the asking player first;
            // changing that order would charge rooms to the wrong player.
            return !members.empty() && members.front() == player.Id;
        });
        if (static_cast<size_t>(opened) >= MAX_ROOMS_PER_PLAYER)
            throw RefusedOrder(fmt::format("A player can open at most {} chats", MAX_ROOMS_PER_PLAYER));
        // The channel is made before the row is written, so if the platform call throws, no row is
        // left behind for a room without a channel.
        SetChannel(roomId, {player.PersonaId, other.PersonaId});
        // The two lists "members" and "factions" go by the same index, which PushRooms and RoomsOf
        // rely on. The room starts as unseen for the other player only.
        room = {{"members", {player.Id, other.Id}},
                {"factions", {player.Faction, other.Faction}},
                {"created", now},
                {"unseen", {other.Id}},
                {"left", Json::array()}};
    } else {
        // The one who asks again sees the room again, and is let into its channel again; the other keeps it as it
        // was.
        room = found->second;
        Json& left = room.at("left");
        if (Holds(left, player.Id)) {
            // The player has to leave the "left" list before the personas are gathered, or the
            // loop below would skip the very player who is coming back.
            Erase(left, player.Id);
            std::vector<std::string> personas;
            for (const Json& member : room.at("members")) {
                if (Holds(left, member.get<std::string>())) continue;
                // A room has just these two members, so one who is not the asking player is the
                // other.
                const std::string& persona = member == player.Id ? player.PersonaId : other.PersonaId;
                if (!persona.empty()) personas.push_back(persona);
            }
            SetChannel(roomId, personas);
        }
    }
    m_rooms.Keep("rooms", roomId, room);
    // Both members get their lists again, also when the room was there already and nothing in it
    // changed.
    PushRooms(room);
    return "Success";
}

// Looks at membership alone and not at who left, so a player who left still passes. The result
// refers to the stored row; callers that change it take a copy first and keep that.
const Json& GameChat::RoomOf(const std::string& playerId, const std::string& roomId) const {
    const auto& rooms = m_rooms.EntriesOf("rooms");
    const auto room = rooms.find(roomId);
    if (room == rooms.end() || !Holds(room->second.at("members"), playerId))
        throw RefusedOrder(fmt::format("The player is not in the chat \"{}\"", roomId));
    return room->second;
}

void GameChat::MarkSeen(const Player& player, const std::string& roomId) {
    Json room = RoomOf(player.Id, roomId);
    Erase(room.at("unseen"), player.Id);
    m_rooms.Keep("rooms", roomId, std::move(room));
    m_broker.PushTo(Destination(player.Id), m_schema.EncodeRecords({RoomsOf(player.Id, player.Faction)}));
}

void GameChat::Leave(const Player& player, const std::string& roomId, const PersonaFinder& personaOf) {
    Json room = RoomOf(player.Id, roomId);
    Json& left = room.at("left");
    // Leaving a second time skips the channel, but the row is still written and the player's list
    // pushed.
    if (!Holds(left, player.Id)) {
        left.push_back(player.Id);
        // The lines of a room that the player left reach the player no more.
        std::vector<std::string> personas;
        // Collects those who stay: in a room of A and B, A's leaving gives the channel B's persona
        // alone, and B's leaving after that gives it an empty list. Personas are looked up because
        // the row holds player ids only.
        for (const Json& member : room.at("members")) {
            if (Holds(left, member.get<std::string>())) continue;
            if (auto persona = personaOf(member.get<std::string>()); !persona.empty())
                personas.push_back(std::move(persona));
        }
        SetChannel(roomId, personas);
    }
    // A room that both left is gone: neither sees it, and it counts against its opener no more.
    const bool isGone = std::ranges::all_of(room.at("members"),
                                            [&](const Json& member) { return Holds(left, member.get<std::string>()); });
    m_rooms.Keep("rooms", roomId, isGone ? Json() : std::move(room));
    m_broker.PushTo(Destination(player.Id), m_schema.EncodeRecords({RoomsOf(player.Id, player.Faction)}));
}

void GameChat::SetChannel(const std::string& roomId, const std::vector<std::string>& personas) {
    // One-on-one rooms pass an empty name; only group rooms have one.
    m_openChannel(roomId, "", personas);
}

void GameChat::PushRooms(const Json& room) {
    const Json& members = room.at("members");
    const Json& factions = room.at("factions");
    for (size_t i = 0; i < members.size(); ++i) {
        // Each member's list is built separately, because rooms, unseen marks and the faction room
        // differ from player to player.
        const std::string id = members[i].get<std::string>();
        m_broker.PushTo(Destination(id), m_schema.EncodeRecords({RoomsOf(id, factions[i].get<std::string>())}));
    }
}

Record GameChat::MuteListOf(const std::string& playerId) const {
    return {"MuteList", {{"message_template", {{"identifier", playerId}}}, {"muted_list", MutedBy(playerId)}}};
}

Record GameChat::RoomsOf(const std::string& playerId, const std::string& faction) const {
    Json list = Json::array();
    for (const auto& [roomId, room] : m_rooms.EntriesOf("rooms")) {
        // A room that this player left is hidden here while the other member, if still in it, goes
        // on seeing it.
        if (!Holds(room.at("members"), playerId) || Holds(room.at("left"), playerId)) continue;
        const Json& factions = room.at("factions");
        list.push_back({{"channel_id", roomId},
                        {"room_id", roomId},
                        {"members_list", room.at("members")},
                        {"creation_time", room.at("created")},
                        {"unseen", Holds(room.at("unseen"), playerId)},
                        {"has_opposite_faction_member", factions[0] != factions[1]}});
    }
    return {"PlayerChatRooms",
            {{"message_template", {{"identifier", playerId}}},
             {"faction_chat_room_name", FactionRoomName(faction)},
             {"custom_chat_room_list", std::move(list)}}};
}

void GameChat::OpenGroupRooms(const AllianceBook& book, const std::function<std::string(const std::string&)>& personaOf,
                              int64_t now) {
    // What each room is to hold now: its type, its name and the alliances whose members are in it.
    std::map<std::string, Json> wanted;
    // First gathers the rooms that should exist, keyed by room id, so that the stored rows can be
    // checked against them in both directions: missing or changed ones are opened, surplus ones
    // are closed.
    for (const auto& [id, alliance] : book.All()) {
        wanted[AllianceRoomId(id)] = {{"type", "Alliance"}, {"name", alliance.Name}, {"alliances", {id}}};
        const auto coalition = book.CoalitionOf(alliance);
        // An alliance on its own forms no coalition room. In a coalition of three, the loop meets
        // all three alliances but only the root passes the address comparison, so the room is made
        // once, with three alliance ids.
        if (coalition.size() < 2 || &book.CoalitionRootOf(alliance) != &alliance) continue;
        Json ids = Json::array();
        for (const auto* member : coalition) ids.push_back(member->Id);
        wanted[CoalitionRoomId(id)] = {{"type", "Coalition"}, {"name", alliance.Name}, {"alliances", std::move(ids)}};
    }
    auto& groups = m_rooms.EntriesOf("groups");
    bool changed = false;
    const auto open = [&](const std::string& roomId, Json room) {
        Json players = Json::array();
        std::vector<std::string> personas;
        for (const Json& allianceId : room.at("alliances")) {
            const auto alliance = book.Find(allianceId.get<std::string>());
            for (const auto& playerId : alliance ? alliance->Members : std::vector<std::string>()) {
                players.push_back(playerId);
                // A member without a persona is listed among the players but not in the channel.
                // Once a persona turns up, the row differs and the channel is set again.
                if (auto persona = personaOf(playerId); !persona.empty()) personas.push_back(std::move(persona));
            }
        }
        std::ranges::sort(personas);
        const auto kept = groups.find(roomId);
        // The first creation time is carried over. Using the current time instead would make every
        // row differ from its stored one, and the comparison below would never skip anything.
        room["created"] = kept != groups.end() ? kept->second.at("created") : Json(now);
        room["players"] = std::move(players);
        room["personas"] = personas;
        // The whole row is compared, so a new name, another set of alliances or a changed member
        // each reopen the channel, and an equal row costs no platform call.
        if (kept != groups.end() && kept->second == room) return;
        m_openChannel(roomId, room.at("name").get<std::string>(), personas);
        groups[roomId] = std::move(room);
        changed = true;
    };
    // Moving the rooms out empties the values only; the keys stay, and the loop below still needs
    // them.
    for (auto& [roomId, room] : wanted) open(roomId, std::move(room));
    for (auto& [roomId, kept] : groups) {
        // A room whose alliances are already empty was closed by an earlier run and is not closed
        // again.
        if (wanted.contains(roomId) || kept.at("alliances").empty()) continue;
        // The copy keeps type, name and creation time, and without alliances it yields no players.
        // It is needed because opening compares with the stored row and then overwrites it; that
        // key exists already, so the loop gains no entry.
        Json closed = kept;
        closed["alliances"] = Json::array();
        open(roomId, std::move(closed));
    }
    // The rows were changed directly and not through Keep, so one save at the end covers them all.
    if (changed) m_rooms.Save();
}

Record GameChat::AllianceRoomsOf(const std::string& allianceId) const {
    Json ids{{"alliance_chat_room_id", ""}, {"coalition_chat_room_id", ""}};
    for (const auto& [roomId, room] : m_rooms.EntriesOf("groups")) {
        // A closed room lists no alliances and so is never matched; its id stays empty and no
        // creation time is added.
        if (!Holds(room.at("alliances"), allianceId)) continue;
        const std::string field = room.at("type") == "Alliance" ? "alliance_chat_room" : "coalition_chat_room";
        ids[field + "_id"] = roomId;
        ids[field + "_creation_time"] = room.at("created");
    }
    return {"AllianceChatRooms", {{"message_template", {{"identifier", allianceId}}}, {"chat_rooms", std::move(ids)}}};
}

Ref<GetChatRoomsResultData> GameChat::RoomNames(const Player& player) const {
    auto names = Make<GetChatRoomsResultData>();
    const auto add = [&](const char* type, const std::string& name) {
        auto entry = Make<ChatRoomMapEntryData>();
        entry->RoomType = type;
        entry->RoomName = name;
        names->RoomIds.push_back(entry);
    };
    add("Faction", FactionRoomName(player.Faction));
    for (const auto& [roomId, room] : m_rooms.EntriesOf("groups")) {
        // Goes by the players stored when OpenGroupRooms last ran, so a change of alliance shows
        // here only after that has run again.
        if (Holds(room.at("players"), player.Id)) add(room.at("type") == "Alliance" ? "Alliance" : "Coalition", roomId);
    }
    for (const auto& [roomId, room] : m_rooms.EntriesOf("rooms")) {
        if (Holds(room.at("members"), player.Id) && !Holds(room.at("left"), player.Id)) add("Custom", roomId);
    }
    return names;
}

std::vector<Record> GameChat::RecordsOf(const std::string& playerId, const std::string& faction) const {
    return {RoomsOf(playerId, faction), MuteListOf(playerId)};
}

std::string GameChat::Snapshot(const std::string& playerId, const std::string& faction) const {
    return m_schema.EncodeRecords(RecordsOf(playerId, faction));
}

}  // namespace Brask::DevServer
