#pragma once

#include "core/files.h"
#include "devserver/store.h"

#include <unordered_map>

namespace Brask::DevServer {

/// One game account.
struct Player {
    std::string Id;
    std::string Name;
    std::string Faction;
    std::string Avatar;
    std::string Locale;
    std::string PersonaId;
    /// The client's bit field of preferences.
    int64_t Settings = 0;
    bool ReceivedLoginReward = false;
    /// The store transactions that older servers completed for the player; each one granted since is a row of its own.
    std::vector<std::string> Purchases;
};

/// The game accounts and their sessions, kept across restarts as rows of the store's tables `players` and `sessions`,
/// so that a sign-in reads and writes only the rows of its player and its cost does not grow with the number of
/// players. Of secrets and session ids it keeps only digests. Every request names its session, so the sessions and
/// the accounts that requests read are also held in memory, as read from the store: a change of the rows drops what
/// it may have changed, so that a change that is rolled back is read again as the store has it.
class Players {
public:
    /// The JSON file `file` of an older server is imported once. Throws `StoreSpoiled`, naming the player, for an
    /// account that does not read.
    Players(Store& store, const Path& file);
    /// How many accounts the store file holds, read without opening it as a store (in either schema); nothing when it
    /// is missing or empty.
    static std::optional<size_t> KnownIn(const Path& storeFile);

    std::optional<Player> Find(const std::string& id) const;
    std::optional<Player> FindBySecret(std::string_view secret) const;
    std::optional<Player> FindBySession(std::string_view sessionId) const;
    std::optional<Player> FindByPersona(const std::string& personaId) const;
    bool IsNameTaken(std::string_view name) const;
    int Count() const;

    /// Gives the player an id.
    void Add(Player& player, std::string_view secret);
    /// The player's persona then signs in as this player and no other.
    void Update(const Player& player);
    /// Returns the id of the new session. The player's earlier sessions stay open, up to `MaxSessionsPerPlayer`: then
    /// the oldest closes. A session closes by itself `SessionLifetime` after it was opened.
    std::string OpenSession(const Player& player);

    static constexpr size_t MaxSessionsPerPlayer = 16;
    static constexpr std::chrono::hours SessionLifetime{7 * 24};

private:
    std::optional<Player> FindWhere(std::string_view sql, std::string_view key) const;
    Player Read(const std::string& id, std::string_view content) const;
    /// Drops what is held once a transaction was rolled back since it was read.
    void Revalidate() const;

    struct Session {
        std::string Player;
        int64_t Opened = 0;
    };
    /// How many sessions and accounts are held before what is held is dropped and read again as it is asked for.
    static constexpr size_t MaxHeld = 4096;

    Store& m_store;
    /// By the session's digest.
    mutable std::unordered_map<std::string, Session> m_sessions;
    /// By the player's id.
    mutable std::unordered_map<std::string, Player> m_accounts;
    mutable uint64_t m_rollbacks = 0;
};

}  // namespace Brask::DevServer
