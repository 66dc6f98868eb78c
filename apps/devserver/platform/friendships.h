#pragma once

#include "devserver/platform/accounts.h"
#include "devserver/platform/event_log.h"

namespace Brask::DevServer::Platform {

/// Who is friends with, has invited and has blocked whom. A block keeps the other's invitations away.
///
/// Each link is a row of its own, so that a change writes the links that it changed and no others.
class Friendships {
public:
    /// Throws `StoreSpoiled`, naming the record or the row, for a link that is not what the server wrote.
    Friendships(Store& store, const Path& file, const Accounts& accounts, EventLog& events);

    /// Whether a persona is somebody, serving a game: one of its players, or one with an account of the platform.
    /// Only those change the lists, and only with each other, so that made-up callers cannot fill them. Unset (a
    /// platform on its own), anybody may, and the lists all together are bounded.
    std::function<bool(const std::string& personaId)> IsSomebody;

    /// A page of the caller's "friends", "inbound", "outbound" or "blocked" list. A count of 0 is all the rest.
    Json List(const Call& call) const;
    /// "invite", "cancel", "accept", "decline", "remove", "block" or "unblock" another persona.
    Json Change(const Call& call);

private:
    void Apply(const std::string& action, const std::string& caller, const std::string& other);
    void Invite(const std::string& caller, const std::string& other);
    void Accept(const std::string& caller, const std::string& other);
    void Notify(FriendEvent event, const std::string& from, const std::string& to);

    // A relation holds [from, to] pairs, each under the key that `KeyOf` makes of it; friends are in it both ways
    // round.
    bool Has(const char* relation, const std::string& from, const std::string& to) const;
    void Link(const char* relation, const std::string& from, const std::string& to);
    /// Refuses when `from` has as many links as one may, or the lists are full.
    void RequireRoomFor(const std::string& from) const;
    bool Unlink(const char* relation, const std::string& from, const std::string& to);

    Document m_state;
    const Accounts& m_accounts;
    EventLog& m_events;
    /// How many links each persona made, and all of them.
    std::map<std::string, size_t> m_linksFrom;
    size_t m_links = 0;
    /// The links that the change under way made or took away, as (relation, key), what undoes each, and the events
    /// that it sends once it is written, as (persona, content).
    std::vector<std::pair<std::string, std::string>> m_changed;
    std::vector<std::function<void()>> m_undo;
    std::vector<std::pair<std::string, Json>> m_news;
};

}  // namespace Brask::DevServer::Platform
