/*
 * Keeps who governs the sectors and planets and which planet offers are pending, and carries out
 * the orders that change this. The state is a Governorships record in the world's saved data,
 * written and read entry by entry or as a whole by the JSON functions. A planet gets its governor
 * in two steps: the sector's governor makes an offer, and the receiver's reply turns it into a
 * governorship or closes it. MountGovernance ties this to the routes: a handler makes a
 * short-lived GovernanceOrders, runs one order, then pushes the sector's new summary and
 * republishes the alliances concerned. Expected refusals come back as outcomes in the result,
 * while unknown sectors, planets or offers throw.
 */
#include "devserver/game/governance_orders.h"

#include <algorithm>
#include <charconv>

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "devserver/game/governance_mails.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "network/messages/message_types.h"
#include "schema/messages/governance_generated.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/galaxy_fb_builder.h"

namespace Brask::DevServer {
namespace {

namespace Tables = Generated::FlatBufferData;
using Helpers = FBBuilderHelpers;

// A lapsed offer can stay in the record until it is answered or replaced, so its presence alone
// does not mean that it is open. The moment of expiry already counts as lapsed: with ExpiresAt
// 5000 the offer is open at 4999 and closed at 5000.
bool IsOpen(const Governorships::Offer& offer, int64_t now) {
    return offer.Status == GovernorshipOfferStatus::Pending && offer.ExpiresAt > now;
}

// A sector without a definition gives an empty name, so a planet with a template name is not taken
// for its capital.
std::string CapitalNodeOf(const FTUESectorContent& sector) {
    return sector.SectorDef ? sector.SectorDef->CapitalSpaceNode.Str() : std::string();
}

/// A page's start index from the path; anything but a whole number from 0 is refused.
int32_t StartIndexOf(const std::string& text) {
    int32_t start = -1;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), start);
    // from_chars stops at the first character that does not fit, so "12x" would pass as 12 if the
    // end were not compared too. Empty or overflowing text sets the error code. "-3" parses and is
    // returned as -3; Candidates refuses it just as it refuses the -1 set here.
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) start = -1;
    return start;
}

// The record goes through its serialised text and back, so the reply has the same field names and
// forms as the serialiser writes.
template <class T>
Json AsJson(const Ref<T>& record) {
    return ParseJson(Serializer::Serialize(record).Str());
}

}  // namespace

namespace {

// A missing member reads as an empty object, so callers can loop over it without a check. The
// result refers into the given JSON or to a static object, which keeps it valid while a loop runs
// over its items.
const Json& MemberOf(const Json& json, const char* key) {
    static const Json none = Json::object();
    const auto found = json.find(key);
    return found == json.end() ? none : *found;
}

Governorships::Offer OfferFromJson(const Json& offer) {
    const int status = offer.at("Status").get<int>();
    // The number is checked before the cast, so a damaged save is refused instead of giving a
    // status that no enumerator has. None serves as the upper bound: a status added after it would
    // be refused here until the bound is moved.
    if (status < 0 || status > static_cast<int>(GovernorshipOfferStatus::None)) {
        throw JsonError("A governorship offer has no known status");
    }
    return {offer.at("ReceivingPlayerId").get<std::string>(), offer.at("OfferingPlayerId").get<std::string>(),
            offer.at("SectorId").get<std::string>(), offer.at("ExpiresAt").get<int64_t>(),
            static_cast<GovernorshipOfferStatus>(status)};
}

// The field names must match those that OfferFromJson reads, as it throws when one is missing. The
// status is saved as its number, so reordering the enum would change the meaning of offers already
// saved.
Json OfferToJson(const Governorships::Offer& offer) {
    return {{"ReceivingPlayerId", offer.ReceivingPlayerId},
            {"OfferingPlayerId", offer.OfferingPlayerId},
            {"SectorId", offer.SectorId},
            {"ExpiresAt", offer.ExpiresAt},
            {"Status", static_cast<int>(offer.Status)}};
}

// The kinds of the entries, by the start of their keys.
constexpr std::string_view SectorEntry = "sector/", PlanetEntry = "planet/", OfferEntry = "offer/";

}  // namespace

