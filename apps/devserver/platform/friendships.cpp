#include "devserver/platform/friendships.h"

namespace Brask::DevServer::Platform {
namespace {

constexpr const char* FRIENDS = "friends";
constexpr const char* INVITED = "invited";
constexpr const char* BLOCKED = "blocked";
// Any token is a caller, so the links that one player makes are bounded, and so are all of them.
constexpr size_t MAX_LINKS_PER_PLAYER = 500;
constexpr size_t MAX_LINKS = 50'000;
constexpr size_t MAX_ID_BYTES = 64;

void Require(bool condition, const char* reason) {
    if (!condition) throw Refusal(409, reason);
}

const char* RelationOf(const std::string& list) {
    if (list == "inbound" || list == "outbound") return INVITED;
    if (list == "friends") return FRIENDS;
    if (list == "blocked") return BLOCKED;
    throw Refusal(400, "There is no such list.");
}

}  // namespace

Friendships::Friendships(Store& store, const Path& file, const Accounts& accounts, EventLog& events)
    : m_state(store, file, {{FRIENDS, Json::array()}, {INVITED, Json::array()}, {BLOCKED, Json::array()}}),
      m_accounts(accounts),
      m_events(events) {}

Json Friendships::List(const Call& call) const {
    const std::string list = call.Text("list");
    const size_t callerSide = list == "inbound" ? 1 : 0;
    const size_t start = call.Size("start");
    const size_t count = call.Size("count");
    Json users = Json::array();
    size_t total = 0;
    for (const Json& pair : m_state[RelationOf(list)]) {
        if (pair.at(callerSide) != call.Caller) continue;
        if (total++ < start || (count > 0 && users.size() == count)) continue;
        const auto id = pair.at(1 - callerSide).get<std::string>();
        users.push_back({{"id", id}, {"name", m_accounts.DisplayName(id)}});
    }
    return {{"users", std::move(users)}, {"total", total}};
}

Json Friendships::Change(const Call& call) {
    const std::string other = call.Text("other");
    if (other.empty() || other.size() > MAX_ID_BYTES || other == call.Caller)
        throw Refusal(400, "That is not another player.");
    Apply(call.Text("action"), call.Caller, other);
    m_state.Save();
    return Json::object();
}

void Friendships::Apply(const std::string& action, const std::string& caller, const std::string& other) {
    // Whatever may be linked is checked first, so that a refusal changes nothing.
    if (action == "invite" || action == "accept" || action == "block") RequireRoomFor(caller);
    if (action == "invite" || action == "accept") RequireRoomFor(other);
    if (action == "invite") {
        Invite(caller, other);
    } else if (action == "accept") {
        Accept(caller, other);
    } else if (action == "cancel") {
        Require(Unlink(INVITED, caller, other), "There is no such invitation.");
    } else if (action == "decline") {
        Require(Unlink(INVITED, other, caller), "There is no such invitation.");
        Notify(FriendEvent::Declined, caller, other);
    } else if (action == "remove") {
        Require(Unlink(FRIENDS, caller, other), "That player is not a friend.");
        Unlink(FRIENDS, other, caller);
        Notify(FriendEvent::Removed, caller, other);
    } else if (action == "block") {
        Link(BLOCKED, caller, other);
        Unlink(INVITED, other, caller);
    } else if (action == "unblock") {
        Unlink(BLOCKED, caller, other);
    } else {
        throw Refusal(400, "There is no such action.");
    }
}

void Friendships::Invite(const std::string& caller, const std::string& other) {
    Require(!Has(FRIENDS, caller, other), "That player is a friend already.");
    Require(!Has(BLOCKED, other, caller), "That player takes no invitations from you.");
    if (Has(INVITED, other, caller)) {
        Accept(caller, other);
    } else if (!Has(INVITED, caller, other)) {
        Link(INVITED, caller, other);
        Notify(FriendEvent::Invited, caller, other);
    }
}

void Friendships::Accept(const std::string& caller, const std::string& other) {
    Require(Unlink(INVITED, other, caller), "There is no such invitation.");
    Link(FRIENDS, caller, other);
    Link(FRIENDS, other, caller);
    Notify(FriendEvent::Accepted, caller, other);
}

void Friendships::Notify(FriendEvent event, const std::string& from, const std::string& to) {
    m_events.Add("friends", {to}, {{"type", event}, {"from", from}, {"name", m_accounts.DisplayName(from)}});
}

bool Friendships::Has(const char* relation, const std::string& from, const std::string& to) const {
    const Json& pairs = m_state[relation];
    return std::find(pairs.begin(), pairs.end(), Json::array({from, to})) != pairs.end();
}

void Friendships::RequireRoomFor(const std::string& from) const {
    size_t all = 0;
    size_t fromPlayer = 0;
    for (const char* list : {FRIENDS, INVITED, BLOCKED}) {
        all += m_state[list].size();
        fromPlayer += std::ranges::count_if(m_state[list], [&](const Json& pair) { return pair.at(0) == from; });
    }
    if (fromPlayer >= MAX_LINKS_PER_PLAYER || all + 1 >= MAX_LINKS)
        throw Refusal(429, "That is more players than the lists keep.");
}

void Friendships::Link(const char* relation, const std::string& from, const std::string& to) {
    if (!Has(relation, from, to)) m_state[relation].push_back(Json::array({from, to}));
}

bool Friendships::Unlink(const char* relation, const std::string& from, const std::string& to) {
    return std::erase(m_state[relation].get_ref<Json::array_t&>(), Json::array({from, to})) > 0;
}

}  // namespace Brask::DevServer::Platform
