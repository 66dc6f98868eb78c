/*
 * Keeps accounts and sessions as rows of the store, each account being a JSON text beside the
 * columns that lookups search by. The constructor imports an older server's file if there are no
 * accounts yet, and then reads every row once. Lookups by secret and persona go straight to the
 * store, while `Find` and `FindBySession` answer from two maps in memory and fill them on a miss.
 * Writers drop what they may change from those maps before they touch the rows, and `Revalidate`
 * empties both after a rollback.
 */
#include "devserver/game/players.h"

#include "core/clock.h"
#include "core/crypto.h"

#include <filesystem>

namespace Brask::DevServer {

// With defaults, so that the files of older servers still load.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Player, Id, Name, Faction, Avatar, Locale, PersonaId, Settings,
                                                ReceivedLoginReward, Purchases)

namespace {

// Equal input gives the same 64 hex digits, which lets a row be found by comparing its column with
// the digest.
std::string DigestOf(std::string_view secret) {
    return ToHex(Sha256(AsBytes(secret))).Str();
}

// Whole seconds since the Unix epoch, the unit of the `opened` column; the fraction is cut off.
int64_t NowSeconds() {
    return static_cast<int64_t>((Clock::UtcNow() - DateTime::UnixEpoch()).TotalSeconds());
}

// 7 * 24 hours give 604800 seconds.
int64_t LifetimeSeconds() {
    return std::chrono::seconds(Players::SessionLifetime).count();
}

}  // namespace

Players::Players(Store& store, const Path& file) : m_store(store) {
    // Only an empty table takes the import, so accounts already in the store are not overwritten.
    // The file is renamed after the commit: a failure before that leaves it in place for the next
    // start.
    if (Count() == 0 && std::filesystem::exists(file)) {
        const auto document = TryParseJson(ReadTextFile(file));
        if (!document) throw StoreSpoiled(fmt::format("The older server's file {} is not JSON", file.string()));
        Store::Transaction transaction(m_store);
        m_store.CarryOverPlayers(*document, fmt::format("The older server's file {}", file.string()));
        transaction.Commit();
        Path imported = file;
        // `+=` adds no separator: "players.json" becomes "players.json.imported".
        imported += ".imported";
        std::filesystem::rename(file, imported);
    }
    // An account that does not read stops the server now, not a player's sign-in later.
    for (const auto& row : m_store.Select("SELECT id, content FROM players", {})) Read(row[0], row[1]);
}

