#pragma once

#include "devserver/platform/accounts.h"
#include "devserver/platform/event_log.h"

namespace Brask::DevServer::Platform {

/// Who is friends with, has invited and has blocked whom. A block keeps the other's invitations away.
class Friendships {
public:
    Friendships(Store& store, const Path& file, const Accounts& accounts, EventLog& events);

    /// A page of the caller's "friends", "inbound", "outbound" or "blocked" list. A count of 0 is all the rest.
    Json List(const Call& call) const;
    /// "invite", "cancel", "accept", "decline", "remove", "block" or "unblock" another persona.
    Json Change(const Call& call);

private:
    void Apply(const std::string& action, const std::string& caller, const std::string& other);
    void Invite(const std::string& caller, const std::string& other);
    void Accept(const std::string& caller, const std::string& other);
    void Notify(FriendEvent event, const std::string& from, const std::string& to);

    // A relation is a list of [from, to] pairs; friends are in it both ways round.
    bool Has(const char* relation, const std::string& from, const std::string& to) const;
    void Link(const char* relation, const std::string& from, const std::string& to);
    /// Refuses when `from` has as many links as one may, or the lists are full.
    void RequireRoomFor(const std::string& from) const;
    bool Unlink(const char* relation, const std::string& from, const std::string& to);

    Document m_state;
    const Accounts& m_accounts;
    EventLog& m_events;
};

}  // namespace Brask::DevServer::Platform
