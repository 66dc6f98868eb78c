/*
 * Keeps friendships, invitations and blocks as directed links between two personas, and answers
 * the calls that list and change them. A change runs through Apply, where Link and Unlink alter
 * the relations in memory and note each altered key and how to reverse it. Change then writes the
 * noted keys, and only after that hands the collected news to the event log; a failure on the way
 * runs the reversals instead. The counts of links, by persona and in total, are rebuilt at start
 * and move with each link, so relations must change through Link and Unlink alone.
 */
#include "devserver/platform/friendships.h"

namespace Brask::DevServer::Platform {
namespace {

// Each relation is kept by entry, one row a link; older servers kept each as one list of pairs in the record.
constexpr const char* FRIENDS = "friendLinks";
constexpr const char* INVITED = "invitedLinks";
constexpr const char* BLOCKED = "blockedLinks";
constexpr std::pair<const char*, const char*> OlderLists[] = {
    {FRIENDS, "friends"}, {INVITED, "invited"}, {BLOCKED, "blocked"}};
// Any token is a caller, so the links that one player makes are bounded, and on its own, so are all of them; serving
// a game, only its players and the platform's accounts make links, and only with each other, so no made-up caller can
// fill the lists for the others.
constexpr size_t MAX_LINKS_PER_PLAYER = 500;
// Counts the links of all three relations together. A friendship takes two of them, one in each
// direction.
constexpr size_t MAX_LINKS = 50'000;
constexpr size_t MAX_ID_BYTES = 64;

void Require(bool condition, const char* reason) {
    if (!condition) throw Refusal(409, reason);
}

// Inbound and outbound invitations are one relation read from opposite ends; List picks the end by
// the same name.
const char* RelationOf(const std::string& list) {
    if (list == "inbound" || list == "outbound") return INVITED;
    if (list == "friends") return FRIENDS;
    if (list == "blocked") return BLOCKED;
    throw Refusal(400, "There is no such list.");
}

/// Whether the action makes a link with the other persona, rather than only taking one away.
bool MakesLink(const std::string& action) {
    return action == "invite" || action == "accept" || action == "block";
}

bool IsPair(const Json& pair) {
    return pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string();
}

// The pair printed as JSON, so "a" to "b" is kept under ["a","b"]. Quoting keeps two different
// pairs from sharing a key, and having `from` first puts one persona's links side by side in the
// sorted entries.
std::string KeyOf(const std::string& from, const std::string& to) {
    return PrintJson(Json::array({from, to})).Str();
}

}  // namespace

Friendships::Friendships(Store& store, const Path& file, const Accounts& accounts, EventLog& events)
    : m_state(store, file,
              {{"friends", Json::array()},
               {"invited", Json::array()},
               {"blocked", Json::array()},
               {FRIENDS, Json::object()},
               {INVITED, Json::object()},
               {BLOCKED, Json::object()}},
              {FRIENDS, INVITED, BLOCKED}),
      m_accounts(accounts),
      m_events(events) {
    const std::string record = file.filename().string();
    const auto refuse = [&](const std::string& name, const std::string& what) {
        throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                       store.File().string(), name, what));
    };
    bool isCarried = false;
    for (const auto& [relation, older] : OlderLists) {
        Json& pairs = m_state[older];
        for (const Json& pair : pairs) {
            if (!IsPair(pair))
                refuse(record, fmt::format("its \"{}\" holds {} for a pair of personas", older, pair.type_name()));
            // Stored by key, so a pair that an older list holds twice, or that already has its
            // row, ends up as one link.
            m_state.EntriesOf(relation)[KeyOf(pair[0].get<std::string>(), pair[1].get<std::string>())] = pair;
        }
        isCarried = isCarried || !pairs.empty();
        pairs = Json::array();
    }
    // Counting waits until the older lists are merged, so that each link is counted once,
    // whichever form it was kept in.
    for (const auto& [relation, older] : OlderLists) {
        for (const auto& [key, pair] : m_state.EntriesOf(relation)) {
            if (!IsPair(pair) || KeyOf(pair[0].get<std::string>(), pair[1].get<std::string>()) != key)
                refuse(fmt::format("doc/{}/{}/{}", record, relation, key),
                       "it is not the pair of personas it is kept as");
            ++m_linksFrom[pair[0].get<std::string>()];
            ++m_links;
        }
    }
    if (isCarried) m_state.Save();
}