// Two layouts are read: one entry per key with a prefix, as SavedEntries and SavedEntry produce,
// and the three whole maps that WriteJson produces. The value is emptied first, so nothing of its
// former state remains, even when the input is refused with an exception.
void ReadJson(const Json& json, Governorships& value) {
    value = {};
    if (!json.is_object()) throw JsonError("The governorships are no object");
    for (const auto& [key, entry] : json.items()) {
        // These are the whole maps, read after this loop. Without this line they would end in the
        // last branch and be refused as an unknown kind.
        if (key == "SectorGovernors" || key == "PlanetGovernors" || key == "Offers") continue;
        if (key.starts_with(SectorEntry)) {
            // The rest of the key after the prefix is the id: "sector/abc" loses 7 characters and
            // becomes "abc".
            value.SectorGovernors[key.substr(SectorEntry.size())] = entry.get<std::string>();
        } else if (key.starts_with(PlanetEntry)) {
            value.PlanetGovernors[key.substr(PlanetEntry.size())] = entry.get<std::string>();
        } else if (key.starts_with(OfferEntry)) {
            value.Offers[key.substr(OfferEntry.size())] = OfferFromJson(entry);
        } else {
            throw JsonError(fmt::format("The governorships hold an entry \"{}\" of no known kind", key));
        }
    }
    // The whole maps are read last, so an id that appears in both layouts keeps the value from the
    // whole map.
    for (const auto& [sector, player] : MemberOf(json, "SectorGovernors").items()) {
        value.SectorGovernors[sector] = player.get<std::string>();
    }
    for (const auto& [planet, player] : MemberOf(json, "PlanetGovernors").items()) {
        value.PlanetGovernors[planet] = player.get<std::string>();
    }
    for (const auto& [planet, offer] : MemberOf(json, "Offers").items()) value.Offers[planet] = OfferFromJson(offer);
}

// The prefixes keep entries apart that share an id: a planet p with a governor and an offer gives
// "planet/p" and "offer/p". A kind of entry added here also needs its branch in SavedEntry and
// ReadJson.
std::vector<std::string> SavedEntries(const Governorships& value) {
    std::vector<std::string> keys;
    for (const auto& [sector, player] : value.SectorGovernors) keys.push_back(std::string(SectorEntry) + sector);
    for (const auto& [planet, player] : value.PlanetGovernors) keys.push_back(std::string(PlanetEntry) + planet);
    for (const auto& [planet, offer] : value.Offers) keys.push_back(std::string(OfferEntry) + planet);
    return keys;
}

// No value means that the key's entry is not in the state, for example because the offer was
// answered and erased, or that the key has no known prefix.
std::optional<Json> SavedEntry(const Governorships& value, const std::string& key) {
    // The return type is spelled out because one branch returns nullptr and the other a pointer,
    // which the compiler could not deduce to one type. The pointer leads into the map and is used
    // at once, before the map can change.
    const auto find = [&](const auto& map, std::string_view kind) -> const auto* {
        const auto found = map.find(key.substr(kind.size()));
        return found == map.end() ? nullptr : &found->second;
    };
    if (key.starts_with(SectorEntry)) {
        if (const auto* player = find(value.SectorGovernors, SectorEntry)) return Json(*player);
    } else if (key.starts_with(PlanetEntry)) {
        if (const auto* player = find(value.PlanetGovernors, PlanetEntry)) return Json(*player);
    } else if (key.starts_with(OfferEntry)) {
        if (const auto* offer = find(value.Offers, OfferEntry)) return OfferToJson(*offer);
    }
    return std::nullopt;
}

// This writes the layout with the three whole maps, which ReadJson accepts too. What the JSON held
// before is replaced.
void WriteJson(Json& json, const Governorships& value) {
    json = Json::object();
    json["SectorGovernors"] = value.SectorGovernors;
    json["PlanetGovernors"] = value.PlanetGovernors;
    Json offers = Json::object();
    for (const auto& [planet, offer] : value.Offers) offers[planet] = OfferToJson(offer);
    json["Offers"] = std::move(offers);
}

// Handlers make a new object for each request, so the governorships live in the world's saved
// extension and not here. The alliance book may be null: orders then change the state as usual but
// send no mail.
GovernanceOrders::GovernanceOrders(LiveWorld& world, const AllianceBook* alliances)
    : m_world(world), m_state(world.SavedExtension<Governorships>("governorships")), m_alliances(alliances) {}

