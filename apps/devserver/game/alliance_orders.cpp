/*
 * Carries out what players do with alliances and coalitions, from membership and applications to
 * pledges between alliances, and pushes the results to clients. `AllianceBook` holds the alliances
 * in memory, loads them from the store and writes them back; an `AllianceOrders` is built for one
 * player and one request and works on that shared book. An order checks its conditions, changes
 * the records, notes the touched alliances and players in two sets, and calls `Publish`, which
 * saves in one transaction and then pushes what the sets name. When saving fails, `TakeBack`
 * restores the book as it was before the order and the error goes on to the caller. Coalitions are
 * not stored: they are derived from the `Patron` id in each record. `GameBackend::MountAlliances`
 * binds the endpoints to these methods.
 */
#include "devserver/game/alliance_orders.h"

#include "components/definitions/constants.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/sectors.h"
#include "core/crypto.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/governance_mails.h"
#include "devserver/game/governance_orders.h"
#include "devserver/game/id_lists.h"
#include "devserver/game/schema.h"
#include "devserver/game/views.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/coalition_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/player_fb_builder.h"

namespace Brask::DevServer {
namespace {

using Status = AllianceOperationStatus;

/// The destinations of an alliance's view, by the two forms of the view's subscription.
/// The views of an alliance: the one the client subscribes to now, and the older one.
constexpr const Generated::Endpoint::Subscribe<String>* AllianceViews[] = {&AllianceEndpoint::SubscribeToAllianceV2,
                                                                           &AllianceEndpoint::SubscribeToAlliance};

/// The alliance whose view `destination` is; empty when it is none.
std::string AllianceOfView(const std::string& destination) {
    // Both forms of the view are tried, so a client on the older subscription is served and
    // checked like one on the newer. The id comes from the destination's own text and need not
    // exist in the book.
    for (const auto* view : AllianceViews) {
        if (const auto found = MatchView(*view, destination)) return found->at("allianceId");
    }
    return {};
}

// Reads the limits from the content anew at each call and returns a copy, so filling in the gaps
// below does not touch the shared template. With no template at all, the default record goes
// through the same filling.
AllianceSettingsData Settings(LiveWorld& world) {
    const auto constants = TemplatesOf(world.Services()).GetTemplatesWithData<AllianceSettingsConstantsData>();
    const auto data = constants.empty() ? nullptr : constants.front()->Current<AllianceSettingsConstantsData>();
    AllianceSettingsData settings;
    if (data && data->AllianceSettings) settings = *data->AllianceSettings;
    // Limits that the content leaves out do not limit.
    for (int32_t* limit :
         {&settings.MaxMembersPerAlliance, &settings.MaxVassalAlliancesPerAlliance, &settings.MaxTiersPerCoalition,
          &settings.MaxPendingMembershipApplicationsPerAlliance, &settings.MaxPendingMembershipApplicationsPerPlayer,
          &settings.MaxPendingCoalitionApplicationsPerAlliance}) {
        // The callers compare with `count >= limit` or `sum > limit`. The largest int32 keeps
        // those comparisons false for any real count, so they need no separate case for a missing
        // limit.
        if (!IsSet(*limit)) *limit = std::numeric_limits<int32_t>::max();
    }
    return settings;
}

/// The content's name limitations, as the client's form checks them.
bool IsValidAllianceName(LiveWorld& world, std::string_view name) {
    return NameValidationService(world.Services().GetProvider<ISharedConstantsService>()).IsAllianceNameValid(name);
}

// The length is measured in UTF-16 units rather than bytes, so text in a non-Latin script is not
// cut short by its UTF-8 encoding.
bool IsValidDescription(const String& description) {
    return Utf16Length(description.View()) <= AllianceOrders::MaxDescriptionLength;
}

// Returns whether anything was removed. The orders rely on this to note just those alliances whose
// lists really changed, and so to push no more views than needed.
bool Erase(std::vector<std::string>& list, const std::string& item) {
    return std::erase(list, item) > 0;
}

bool Holds(const std::vector<std::string>& list, const std::string& item) {
    return std::ranges::find(list, item) != list.end();
}

// Builds a result record with one outcome field set, whichever result type it is: `field` is a
// pointer to member, so the caller picks both the record and the field. A refusal told this way is
// an ordinary answer to the client, unlike a thrown `RefusedOrder`.
template <class Result, class Outcome>
Ref<Result> Answer(Outcome Result::* field, Outcome outcome) {
    auto result = Make<Result>();
    (*result).*field = outcome;
    return result;
}

/// A record as the schema's tables name their fields: "LeaderId" becomes "leader_id". Nulls are left out.
Json ToTableJson(const Json& record) {
    // Elements of a list are converted one by one and keep their places, so a null inside a list
    // stays; only null fields of an object are dropped.
    if (record.is_array()) {
        Json list = Json::array();
        for (const auto& each : record) list.push_back(ToTableJson(each));
        return list;
    }
    if (!record.is_object()) return record;
    Json table = Json::object();
    for (const auto& [key, value] : record.items()) {
        if (value.is_null()) continue;
        std::string name;
        for (size_t i = 0; i < key.size(); ++i) {
            // The character functions are undefined for negative values other than EOF, hence the
            // cast to `unsigned char` first.
            const auto each = static_cast<unsigned char>(key[i]);
            // An underscore goes before a capital that follows something other than a capital.
            // "Tier2Name" becomes "tier2_name", while a run of capitals stays together: "SLERank"
            // becomes "slerank". The schema's field names have to agree with this rule.
            if (std::isupper(each) && i > 0 && !std::isupper(static_cast<unsigned char>(key[i - 1]))) name += '_';
            name += static_cast<char>(std::tolower(each));
        }
        table[name] = ToTableJson(value);
    }
    return table;
}

// Goes through the serializer's text, so the JSON has the same field names and forms that the
// serializer gives to the HTTP answers.
Json RecordJson(const auto& record) {
    return ParseJson(Serializer::Serialize(record).Str());
}

}  // namespace

// The book

namespace {

/// Where each alliance is kept, under its id.
constexpr std::string_view AlliancePart = "alliance/";

// Only the id and the name are required: `at` throws without them, while the other fields fall
// back to empty or 0. A field of the wrong type throws as well, which the book's constructor turns
// into a refusal for a stored row.
AllianceRecord ReadAlliance(const Json& entry) {
    AllianceRecord alliance;
    alliance.Id = entry.at("id").get<std::string>();
    alliance.Name = entry.at("name").get<std::string>();
    alliance.Description = entry.value("description", std::string());
    alliance.Faction = entry.value("faction", std::string());
    alliance.Leader = entry.value("leader", std::string());
    alliance.Members = entry.value("members", std::vector<std::string>());
    alliance.Applicants = entry.value("applicants", std::vector<std::string>());
    alliance.Patron = entry.value("patron", std::string());
    alliance.VassalApplicants = entry.value("vassal_applicants", std::vector<std::string>());
    alliance.MembershipStatus = static_cast<AllianceMembershipStatus>(entry.value("membership_status", 0));
    alliance.CoalitionStatus = static_cast<CoalitionMembershipStatus>(entry.value("coalition_status", 0));
    return alliance;
}

// The keys must match those in `ReadAlliance`, since a renamed key would be read back as its
// default without an error. The two statuses are stored as numbers, so the values of their enums
// must keep their meaning once rows exist.
Json WriteAlliance(const AllianceRecord& alliance) {
    return {{"id", alliance.Id},
            {"name", alliance.Name},
            {"description", alliance.Description},
            {"faction", alliance.Faction},
            {"leader", alliance.Leader},
            {"members", alliance.Members},
            {"applicants", alliance.Applicants},
            {"patron", alliance.Patron},
            {"vassal_applicants", alliance.VassalApplicants},
            {"membership_status", static_cast<int>(alliance.MembershipStatus)},
            {"coalition_status", static_cast<int>(alliance.CoalitionStatus)}};
}

}  // namespace

// Loads in two passes, first the alliances inside the book's own entry, then the rows under
// `alliance/`. Both use `insert_or_assign`, so for an id found in both places the row wins. Only
// ids read from rows enter `m_stored`, since only those have a row that `Save` may have to remove.
AllianceBook::AllianceBook(Store& store, const Path& legacyFile) : m_store(store) {
    const auto saved = m_store.GetOrImport(Name, legacyFile);
    if (saved) m_lastMessageId = saved->value("last_message_id", int64_t(0));
    // The alliances of an older server's file, which the next save keeps as rows of their own.
    if (saved && saved->contains("alliances")) {
        for (const auto& entry : saved->at("alliances")) {
            AllianceRecord alliance = ReadAlliance(entry);
            m_alliances.insert_or_assign(alliance.Id, std::move(alliance));
        }
    }
    for (const auto& [name, entry] : m_store.All(AlliancePart)) {
        const std::string id = name.substr(AlliancePart.size());
        AllianceRecord alliance;
        try {
            // The id inside the row must equal the one in its key. A row under the wrong key would
            // otherwise enter the book under one id and be saved under another. The error thrown
            // here is caught just below and becomes `StoreSpoiled`, as do those from
            // `ReadAlliance`.
            if (!entry.is_object() || entry.value("id", Json()) != Json(id)) throw JsonError("not an alliance");
            alliance = ReadAlliance(entry);
        } catch (const std::exception&) {
            throw StoreSpoiled(
                fmt::format("The store {} holds a spoiled record \"{}\": it is not an alliance as the "
                            "server wrote it; nothing was changed",
                            m_store.File().string(), name));
        }
        // This must come before the next line, which moves the record and with it the id.
        m_stored.insert(alliance.Id);
        m_alliances.insert_or_assign(alliance.Id, std::move(alliance));
    }
}

// Makes the stored rows equal to the book in memory. With rows a and b stored and b and c in the
// book, it writes b and c, removes a, and `m_stored` ends as b and c. It writes each alliance,
// changed or not, and may run inside a transaction that the caller has opened, as in `Publish`.
void AllianceBook::Save() const {
    Store::Transaction transaction(m_store);
    // What is known of the rows follows the transaction that really commits: should it be rolled back, the rows it
    // removed are there still, and are removed again by the next save.
    m_store.WhenEnded([this, before = m_stored](bool committed) {
        if (!committed) m_stored = before;
    });
    for (const auto& [id, alliance] : m_alliances) {
        m_store.Put(std::string(AlliancePart) + id, WriteAlliance(alliance));
        m_stored.insert(id);
    }
    // `erase` returns the next iterator, so the loop advances by hand in the other branch;
    // incrementing an erased iterator would be undefined.
    for (auto stored = m_stored.begin(); stored != m_stored.end();) {
        if (m_alliances.contains(*stored)) {
            ++stored;
            continue;
        }
        m_store.Remove(std::string(AlliancePart) + *stored);
        stored = m_stored.erase(stored);
    }
    // This replaces the whole entry with the message counter alone, so alliances that an older
    // file kept inside it go away here. They are not lost, because the loop above has written them
    // as rows in the same transaction.
    m_store.Put(Name, Json{{"last_message_id", m_lastMessageId}});
    transaction.Commit();
}

// The pointer leads into the book, so changes through it change the book itself. It is null for an
// unknown id. An empty `Patron` is looked up here as well and finds nothing, which is how the
// callers recognise an alliance without a patron.
AllianceRecord* AllianceBook::Find(const std::string& allianceId) {
    const auto found = m_alliances.find(allianceId);
    return found == m_alliances.end() ? nullptr : &found->second;
}

const AllianceRecord* AllianceBook::Find(const std::string& allianceId) const {
    // Shares the lookup of the other overload, which changes nothing, so casting the const away
    // has no effect on the book.
    return const_cast<AllianceBook*>(this)->Find(allianceId);
}

// Searches the member lists of the book, which are what decides membership; the alliance fields on
// the world's player are copies set by `SetMembership`. A player is in one alliance at most,
// because `Create`, `Join` and `Review` refuse one who already has one, so the first match is the
// answer.
AllianceRecord* AllianceBook::OfPlayer(const std::string& playerId) {
    for (auto& [id, alliance] : m_alliances) {
        if (Holds(alliance.Members, playerId)) return &alliance;
    }
    return nullptr;
}

// Climbs from patron to patron until one is missing. An alliance without a patron is its own root,
// and so is one whose patron is no longer in the book. The result refers to the record inside the
// book, so callers may compare roots by address.
const AllianceRecord& AllianceBook::CoalitionRootOf(const AllianceRecord& alliance) const {
    const AllianceRecord* each = &alliance;
    // The pledge rules keep the tree free of cycles; the bound keeps a damaged file from hanging the server.
    for (size_t steps = 0; steps <= m_alliances.size(); ++steps) {
        const auto patron = Find(each->Patron);
        if (!patron) return *each;
        each = patron;
    }
    return *each;
}

// Two alliances share a coalition when their roots are the same record. The given alliance is in
// the result too, so a lone alliance yields a list of one.
std::vector<const AllianceRecord*> AllianceBook::CoalitionOf(const AllianceRecord& alliance) const {
    const AllianceRecord& root = CoalitionRootOf(alliance);
    std::vector<const AllianceRecord*> coalition;
    for (const auto& [id, other] : m_alliances) {
        if (&CoalitionRootOf(other) == &root) coalition.push_back(&other);
    }
    return coalition;
}

// Applications are kept with the alliance and not with the player, so a player's own list is
// gathered by searching all alliances. That leaves one place to update when an application ends.
std::vector<std::string> AllianceBook::ApplicationsOf(const std::string& playerId) const {
    std::vector<std::string> applications;
    for (const auto& [id, alliance] : m_alliances) {
        if (Holds(alliance.Applicants, playerId)) applications.push_back(id);
    }
    return applications;
}

// Gives strictly rising numbers that follow the clock when they can. After 1000, at a time of
// 5000, it returns 5000; if the clock then falls back to 4000, it returns 5001. The counter
// reaches the store only with the next `Save`, and after a restart the clock normally lifts it
// past those handed out since.
int64_t AllianceBook::NextMessageId() {
    m_lastMessageId = std::max(m_lastMessageId + 1, NowMillis());
    return m_lastMessageId;
}

// The orders

AllianceOrders::AllianceOrders(AllianceBook& book, LiveWorld& world, PushBroker& broker, Schema& schema,
                               std::string playerId)
    : m_book(book),
      m_world(world),
      m_broker(broker),
      m_schema(schema),
      m_playerId(std::move(playerId)),
      m_before(book.All()) {
    // Refusing here lets the methods rely on a faction being known. The book was copied into
    // `m_before` above, before any order can change it, and `TakeBack` needs that copy.
    const auto player = world.FindPlayer(m_playerId);
    if (!player) throw RefusedOrder("The player has no place in the galaxy");
    m_faction = player->Faction.Str();
}

// Null covers both a player without an alliance and a member who does not lead it, so callers that
// answer the two cases differently use `Own` and compare the leader themselves.
AllianceRecord* AllianceOrders::Led() {
    const auto alliance = Own();
    return alliance && alliance->Leader == m_playerId ? alliance : nullptr;
}

// Copies the alliance's id and name onto the world's player; the member list itself is the
// caller's to change. A null `alliance` clears both fields. The player is noted as changed even
// when the world does not know them, and `PushChanges` passes over such a player.
void AllianceOrders::SetMembership(const std::string& playerId, const AllianceRecord* alliance) {
    if (const auto player = m_world.FindPlayer(playerId)) {
        player->Alliance = alliance ? alliance->Id : "";
        player->AllianceName = alliance ? alliance->Name : "";
    }
    m_changedPlayers.insert(playerId);
    // The player hears of it through the alliance's pushes, not the world's: the rules look at the player again.
    m_world.Stir(playerId);
}

Ref<AllianceCreationResultData> AllianceOrders::Create(const CreateAllianceRequestData& request) {
    using enum AllianceCreationResultData::AllianceCreationOutcomeEnum;
    constexpr auto field = &AllianceCreationResultData::AllianceCreationOutcome;
    // A missing name is treated as an empty one and left to the name check, so it needs no outcome
    // of its own.
    const std::string name = request.DisplayName.IsNull() ? "" : request.DisplayName.Str();
    if (Own()) return Answer(field, PlayerAlreadyInSomeAlliance);
    if (!IsValidAllianceName(m_world, name)) return Answer(field, InvalidName);
    if (!IsValidDescription(request.Description)) return Answer(field, BlacklistedDescription);
    // Names are compared exactly, over the alliances of both factions. `Recommended` also gains
    // from this: names that differ settle the order of alliances with equally many members.
    for (const auto& [id, alliance] : m_book.All()) {
        if (alliance.Name == name) return Answer(field, DuplicateName);
    }
    AllianceRecord alliance;
    alliance.Id = NewGuid().Str();
    alliance.Name = name;
    alliance.Description = request.Description.IsNull() ? "" : request.Description.Str();
    alliance.Faction = m_faction;
    alliance.Leader = m_playerId;
    // The founder is the first member, and `Promote` keeps the leader in front. New members are
    // added at the end.
    alliance.Members = {m_playerId};
    alliance.MembershipStatus = request.AllianceMembershipStatus;
    alliance.CoalitionStatus = request.CoalitionMembershipStatus;
    // Founding an alliance ends the founder's applications elsewhere. Left in place, they would
    // keep counting toward those alliances' limits and stay in lists that their leaders read.
    for (auto& [id, other] : m_book.All()) {
        if (Erase(other.Applicants, m_playerId)) m_changedAlliances.insert(id);
    }
    // The key is built before the value, so the id is copied before the record is moved from.
    // Below, the local `alliance` must not be used any more, which is why the code goes on with
    // `added`.
    const auto& added = m_book.All().emplace(alliance.Id, std::move(alliance)).first->second;
    m_changedAlliances.insert(added.Id);
    SetMembership(m_playerId, &added);
    Publish();
    return Answer(field, Success);
}

// Replaces the description and both statuses as a whole: a null description empties the text
// instead of keeping the old one. The name and the faction cannot be changed here, so the copies
// of the name on the players stay right.
Ref<UpdateAllianceResultData> AllianceOrders::Update(const std::string& allianceId,
                                                     const UpdateAllianceRequestData& request) {
    using enum UpdateAllianceResultData::UpdateAllianceOutcomeEnum;
    const auto alliance = Led();
    // The id is compared too, so leading one alliance gives no right over another that the request
    // names.
    if (!alliance || alliance->Id != allianceId)
        return Answer(&UpdateAllianceResultData::UpdateAllianceOutcome, NotLeader);
    if (!IsValidDescription(request.Description))
        return Answer(&UpdateAllianceResultData::UpdateAllianceOutcome, BlacklistedDescription);
    alliance->Description = request.Description.IsNull() ? "" : request.Description.Str();
    alliance->MembershipStatus = request.AllianceMembershipStatus;
    alliance->CoalitionStatus = request.CoalitionMembershipStatus;
    m_changedAlliances.insert(alliance->Id);
    Publish();
    return Answer(&UpdateAllianceResultData::UpdateAllianceOutcome, Success);
}

Ref<AllianceJoinResultData> AllianceOrders::Join(const std::string& allianceId) {
    using enum AllianceJoinResultData::AllianceJoinOutcomeEnum;
    constexpr auto field = &AllianceJoinResultData::AllianceJoinOutcome;
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) throw RefusedOrder(fmt::format("There is no alliance \"{}\"", allianceId));
    if (Own()) return Answer(field, PlayerAlreadyInSomeAlliance);
    // The limit is tested before the member is added, hence `>=`: with a limit of 50, a player is
    // refused when 50 are in already.
    if (CountOf(alliance->Members) >= Settings(m_world).MaxMembersPerAlliance) return Answer(field, AllianceFull);
    // A closed alliance, or one of the other faction, takes players only through its applications.
    if (alliance->MembershipStatus == AllianceMembershipStatus::Closed || alliance->Faction != m_faction)
        return Answer(field, CannotJoinClosedAlliance);
    alliance->Members.push_back(m_playerId);
    for (auto& [id, other] : m_book.All()) {
        // `Erase` stands first in the condition so that it runs for the joined alliance as well.
        // The other way round, `||` would skip it there and leave the new member among the
        // applicants.
        if (Erase(other.Applicants, m_playerId) || id == allianceId) m_changedAlliances.insert(id);
    }
    SetMembership(m_playerId, alliance);
    Publish();
    return Answer(field, Success);
}