Json Friendships::List(const Call& call) const {
    const std::string list = call.Text("list");
    // The side of the pair that must be the caller: an inbound invitation has it second, every
    // other list first.
    const size_t callerSide = list == "inbound" ? 1 : 0;
    const size_t start = call.Size("start");
    const size_t count = call.Size("count");
    Json users = Json::array();
    size_t total = 0;
    // The links from the caller lie together, their keys starting with the caller's; those to it lie among all.
    const auto& links = m_state.EntriesOf(RelationOf(list));
    const std::string fromCaller = KeyOf(call.Caller, "");
    // The prefix keeps the closing quote and the comma, as in ["ann", so that the links of "anna"
    // are not taken for those of "ann".
    const std::string_view prefix = std::string_view(fromCaller).substr(0, fromCaller.size() - 3);  // without `""]`
    auto link = callerSide == 0 ? links.lower_bound(prefix) : links.begin();
    for (; link != links.end() && (callerSide == 1 || link->first.starts_with(prefix)); ++link) {
        const Json& pair = link->second;
        if (pair.at(callerSide) != call.Caller) continue;
        // Links outside the page are still counted, and a count of 0 sets no limit. With five
        // links, start 1 and count 2, the first is skipped, the second and third are listed, and
        // the total is 5.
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
    const std::string action = call.Text("action");
    if (IsSomebody && !IsSomebody(call.Caller)) throw Refusal(403, "Only a player or an account has friends.");
    // Only making a link needs the other to be somebody; links to a persona that no longer is can
    // still be taken away.
    if (IsSomebody && MakesLink(action) && !IsSomebody(other)) throw Refusal(404, "That is no player nor account.");
    // The change is kept, and told, once it is written: a refused one, or one that the store cannot write, is undone.
    m_changed.clear();
    m_undo.clear();
    m_news.clear();
    try {
        Apply(action, call.Caller, other);
        m_state.Save(m_changed);
    } catch (...) {
        // The reversals call Link and Unlink, which add to m_undo themselves, so the list is moved
        // out before it is walked and what they added is dropped afterwards. They run newest
        // first, each meeting the state that its own step left.
        const auto undoing = std::exchange(m_undo, {});
        for (auto undo = undoing.rbegin(); undo != undoing.rend(); ++undo) (*undo)();
        m_undo.clear();
        throw;
    }
    for (auto& [to, content] : std::exchange(m_news, {})) m_events.Add("friends", {to}, std::move(content));
    return Json::object();
}

void Friendships::Apply(const std::string& action, const std::string& caller, const std::string& other) {
    // Whatever may be linked is checked first, so that a refusal changes nothing.
    if (action == "invite" || action == "accept" || action == "block") RequireRoomFor(caller);
    // Accepting also makes a link from the other persona, as does an invitation that crosses one
    // from it, so the other needs room too.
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
        // A friendship is two links, and both must go or the other would still list the caller.
        Unlink(FRIENDS, other, caller);
        Notify(FriendEvent::Removed, caller, other);
    } else if (action == "block") {
        Link(BLOCKED, caller, other);
        // Blocking drops the other's pending invitation, and no event tells the other.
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
    // Two invitations that cross become a friendship at once. Sending the same invitation again
    // adds no link and no second event.
    if (Has(INVITED, other, caller)) {
        Accept(caller, other);
    } else if (!Has(INVITED, caller, other)) {
        Link(INVITED, caller, other);
        Notify(FriendEvent::Invited, caller, other);
    }
}

void Friendships::Accept(const std::string& caller, const std::string& other) {
    // The invitation runs from the other to the caller, and using it up comes first, so without
    // one no friendship is made.
    Require(Unlink(INVITED, other, caller), "There is no such invitation.");
    Link(FRIENDS, caller, other);
    Link(FRIENDS, other, caller);
    Notify(FriendEvent::Accepted, caller, other);
}

void Friendships::Notify(FriendEvent event, const std::string& from, const std::string& to) {
    m_news.emplace_back(to, Json{{"type", event}, {"from", from}, {"name", m_accounts.DisplayName(from)}});
}

bool Friendships::Has(const char* relation, const std::string& from, const std::string& to) const {
    return m_state.EntriesOf(relation).contains(KeyOf(from, to));
}

void Friendships::RequireRoomFor(const std::string& from) const {
    const auto made = m_linksFrom.find(from);
    // The total is bounded only while IsSomebody is unset, and two places must be free, as an
    // accept links both ways: at 49,998 links a change passes, at 49,999 it is refused.
    if ((made != m_linksFrom.end() && made->second >= MAX_LINKS_PER_PLAYER) ||
        (!IsSomebody && m_links + 1 >= MAX_LINKS))
        throw Refusal(429, "That is more players than the lists keep.");
}

void Friendships::Link(const char* relation, const std::string& from, const std::string& to) {
    // An existing link returns before anything is noted; otherwise it would be counted twice, and
    // undoing would remove a link that was there before.
    if (Has(relation, from, to)) return;
    const std::string key = KeyOf(from, to);
    m_state.EntriesOf(relation)[key] = Json::array({from, to});
    ++m_linksFrom[from];
    ++m_links;
    m_changed.emplace_back(relation, key);
    m_undo.push_back([this, relation, from, to] { Unlink(relation, from, to); });
}

bool Friendships::Unlink(const char* relation, const std::string& from, const std::string& to) {
    const std::string key = KeyOf(from, to);
    if (m_state.EntriesOf(relation).erase(key) == 0) return false;
    // A persona whose last link goes loses its entry, so the map holds only personas with links.
    if (--m_linksFrom[from] == 0) m_linksFrom.erase(from);
    --m_links;
    m_changed.emplace_back(relation, key);
    m_undo.push_back([this, relation, from, to] { Link(relation, from, to); });
    return true;
}

}  // namespace Brask::DevServer::Platform