// A destination that is not a sector's governance view gives no value, which lets Snapshot pass
// over it.
std::optional<std::string> GovernanceOrders::SectorOfDestination(const std::string& destination) {
    const auto view = MatchView(SectorEndpoint::SubscribeToSectorGovernanceSummary, destination);
    if (!view) return std::nullopt;
    return view->at("sectorId");
}

// An empty string means that nobody governs the sector.
std::string GovernanceOrders::SectorGovernorOf(const std::string& sectorId) const {
    const auto found = m_state.SectorGovernors.find(sectorId);
    return found == m_state.SectorGovernors.end() ? std::string() : found->second;
}

std::string GovernanceOrders::PlanetGovernorOf(const std::string& planetId) const {
    const auto found = m_state.PlanetGovernors.find(planetId);
    return found == m_state.PlanetGovernors.end() ? std::string() : found->second;
}

// The offer may have lapsed, so its expiry has to be checked before it is treated as open. The
// pointer leads into the saved state and is no longer valid once Reply erases the offer.
const Governorships::Offer* GovernanceOrders::OfferOf(const std::string& planetId) const {
    const auto found = m_state.Offers.find(planetId);
    return found == m_state.Offers.end() ? nullptr : &found->second;
}

// Throws instead of returning null, so the orders can use the sector without a check of their own.
Ref<FTUESectorContent> GovernanceOrders::Sector(const std::string& sectorId) const {
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    if (!sector) throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    return sector;
}

// Nodes do not lead back to their sector here, so the sectors are searched one by one. A node with
// the right id that is no planet is refused like an unknown one.
std::string GovernanceOrders::SectorOfPlanet(const std::string& planetId) const {
    for (const auto& sector : m_world.Galaxy()->Sectors) {
        for (const auto& node : sector->SpaceNodes) {
            if (node->Id.Str() == planetId && node->IsPlanet) return sector->Id.Str();
        }
    }
    throw RefusedOrder(fmt::format("There is no planet \"{}\"", planetId));
}

Bytes GovernanceOrders::Summary(const std::string& sectorId) const {
    const auto sector = Sector(sectorId);
    const int64_t now = m_world.CurrentTime();
    // Players are counted by home node in one pass, rather than once per planet. Homes outside
    // this sector are counted too but not read.
    std::map<std::string, int32_t> residents;
    for (const auto& id : m_world.PlayerIds()) {
        if (const auto player = m_world.FindPlayer(id)) ++residents[player->HomeSpaceNodeId.Str()];
    }
    return FBWriter::ToBytes(
        BuildMessage(2048,
                     [&](auto& fbb) {
                         const auto envelope = Helpers::BuildMessageTemplate(fbb, sector->Id, sector->Template);
                         std::vector<flatbuffers::Offset<Tables::SpaceNodeGovernanceSummary>> planets;
                         for (const auto& node : sector->SpaceNodes) {
                             if (!node->IsPlanet) continue;
                             const std::string id = node->Id.Str();
                             // An offset left at zero leaves the field out of the message, so a
                             // planet whose offer is missing, answered or lapsed shows none. The
                             // governor's field below uses 0 in the same way.
                             flatbuffers::Offset<Tables::GovernorshipPendingOffer> offer;
                             if (const auto found = m_state.Offers.find(id);
                                 found != m_state.Offers.end() && IsOpen(found->second, now)) {
                                 offer = Tables::CreateGovernorshipPendingOffer(
                                     fbb, fbb.CreateString(found->second.ReceivingPlayerId), found->second.ExpiresAt,
                                     Tables::GovernorshipOfferStatusFB::Pending, fbb.CreateString(id),
                                     fbb.CreateString(found->second.OfferingPlayerId), fbb.CreateString(sectorId),
                                     fbb.CreateString(node->Template.Str()), Tables::GovernorshipTypeEnumFB::SpaceNode);
                             }
                             const auto governor = m_state.PlanetGovernors.find(id);
                             const bool governed = governor != m_state.PlanetGovernors.end();
                             // The strings are built as arguments and so are finished before the
                             // summary's table is begun; FlatBuffers does not allow a string to be
                             // created inside an open table. A planet where nobody lives gets a
                             // count of 0, because the lookup adds a missing entry with that
                             // value.
                             planets.push_back(Tables::CreateSpaceNodeGovernanceSummary(
                                 fbb, fbb.CreateString(id), governed ? fbb.CreateString(governor->second) : 0, 0,
                                 fbb.CreateString(node->Template.Str()), residents[id],
                                 fbb.CreateString(node->Faction.Str()), offer));
                         }
                         return Tables::CreateSectorGovernanceSummary(fbb, envelope, fbb.CreateVector(planets));
                     }),
        MessageTypes::SectorGovernanceSummary);
}