// A leader cannot leave, not even as the last member, so an alliance is not left without one. They
// have to promote another member first, or disband.
Ref<AllianceLeaveResultData> AllianceOrders::Leave() {
    constexpr auto field = &AllianceLeaveResultData::AllianceLeaveOutcome;
    const auto alliance = Own();
    if (!alliance) return Answer(field, Status::PlayerNotInAlliance);
    if (alliance->Leader == m_playerId) return Answer(field, Status::PlayerIsAnAllianceLeader);
    // The mails below are written from the alliance as it was with the player still in it, so it
    // is copied before the member is erased.
    const AllianceRecord left = *alliance;
    Erase(alliance->Members, m_playerId);
    m_changedAlliances.insert(alliance->Id);
    SetMembership(m_playerId, nullptr);
    // The mail follows only when the change has been saved: if `Publish` throws, the departure is
    // taken back and nobody is told of it.
    Publish();
    GovernanceMails(m_book, m_world).LeftAlliance(m_playerId, left, GovernanceMails::LeftAllianceType);
    return Answer(field, Status::Success);
}

Ref<AllianceDisbandResultData> AllianceOrders::Disband() {
    using enum AllianceDisbandResultData::AllianceDisbandOutcomeEnum;
    constexpr auto field = &AllianceDisbandResultData::AllianceDisbandOutcome;
    const auto alliance = Own();
    if (!alliance) return Answer(field, NotInAlliance);
    if (alliance->Leader != m_playerId) return Answer(field, NotAllianceLeader);
    // The copy is needed because `alliance` points into the book and dangles after the erase
    // below. The rest of the method works from `gone`.
    const AllianceRecord gone = *alliance;
    m_book.All().erase(gone.Id);
    // Whoever still watches the alliance's views hears that it is gone.
    m_changedAlliances.insert(gone.Id);
    for (const auto& member : gone.Members) SetMembership(member, nullptr);
    // The applications vanished together with the record. The applicants are noted so that
    // `PushChanges` sends them their shortened lists.
    for (const auto& applicant : gone.Applicants) m_changedPlayers.insert(applicant);
    for (auto& [id, other] : m_book.All()) {
        // Vassals of the alliance lose their patron and become roots, each keeping its own
        // vassals. The alliance's former patron is noted as well, since it has lost a vassal.
        const bool wasVassal = other.Patron == gone.Id;
        if (wasVassal) other.Patron.clear();
        if (wasVassal || Erase(other.VassalApplicants, gone.Id) || other.Id == gone.Patron)
            m_changedAlliances.insert(id);
    }
    Publish();
    for (const auto& member : gone.Members) {
        // The leader gave the order and gets no mail about it.
        if (member != m_playerId)
            GovernanceMails(m_book, m_world).LeftAlliance(member, gone, GovernanceMails::AllianceDisbandedType);
    }
    return Answer(field, Success);
}

