#include "devserver/game/chat_orders.h"

#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {
namespace {

/// What one player may mute, so that a caller cannot make the file grow without bound.
constexpr size_t MAX_MUTED = 500;

}  // namespace

ChatMutes::ChatMutes(Path file, Schema& schema, PushBroker& broker)
    : m_state(std::move(file), {{"muted", Json::object()}}), m_schema(schema), m_broker(broker) {}

std::vector<std::string> ChatMutes::MutedBy(const std::string& playerId) const {
    const Json& muted = m_state["muted"];
    const auto found = muted.find(playerId);
    return found == muted.end() ? std::vector<std::string>() : found->get<std::vector<std::string>>();
}

void ChatMutes::Mute(const std::string& playerId, const std::string& mutedId) {
    if (mutedId.empty() || mutedId == playerId) throw RefusedOrder("A player cannot mute itself or nobody");
    auto muted = MutedBy(playerId);
    if (std::ranges::find(muted, mutedId) == muted.end()) {
        if (muted.size() >= MAX_MUTED) throw RefusedOrder(fmt::format("At most {} players can be muted", MAX_MUTED));
        muted.push_back(mutedId);
        m_state["muted"][playerId] = muted;
        m_state.Save();
    }
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({MuteListOf(playerId)}));
}

void ChatMutes::Unmute(const std::string& playerId, const std::string& mutedId) {
    auto muted = MutedBy(playerId);
    if (std::erase(muted, mutedId) > 0) {
        m_state["muted"][playerId] = muted;
        m_state.Save();
    }
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({MuteListOf(playerId)}));
}

Record ChatMutes::MuteListOf(const std::string& playerId) const {
    return {"MuteList", {{"message_template", {{"identifier", playerId}}}, {"muted_list", MutedBy(playerId)}}};
}

std::vector<Record> ChatMutes::RecordsOf(const std::string& playerId, const std::string& faction) const {
    return {{"PlayerChatRooms",
             {{"message_template", {{"identifier", playerId}}},
              {"faction_chat_room_name", FactionRoomName(faction)},
              {"custom_chat_room_list", Json::array()}}},
            MuteListOf(playerId)};
}

std::string ChatMutes::Snapshot(const std::string& playerId, const std::string& faction) const {
    return m_schema.EncodeRecords(RecordsOf(playerId, faction));
}

}  // namespace Brask::DevServer