std::optional<Bytes> GovernanceOrders::Snapshot(const std::string& destination) const {
    const auto sectorId = SectorOfDestination(destination);
    // Summary throws for an unknown sector, so the sector is looked up first and an unknown one
    // gives no snapshot instead of an error.
    if (!sectorId || !m_world.Galaxy()->GetSector(String(*sectorId))) return std::nullopt;
    return Summary(*sectorId);
}

// Both ids are checked before the first write, so a refused appointment leaves the state as it
// was. The governor is kept twice, in the saved state that the orders check and on the sector that
// the view shows, and both must change together. Planet governors and pending offers stay as they
// are.
void GovernanceOrders::AppointSectorGovernor(const std::string& sectorId, const std::string& playerId) {
    const auto sector = Sector(sectorId);
    if (!m_world.FindPlayer(playerId)) throw RefusedOrder(fmt::format("There is no player \"{}\"", playerId));
    m_state.SectorGovernors[sectorId] = playerId;
    sector->Governor = String(playerId);
    // A new governor may remove the planets' governors for a while; the sector's view shows until when.
    const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->GovernanceSettingsData();
    // Seconds become milliseconds: a setting of 3600 gives a window of 3,600,000. Without settings
    // or with 0 the end is set to 0, and KickPlanetaryGovernor then answers that the time has
    // expired, since the current time is not below 0.
    const int64_t window = settings ? settings->EvictDurationInSeconds * 1000 : 0;
    sector->GovernorEvictEndsAt = window > 0 ? m_world.CurrentTime() + window : 0;
    // The update comes after both fields are set, so that it carries the governor and the end of
    // the window together.
    sector->SendUpdate(m_world);
}

// An unknown sector throws, while the other refusals are outcomes in the result. The checks run in
// order and the first that fails decides, so a player who is not the sector's governor is told so
// even when the planet is wrong as well.
Ref<AppointPlanetaryGovernorResultData> GovernanceOrders::AppointPlanetaryGovernor(
    const std::string& playerId, const std::string& sectorId, const std::string& planetId,
    const std::string& receivingPlayerId) {
    using Outcome = AppointPlanetaryGovernorResultData::AppointOutcomeEnum;
    auto result = Make<AppointPlanetaryGovernorResultData>();
    const auto sector = Sector(sectorId);
    const auto governor = m_state.SectorGovernors.find(sectorId);
    const auto receiver = m_world.FindPlayer(receivingPlayerId);
    const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
    // The planet must be one of this sector's own nodes, or a governor could give away planets of
    // other sectors.
    const bool inSector = node && node->IsPlanet &&
                          std::ranges::any_of(sector->SpaceNodes, [&](const auto& each) { return each == node; });
    const auto offer = m_state.Offers.find(planetId);
    // The order inside the second condition matters: a missing node makes inSector false, and a
    // missing receiver is caught before its faction is read, so neither null is dereferenced. The
    // sector's capital, the governor personally and players of another faction are no valid
    // targets.
    if (governor == m_state.SectorGovernors.end() || governor->second != playerId) {
        result->AppointOutcome = Outcome::NotSectorGovernor;
    } else if (!inSector || node->Template.Str() == CapitalNodeOf(*sector) || !receiver ||
               receivingPlayerId == playerId || receiver->Faction.Str() != sector->Faction.Str()) {
        result->AppointOutcome = Outcome::InvalidOfferTarget;
    } else if (m_state.PlanetGovernors.contains(planetId)) {
        // Because a governed planet takes no new offer, an accepted offer does not displace a
        // sitting governor.
        result->AppointOutcome = Outcome::CannotOfferWithIncumbent;
    } else if (offer != m_state.Offers.end() && IsOpen(offer->second, m_world.CurrentTime())) {
        result->AppointOutcome = Outcome::CannotOfferWithExistingOffer;
    } else {
        // A lapsed offer passes the check above and is overwritten here, so it does not block the
        // planet until its receiver answers.
        const int64_t expiresAt = m_world.CurrentTime() + OfferLifetimeMillis;
        m_state.Offers[planetId] = {receivingPlayerId, playerId, sectorId, expiresAt, GovernorshipOfferStatus::Pending};
        result->AppointOutcome = Outcome::Success;
        if (m_alliances)
            GovernanceMails(*m_alliances, m_world).GovernorshipOffered(receivingPlayerId, planetId, expiresAt);
    }
    return result;
}