// A caller who leads nothing and a target who is not a member get the same answer. The leader
// cannot be removed this way, which keeps `Leader` pointing at a member.
Ref<AllianceKickResultData> AllianceOrders::Kick(const std::string& playerId) {
    using enum AllianceKickResultData::AllianceKickOutcomeEnum;
    constexpr auto field = &AllianceKickResultData::AllianceKickOutcome;
    const auto alliance = Led();
    if (!alliance || !Holds(alliance->Members, playerId)) return Answer(field, MissingPermission);
    if (playerId == alliance->Leader) return Answer(field, AllianceLeaderCannotLeave);
    const AllianceRecord left = *alliance;
    Erase(alliance->Members, playerId);
    m_changedAlliances.insert(alliance->Id);
    SetMembership(playerId, nullptr);
    Publish();
    // `left` still lists the removed player, as the mail is about the alliance they were in.
    GovernanceMails(m_book, m_world).LeftAlliance(playerId, left, GovernanceMails::RemovedFromAllianceType);
    return Answer(field, Success);
}

// Hands the leadership to another member and moves them to the front of the list, while the old
// leader stays a member: with A, B and C, where A promotes C, the list becomes C, A, B. Naming
// oneself is answered as if the target were not in the alliance.
Ref<AlliancePromoteResultData> AllianceOrders::Promote(const std::string& playerId) {
    using enum AlliancePromoteResultData::PromotionResultEnum;
    constexpr auto field = &AlliancePromoteResultData::PromotionResult;
    const auto alliance = Own();
    if (!alliance) return Answer(field, PlayerDoesNotHaveAlliance);
    if (alliance->Leader != m_playerId) return Answer(field, PlayerNotAuthorized);
    if (!Holds(alliance->Members, playerId) || playerId == m_playerId) return Answer(field, TargetNotInAlliance);
    alliance->Leader = playerId;
    Erase(alliance->Members, playerId);
    alliance->Members.insert(alliance->Members.begin(), playerId);
    m_changedAlliances.insert(alliance->Id);
    // Neither player changes alliance, so `SetMembership` is not used; both are noted directly to
    // have their summaries pushed.
    m_changedPlayers.insert(playerId);
    m_changedPlayers.insert(m_playerId);
    Publish();
    return Answer(field, Success);
}

// Adds the caller to the alliance's waiting list. Whether the alliance is closed is not asked,
// because an application is the way into a closed one.
Ref<SubmitAllianceApplicationResultData> AllianceOrders::Apply(const std::string& allianceId) {
    constexpr auto field = &SubmitAllianceApplicationResultData::SubmitResult;
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) return Answer(field, Status::InvalidAlliance);
    if (Own()) return Answer(field, Status::PlayerAlreadyInAlliance);
    if (alliance->Faction != m_faction) return Answer(field, Status::InvalidFaction);
    if (Holds(alliance->Applicants, m_playerId)) return Answer(field, Status::DuplicateApplication);
    const auto settings = Settings(m_world);
    // Two limits apply, one on what this player has pending in all alliances together and one on
    // what this alliance has waiting. Reaching either is enough: with a player limit of 5 and 5
    // pending, the sixth is refused.
    if (CountOf(m_book.ApplicationsOf(m_playerId)) >= settings.MaxPendingMembershipApplicationsPerPlayer ||
        CountOf(alliance->Applicants) >= settings.MaxPendingMembershipApplicationsPerAlliance)
        return Answer(field, Status::ApplicationLimitExceeded);
    alliance->Applicants.push_back(m_playerId);
    m_changedAlliances.insert(allianceId);
    m_changedPlayers.insert(m_playerId);
    Publish();
    return Answer(field, Status::Success);
}

