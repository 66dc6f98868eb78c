#include "devserver/game/chat_orders.h"

#include "components/messages/chat.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {
namespace {

/// What one player may mute, so that a caller cannot make the file grow without bound.
constexpr size_t MAX_MUTED = 500;
/// One-on-one rooms that one player may be in.
constexpr size_t MAX_ROOMS_PER_PLAYER = 100;

/// The room of two players has the same id whoever asked first.
std::string RoomIdOf(const std::string& a, const std::string& b) {
    return a < b ? fmt::format("pair:{}:{}", a, b) : fmt::format("pair:{}:{}", b, a);
}

bool Holds(const Json& list, const std::string& id) {
    return std::ranges::find(list, Json(id)) != list.end();
}

void Erase(Json& list, const std::string& id) {
    const auto found = std::ranges::find(list, Json(id));
    if (found != list.end()) list.erase(found);
}

}  // namespace

GameChat::GameChat(Store& store, const Path& mutesFile, const Path& roomsFile, Schema& schema, PushBroker& broker,
                   ChannelOpener openChannel)
    : m_mutes(store, mutesFile, {{"muted", Json::object()}}),
      m_rooms(store, roomsFile, {{"rooms", Json::object()}}),
      m_schema(schema),
      m_broker(broker),
      m_openChannel(std::move(openChannel)) {}

std::vector<std::string> GameChat::MutedBy(const std::string& playerId) const {
    const Json& muted = m_mutes["muted"];
    const auto found = muted.find(playerId);
    return found == muted.end() ? std::vector<std::string>() : found->get<std::vector<std::string>>();
}

void GameChat::Mute(const std::string& playerId, const std::string& mutedId) {
    if (mutedId.empty() || mutedId == playerId) throw RefusedOrder("A player cannot mute itself or nobody");
    auto muted = MutedBy(playerId);
    if (std::ranges::find(muted, mutedId) == muted.end()) {
        if (muted.size() >= MAX_MUTED) throw RefusedOrder(fmt::format("At most {} players can be muted", MAX_MUTED));
        muted.push_back(mutedId);
        m_mutes["muted"][playerId] = muted;
        m_mutes.Save();
    }
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({MuteListOf(playerId)}));
}

void GameChat::Unmute(const std::string& playerId, const std::string& mutedId) {
    auto muted = MutedBy(playerId);
    if (std::erase(muted, mutedId) > 0) {
        m_mutes["muted"][playerId] = muted;
        m_mutes.Save();
    }
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({MuteListOf(playerId)}));
}

std::string GameChat::OpenOneOnOne(const Player& player, const Player& other, int64_t now) {
    if (other.Id.empty() || other.Id == player.Id) throw RefusedOrder("A player cannot open a chat with itself");
    if (Contains(MutedBy(other.Id), player.Id)) return "MutedByPlayer";
    Json& rooms = m_rooms["rooms"];
    const std::string roomId = RoomIdOf(player.Id, other.Id);
    if (!rooms.contains(roomId)) {
        const auto count = std::ranges::count_if(rooms, [&](const Json& room) {
            return Holds(room.at("members"), player.Id) && !Holds(room.at("left"), player.Id);
        });
        if (static_cast<size_t>(count) >= MAX_ROOMS_PER_PLAYER)
            throw RefusedOrder(fmt::format("A player can be in at most {} chats", MAX_ROOMS_PER_PLAYER));
        try {
            m_openChannel(roomId, "", {player.PersonaId, other.PersonaId});
        } catch (const Platform::Refusal& refusal) {
            throw RefusedOrder(refusal.what());
        }
        rooms[roomId] = {{"members", {player.Id, other.Id}},
                         {"factions", {player.Faction, other.Faction}},
                         {"created", now},
                         {"unseen", {other.Id}},
                         {"left", Json::array()}};
    } else {
        // The one who asks again sees the room again; the other keeps it as it was.
        Erase(rooms[roomId].at("left"), player.Id);
    }
    m_rooms.Save();
    PushRooms(rooms[roomId]);
    return "Success";
}

Json& GameChat::RoomOf(const std::string& playerId, const std::string& roomId) {
    Json& rooms = m_rooms["rooms"];
    const auto room = rooms.find(roomId);
    if (room == rooms.end() || !Holds(room->at("members"), playerId))
        throw RefusedOrder(fmt::format("The player is not in the chat \"{}\"", roomId));
    return *room;
}

void GameChat::MarkSeen(const Player& player, const std::string& roomId) {
    Erase(RoomOf(player.Id, roomId).at("unseen"), player.Id);
    m_rooms.Save();
    m_broker.PushTo(Destination(player.Id), m_schema.EncodeRecords({RoomsOf(player.Id, player.Faction)}));
}

void GameChat::Leave(const Player& player, const std::string& roomId) {
    Json& left = RoomOf(player.Id, roomId).at("left");
    if (!Holds(left, player.Id)) left.push_back(player.Id);
    m_rooms.Save();
    m_broker.PushTo(Destination(player.Id), m_schema.EncodeRecords({RoomsOf(player.Id, player.Faction)}));
}

void GameChat::PushRooms(const Json& room) {
    const Json& members = room.at("members");
    const Json& factions = room.at("factions");
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string id = members[i].get<std::string>();
        m_broker.PushTo(Destination(id), m_schema.EncodeRecords({RoomsOf(id, factions[i].get<std::string>())}));
    }
}

Record GameChat::MuteListOf(const std::string& playerId) const {
    return {"MuteList", {{"message_template", {{"identifier", playerId}}}, {"muted_list", MutedBy(playerId)}}};
}

Record GameChat::RoomsOf(const std::string& playerId, const std::string& faction) const {
    Json list = Json::array();
    for (const auto& [roomId, room] : m_rooms["rooms"].items()) {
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

Ref<GetChatRoomsResultData> GameChat::RoomNames(const Player& player) const {
    auto names = Make<GetChatRoomsResultData>();
    const auto add = [&](const char* type, const std::string& name) {
        auto entry = Make<ChatRoomMapEntryData>();
        entry->RoomType = type;
        entry->RoomName = name;
        names->RoomIds.push_back(entry);
    };
    add("Faction", FactionRoomName(player.Faction));
    for (const auto& [roomId, room] : m_rooms["rooms"].items()) {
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