std::optional<size_t> Players::KnownIn(const Path& storeFile) {
    const auto tables =
        Store::Peek(storeFile, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'players'");
    if (!tables) return std::nullopt;
    // An empty list, unlike no list, means that the file was read but has no `players` table, so
    // the first schema is tried next.
    if (!tables->empty()) return std::stoull(Store::Peek(storeFile, "SELECT count(*) FROM players")->at(0).at(0));
    // The first schema kept the accounts as one record; one that does not read is refused when the store is opened.
    const auto record = Store::Peek(storeFile, "SELECT content FROM documents WHERE name = 'players.json'");
    const auto document = record && !record->empty() ? TryParseJson(record->front().front()) : std::nullopt;
    // A record of another shape counts as 0 accounts instead of throwing.
    if (!document || !document->is_object() || !document->contains("players") || !(*document)["players"].is_object())
        return 0;
    return (*document)["players"].size();
}

Player Players::Read(const std::string& id, std::string_view content) const {
    const auto json = TryParseJson(content);
    try {
        // A missing member takes its default, while one of the wrong type throws and ends in the
        // refusal below.
        if (json && json->is_object()) return nlohmann::json(*json).get<Player>();
    } catch (const Json::exception&) {
        // Refused below, in the server's words.
    }
    throw StoreSpoiled(fmt::format("The store {} holds a spoiled player \"{}\": {}", m_store.File().string(), id,
                                   json ? "it is not an account" : "it is not JSON"));
}

int Players::Count() const {
    return std::stoi(m_store.Select("SELECT count(*) FROM players", {}).front().front());
}

std::optional<Player> Players::FindWhere(std::string_view sql, std::string_view key) const {
    // The query must take one parameter and select `id, content` in that order, since the columns
    // are read by position.
    const auto rows = m_store.Select(sql, {key});
    if (rows.empty()) return std::nullopt;
    return Read(rows.front()[0], rows.front()[1]);
}

void Players::Revalidate() const {
    // A row read into the maps during a transaction may hold values that the rollback then undid.
    // The store's count of rollbacks, compared with the one last seen, reveals that.
    if (m_store.Rollbacks() == m_rollbacks) return;
    m_rollbacks = m_store.Rollbacks();
    m_sessions.clear();
    m_accounts.clear();
}

std::optional<Player> Players::Find(const std::string& id) const {
    Revalidate();
    if (const auto held = m_accounts.find(id); held != m_accounts.end()) return held->second;
    std::optional<Player> player = FindWhere("SELECT id, content FROM players WHERE id = ?1", id);
    // A miss is not held, so an account added later is found at once.
    if (player) {
        if (m_accounts.size() >= MaxHeld) m_accounts.clear();
        m_accounts.emplace(id, *player);
    }
    return player;
}

std::optional<Player> Players::FindBySecret(std::string_view secret) const {
    return FindWhere("SELECT id, content FROM players WHERE secret = ?1", DigestOf(secret));
}

std::optional<Player> Players::FindByPersona(const std::string& personaId) const {
    // Accounts without a persona have '' in that column, so an empty id would match one of them.
    if (personaId.empty()) return std::nullopt;
    return FindWhere("SELECT id, content FROM players WHERE persona = ?1 LIMIT 1", personaId);
}

std::optional<Player> Players::FindBySession(std::string_view sessionId) const {
    Revalidate();
    const std::string digest = DigestOf(sessionId);
    auto held = m_sessions.find(digest);
    if (held == m_sessions.end()) {
        const auto rows = m_store.Select("SELECT player, opened FROM sessions WHERE digest = ?1", {digest});
        if (rows.empty()) return std::nullopt;
        // Emptied before the insert, so that `held` stays valid.
        if (m_sessions.size() >= MaxHeld) m_sessions.clear();
        held = m_sessions.emplace(digest, Session{rows.front()[0], std::stoll(rows.front()[1])}).first;
    }
    // Checked on held sessions too, as one can expire in memory: opened at 1000, it is refused
    // from 605800 on.
    if (NowSeconds() - held->second.Opened >= LifetimeSeconds()) return std::nullopt;
    return Find(held->second.Player);
}

bool Players::IsNameTaken(std::string_view name) const {
    // `Update` writes `name_key` with the same `ToLower`, so "Ann" and "ANN" are one name.
    return !m_store.Select("SELECT 1 FROM players WHERE name_key = ?1 LIMIT 1", {ToLower(name).Str()}).empty();
}

void Players::Add(Player& player, std::string_view secret) {
    player.Id = NewGuid().Str();
    // The row starts with placeholders that `Update` fills in. This transaction spans both steps,
    // so a failure in between leaves no half-made account.
    Store::Transaction transaction(m_store);
    m_store.Change("INSERT INTO players (id, name_key, secret, persona, content) VALUES (?1, '', ?2, '', '{}')",
                   {player.Id, DigestOf(secret)});
    Update(player);
    transaction.Commit();
}

void Players::Update(const Player& player) {
    // The persona then signs in as this player and no other, which may change other players' rows too.
    if (player.PersonaId.empty()) {
        m_accounts.erase(player.Id);
    } else {
        m_accounts.clear();
    }
    Store::Transaction transaction(m_store);
    if (!player.PersonaId.empty()) {
        m_store.Change("UPDATE players SET persona = '' WHERE persona = ?1 AND id != ?2",
                       {player.PersonaId, player.Id});
    }
    // An empty `PersonaId` leaves the persona column as it was. An id without a row changes
    // nothing.
    m_store.Change(
        "UPDATE players SET name_key = ?2, persona = CASE WHEN ?3 = '' THEN persona ELSE ?3 END, "
        "content = ?4 WHERE id = ?1",
        {player.Id, ToLower(player.Name).Str(), player.PersonaId, nlohmann::json(player).dump()});
    transaction.Commit();
}

std::string Players::OpenSession(const Player& player) {
    const int64_t now = NowSeconds();
    // The caller gets these 48 hex digits; the table gets only their digest.
    const std::string sessionId = ToHex(RandomBytes(24)).Str();
    // Sessions close below.
    m_sessions.clear();
    Store::Transaction transaction(m_store);
    // Sessions that have expired go, by the index of their age: only those are read.
    m_store.Change("DELETE FROM sessions WHERE opened <= ?1", {now - LifetimeSeconds()});
    // The player's oldest close, to leave room for this one.
    m_store.Change(
        "DELETE FROM sessions WHERE digest IN (SELECT digest FROM sessions WHERE player = ?1 "
        "ORDER BY opened DESC, rowid DESC LIMIT -1 OFFSET ?2)",
        {player.Id, static_cast<int64_t>(MaxSessionsPerPlayer - 1)});
    // The delete above skipped the newest 15 sessions and closed the rest, so this one makes at
    // most 16. Equal times are ordered by `rowid`.
    m_store.Change("INSERT INTO sessions (digest, player, opened) VALUES (?1, ?2, ?3)",
                   {DigestOf(sessionId), player.Id, now});
    transaction.Commit();
    return sessionId;
}

}  // namespace Brask::DevServer