// Approving makes the applicant a member and ends their applications everywhere; declining removes
// the one application here. An approval that fails, because the alliance is full for example,
// returns before any change, so the application stays and can be approved later.
Ref<AllianceApplicationReviewResultData> AllianceOrders::Review(const std::string& applicantId, bool approve) {
    constexpr auto field = &AllianceApplicationReviewResultData::ApprovalResult;
    const auto alliance = Led();
    if (!alliance) return Answer(field, Status::PlayerNotAuthorized);
    if (!Holds(alliance->Applicants, applicantId)) return Answer(field, Status::ApplicationNotFound);
    if (approve) {
        if (m_book.OfPlayer(applicantId)) return Answer(field, Status::PlayerAlreadyInAlliance);
        if (CountOf(alliance->Members) >= Settings(m_world).MaxMembersPerAlliance)
            return Answer(field, Status::AllianceFull);
        alliance->Members.push_back(applicantId);
        // This loop covers the leader's own alliance too, so the approved application needs no
        // separate removal.
        for (auto& [id, other] : m_book.All()) {
            if (Erase(other.Applicants, applicantId)) m_changedAlliances.insert(id);
        }
        SetMembership(applicantId, alliance);
    } else {
        Erase(alliance->Applicants, applicantId);
        m_changedPlayers.insert(applicantId);
    }
    m_changedAlliances.insert(alliance->Id);
    Publish();
    return Answer(field, Status::Success);
}

// Only members may read the list, and another player's request is thrown as a foreign one instead
// of being answered empty. The page runs from `start` to the end of the list.
Ref<AllianceMembershipApplicationsViewData> AllianceOrders::Applications(const std::string& allianceId,
                                                                         int start) const {
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) throw RefusedOrder(fmt::format("There is no alliance \"{}\"", allianceId));
    if (!Holds(alliance->Members, m_playerId))
        throw ForeignEntityOrder(fmt::format("The applications of \"{}\" are for its members", allianceId));
    auto view = Make<AllianceMembershipApplicationsViewData>();
    view->ApplicationsCount = CountOf(alliance->Applicants);
    view->StartIndex = std::max(0, start);
    for (int i = view->StartIndex; i < CountOf(alliance->Applicants); ++i) {
        auto application = Make<AllianceMembershipApplicationData>();
        application->PlayerId = alliance->Applicants[i];
        application->AllianceId = allianceId;
        application->Contribution = 0;
        view->Applications.push_back(application);
    }
    // The end index is inclusive. With 3 applicants and a start of 1, two entries follow and the
    // end is 2; with no applicants and a start of 0 it is -1, which marks an empty page.
    view->EndIndex = view->StartIndex + CountOf(view->Applications) - 1;
    return view;
}

// Reading

Ref<AllianceSummaryData> AllianceOrders::Summary(const std::string& allianceId) const {
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) return nullptr;
    auto summary = Make<AllianceSummaryData>();
    summary->Id = RuntimeEntityRef(EntityId(alliance->Id));
    summary->Name = summary->DisplayName = alliance->Name;
    summary->LeaderId = RuntimeEntityRef(EntityId(alliance->Leader));
    summary->MemberCount = CountOf(alliance->Members);
    summary->Description = alliance->Description;
    summary->Faction = alliance->Faction;
    const auto patron = m_book.Find(alliance->Patron);
    // The pledge target is named by its display name, as the client shows it.
    summary->PledgeTargetAllianceName = patron ? patron->Name : "";
    const auto root = Root(*alliance);
    // An alliance is in a coalition when it has a patron, so that the root is another record, or
    // when it has vassals. The root's id serves as the id of the coalition, so the id changes when
    // the root pledges itself to another alliance.
    const bool inCoalition = root != alliance || !VassalsOf(alliance->Id).empty();
    summary->CoalitionId = inCoalition ? RuntimeEntityRef(EntityId(root->Id)) : RuntimeEntityRef();
    // What its members govern, and the governorships offered to them.
    const GovernanceOrders governance(m_world);
    summary->Governorships = governance.GovernorshipsOf(alliance->Members);
    summary->GovernorshipOffers = governance.OffersTo(alliance->Members);
    // The alliance's own applications to patrons are not stored with it; they are found among the
    // applicants of the others.
    for (const auto& [id, other] : m_book.All()) {
        if (Holds(other.VassalApplicants, alliance->Id))
            summary->CoalitionApplicationsSubmitted.push_back(RuntimeEntityRef(EntityId(id)));
    }
    const auto leader = m_world.FindPlayer(alliance->Leader);
    // The home is the leader's, so it moves with a promotion. Without a known leader or home the
    // location stays unset, and a home outside any sector is given without one.
    if (const auto home = leader ? leader->HomeSpaceNode : nullptr) {
        auto location = Make<SpaceNodeLocationData>();
        location->SpaceNode = RuntimeEntityRef(EntityId(home->Id));
        location->SpaceNodeTemplate = home->Template;
        if (const auto sector = home->Sector()) {
            location->Sector = RuntimeEntityRef(EntityId(sector->Id));
            location->SectorTemplate = sector->Template;
        }
        summary->AllianceHome = location;
    }
    return summary;
}

// Gathers the member list with what each member has contributed. It asks for the points of every
// member in every sector, so its cost grows with members times sectors; `PushChanges` pays it for
// each changed alliance.
Ref<AllianceDetailsData> AllianceOrders::Details(const std::string& allianceId) const {
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) return nullptr;
    auto details = Make<AllianceDetailsData>();
    details->Id = alliance->Id;
    details->Name = details->DisplayName = alliance->Name;
    details->LeaderId = RuntimeEntityRef(EntityId(alliance->Leader));
    details->Faction = alliance->Faction;
    details->AllianceMembershipStatus = alliance->MembershipStatus;
    details->CoalitionMembershipStatus = alliance->CoalitionStatus;
    // A member's leadership contributions are what it gave to the events that run now: its faction's, and the
    // sectors', in every sector.
    const SectorLeadershipEvents events(m_world);
    const FactionLeadershipEvent faction(m_world);
    for (const auto& member : alliance->Members) {
        auto entry = Make<MemberEntryData>();
        entry->Id = RuntimeEntityRef(EntityId(member));
        entry->FleContribution = static_cast<float>(faction.ContributionOf(member));
        // The sum is kept in whole points and converted once at the end, so no rounding builds up
        // between sectors.
        int64_t leadership = 0;
        for (const auto& sector : m_world.Galaxy()->Sectors) {
            if (sector) leadership += events.ContributionOf(member, sector->Id.Str());
        }
        entry->SleContribution = static_cast<double>(leadership);
        details->Members.push_back(entry);
    }
    return details;
}

// Lists the alliances of the player's faction, the largest first and equal ones by name. The whole
// list is sorted anew for each request, so two pages asked for one after the other can overlap if
// members come or go in between.
Ref<RecommendedAlliancesListData> AllianceOrders::Recommended(int start) const {
    std::vector<const AllianceRecord*> listed;
    for (const auto& [id, alliance] : m_book.All()) {
        if (alliance.Faction == m_faction) listed.push_back(&alliance);
    }
    std::ranges::sort(listed, [](const auto* a, const auto* b) {
        return a->Members.size() != b->Members.size() ? a->Members.size() > b->Members.size() : a->Name < b->Name;
    });
    auto page = Make<RecommendedAlliancesListData>();
    page->LeaderboardSize = CountOf(listed);
    // A start past the end falls back to the last entry: with 30 alliances, 100 becomes 29 and the
    // page has that one entry. For an empty list the inner `max` keeps the upper bound at 0, as
    // `clamp` must not get a bound below its lower one, and the end index becomes -1.
    page->StartIndex = std::clamp(start, 0, std::max(0, CountOf(listed) - 1));
    for (int i = page->StartIndex; i < CountOf(listed) && i < page->StartIndex + RecommendedPageSize; ++i) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = listed[i]->Id;
        entry->Score = static_cast<double>(listed[i]->Members.size());
        page->Entries.push_back(entry);
        page->AllianceSummaries.push_back(Summary(listed[i]->Id));
    }
    page->EndIndex = page->StartIndex + CountOf(page->Entries) - 1;
    return page;
}

// Coalitions

const AllianceRecord* AllianceOrders::Root(const AllianceRecord& alliance) const {
    return &m_book.CoalitionRootOf(alliance);
}

