#include "devserver/game/players.h"

#include "core/crypto.h"

namespace Brask::DevServer {

// With defaults, so that the files of older servers still load.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Player, Id, Name, Faction, Avatar, Locale, PersonaId, Settings,
                                                ReceivedLoginReward, Purchases)

namespace {

std::string DigestOf(std::string_view secret) {
    return ToHex(Sha256(AsBytes(secret))).Str();
}

Json NoPlayers() {
    const Json none = Json::object();
    return {{"players", none}, {"bySecret", none}, {"byPersona", none}, {"sessions", none}};
}

}  // namespace

Players::Players(const Path& file) : m_state(file, NoPlayers()) {}

std::optional<Player> Players::Find(const std::string& id) const {
    if (!m_state["players"].contains(id)) return std::nullopt;
    return nlohmann::json(m_state["players"].at(id)).get<Player>();
}

std::optional<Player> Players::FindIn(const char* index, const std::string& key) const {
    return Find(m_state[index].value(key, ""));
}

std::optional<Player> Players::FindBySecret(std::string_view secret) const {
    return FindIn("bySecret", DigestOf(secret));
}

std::optional<Player> Players::FindByPersona(const std::string& personaId) const {
    return FindIn("byPersona", personaId);
}

std::optional<Player> Players::FindBySession(std::string_view sessionId) const {
    return FindIn("sessions", DigestOf(sessionId));
}

bool Players::IsNameTaken(std::string_view name) const {
    return std::ranges::any_of(m_state["players"],
                               [&](const Json& player) { return EqualsIgnoreCase(player.value("Name", ""), name); });
}

void Players::Add(Player& player, std::string_view secret) {
    player.Id = NewGuid().Str();
    m_state["bySecret"][DigestOf(secret)] = player.Id;
    Update(player);
}

void Players::Update(const Player& player) {
    m_state["players"][player.Id] = nlohmann::json(player);
    if (!player.PersonaId.empty()) m_state["byPersona"][player.PersonaId] = player.Id;
    m_state.Save();
}

std::string Players::OpenSession(const Player& player) {
    const std::string sessionId = ToHex(RandomBytes(24)).Str();
    m_state["sessions"][DigestOf(sessionId)] = player.Id;
    m_state.Save();
    return sessionId;
}

}  // namespace Brask::DevServer