// The sector is worked out from the planet and handed back through sectorId before the outcome is
// known, because the caller needs it to push the summary. Removing the governor of a planet that
// has none succeeds and sends no mail. A pending offer for the planet is left alone.
Ref<KickPlanetaryGovernorResultData> GovernanceOrders::KickPlanetaryGovernor(const std::string& playerId,
                                                                             const std::string& planetId,
                                                                             std::string& sectorId) {
    using Outcome = KickPlanetaryGovernorResultData::KickOutcomeEnum;
    auto result = Make<KickPlanetaryGovernorResultData>();
    sectorId = SectorOfPlanet(planetId);
    const auto sector = Sector(sectorId);
    const auto governor = m_state.SectorGovernors.find(sectorId);
    const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
    if (governor == m_state.SectorGovernors.end() || governor->second != playerId) {
        result->KickOutcome = Outcome::NotSectorGovernor;
    } else if (node && node->Template.Str() == CapitalNodeOf(*sector)) {
        // The capital's governor is protected at any time, so this is checked before the window.
        // The capital is recognised by its template, since the definition names the node that way.
        result->KickOutcome = Outcome::CannotKickCapitalPlanetGovernor;
    } else if (m_world.CurrentTime() >= sector->GovernorEvictEndsAt) {
        result->KickOutcome = Outcome::EvictTimerExpired;
    } else {
        // The name is copied before the entry is erased, because the mail still needs its
        // recipient afterwards.
        const std::string removed = PlanetGovernorOf(planetId);
        m_state.PlanetGovernors.erase(planetId);
        if (node) {
            // The node carries its own copy of the governor for the sector's summary, so it is
            // cleared along with the saved state and sent out again.
            node->Governor = String();
            node->SendSpaceNodeSummaryToSector();
        }
        result->KickOutcome = Outcome::Success;
        if (m_alliances && !removed.empty())
            GovernanceMails(*m_alliances, m_world).PlanetGovernorshipLost(removed, planetId);
    }
    return result;
}

Ref<GovernorshipReplyResultData> GovernanceOrders::Reply(const std::string& playerId, const std::string& planetId,
                                                         bool accept, std::string& sectorId) {
    using Status = GovernorshipReplyResultData::GovernorshipReplyStatusEnum;
    const auto offer = m_state.Offers.find(planetId);
    // A planet without an offer and an offer to somebody else give the same error. It is thrown
    // before sectorId is set, so the caller can rely on sectorId after a normal return.
    if (offer == m_state.Offers.end() || offer->second.ReceivingPlayerId != playerId) {
        throw ForeignEntityOrder(fmt::format("There is no offer of \"{}\" to the player", planetId));
    }
    // The sector is copied out now, since the offer may be erased before this method returns.
    sectorId = offer->second.SectorId;
    auto result = Make<GovernorshipReplyResultData>();
    const bool governsSector =
        std::ranges::any_of(m_state.SectorGovernors, [&](const auto& entry) { return entry.second == playerId; });
    // Expiry is checked first, so a lapsed offer is reported as expired whether it is accepted or
    // declined. Governing a sector blocks an acceptance but not a refusal: such a player gets
    // AlreadyHasBetterGovernorship on accepting, the offer stays, and declining it afterwards
    // succeeds.
    if (!IsOpen(offer->second, m_world.CurrentTime())) {
        result->GovernorshipReplyStatus = Status::Expired;
    } else if (accept && governsSector) {
        result->GovernorshipReplyStatus = Status::AlreadyHasBetterGovernorship;
    } else {
        if (accept) {
            m_state.PlanetGovernors[planetId] = playerId;
            // The planet's summary names its governor to everyone in the sector.
            if (const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId))) {
                node->Governor = String(playerId);
                node->SendSpaceNodeSummaryToSector();
            }
            // The mail reads the offering player from the offer, so it has to be sent before the
            // offer is erased below.
            if (m_alliances) {
                GovernanceMails(*m_alliances, m_world)
                    .PlanetGovernorshipReceived(playerId, planetId, offer->second.OfferingPlayerId);
            }
        }
        result->GovernorshipReplyStatus = Status::Success;
    }
    // An answered or lapsed offer is closed either way; a refused acceptance leaves it open to be declined.
    if (result->GovernorshipReplyStatus != Status::AlreadyHasBetterGovernorship) m_state.Offers.erase(offer);
    return result;
}