// Gives the direct vassals only; callers that need the lower tiers go on from these. An alliance
// that names itself as patron is left out, which keeps the walks down the tree from entering it
// again.
std::vector<const AllianceRecord*> AllianceOrders::VassalsOf(const std::string& allianceId) const {
    std::vector<const AllianceRecord*> vassals;
    for (const auto& [id, alliance] : m_book.All()) {
        if (alliance.Patron == allianceId && id != allianceId) vassals.push_back(&alliance);
    }
    return vassals;
}

// The tier of the alliance counted from the top: 1 for a root, 2 for its vassal. The bound on the
// loop ends it even if the patrons form a ring, since a proper chain cannot be longer than the
// number of alliances.
int AllianceOrders::Depth(const AllianceRecord& alliance) const {
    int depth = 1;
    for (const AllianceRecord* each = &alliance; depth <= CountOf(m_book.All());) {
        const auto patron = m_book.Find(each->Patron);
        if (!patron) break;
        each = patron;
        ++depth;
    }
    return depth;
}

// The number of tiers from this alliance down, itself included: 1 without vassals, 3 when a vassal
// has a vassal of its own. The longest branch counts.
int AllianceOrders::Height(const AllianceRecord& alliance) const {
    int height = 1;
    for (const auto* vassal : VassalsOf(alliance.Id)) height = std::max(height, 1 + Height(*vassal));
    return height;
}

// Climbs from the alliance through its patrons, looking for `rootId`, so an alliance is in its own
// subtree. Going up follows a single chain, where a search downwards would visit the whole tree.
bool AllianceOrders::IsInSubtree(const AllianceRecord& alliance, const std::string& rootId) const {
    for (const AllianceRecord* each = &alliance; each; each = m_book.Find(each->Patron)) {
        if (each->Id == rootId) return true;
        if (each->Patron == each->Id) break;
    }
    return false;
}

// The rules that `Pledge`, `ApplyAsVassal` and `ReviewVassal` share. It changes nothing, and the
// first rule broken decides the answer.
AllianceOperationStatus AllianceOrders::CheckPledge(const AllianceRecord& vassal, const AllianceRecord& patron) const {
    if (vassal.Id == patron.Id) return Status::CannotPledgeOwn;
    if (vassal.Faction != patron.Faction) return Status::InvalidFaction;
    // If the patron is already somewhere below the vassal, the pledge would close a ring. The
    // walks up and down the coalition count on this being refused.
    if (IsInSubtree(patron, vassal.Id)) return Status::CircularPledge;
    if (CountOf(VassalsOf(patron.Id)) >= Settings(m_world).MaxVassalAlliancesPerAlliance) return Status::SupportFull;
    // The vassal brings its whole subtree, so the tiers above and below are added. With a limit of
    // 4, a patron on tier 2 can take a vassal of height 2, as 4 is not above 4; a vassal of height
    // 3 would make 5 and is refused.
    if (Depth(patron) + Height(vassal) > Settings(m_world).MaxTiersPerCoalition) return Status::CoalitionTierFull;
    return Status::Success;
}

// Puts the caller's alliance, with its vassals, under a patron at once and without an approval. An
// alliance that already has a patron moves directly, with no `Withdraw` in between.
Ref<AlliancePledgeResultData> AllianceOrders::Pledge(const std::string& allianceId) {
    constexpr auto field = &AlliancePledgeResultData::Status;
    const auto own = Led();
    if (!own) return Answer(field, Status::PlayerNotAuthorized);
    const auto patron = m_book.Find(allianceId);
    if (!patron) return Answer(field, Status::InvalidAlliance);
    if (const auto status = CheckPledge(*own, *patron); status != Status::Success) return Answer(field, status);
    const int64_t brought = AttributedContribution(*own);
    // The former patron has to be looked up before `Patron` is overwritten below, because its view
    // and the mail about the withdrawn support depend on it.
    const auto previous = m_book.Find(own->Patron);
    if (previous) m_changedAlliances.insert(previous->Id);
    own->Patron = allianceId;
    // A pending application to this patron is settled by the pledge, so it must not remain there
    // for approval.
    Erase(patron->VassalApplicants, own->Id);
    m_changedAlliances.insert(own->Id);
    m_changedAlliances.insert(allianceId);
    Publish();
    const GovernanceMails mails(m_book, m_world);
    // Support pledged elsewhere is withdrawn from the alliance that had it.
    if (previous) mails.SupportWithdrawn(*own, *previous, brought, CountOf(VassalsOf(own->Id)));
    mails.SupportPledged(*own, brought);
    return Answer(field, Status::Success);
}

Ref<AlliancePledgeResultData> AllianceOrders::Withdraw() {
    constexpr auto field = &AlliancePledgeResultData::Status;
    const auto own = Led();
    if (!own) return Answer(field, Status::PlayerNotAuthorized);
    if (own->Patron.empty()) return Answer(field, Status::InvalidCoalition);
    // This is the score of the alliance together with the alliances below it, since they all leave
    // the patron's coalition with it.
    const int64_t moved = AttributedContribution(*own);
    const auto formerPatron = m_book.Find(own->Patron);
    // The id is copied into the set before the next line clears it. The patron's view must be sent
    // again because it has one vassal fewer.
    m_changedAlliances.insert(own->Patron);
    own->Patron.clear();
    m_changedAlliances.insert(own->Id);
    Publish();
    // The former patron may be missing from the book; the withdrawal holds all the same, and only
    // the mail is left out.
    if (formerPatron) {
        GovernanceMails(m_book, m_world).SupportWithdrawn(*own, *formerPatron, moved, CountOf(VassalsOf(own->Id)));
    }
    return Answer(field, Status::Success);
}

// The patron's counterpart to `Withdraw`. It reaches direct vassals only, and the one sent away
// keeps its own vassals and becomes the root of their tree. Leading nothing, an unknown alliance
// and a foreign vassal share one answer.
Ref<AlliancePledgeResultData> AllianceOrders::KickVassal(const std::string& allianceId) {
    constexpr auto field = &AlliancePledgeResultData::Status;
    const auto own = Led();
    const auto vassal = m_book.Find(allianceId);
    if (!own || !vassal || vassal->Patron != own->Id) return Answer(field, Status::PlayerNotAuthorized);
    vassal->Patron.clear();
    m_changedAlliances.insert(own->Id);
    m_changedAlliances.insert(allianceId);
    Publish();
    return Answer(field, Status::Success);
}

// Asks a patron for a place instead of taking it. The caller's current patron, if it has one,
// stays until the application is approved, so applying alone moves no support.
Ref<SubmitCoalitionApplicationResultData> AllianceOrders::ApplyAsVassal(const std::string& allianceId) {
    constexpr auto field = &SubmitCoalitionApplicationResultData::SubmitResult;
    const auto own = Led();
    if (!own) return Answer(field, Status::PlayerNotAuthorized);
    const auto patron = m_book.Find(allianceId);
    if (!patron) return Answer(field, Status::InvalidAlliance);
    if (Holds(patron->VassalApplicants, own->Id)) return Answer(field, Status::DuplicateApplication);
    if (patron->CoalitionStatus == CoalitionMembershipStatus::Closed)
        return Answer(field, Status::ApplicationsNotAllowed);
    if (CountOf(patron->VassalApplicants) >= Settings(m_world).MaxPendingCoalitionApplicationsPerAlliance)
        return Answer(field, Status::ApplicationLimitExceeded);
    // The pledge rules are checked here so that a hopeless application is not filed, and again in
    // `ReviewVassal`, because vassals and tiers may have changed by then.
    if (const auto status = CheckPledge(*own, *patron); status != Status::Success) return Answer(field, status);
    patron->VassalApplicants.push_back(own->Id);
    m_changedAlliances.insert(own->Id);
    m_changedAlliances.insert(allianceId);
    Publish();
    return Answer(field, Status::Success);
}

// Approving does for the applicant what `Pledge` does for the caller: it moves the applicant from
// any former patron to this one. If the pledge rules refuse it now, the application stays in the
// list. Declining just removes it.
Ref<CoalitionApplicationReviewResultData> AllianceOrders::ReviewVassal(const std::string& allianceId, bool approve) {
    constexpr auto field = &CoalitionApplicationReviewResultData::ApprovalResult;
    const auto own = Led();
    if (!own) return Answer(field, Status::PlayerNotAuthorized);
    const auto applicant = m_book.Find(allianceId);
    if (!applicant || !Holds(own->VassalApplicants, allianceId)) return Answer(field, Status::ApplicationNotFound);
    const AllianceRecord* previous = nullptr;
    int64_t brought = 0;
    if (approve) {
        if (const auto status = CheckPledge(*applicant, *own); status != Status::Success) return Answer(field, status);
        brought = AttributedContribution(*applicant);
        previous = m_book.Find(applicant->Patron);
        if (previous) m_changedAlliances.insert(previous->Id);
        applicant->Patron = own->Id;
    }
    // Both outcomes arrive here. Patron and applicant are noted in either case, since the
    // applicant's summary lists its open applications.
    Erase(own->VassalApplicants, allianceId);
    m_changedAlliances.insert(own->Id);
    m_changedAlliances.insert(allianceId);
    Publish();
    if (approve) {
        const GovernanceMails mails(m_book, m_world);
        if (previous) mails.SupportWithdrawn(*applicant, *previous, brought, CountOf(VassalsOf(applicant->Id)));
        mails.SupportPledged(*applicant, brought);
    }
    return Answer(field, Status::Success);
}

