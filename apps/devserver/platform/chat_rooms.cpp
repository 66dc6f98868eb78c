#include "devserver/platform/chat_rooms.h"

#include "core/clock.h"

namespace Brask::DevServer::Platform {
namespace {

constexpr const char* TOPIC = "chat";
constexpr size_t MAX_KEPT_MESSAGES = 200;
constexpr size_t MAX_TEXT_BYTES = 4096;
// Any token is a caller, so what one caller can make the server keep is bounded, and so is the whole.
constexpr size_t MAX_KEPT_TEXT_BYTES = 64 * 1024;  // of one channel's messages
constexpr size_t MAX_CHANNELS = 500;
constexpr size_t MAX_CHANNELS_PER_PLAYER = 64;
constexpr size_t MAX_MEMBERS = 50;
constexpr size_t MAX_NAME_BYTES = 64;

Personas MembersOf(const Json& channel) {
    return channel.at("members").get<Personas>();
}

Json Summary(const Json& channel) {
    return {{"id", channel.at("id")}, {"name", channel.at("name")}, {"type", channel.at("type")}};
}

std::string ReadText(const Call& call, const char* name) {
    std::string text = call.Text(name);
    if (text.empty() || text.size() > MAX_TEXT_BYTES)
        throw Refusal(400, fmt::format("The {} is empty or too long.", name));
    return text;
}

// Each channel is kept as a row of its own without its messages, and each message as a row under its channel and
// number, so that a line sent writes that line and its channel, not every channel's lines.
constexpr std::string_view ChannelPart = "chat/channel/";
constexpr std::string_view LinePart = "chat/line/";

/// Numbered so that the rows of a channel's lines come by name in the order of their numbers.
std::string LineName(const std::string& channel, int64_t number) {
    return fmt::format("{}{}/{:012}", LinePart, channel, number);
}

Json WithoutMessages(const Json& channel) {
    Json row = channel;
    row.erase("messages");
    return row;
}

}  // namespace

ChatRooms::ChatRooms(Store& store, const Path& file, const Accounts& accounts, EventLog& events)
    : m_store(store), m_state(store, file, {{"channels", Json::object()}}), m_accounts(accounts), m_events(events) {
    // The channels of an older server's file, which the record still holds, are written as rows of their own.
    Json& channels = m_state["channels"];
    if (!channels.empty()) {
        Store::Transaction transaction(m_store);
        for (const Json& channel : channels) {
            SaveChannel(channel);
            for (const Json& message : channel.at("messages")) SaveLine(channel, message);
        }
        Json whole = std::move(channels);
        channels = Json::object();
        m_state.Save();
        transaction.Commit();
        channels = std::move(whole);
        return;
    }
    for (auto& [name, row] : m_store.All(ChannelPart)) {
        row["messages"] = Json::array();
        const std::string id = row.at("id").get<std::string>();
        channels[id] = std::move(row);
    }
    for (auto& [name, message] : m_store.All(LinePart)) {
        const std::string rest = name.substr(LinePart.size());
        const auto channel = channels.find(rest.substr(0, rest.rfind('/')));
        if (channel == channels.end()) continue;
        channel->at("messages").push_back(std::move(message));
    }
}

void ChatRooms::SaveChannel(const Json& channel) {
    m_store.Put(std::string(ChannelPart) + channel.at("id").get<std::string>(), WithoutMessages(channel));
}

void ChatRooms::SaveLine(const Json& channel, const Json& message) {
    m_store.Put(LineName(channel.at("id").get<std::string>(), message.at("number").get<int64_t>()), message);
}

Json ChatRooms::Channels(const Call& call) const {
    Json channels = Json::array();
    for (const Json& channel : m_state["channels"]) {
        if (MembersOf(channel).contains(call.Caller)) channels.push_back(Summary(channel));
    }
    return {{"channels", std::move(channels)}, {"position", m_events.Position()}};
}

Json ChatRooms::JoinWorld(const Call& call) {
    const std::string name = ReadText(call, "name");
    if (name.size() > MAX_NAME_BYTES) throw Refusal(400, "The name is too long.");
    Json& channel = Open("world:" + name, name, ChannelType::World);
    if (!MembersOf(channel).contains(call.Caller)) {
        RequireRoomFor(call.Caller);
        channel.at("members").push_back(call.Caller);
        SaveChannel(channel);
    }
    return {{"channel", Summary(channel)}};
}

Json ChatRooms::Invite(const Call& call) {
    auto members = call.Arguments.at("members").get<Personas>();
    members.insert(call.Caller);
    if (members.size() < 2) throw Refusal(400, "A chat needs somebody else.");
    if (members.size() > MAX_MEMBERS) throw Refusal(400, "A chat takes at most 50 players.");
    const String digest = ToHex(Sha256(AsBytes(PrintJson(members))));
    if (!m_state["channels"].contains("invite:" + digest.Substring(0, 24).Str())) RequireRoomFor(call.Caller);
    SetChannel("invite:" + digest.Substring(0, 24).Str(), "", ChannelType::Invite, members, call.Caller);
    return Json::object();
}

Json ChatRooms::History(const Call& call) {
    const Json& channel = ChannelOfCaller(call);
    const Json& kept = channel.at("messages");
    Json page = Json::array();
    std::copy_n(kept.rbegin(), std::min(call.Size("count"), kept.size()), std::back_inserter(page));
    return {{"messages", std::move(page)}, {"newest", channel.at("newest")}};
}

Json ChatRooms::Send(const Call& call) {
    Json& channel = ChannelOfCaller(call);
    const Json message{{"number", channel.at("newest").get<int64_t>() + 1},
                       {"author", call.Caller},
                       {"authorName", m_accounts.DisplayName(call.Caller)},
                       {"time", Clock::UtcNow().ToUnixSeconds()},
                       {"text", ReadText(call, "text")}};
    channel.at("newest") = message.at("number");
    Json& kept = channel.at("messages");
    kept.push_back(message);
    size_t keptBytes = 0;
    for (const Json& old : kept) keptBytes += old.at("text").get_ref<const std::string&>().size();
    Store::Transaction transaction(m_store);
    while (kept.size() > MAX_KEPT_MESSAGES || keptBytes > MAX_KEPT_TEXT_BYTES) {
        keptBytes -= kept.front().at("text").get_ref<const std::string&>().size();
        m_store.Remove(LineName(channel.at("id").get<std::string>(), kept.front().at("number").get<int64_t>()));
        kept.erase(kept.begin());
    }
    SaveChannel(channel);
    SaveLine(channel, message);
    transaction.Commit();
    m_events.Add(TOPIC, MembersOf(channel), {{"channel", channel.at("id")}, {"message", message}});
    return {{"message", message}};
}

void ChatRooms::SetChannel(const std::string& id, const std::string& name, ChannelType type, const Personas& members,
                           const std::string& inviter) {
    Json& channel = Open(id, name, type);
    Personas newcomers;
    std::ranges::set_difference(members, MembersOf(channel), std::inserter(newcomers, newcomers.end()));
    channel.at("name") = name;
    channel.at("members") = members;
    SaveChannel(channel);
    m_events.Add(TOPIC, std::move(newcomers),
                 {{"invitation", Summary(channel)}, {"from", inviter}, {"members", members}});
}

Json& ChatRooms::Open(const std::string& id, const std::string& name, ChannelType type) {
    Json& channels = m_state["channels"];
    if (!channels.contains(id) && channels.size() >= MAX_CHANNELS) throw Refusal(429, "There are too many chats.");
    Json& channel = channels[id];
    if (channel.is_null()) {
        channel = {{"id", id},     {"name", name},
                   {"type", type}, {"members", Json::array()},
                   {"newest", 0},  {"messages", Json::array()}};
    }
    return channel;
}

void ChatRooms::RequireRoomFor(const std::string& personaId) const {
    const auto joined = std::ranges::count_if(
        m_state["channels"], [&](const Json& channel) { return MembersOf(channel).contains(personaId); });
    if (static_cast<size_t>(joined) >= MAX_CHANNELS_PER_PLAYER) throw Refusal(429, "The player is in too many chats.");
}

Json& ChatRooms::ChannelOfCaller(const Call& call) {
    Json& channels = m_state["channels"];
    const auto channel = channels.find(call.Text("channel"));
    if (channel == channels.end() || !MembersOf(*channel).contains(call.Caller)) {
        throw Refusal(403, "The player is not in that channel.");
    }
    return *channel;
}

}  // namespace Brask::DevServer::Platform