Ref<LeaderBoardAllianceViewData> GovernanceOrders::Candidates(const std::string& sectorId, int32_t startIndex) const {
    // The start index is used to index the ranking below, so a negative one must not get past this
    // line.
    if (startIndex < 0) throw RefusedOrder("A page starts at 0 or later");
    const auto sector = Sector(sectorId);
    // Each alliance of the sector's faction, with its members; its first member by id leads it here.
    std::map<std::string, std::vector<Ref<FTUEPlayerContent>>> alliances;
    for (const auto& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (player && !player->Alliance.IsNullOrEmpty() && player->Faction == sector->Faction) {
            alliances[player->Alliance.Str()].push_back(player);
        }
    }
    // The map is ordered by id, so it is copied into a vector that can be sorted by size.
    std::vector<std::pair<std::string, std::vector<Ref<FTUEPlayerContent>>>> ranked(alliances.begin(), alliances.end());
    // Larger alliances come first and equal sizes are ordered by id. The id makes the order
    // definite, so that an alliance does not move between pages while the members stay the same.
    std::ranges::sort(ranked, [](const auto& a, const auto& b) {
        return a.second.size() != b.second.size() ? a.second.size() > b.second.size() : a.first < b.first;
    });

    auto page = Make<LeaderBoardAllianceViewData>();
    page->LeaderboardSize = static_cast<int32_t>(ranked.size());
    page->StartIndex = startIndex;
    // The end is exclusive, EndIndex inclusive. If a page held 20 entries, 45 alliances from index
    // 40 would give an end of 45 and an EndIndex of 44. A start beyond the last alliance gives no
    // entries, and without alliances EndIndex is -1.
    const int32_t end = std::min<int32_t>(page->LeaderboardSize, startIndex + CandidatePageSize);
    page->EndIndex = end - 1;
    for (int32_t i = startIndex; i < end; ++i) {
        const auto& [allianceId, members] = ranked[static_cast<size_t>(i)];
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = String(allianceId);
        entry->Score = static_cast<double>(members.size());
        page->Entries.push_back(entry);
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId(String(allianceId)));
        // The first member exists, because an alliance enters the map together with a member. The
        // alliance's name is taken from that player's own record.
        summary->Name = members.front()->AllianceName;
        summary->DisplayName = members.front()->AllianceName;
        summary->LeaderId = RuntimeEntityRef(EntityId(members.front()->Id));
        summary->MemberCount = static_cast<int32_t>(members.size());
        summary->Faction = sector->Faction;
        // The summary lists what the members hold between them, so their ids are gathered for one
        // lookup.
        std::vector<std::string> ids;
        for (const auto& member : members) ids.push_back(member->Id.Str());
        summary->Governorships = GovernorshipsOf(ids);
        page->AllianceSummaries.push_back(summary);
    }
    return page;
}