Ref<CoalitionApplicationsViewData> AllianceOrders::VassalApplications(const std::string& allianceId) const {
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) throw RefusedOrder(fmt::format("There is no alliance \"{}\"", allianceId));
    if (!Holds(alliance->Members, m_playerId))
        throw ForeignEntityOrder(fmt::format("The coalition applications of \"{}\" are for its members", allianceId));
    auto view = Make<CoalitionApplicationsViewData>();
    for (const auto& applicantId : alliance->VassalApplicants) {
        const auto applicant = m_book.Find(applicantId);
        // Applicants are kept as ids, so one whose alliance is no longer in the book is passed
        // over instead of breaking the whole list.
        if (!applicant) continue;
        auto application = Make<CoalitionApplicationData>();
        application->AllianceId = applicantId;
        application->AllianceName = applicant->Name;
        application->Contribution = 0;
        view->Applications.push_back(application);
    }
    return view;
}

// Builds the tree below the alliance by calling itself for each vassal. When `contributions` is
// given it must hold every alliance of the subtree, as `at` throws otherwise; a table from
// `CoalitionContributions` for the same alliance or one above it does.
Ref<CoalitionTreeNodeData> AllianceOrders::Node(const AllianceRecord& alliance,
                                                const Contributions* contributions) const {
    auto node = Make<CoalitionTreeNodeData>();
    node->Alliance = node->AllianceId = alliance.Id;
    node->AllianceDisplayName = alliance.Name;
    const auto leader = m_world.FindPlayer(alliance.Leader);
    const auto home = leader ? leader->HomeSpaceNode : nullptr;
    if (const auto sector = home ? home->Sector() : nullptr)
        node->HeadquartersSectorId = RuntimeEntityRef(EntityId(sector->Id));
    if (contributions) node->ContributionSummary = contributions->at(alliance.Id);
    for (const auto* vassal : VassalsOf(alliance.Id)) node->Vassals.push_back(Node(*vassal, contributions));
    return node;
}

// Works out the points and places for `root` and the alliances below it. `root` need not be the
// top of its coalition: `AttributedContribution` passes any alliance. Example: a root with 10, its
// vassal A with 20, and A's vassal B with 5. The attributed points are B 5, A 25 and the root 35,
// so A is first by its own points and the root by attributed ones.
AllianceOrders::Contributions AllianceOrders::CoalitionContributions(const AllianceRecord& root) const {
    // The coalition from its root down, each patron before its vassals.
    std::vector<const AllianceRecord*> coalition{&root};
    // The list grows while it is walked, so it is read by index; iterators could be invalidated by
    // `push_back`. The pointers inside lead to the book and stay good.
    for (size_t next = 0; next < coalition.size(); ++next) {
        for (const auto* vassal : VassalsOf(coalition[next]->Id)) coalition.push_back(vassal);
    }
    const FactionLeadershipEvent event(m_world);
    Contributions contributions;
    for (const auto* alliance : coalition) {
        auto summary = Make<CoalitionContributionSummaryData>();
        summary->SoloContribution = summary->AttributedContribution = event.AllianceScore(alliance->Id);
        contributions[alliance->Id] = summary;
    }
    // What a vassal is attributed, its own and its vassals', counts for its patron too: from the bottom up.
    for (auto it = coalition.rbegin(); it != coalition.rend(); ++it) {
        // The starting alliance may have a patron that is outside this table, for which `at` would
        // throw. It is also where the sum ends.
        if ((*it)->Id == root.Id) continue;
        auto& patron = contributions.at((*it)->Patron)->AttributedContribution;
        patron = WrappingAdd(patron, contributions.at((*it)->Id)->AttributedContribution);
    }
    // Places from 0 in each ranking, the highest first, then by name.
    const auto rank = [&](int64_t CoalitionContributionSummaryData::* score,
                          int32_t CoalitionContributionSummaryData::* place) {
        std::vector<const AllianceRecord*> ranked = coalition;
        std::ranges::sort(ranked, [&](const AllianceRecord* a, const AllianceRecord* b) {
            const int64_t first = (*contributions.at(a->Id)).*score;
            const int64_t second = (*contributions.at(b->Id)).*score;
            if (first != second) return first > second;
            return a->Name != b->Name ? a->Name < b->Name : a->Id < b->Id;
        });
        for (size_t i = 0; i < ranked.size(); ++i) (*contributions.at(ranked[i]->Id)).*place = static_cast<int32_t>(i);
    };
    rank(&CoalitionContributionSummaryData::SoloContribution, &CoalitionContributionSummaryData::SoloContributionRank);
    rank(&CoalitionContributionSummaryData::AttributedContribution,
         &CoalitionContributionSummaryData::AttributedContributionRank);
    return contributions;
}

// Treats the alliance as a root of its own, so the result does not depend on its current patron
// and is the same before and after a pledge.
int64_t AllianceOrders::AttributedContribution(const AllianceRecord& alliance) const {
    return CoalitionContributions(alliance).at(alliance.Id)->AttributedContribution;
}

// An empty id means the caller's own alliance. The tree is shown from the top of the coalition,
// whichever of its alliances was asked about. An unknown alliance, or one with neither patron nor
// vassals, gets a response without a root.
Ref<CoalitionTreeResponseData> AllianceOrders::Coalition(const std::string& allianceId, bool withContributions) const {
    auto response = Make<CoalitionTreeResponseData>();
    const auto alliance =
        allianceId.empty() ? const_cast<AllianceBook&>(m_book).OfPlayer(m_playerId) : m_book.Find(allianceId);
    if (!alliance) return response;
    const auto root = Root(*alliance);
    if (root == alliance && VassalsOf(alliance->Id).empty()) return response;
    if (!withContributions) {
        response->Root = Node(*root, nullptr);
        return response;
    }
    const auto contributions = CoalitionContributions(*root);
    response->Root = Node(*root, &contributions);
    return response;
}

// Ranks the whole coalition of the given alliance, from its top down, by the points its members
// earned in one sector. An unknown alliance gets a board with the sector but no entries.
Ref<CoalitionLeaderBoardViewData> AllianceOrders::SectorLeaderboard(const std::string& allianceId,
                                                                    const std::string& sectorId,
                                                                    const std::string& eventType) const {
    auto board = Make<CoalitionLeaderBoardViewData>();
    board->SectorId = RuntimeEntityRef(EntityId(sectorId));
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) return board;
    std::vector<const AllianceRecord*> coalition{Root(*alliance)};
    for (size_t next = 0; next < coalition.size(); ++next) {
        for (const auto* vassal : VassalsOf(coalition[next]->Id)) coalition.push_back(vassal);
    }
    const SectorLeadershipEvents events(m_world);
    for (const auto* member : coalition) {
        auto entry = Make<CoalitionLeaderBoardEntryData>();
        entry->Name = member->Name;
        entry->Score = 0;
        // Points are counted for this one event type; with any other, the entries keep a score of
        // 0 and are ordered by name.
        if (eventType == "SLE") {
            for (const auto& player : member->Members) entry->Score += events.ContributionOf(player, sectorId);
        }
        board->Entries.push_back(entry);
    }
    std::ranges::sort(board->Entries, [](const auto& a, const auto& b) {
        return a->Score != b->Score ? a->Score > b->Score : a->Name < b->Name;
    });
    // Ranks start at 0, and equal scores still get ranks of their own: 40, 40 and 10 give 0, 1 and
    // 2.
    for (size_t rank = 0; rank < board->Entries.size(); ++rank) board->Entries[rank]->Rank = static_cast<int32_t>(rank);
    return board;
}

