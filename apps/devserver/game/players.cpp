#include "devserver/game/players.h"

#include "core/clock.h"
#include "core/crypto.h"

namespace Brask::DevServer {

// With defaults, so that the files of older servers still load.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Player, Id, Name, Faction, Avatar, Locale, PersonaId, Settings,
                                                ReceivedLoginReward, Purchases)

namespace {

std::string DigestOf(std::string_view secret) {
    return ToHex(Sha256(AsBytes(secret))).Str();
}

int64_t NowSeconds() {
    return static_cast<int64_t>((Clock::UtcNow() - DateTime::UnixEpoch()).TotalSeconds());
}

/// A session is kept as its player's id and the second it was opened. Servers before that kept only the id: such a
/// session counts as expired, and its client signs in again.
bool IsOpen(const Json& session, int64_t now) {
    using namespace std::chrono;
    return session.is_object() && now - session.value("opened", int64_t{0}) < seconds(Players::SessionLifetime).count();
}

Json NoPlayers() {
    const Json none = Json::object();
    return {{"players", none}, {"bySecret", none}, {"byPersona", none}, {"sessions", none}};
}

}  // namespace

Players::Players(Store& store, const Path& file) : m_state(store, file, NoPlayers()) {}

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
    const Json& sessions = m_state["sessions"];
    const auto found = sessions.find(DigestOf(sessionId));
    if (found == sessions.end() || !IsOpen(*found, NowSeconds())) return std::nullopt;
    return Find(found->value("player", ""));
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
    const int64_t now = NowSeconds();
    Json& sessions = m_state["sessions"];
    std::vector<std::pair<int64_t, std::string>> ownOpen;  // opened, digest
    for (auto each = sessions.begin(); each != sessions.end();) {
        if (!IsOpen(*each, now)) {
            each = sessions.erase(each);
            continue;
        }
        if (each->value("player", "") == player.Id) ownOpen.emplace_back(each->value("opened", int64_t{0}), each.key());
        ++each;
    }
    std::ranges::sort(ownOpen);
    for (size_t i = 0; i + MaxSessionsPerPlayer <= ownOpen.size(); ++i) sessions.erase(ownOpen[i].second);

    const std::string sessionId = ToHex(RandomBytes(24)).Str();
    sessions[DigestOf(sessionId)] = {{"player", player.Id}, {"opened", now}};
    m_state.Save();
    return sessionId;
}

}  // namespace Brask::DevServer
