#include "devserver/platform/chat_rooms.h"

#include <charconv>

#include "core/clock.h"

namespace Brask::DevServer::Platform {
namespace {

constexpr const char* TOPIC = "chat";
constexpr size_t MAX_KEPT_MESSAGES = 200;
// What one caller can make the server keep is bounded: the text a channel keeps, and the chats that a caller opens
// itself (the world rooms it joins and the invitations it opens). An invitation is kept whoever is still in it, so it
// counts against its opener for as long as it is kept, whether or not the opener left it. Being named in another's
// invitation takes none of a caller's places, and a caller may leave a chat that it was named in, for good: the same
// invitation sent again by another does not bring it back. On its own, where any token is a caller, the platform
// bounds the chats that callers open all together too; serving a game, it lets only the game's players open any, with
// players alone, and those only into their own faction's world room, so that no caller can take the table from the
// others. The channels that the game opens (an alliance's room, a one-on-one room) are bounded by the game.
constexpr size_t MAX_KEPT_TEXT_BYTES = 64 * 1024;  // of one channel's messages
constexpr size_t MAX_CHANNELS = 500;
constexpr size_t MAX_CHANNELS_PER_PLAYER = 64;
constexpr size_t MAX_MEMBERS = 50;
constexpr size_t MAX_NAME_BYTES = 64;

Personas MembersOf(const Json& channel) {
    return channel.at("members").get<Personas>();
}

/// Those who left an invitation: the same invitation sent again by somebody else does not bring them back.
Personas LeftOf(const Json& channel) {
    return channel.contains("left") ? channel.at("left").get<Personas>() : Personas();
}

Json Summary(const Json& channel) {
    return {{"id", channel.at("id")}, {"name", channel.at("name")}, {"type", channel.at("type")}};
}

std::string ReadText(const Call& call, const char* name) {
    std::string text = call.Text(name);
    if (text.empty() || ToUtf32(text).size() > MAX_MESSAGE_CHARACTERS)
        throw Refusal(400, fmt::format("The {} is empty or longer than {} characters.", name, MAX_MESSAGE_CHARACTERS));
    return text;
}

/// Whether the channel is one that callers open themselves, rather than one that the game opens.
bool IsCallersOwn(const Json& channel) {
    const auto type = channel.at("type").get<ChannelType>();
    return type == ChannelType::World || type == ChannelType::Invite;
}

/// Whether the channel counts against the persona's bound: a world room it is in, or an invitation that it opened,
/// whether or not it is still in it. An invitation kept from before openers were kept counts against nobody.
bool CountsAgainst(const Json& channel, const std::string& personaId) {
    const auto type = channel.at("type").get<ChannelType>();
    if (type == ChannelType::Invite) return channel.value("opener", "") == personaId;
    return type == ChannelType::World && MembersOf(channel).contains(personaId);
}

Json NewChannel(const std::string& id, const std::string& name, ChannelType type) {
    return {{"id", id},     {"name", name},
            {"type", type}, {"members", Json::array()},
            {"newest", 0},  {"messages", Json::array()}};
}

bool IsListOfTexts(const Json& value) {
    return value.is_array() && std::ranges::all_of(value, [](const Json& each) { return each.is_string(); });
}

/// What is wrong with a channel's row (without its messages) kept under `id`, or nothing.
std::optional<std::string> FaultOfChannel(const Json& row, const std::string& id) {
    if (!row.is_object()) return fmt::format("it is {}, not a channel", row.type_name());
    const auto member = [&](const char* name) { return row.contains(name) ? row.at(name) : Json(); };
    if (member("id") != Json(id)) return fmt::format("its \"id\" is not \"{}\"", id);
    if (!member("name").is_string()) return std::string("its \"name\" is not text");
    const Json type = member("type");
    if (!type.is_number_integer() || type.get<int64_t>() < 0 || type.get<int64_t>() > 2)
        return std::string("its \"type\" is no type of channel");
    if (!IsListOfTexts(member("members"))) return std::string("its \"members\" is not a list of personas");
    if (!member("newest").is_number_integer() || member("newest").get<int64_t>() < 0)
        return std::string("its \"newest\" is not a line's number");
    if (row.contains("opener") && !row.at("opener").is_string()) return std::string("its \"opener\" is not a persona");
    if (row.contains("left") && !IsListOfTexts(row.at("left")))
        return std::string("its \"left\" is not a list of personas");
    return std::nullopt;
}

/// What is wrong with a line kept as `number` of a channel whose newest line is `newest`, or nothing.
std::optional<std::string> FaultOfLine(const Json& line, int64_t number, int64_t newest) {
    if (!line.is_object()) return fmt::format("it is {}, not a line", line.type_name());
    const auto member = [&](const char* name) { return line.contains(name) ? line.at(name) : Json(); };
    if (member("number") != Json(number)) return fmt::format("its \"number\" is not {}", number);
    if (number < 1 || number > newest) return fmt::format("its number is not one of its channel's, 1 to {}", newest);
    for (const char* text : {"author", "authorName", "text"}) {
        if (!member(text).is_string()) return fmt::format("its \"{}\" is not text", text);
    }
    if (!member("time").is_number()) return std::string("its \"time\" is not a number");
    return std::nullopt;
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
    const auto refuse = [&](const std::string& name, const std::string& what) {
        throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                       m_store.File().string(), name, what));
    };
    // The channels of an older server's file, which the record still holds, are written as rows of their own.
    Json& channels = m_state["channels"];
    if (!channels.empty()) {
        for (const auto& [id, channel] : channels.items()) {
            const std::string name = file.filename().string();
            if (const auto fault = FaultOfChannel(channel, id)) refuse(name, fmt::format("its channel {}", *fault));
            if (!channel.contains("messages") || !channel.at("messages").is_array())
                refuse(name, fmt::format("its channel \"{}\" has no list of messages", id));
            for (const Json& message : channel.at("messages")) {
                const Json number = message.is_object() ? message.value("number", Json()) : Json();
                const auto fault = FaultOfLine(message, number.is_number_integer() ? number.get<int64_t>() : 0,
                                               channel.at("newest").get<int64_t>());
                if (fault) refuse(name, fmt::format("a line of its channel \"{}\": {}", id, *fault));
            }
        }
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
        const std::string id = name.substr(ChannelPart.size());
        if (const auto fault = FaultOfChannel(row, id)) refuse(name, *fault);
        row["messages"] = Json::array();
        channels[id] = std::move(row);
    }
    // Each line lies under its channel and its number, in twelve digits.
    for (auto& [name, message] : m_store.All(LinePart)) {
        const std::string rest = name.substr(LinePart.size());
        const size_t slash = rest.rfind('/');
        const auto channel = channels.find(rest.substr(0, slash == std::string::npos ? 0 : slash));
        if (channel == channels.end()) refuse(name, "it is a line of no channel");
        int64_t number = 0;
        const std::string digits = rest.substr(slash + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.size() != 12)
            refuse(name, "its name holds no line's number");
        if (const auto fault = FaultOfLine(message, number, channel->at("newest").get<int64_t>())) refuse(name, *fault);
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
    if (WorldRoomOf) {
        const auto room = WorldRoomOf(call.Caller);
        if (!room) throw Refusal(403, "Only a player of the game joins a world room.");
        if (*room != name) throw Refusal(403, "The player's faction does not talk in that world room.");
    }
    const std::string id = "world:" + name;
    Json& channels = m_state["channels"];
    const auto found = channels.find(id);
    if (found != channels.end() && MembersOf(*found).contains(call.Caller)) return {{"channel", Summary(*found)}};
    RequireRoomFor(call.Caller);
    if (found == channels.end()) RequireTableRoom();
    Json channel = found != channels.end() ? *found : NewChannel(id, name, ChannelType::World);
    channel.at("members").push_back(call.Caller);
    SaveChannel(channel);
    Json& kept = channels[id] = std::move(channel);
    return {{"channel", Summary(kept)}};
}

Json ChatRooms::Invite(const Call& call) {
    auto members = call.Arguments.at("members").get<Personas>();
    if (WorldRoomOf && !WorldRoomOf(call.Caller)) throw Refusal(403, "Only a player of the game opens a chat.");
    members.insert(call.Caller);
    if (members.size() < 2) throw Refusal(400, "A chat needs somebody else.");
    if (members.size() > MAX_MEMBERS) throw Refusal(400, "A chat takes at most 50 players.");
    if (std::ranges::any_of(members, [](const std::string& member) { return member.size() > MAX_NAME_BYTES; }))
        throw Refusal(400, "A member of the chat is no persona.");
    const auto isPlayer = [&](const std::string& member) { return WorldRoomOf(member).has_value(); };
    if (WorldRoomOf && !std::ranges::all_of(members, isPlayer))
        throw Refusal(404, "A member of the chat is no player.");
    const String digest = ToHex(Sha256(AsBytes(PrintJson(members))));
    const std::string id = "invite:" + digest.Substring(0, 24).Str();
    if (!m_state["channels"].contains(id)) {
        RequireRoomFor(call.Caller);
        RequireTableRoom();
    }
    SetChannel(id, "", ChannelType::Invite, members, call.Caller);
    return Json::object();
}

Json ChatRooms::Leave(const Call& call) {
    Json& channel = ChannelOfCaller(call);
    if (!IsCallersOwn(channel)) throw Refusal(403, "The game keeps the player in that chat.");
    Json changed = channel;
    Json& members = changed.at("members");
    members.erase(std::ranges::find(members, Json(call.Caller)));
    if (changed.at("type").get<ChannelType>() == ChannelType::Invite) {
        Personas left = LeftOf(changed);
        left.insert(call.Caller);
        changed["left"] = left;
    }
    SaveChannel(changed);
    channel = std::move(changed);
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
    const std::string text = ReadText(call, "text");
    // The send changes the channel once its rows are written: one that fails takes no number and leaves no line.
    Json changed = channel;
    const Json message{{"number", changed.at("newest").get<int64_t>() + 1},
                       {"author", call.Caller},
                       {"authorName", m_accounts.DisplayName(call.Caller)},
                       {"time", Clock::UtcNow().ToUnixSeconds()},
                       {"text", text}};
    changed.at("newest") = message.at("number");
    Json& kept = changed.at("messages");
    kept.push_back(message);
    size_t keptBytes = 0;
    for (const Json& old : kept) keptBytes += old.at("text").get_ref<const std::string&>().size();
    Store::Transaction transaction(m_store);
    while (kept.size() > MAX_KEPT_MESSAGES || keptBytes > MAX_KEPT_TEXT_BYTES) {
        keptBytes -= kept.front().at("text").get_ref<const std::string&>().size();
        m_store.Remove(LineName(changed.at("id").get<std::string>(), kept.front().at("number").get<int64_t>()));
        kept.erase(kept.begin());
    }
    SaveChannel(changed);
    SaveLine(changed, message);
    transaction.Commit();
    channel = std::move(changed);
    m_events.Add(TOPIC, MembersOf(channel), {{"channel", channel.at("id")}, {"message", message}});
    return {{"message", message}};
}

void ChatRooms::SetChannel(const std::string& id, const std::string& name, ChannelType type, const Personas& members,
                           const std::string& inviter) {
    Json& channels = m_state["channels"];
    const auto found = channels.find(id);
    Json channel = found != channels.end() ? *found : NewChannel(id, name, type);
    if (found == channels.end() && type == ChannelType::Invite) channel["opener"] = inviter;
    // Those who left an invitation stay out of it, unless one of them sends it again: that one comes back.
    Personas staying = members;
    if (type == ChannelType::Invite) {
        Personas left = LeftOf(channel);
        left.erase(inviter);
        for (const std::string& gone : left) staying.erase(gone);
        channel["left"] = left;
    }
    Personas newcomers;
    std::ranges::set_difference(staying, MembersOf(channel), std::inserter(newcomers, newcomers.end()));
    channel.at("name") = name;
    channel.at("members") = staying;
    SaveChannel(channel);
    const Json& kept = channels[id] = std::move(channel);
    m_events.Add(TOPIC, std::move(newcomers), {{"invitation", Summary(kept)}, {"from", inviter}, {"members", staying}});
}

void ChatRooms::RequireTableRoom() const {
    if (WorldRoomOf) return;
    const auto opened = std::ranges::count_if(m_state["channels"], IsCallersOwn);
    if (static_cast<size_t>(opened) >= MAX_CHANNELS) throw Refusal(429, "There are too many chats.");
}

void ChatRooms::RequireRoomFor(const std::string& personaId) const {
    const auto opened = std::ranges::count_if(m_state["channels"],
                                              [&](const Json& channel) { return CountsAgainst(channel, personaId); });
    if (static_cast<size_t>(opened) >= MAX_CHANNELS_PER_PLAYER) throw Refusal(429, "The player is in too many chats.");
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