// Splits a sector's points between the given alliance and everything below it, even if it has a
// patron itself. With 30 of its own, 20 from a vassal and 5 from that vassal's vassal, the leader
// part is 30 and the vassal part 25.
Ref<CoalitionSLEContributionResponseData> AllianceOrders::SectorLeadershipContribution(
    const std::string& allianceId, const std::string& sectorId) const {
    auto contribution = Make<CoalitionSLEContributionResponseData>();
    contribution->LeaderContribution = 0;
    contribution->VassalContribution = 0;
    const auto alliance = m_book.Find(allianceId);
    if (!alliance) return contribution;
    const SectorLeadershipEvents events(m_world);
    const auto contributionOf = [&](const AllianceRecord& member) {
        int64_t points = 0;
        for (const auto& player : member.Members) points += events.ContributionOf(player, sectorId);
        return points;
    };
    contribution->LeaderContribution = contributionOf(*alliance);
    std::vector<const AllianceRecord*> below = VassalsOf(alliance->Id);
    for (size_t next = 0; next < below.size(); ++next) {
        contribution->VassalContribution += contributionOf(*below[next]);
        for (const auto* vassal : VassalsOf(below[next]->Id)) below.push_back(vassal);
    }
    return contribution;
}

// Pushes

namespace {

// Builds the full state of an alliance, not a difference, under a new message id. Callers make
// sure the alliance is in the book first, because `Summary` and `Details` return null for an
// unknown one.
Record AllianceView(AllianceBook& book, const AllianceOrders& orders, const std::string& allianceId) {
    const auto summary = orders.Summary(allianceId);
    const auto details = orders.Details(allianceId);
    return {"AllianceSubscription",
            {{"message_template", {{"identifier", allianceId}}},
             {"summary", ToTableJson(RecordJson(summary))},
             {"details", ToTableJson(RecordJson(details))},
             {"message_id", book.NextMessageId()}}};
}

/// The alliance's view, with its chat rooms where the server keeps them.
std::vector<Record> AllianceViewRecords(AllianceBook& book, const AllianceOrders& orders,
                                        const std::string& allianceId) {
    std::vector<Record> records{AllianceView(book, orders, allianceId)};
    // `ChatRoomsOf` is a hook that may be unset, so it is tested before each use, and without it
    // the view consists of a single record.
    if (book.ChatRoomsOf) records.push_back(book.ChatRoomsOf(allianceId));
    return records;
}

// Sends the complete list of the player's applications, so an empty one has to be sent too: it
// tells the client that the last application has ended.
Record ApplicationsOf(AllianceBook& book, const FTUEPlayerContent& player) {
    Json applications = Json::array();
    for (const auto& id : book.ApplicationsOf(player.Id.Str())) applications.push_back(id);
    return {"PlayerInternalUpdate",
            {{"message_template", {{"identifier", player.Id.Str()}}},
             {"inventory", player.Inventory ? player.Inventory->Id.Str() : std::string()},
             {"received_login_reward", false},
             {"alliance_membership_applications", applications}}};
}

std::string Bytes(const Brask::Bytes& stream) {
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

}  // namespace

// Sends the views of the given players' alliances again, for changes made outside these orders. No
// member list changes here, so when the store cannot be written the views are still true and are
// pushed anyway. Errors other than `StoreUnavailable` go on to the caller.
void AllianceOrders::RepublishAlliancesOf(const std::vector<std::string>& playerIds) {
    for (const auto& playerId : playerIds) {
        if (const auto alliance = m_book.OfPlayer(playerId)) m_changedAlliances.insert(alliance->Id);
    }
    // When saving fails, `Publish` empties both sets through `TakeBack`, so they are copied
    // beforehand for the push in the handler.
    const auto alliances = m_changedAlliances;
    const auto players = m_changedPlayers;
    try {
        Publish();
    } catch (const StoreUnavailable& error) {
        EngineLog::Warning(fmt::format("The alliances' views are pushed before they are saved: {}", error.what()));
        m_changedAlliances = alliances;
        m_changedPlayers = players;
        PushChanges();
    }
}

// The last step of an order that changes something. The rooms, the book and the world are written
// in one transaction, so the store cannot hold an alliance whose members do not know of it.
// Clients hear of the change after the commit, so they are not shown something that was then
// rolled back.
void AllianceOrders::Publish() {
    try {
        Store::Transaction transaction(m_book.Storage());
        if (m_book.OpenChatRooms) m_book.OpenChatRooms();
        m_book.Save();
        m_world.Save();
        transaction.Commit();
    } catch (...) {
        // Memory must not run ahead of the store, so the order is undone before the error goes on.
        // The caller then returns no outcome, and pointers into the book taken before this call
        // must not be used any more.
        TakeBack();
        throw;
    }
    PushChanges();
}

void AllianceOrders::PushChanges() {
    // Taking the set and leaving an empty one means that nothing is pushed twice if the same
    // object carries out another order.
    const auto changed = std::exchange(m_changedAlliances, {});
    // A pledge or a withdrawal changes the coalition room of every alliance below it too, so the whole coalition of a
    // changed alliance hears of its rooms again.
    std::set<std::string> coalitionMates;
    for (const auto& allianceId : changed) {
        const auto alliance = m_book.ChatRoomsOf ? m_book.Find(allianceId) : nullptr;
        if (!alliance) continue;
        for (const auto* mate : m_book.CoalitionOf(*alliance)) {
            // A mate that changed itself gets its whole view below, which includes its rooms, so
            // it would receive them twice.
            if (!changed.contains(mate->Id)) coalitionMates.insert(mate->Id);
        }
    }
    for (const auto& allianceId : changed) {
        // A noted id that the book no longer has belongs to an alliance that is gone, and its
        // watchers are told to delete it. The body is encoded once and sent to both forms of the
        // view, so both carry the same message id.
        const std::string body = m_book.Find(allianceId)
                                     ? m_schema.EncodeRecords(AllianceViewRecords(m_book, *this, allianceId))
                                     : m_schema.EncodeRecords({{"DeleteMessage", {{"entity_to_delete", allianceId}}}});
        for (const auto* view : AllianceViews) m_broker.PushTo(ViewOf(*view, allianceId), body);
    }
    for (const auto& allianceId : coalitionMates) {
        const std::string body = m_schema.EncodeRecords({m_book.ChatRoomsOf(allianceId)});
        for (const auto* view : AllianceViews) m_broker.PushTo(ViewOf(*view, allianceId), body);
    }
    for (const auto& playerId : std::exchange(m_changedPlayers, {})) {
        const auto player = m_world.FindPlayer(playerId);
        if (!player) continue;
        const std::string destination = ViewOf(PlayerEndpoint::SubscribeToPlayer, playerId);
        const std::string summary = Bytes(FBWriter::ToBytes(
            BuildMessage(1024, [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerSummary(fbb, *player); }),
            MessageTypes::PlayerSummary));
        m_broker.PushTo(destination, summary);
        m_broker.PushTo(destination, m_schema.EncodeRecords({ApplicationsOf(m_book, *player)}));
        // The player's alliance is part of what others see of them: whoever may hold them in a chat room (a faction
        // room holds the whole faction, a one-on-one room anyone) hears whose details changed, and reads their
        // summary again. The summary comes first, since a client shows a player from an entity only once it holds
        // one, and the change lands on the player's entity.
        const std::string changedDetails = m_schema.EncodeRecords(
            {{"PlayerDetailsChange", {{"message_template", {{"identifier", playerId}}}, {"player", playerId}}}});
        for (const auto& other : m_world.PlayerIds()) {
            if (other == playerId) continue;
            const std::string theirs = ViewOf(PlayerEndpoint::SubscribeToPlayer, other);
            m_broker.PushTo(theirs, summary);
            m_broker.PushTo(theirs, changedDetails);
        }
    }
    // What has been pushed is the new state to return to. A later failure of the same object then
    // undoes only its own order.
    m_before = m_book.All();
}

// Restores the book from the copy, then sets the alliance fields of the noted players to match it.
// The book has to come first, because `OfPlayer` reads the restored member lists. Only noted
// players are visited, so an order that changes a player's alliance must note that player, as
// `SetMembership` does.
void AllianceOrders::TakeBack() {
    m_book.All() = m_before;
    for (const auto& playerId : std::exchange(m_changedPlayers, {})) {
        if (const auto player = m_world.FindPlayer(playerId)) {
            const auto alliance = m_book.OfPlayer(playerId);
            player->Alliance = alliance ? alliance->Id : "";
            player->AllianceName = alliance ? alliance->Name : "";
        }
    }
    m_changedAlliances.clear();
    // A room that was opened meanwhile for what is taken back is closed again at the book's next change.
}

// Rules on alliance views only: other destinations, and alliances that the book does not have, are
// let through. `Snapshot` looks up the alliance itself before it calls this.
bool AllianceOrders::MayWatch(const AllianceBook& book, const std::string& playerId, const std::string& destination) {
    const std::string allianceId = AllianceOfView(destination);
    const auto alliance = allianceId.empty() ? nullptr : book.Find(allianceId);
    return !alliance || Holds(alliance->Members, playerId);
}

// What a client receives when it subscribes, before any push. It answers for the player's own view
// and for the views of the player's alliance, and returns nothing for other destinations, so that
// another source may answer them.
std::optional<std::string> AllianceOrders::Snapshot(AllianceBook& book, LiveWorld& world, PushBroker& broker,
                                                    Schema& schema, const std::string& playerId,
                                                    const std::string& destination) {
    if (IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId)) {
        const auto player = world.FindPlayer(playerId);
        if (!player) return std::nullopt;
        return schema.EncodeRecords({ApplicationsOf(book, *player)});
    }
    const std::string allianceId = AllianceOfView(destination);
    if (allianceId.empty()) return std::nullopt;
    const auto alliance = book.Find(allianceId);
    if (!alliance || !MayWatch(book, playerId, destination)) return std::nullopt;
    // A store of an older server holds alliances whose rooms were never opened.
    if (book.OpenChatRooms) book.OpenChatRooms();
    return schema.EncodeRecords(
        AllianceViewRecords(book, AllianceOrders(book, world, broker, schema, playerId), allianceId));
}

}  // namespace Brask::DevServer