// The result holds sectors first, then planets, then faction leaderships. Saved sectors and
// planets that the galaxy does not have are passed over instead of failing the whole list.
std::vector<Ref<GovernorshipData>> GovernanceOrders::GovernorshipsOf(const std::vector<std::string>& playerIds) const {
    std::vector<Ref<GovernorshipData>> governorships;
    const auto holds = [&](const std::string& id) { return std::ranges::find(playerIds, id) != playerIds.end(); };
    const auto add = [&](const std::string& governed, GovernorshipTypeEnum type, const std::string& incumbent,
                         const std::string& sectorId, const String& templateName) {
        auto governorship = Make<GovernorshipData>();
        governorship->GovernedEntityId = RuntimeEntityRef(EntityId(String(governed)));
        governorship->GovernorshipType = type;
        governorship->IncumbentPlayerEntityId = RuntimeEntityRef(EntityId(String(incumbent)));
        governorship->ContainingSectorId = RuntimeEntityRef(EntityId(String(sectorId)));
        governorship->GovernedTemplateName = templateName;
        governorships.push_back(governorship);
    };
    for (const auto& [sectorId, player] : m_state.SectorGovernors) {
        const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
        if (sector && holds(player)) add(sectorId, GovernorshipTypeEnum::Sector, player, sectorId, sector->Template);
    }
    for (const auto& [planetId, player] : m_state.PlanetGovernors) {
        const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
        // The node is checked before SectorOfPlanet is called, as that throws when the planet does
        // not exist.
        if (node && holds(player)) {
            add(planetId, GovernorshipTypeEnum::SpaceNode, player, SectorOfPlanet(planetId), node->Template);
        }
    }
    // A faction's leader governs the faction, whose capital sector contains it.
    const auto& galaxy = *m_world.Galaxy();
    for (const auto& [faction, leader] : {std::pair(String(Brask::Faction::Dominion), galaxy.DominionLeader),
                                          std::pair(String(Brask::Faction::Commonwealth), galaxy.CommonwealthLeader)}) {
        if (leader.IsNullOrEmpty() || !holds(leader.Str())) continue;
        const auto configuration =
            TemplatesOf(m_world.Services()).FindData<FactionConfigurationData>(String("factionconfig_") + faction);
        // Without a configuration the capital stays unknown and the governorship is still listed,
        // with an empty containing sector.
        const auto capital = configuration ? galaxy.GetSectorByTemplate(configuration->CapitalSector) : nullptr;
        // Both factions use the galaxy's id as the governed entity, so the template name, such as
        // "factionconfig_" followed by the faction, is what tells them apart.
        add(GalaxyFBBuilder::FTUE_GALAXY_ID, GovernorshipTypeEnum::Faction, leader.Str(),
            capital ? capital->Id.Str() : std::string(), String("factionconfig_") + faction);
    }
    return governorships;
}

// The clock is not consulted: an offer that has lapsed but is still in the record is listed as
// well, with its ExpiresAt for the reader to judge by. An offer for a planet that the galaxy lacks
// gets an empty template name.
std::vector<Ref<GovernorshipPendingOfferData>> GovernanceOrders::OffersTo(
    const std::vector<std::string>& playerIds) const {
    std::vector<Ref<GovernorshipPendingOfferData>> offers;
    for (const auto& [planetId, offer] : m_state.Offers) {
        if (std::ranges::find(playerIds, offer.ReceivingPlayerId) == playerIds.end()) continue;
        const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
        auto data = Make<GovernorshipPendingOfferData>();
        data->ReceivingPlayerId = RuntimeEntityRef(EntityId(String(offer.ReceivingPlayerId)));
        data->ExpiresAt = offer.ExpiresAt;
        data->Status = offer.Status;
        data->GovernedEntityId = RuntimeEntityRef(EntityId(String(planetId)));
        data->OfferingPlayerId = RuntimeEntityRef(EntityId(String(offer.OfferingPlayerId)));
        data->ContainingSectorId = RuntimeEntityRef(EntityId(String(offer.SectorId)));
        data->GovernedTemplateName = node ? node->Template : String();
        data->GovernorshipType = GovernorshipTypeEnum::SpaceNode;
        offers.push_back(data);
    }
    return offers;
}