namespace Brask::DevServer {

// The handlers capture by copy because the helper lambdas are locals of this method and are gone
// by the time a request arrives. What they share through the captured `this` belongs to the
// backend, which therefore has to outlive the router's use of them.
void GameBackend::MountAlliances(Router& router) {
    const auto answer = [](const auto& record) { return record ? RecordJson(record) : Json(); };
    // A new object for each request, so the sets of changes start empty and the copy for
    // `TakeBack` is the book as this order finds it.
    const auto orders = [this](Player& player) {
        return AllianceOrders(m_alliances, m_live, m_broker, m_schema, player.Id);
    };
    // The `type_identity` argument carries no data; it is there to let the compiler deduce `T`,
    // which is awkward to name when calling a lambda. A body that yields no record is refused
    // here, so the handlers may dereference the result.
    const auto body = []<class T>(std::type_identity<T>, const Request& request) {
        const auto record = Serializer::Deserialize<Ref<T>>(request.Body);
        if (!record) throw RefusedOrder("The order needs its request record");
        return record;
    };
    const auto index = [](const Request& request) {
        const std::string& text = request.Parameters.at("startIndex");
        int32_t start = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), start);
        // The number must fill the whole text: "12" is accepted, while "12a", "-1", an empty text
        // and one too large for an int32 are refused.
        if (error != std::errc() || end != text.data() + text.size() || start < 0)
            throw RefusedOrder(fmt::format("\"{}\" is no start index", text));
        return start;
    };
    // The names passed here must match the placeholders in the endpoint's path, as `at` throws for
    // one that is not there.
    const auto at = [](const Request& request, const char* name) { return request.Parameters.at(name); };

    // Membership.
    AddOrder(router, AllianceEndpoint::CreateAllianceV2, [=](Player& player, const Request& request) {
        return answer(orders(player).Create(*body(std::type_identity<CreateAllianceRequestData>(), request)));
    });
    AddOrder(router, AllianceEndpoint::UpdateAlliance, [=](Player& player, const Request& request) {
        return answer(orders(player).Update(at(request, "allianceId"),
                                            *body(std::type_identity<UpdateAllianceRequestData>(), request)));
    });
    AddOrder(router, AllianceEndpoint::JoinAlliance, [=](Player& player, const Request& request) {
        return answer(orders(player).Join(at(request, "allianceId")));
    });
    AddOrder(router, AllianceEndpoint::LeaveAllianceV2,
             [=](Player& player, const Request&) { return answer(orders(player).Leave()); });
    AddOrder(router, AllianceEndpoint::DisbandAllianceV2,
             [=](Player& player, const Request&) { return answer(orders(player).Disband()); });
    AddOrder(router, AllianceEndpoint::KickFromAllianceV2, [=](Player& player, const Request& request) {
        return answer(orders(player).Kick(at(request, "targetPlayerId")));
    });
    AddOrder(router, AllianceEndpoint::Promote, [=](Player& player, const Request& request) {
        return answer(orders(player).Promote(at(request, "targetPlayerId")));
    });
    AddOrder(router, AllianceEndpoint::SubmitAllianceApplication, [=](Player& player, const Request& request) {
        return answer(orders(player).Apply(at(request, "allianceId")));
    });
    AddOrder(router, AllianceEndpoint::ApproveAllianceApplication, [=](Player& player, const Request& request) {
        return answer(orders(player).Review(at(request, "targetPlayerId"), true));
    });
    AddOrder(router, AllianceEndpoint::DeclineAllianceApplication, [=](Player& player, const Request& request) {
        return answer(orders(player).Review(at(request, "targetPlayerId"), false));
    });
    AddOrder(router, AllianceEndpoint::GetAllianceApplications, [=](Player& player, const Request& request) {
        return answer(orders(player).Applications(at(request, "allianceId"), index(request)));
    });

    // Reading. The lists answer one entry for each id asked, once, in its order; an unknown alliance gets an empty
    // record.
    const auto ids = [=](const Request& request) {
        return DistinctIds(body(std::type_identity<AllianceIdListData>(), request)->AllianceIds);
    };
    AddOrder(router, AllianceEndpoint::GetAllianceSummaryList, [=](Player& player, const Request& request) {
        auto list = Make<AllianceSummaryListData>();
        // One reader serves the whole list. Building it inside the loop would copy the entire book
        // again for each id.
        const auto reader = orders(player);
        for (const auto& id : ids(request)) {
            const auto summary = reader.Summary(id.Str());
            // The empty record keeps the answer aligned with the ids asked for, where leaving it
            // out would shift those after it.
            list->Entries.push_back(summary ? summary : Make<AllianceSummaryData>());
        }
        return answer(list);
    });
    AddOrder(router, AllianceEndpoint::GetAllianceDetailsList, [=](Player& player, const Request& request) {
        auto list = Make<AllianceDetailsListData>();
        const auto reader = orders(player);
        for (const auto& id : ids(request)) {
            const auto details = reader.Details(id.Str());
            list->Entries.push_back(details ? details : Make<AllianceDetailsData>());
        }
        return answer(list);
    });
    AddOrder(router, AllianceEndpoint::GetRecommendedAlliancesList, [=](Player& player, const Request& request) {
        return answer(orders(player).Recommended(index(request)));
    });

    // Coalitions.
    AddOrder(router, CoalitionEndpoint::Pledge, [=](Player& player, const Request& request) {
        return answer(orders(player).Pledge(at(request, "allianceId")));
    });
    AddOrder(router, CoalitionEndpoint::Withdraw,
             [=](Player& player, const Request&) { return answer(orders(player).Withdraw()); });
    AddOrder(router, CoalitionEndpoint::KickFromCoalition, [=](Player& player, const Request& request) {
        return answer(orders(player).KickVassal(at(request, "allianceId")));
    });
    AddOrder(router, CoalitionEndpoint::SubmitPledgeApplication, [=](Player& player, const Request& request) {
        return answer(orders(player).ApplyAsVassal(at(request, "allianceId")));
    });
    AddOrder(router, CoalitionEndpoint::ApprovePledgeApplication, [=](Player& player, const Request& request) {
        return answer(orders(player).ReviewVassal(at(request, "allianceId"), true));
    });
    AddOrder(router, CoalitionEndpoint::DeclinePledgeApplication, [=](Player& player, const Request& request) {
        return answer(orders(player).ReviewVassal(at(request, "allianceId"), false));
    });
    AddOrder(router, CoalitionEndpoint::GetPledgeApplications, [=](Player& player, const Request& request) {
        return answer(orders(player).VassalApplications(at(request, "allianceId")));
    });
    // The empty id makes `Coalition` use the caller's own alliance, while the two alliance
    // endpoints below pass the one from the path.
    AddOrder(router, CoalitionEndpoint::GetCoalition,
             [=](Player& player, const Request&) { return answer(orders(player).Coalition("", false)); });
    AddOrder(router, CoalitionEndpoint::GetCoalitionDetails,
             [=](Player& player, const Request&) { return answer(orders(player).Coalition("", true)); });
    AddOrder(router, CoalitionEndpoint::GetAllianceCoalition, [=](Player& player, const Request& request) {
        return answer(orders(player).Coalition(at(request, "allianceId"), false));
    });
    AddOrder(router, CoalitionEndpoint::GetAllianceCoalitionDetails, [=](Player& player, const Request& request) {
        return answer(orders(player).Coalition(at(request, "allianceId"), true));
    });
    AddOrder(router, CoalitionEndpoint::GetSLEContribution, [=](Player& player, const Request& request) {
        return answer(orders(player).SectorLeadershipContribution(at(request, "allianceId"), at(request, "sectorId")));
    });
    AddOrder(router, CoalitionEndpoint::GetAlliancesCoalitionSectorLeaderBoard,
             [=](Player& player, const Request& request) {
                 return answer(orders(player).SectorLeaderboard(at(request, "allianceId"), at(request, "sectorId"),
                                                                at(request, "eventType")));
             });
}

}  // namespace Brask::DevServer