void GameBackend::MountGovernance(Router& router) {
    // A change of a sector's governance shows on the sector's view and on the views of the alliances concerned: the
    // sector governor's, whose hub counts the open positions, and those of the players named by the planets'
    // governorships and offers, whose hub and badge count what they hold and what they were offered.
    const auto push = [this](const std::string& sectorId) {
        // The summary is built from the saved state at the time of the push, so this has to run
        // after the order. It sends no mail, so no alliance book is passed.
        const Bytes summary = GovernanceOrders(m_live).Summary(sectorId);
        // The length is given explicitly because the summary is binary and may contain zero bytes,
        // at which a plain character string would end.
        m_broker.PushTo(GovernanceOrders::SummaryDestination(sectorId),
                        std::string(reinterpret_cast<const char*>(summary.data()), summary.size()));
    };
    const auto pushAlliances = [this](const std::vector<std::string>& playerIds) {
        // An empty list has no first element to read, so an empty id stands in for it.
        AlliancesOf(playerIds.empty() ? std::string() : playerIds.front()).RepublishAlliancesOf(playerIds);
    };
    AddOrder(router, SectorEndpoint::AppointPlanetaryGovernor,
             [this, push, pushAlliances](Player& player, const Request& request) {
                 const auto& sectorId = request.Parameters.at("sectorId");
                 const auto result =
                     GovernanceOrders(m_live, &m_alliances)
                         .AppointPlanetaryGovernor(player.Id, sectorId, request.Parameters.at("spaceNodeId"),
                                                   request.Parameters.at("receivingAllianceLeaderId"));
                 // The other outcomes change nothing, so there is nothing to push for them.
                 if (result->AppointOutcome == AppointPlanetaryGovernorResultData::AppointOutcomeEnum::Success) {
                     push(sectorId);
                     pushAlliances({player.Id, request.Parameters.at("receivingAllianceLeaderId")});
                 }
                 return AsJson(result);
             });
    AddOrder(router, SectorEndpoint::KickPlanetaryGovernor,
             [this, push, pushAlliances](Player& player, const Request& request) {
                 std::string sectorId;
                 const std::string& planetId = request.Parameters.at("spaceNodeId");
                 GovernanceOrders orders(m_live, &m_alliances);
                 // The governor is read before the order runs, because a successful removal erases
                 // the entry and this player's alliance must still be republished. It is empty
                 // when the planet had none.
                 const std::string governor = orders.PlanetGovernorOf(planetId);
                 const auto result = orders.KickPlanetaryGovernor(player.Id, planetId, sectorId);
                 if (result->KickOutcome == KickPlanetaryGovernorResultData::KickOutcomeEnum::Success) {
                     push(sectorId);
                     pushAlliances({player.Id, governor});
                 }
                 return AsJson(result);
             });
    // Accepting and declining differ in one flag, so both paths share a handler. The flag is
    // captured by value because the handler runs long after this loop has ended.
    for (const auto& [path, accept] :
         {std::pair{"/governorship/accept/{node}", true}, {"/governorship/decline/{node}", false}}) {
        AddOrder(router, "PUT", path, [this, push, pushAlliances, accept](Player& player, const Request& request) {
            std::string sectorId;
            GovernanceOrders orders(m_live, &m_alliances);
            const auto result = orders.Reply(player.Id, request.Parameters.at("node"), accept, sectorId);
            // Unlike the orders above, this pushes whatever the outcome, since an expired reply
            // also removes the offer. Reply has filled in sectorId by now; had it thrown, this
            // line would not be reached.
            push(sectorId);
            pushAlliances({player.Id, orders.SectorGovernorOf(sectorId)});
            return AsJson(result);
        });
    }
    AddForPlayer(router, SectorEndpoint::ListPlanetaryGovernorCandidates, [this](Player&, const Request& request) {
        return AsJson(GovernanceOrders(m_live).Candidates(request.Parameters.at("sectorId"),
                                                          StartIndexOf(request.Parameters.at("startIndex"))));
    });
    // The dev server keeps no coalitions: a coalition's candidates are none.
    AddForPlayer(router, SectorEndpoint::ListPlanetaryGovernorCandidatesFromCoalition,
                 [this](Player&, const Request& request) {
                     // The ordinary candidates are still asked for, so an unknown sector is
                     // refused here as on the other path. The page is then emptied, with the same
                     // size of 0 and EndIndex of -1 that Candidates gives when it finds no
                     // alliance.
                     auto page = GovernanceOrders(m_live).Candidates(request.Parameters.at("sectorId"), 0);
                     page->Entries.clear();
                     page->AllianceSummaries.clear();
                     page->LeaderboardSize = 0;
                     page->EndIndex = -1;
                     return AsJson(page);
                 });
}

}  // namespace Brask::DevServer
