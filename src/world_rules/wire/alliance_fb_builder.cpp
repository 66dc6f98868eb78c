/*
 * Writes the local alliance, its members, fleets and rallies as FlatBuffers tables into a buffer
 * that the caller supplies. BuildAllianceOnSubscribe is the root: it gathers the subscription
 * (summary and details), then the fleet vectors, then one summary per rally, and returns the
 * offset without finishing the buffer. The functions share no state but that buffer, so the order
 * of writing matters: FlatBuffers forbids starting a string, vector or table while another table
 * is open, which is why children are built first and the table builder comes last. The anonymous
 * helpers sort fleets by travel state and add up rally strength.
 */
#include "world_rules/wire/alliance_fb_builder.h"

#include "core/error.h"
#include "schema/messages/alliances_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/rallies_generated.h"
#include "schema/messages/sectors_generated.h"
#include "schema/messages/subscriptions_generated.h"
#include "schema/messages/times_generated.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fleet_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {

// Turns a missing sector into an error that names the node. The result is a plain reference that
// carries no ownership, so the sector must stay alive elsewhere while it is used.
const FTUESectorContent& SectorOf(const FTUESpaceNodeContent& node) {
    const auto sector = node.Sector();
    if (!sector) throw NullReferenceError("The node " + node.Id.Str() + " has no sector");
    return *sector;
}

// The rally owner counts as the alliance's leader. Summary and details both ask here, so they name
// the same leader, also when the galaxy has no rally owner and the fixed fallback is used.
String LeaderId(const FTUEGalaxyContent& galaxy) {
    return galaxy.RallyOwner ? galaxy.RallyOwner->Id : String("");
}

// Keeps the fleets whose having a TravelInfo matches `travelling`, in their original order.
// Calling it once with true and once with false splits a list with no fleet lost or doubled.
// Entries must not be null.
std::vector<Ref<FTUEFleet>> FleetsWhere(const std::vector<Ref<FTUEFleet>>& fleets, bool travelling) {
    std::vector<Ref<FTUEFleet>> chosen;
    for (const auto& fleet : fleets) {
        if (static_cast<bool>(fleet->TravelInfo) == travelling) chosen.push_back(fleet);
    }
    return chosen;
}

// The rally decides this, not the fleet's TravelInfo. Totals and player entries both go through
// here, so they agree on which side a fleet counts.
bool OnTheWay(const FTUERally& rally, const FTUEFleet& fleet) {
    return rally.IsOnTheWay(fleet);
}

// A fleet without strength data counts as 0, so it still appears in its player's list but adds
// nothing to the sums.
double StrengthOf(const FTUEFleet& fleet) {
    return fleet.Strength ? fleet.Strength->Total() : 0.0;
}

/// The totals of the rally's fleets that have arrived, or of those still on the way.
FBBuilderHelpers::Offset<Tables::RallyFleetTotals> BuildFleetTotals(FBBuilderHelpers::FlatBufferBuilder& fbb,
                                                                    const FTUERally& rally, bool onTheWay) {
    // Summing goes into a fresh object, so the strengths that the fleets themselves hold stay
    // unchanged.
    const auto strength = FTUEFleetStrength::CreateNew();
    int32_t fleets = 0;
    std::vector<String> players;
    for (const auto& fleet : rally.Fleets) {
        // Null entries are skipped, and so are fleets of the other half. When none remain, the
        // table is still written, with both counts at 0.
        if (!fleet || OnTheWay(rally, *fleet) != onTheWay) continue;
        ++fleets;
        // Players are counted once however many fleets they bring: fleets owned by A, A and B give
        // a fleet count of 3 and a player count of 2.
        if (!Contains(players, fleet->OwnerId)) players.push_back(fleet->OwnerId);
        if (fleet->Strength) strength->Add(*fleet->Strength);
    }
    // The strength table has to be complete before the totals table below is opened, since
    // FlatBuffers tables cannot be nested while under construction.
    const auto strengthTable = FleetFBBuilder::BuildFleetStrength(fbb, *strength);
    Tables::RallyFleetTotalsBuilder table(fbb);
    table.add_fleet_count(fleets);
    table.add_player_count(static_cast<int32_t>(players.size()));
    table.add_strength(strengthTable);
    return table.Finish();
}

/// Each player of the rally with the fleets they brought, the strongest first (in joining order among equals).
FBBuilderHelpers::VectorOffset<Tables::RallyPlayer> BuildTopPlayers(FBBuilderHelpers::FlatBufferBuilder& fbb,
                                                                    const FTUERally& rally) {
    // Working record for one player, filled while walking the fleets and written out only after
    // sorting. Arrived and OnTheWay are kept apart because the message reports them separately,
    // though the ranking uses their sum.
    struct Entry {
        String PlayerId;
        size_t JoinOrder = 0;
        double Arrived = 0;
        double OnTheWay = 0;
        std::vector<Ref<FTUEFleet>> Fleets;
    };
    std::vector<Entry> entries;
    for (const auto& fleet : rally.Fleets) {
        if (!fleet) continue;
        // A linear search by owner, so a player's second fleet joins the existing entry instead of
        // opening another.
        auto entry = std::ranges::find(entries, fleet->OwnerId, &Entry::PlayerId);
        // The insertion may reallocate the vector, so `entry` takes the returned iterator.
        // JoinOrder is the size before the insertion: 0 for the first player, 1 for the second.
        if (entry == entries.end())
            entry = entries.insert(entries.end(), Entry{.PlayerId = fleet->OwnerId, .JoinOrder = entries.size()});
        (OnTheWay(rally, *fleet) ? entry->OnTheWay : entry->Arrived) += StrengthOf(*fleet);
        entry->Fleets.push_back(fleet);
    }
    // Fleets on the way count as much as arrived ones: a player with 100 arrived and 250 on the
    // way (350) ranks above one with 300 arrived. JoinOrder settles ties because this sort does
    // not keep the order of equals by itself.
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        const double left = a.Arrived + a.OnTheWay, right = b.Arrived + b.OnTheWay;
        return left != right ? left > right : a.JoinOrder < b.JoinOrder;
    });
    return FBBuilderHelpers::BuildVector<Tables::RallyPlayer>(fbb, entries, [&](auto& b, const Entry& entry) {
        // The player's fleet vector, with the tables inside it, is finished before the player
        // table opens further down.
        const auto fleets = FBBuilderHelpers::BuildVector<Tables::RallyFleetInfo>(
            b, entry.Fleets, [&](auto& bb, const Ref<FTUEFleet>& fleet) {
                const auto id = FBBuilderHelpers::CreateRequiredString(bb, fleet->Id);
                Tables::RallyFleetInfoBuilder info(bb);
                info.add_fleet_id(id);
                info.add_strength(StrengthOf(*fleet));
                // An arrived fleet reached the gathering node at no time still to come; one that has not set out yet
                // has no time to tell.
                info.add_arrival_time(OnTheWay(rally, *fleet) && fleet->TravelInfo ? fleet->TravelInfo->GetArrivalTime()
                                                                                   : 0);
                return info.Finish();
            });
        const auto id = FBBuilderHelpers::CreateRequiredString(b, entry.PlayerId);
        Tables::RallyPlayerBuilder player(b);
        player.add_player_id(id);
        player.add_arrived_fleet_strength(entry.Arrived);
        player.add_enroute_fleet_strength(entry.OnTheWay);
        player.add_fleets(fleets);
        return player.Finish();
    });
}

}  // namespace

// Copies the references, not the fleets, into one list. A null list adds nothing, and duplicates
// are not removed: a fleet present in both lists appears twice.
std::vector<Ref<FTUEFleet>> AllianceFBBuilder::GenerateFleetList(const std::vector<Ref<FTUEFleet>>* playerFleets,
                                                                 const std::vector<Ref<FTUEFleet>>* rallyOwnerFleets) {
    std::vector<Ref<FTUEFleet>> fleets;
    if (playerFleets) fleets.insert(fleets.end(), playerFleets->begin(), playerFleets->end());
    if (rallyOwnerFleets) fleets.insert(fleets.end(), rallyOwnerFleets->begin(), rallyOwnerFleets->end());
    return fleets;
}

FBBuilderHelpers::Offset<Tables::AllianceOnSubscribe> AllianceFBBuilder::BuildAllianceOnSubscribe(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy, const FTUEPlayerContent& player) {
    const auto subscription = BuildSubscriptions(fbb, galaxy, player);
    // Borrows the owner's list without copying it; null stands for a galaxy without a rally owner
    // and is handled by each use below.
    const auto* ownerFleets = galaxy.RallyOwner ? &galaxy.RallyOwner->ActiveFleets : nullptr;
    const auto active = GenerateFleetList(&player.ActiveFleets, ownerFleets);
    // Summaries and cargo are built from the same list, so both vectors hold the fleets in the
    // same order.
    const auto fleets = BuildVector<Tables::FleetSummary>(
        fbb, active, [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleet(b, *fleet); });
    const auto cargo = BuildVector<Tables::Cargo>(
        fbb, active, [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleetCargo(b, *fleet); });

    // Each owner's list is filtered before joining, which keeps the player's fleets ahead of the
    // rally owner's here too. With three active fleets of which one travels, the message holds
    // three summaries, three cargo entries, one travel entry and two stationed entries.
    const auto playerTravelling = FleetsWhere(player.ActiveFleets, true);
    const auto ownerTravelling = ownerFleets ? FleetsWhere(*ownerFleets, true) : std::vector<Ref<FTUEFleet>>();
    const auto travelling = GenerateFleetList(&playerTravelling, &ownerTravelling);
    const auto travel = BuildVector<Tables::FleetTravel>(
        fbb, travelling, [](auto& b, const auto& fleet) { return FleetFBBuilder::BuildActiveFleetTravel(b, *fleet); });

    const auto playerStationed = FleetsWhere(player.ActiveFleets, false);
    const auto ownerStationed = ownerFleets ? FleetsWhere(*ownerFleets, false) : std::vector<Ref<FTUEFleet>>();
    const auto stationedFleets = GenerateFleetList(&playerStationed, &ownerStationed);
    const auto stationed = BuildVector<Tables::FleetStationed>(fbb, stationedFleets, [](auto& b, const auto& fleet) {
        return FleetFBBuilder::BuildActiveFleetStationed(b, *fleet);
    });
    const auto rallies = BuildVector<Tables::RallySummary>(
        fbb, galaxy.RallyList, [](auto& b, const auto& rally) { return BuildRally(b, *rally); });

    Tables::AllianceOnSubscribeBuilder table(fbb);
    table.add_subscription(subscription);
    // An empty list leaves its field unset, so the reader finds the field absent instead of a
    // vector of length zero. One check serves summaries and cargo because they come from the same
    // list.
    if (!active.empty()) {
        table.add_active_fleets(fleets);
        table.add_active_fleets_cargo(cargo);
    }
    if (!travelling.empty()) table.add_active_fleets_travel(travel);
    if (!stationedFleets.empty()) table.add_active_fleets_stationed(stationed);
    if (!galaxy.RallyList.empty()) table.add_rallies(rallies);
    return table.Finish();
}

// Wraps summary and details under one envelope keyed by the player's alliance id. The three parts
// are complete before the subscription table opens.
FBBuilderHelpers::Offset<Tables::AllianceSubscription> AllianceFBBuilder::BuildSubscriptions(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy, const FTUEPlayerContent& player) {
    const auto envelope = BuildMessageTemplate(fbb, player.Alliance, "");
    const auto summary = BuildAllianceSummary(fbb, galaxy, player);
    const auto details = BuildAllianceDetails(fbb, galaxy, player);
    Tables::AllianceSubscriptionBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_summary(summary);
    table.add_details(details);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::AllianceSummary> AllianceFBBuilder::BuildAllianceSummary(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy, const FTUEPlayerContent& player) {
    const auto id = CreateRequiredString(fbb, player.Alliance);
    // Written once; the name and the description both point to this one string.
    const auto empty = fbb.CreateString("");
    const auto leader = CreateRequiredString(fbb, LeaderId(galaxy));
    const auto displayName = CreateRequiredString(fbb, player.AllianceName);
    const auto faction = CreateRequiredString(fbb, player.Faction);
    // The home node must also belong to a sector: BuildSpaceNodeLocation throws NullReferenceError
    // for a node without one, and no alliance message is produced.
    const auto home =
        BuildSpaceNodeLocation(fbb, FBBuilderHelpers::Required(player.HomeSpaceNode, "The alliance", "home"));
    Tables::AllianceSummaryBuilder table(fbb);
    table.add_id(id);
    table.add_name(empty);
    table.add_leader_id(leader);
    table.add_description(empty);
    table.add_display_name(displayName);
    table.add_faction(faction);
    table.add_alliance_home(home);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::AllianceDetails> AllianceFBBuilder::BuildAllianceDetails(
    FlatBufferBuilder& fbb, const FTUEGalaxyContent& galaxy, const FTUEPlayerContent& player) {
    const auto id = CreateRequiredString(fbb, player.Alliance);
    const auto leader = CreateRequiredString(fbb, LeaderId(galaxy));
    const auto displayName = CreateRequiredString(fbb, player.AllianceName);
    const auto faction = CreateRequiredString(fbb, player.Faction);
    // Holds borrowed pointers that are needed only until the vector is built. The list has one
    // member, or two when there is a rally owner, and the player comes first.
    std::vector<const FTUEPlayerContent*> members{&player};
    if (galaxy.RallyOwner) members.push_back(galaxy.RallyOwner.Get());
    const auto memberVector = BuildVector<Tables::MemberEntry>(
        fbb, members, [](auto& b, const FTUEPlayerContent* member) { return BuildMemberEntry(b, *member); });
    Tables::AllianceDetailsBuilder table(fbb);
    table.add_id(id);
    table.add_leader_id(leader);
    table.add_display_name(displayName);
    table.add_faction(faction);
    table.add_members(memberVector);
    return table.Finish();
}

// The sector is looked up before anything is written here, so a node without one throws before
// this function touches the buffer.
FBBuilderHelpers::Offset<Tables::SpaceNodeLocation> AllianceFBBuilder::BuildSpaceNodeLocation(
    FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node) {
    const auto sector = CreateRequiredString(fbb, SectorOf(node).Id);
    const auto spaceNode = CreateRequiredString(fbb, node.Id);
    Tables::SpaceNodeLocationBuilder table(fbb);
    table.add_sector(sector);
    table.add_space_node(spaceNode);
    return table.Finish();
}

// Only the id comes from the player; both contributions are fixed at 0.
FBBuilderHelpers::Offset<Tables::MemberEntry> AllianceFBBuilder::BuildMemberEntry(FlatBufferBuilder& fbb,
                                                                                  const FTUEPlayerContent& player) {
    const auto id = CreateRequiredString(fbb, player.Id);
    Tables::MemberEntryBuilder table(fbb);
    table.add_fle_contribution(0);
    table.add_sle_contribution(0);
    table.add_id(id);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::RallySummary> AllianceFBBuilder::BuildRally(FlatBufferBuilder& fbb,
                                                                             const FTUERally& rally) {
    // Both nodes are resolved before any part of the rally is written. They supply only sector and
    // template; the node ids in the message come from the rally's own fields, so those ids must
    // match these nodes.
    const FTUESpaceNodeContent& gathering =
        FBBuilderHelpers::Required(rally.GatheringNode, "The alliance", "rally gathering node");
    const FTUESpaceNodeContent& target =
        FBBuilderHelpers::Required(rally.TargetNode, "The alliance", "rally target node");
    const auto envelope = BuildMessageTemplate(fbb, rally.Id, "");
    const auto player = CreateRequiredString(fbb, rally.OwnerId);
    const auto alliance = CreateRequiredString(fbb, rally.AllianceId);
    const auto gatheringId = CreateRequiredString(fbb, rally.GatheringNodeId);
    const auto gatheringSector = CreateRequiredString(fbb, SectorOf(gathering).Id);
    const auto gatheringTemplate = CreateRequiredString(fbb, gathering.Template);
    const auto targetId = CreateRequiredString(fbb, rally.TargetNodeId);
    const auto targetSector = CreateRequiredString(fbb, SectorOf(target).Id);
    const auto targetTemplate = CreateRequiredString(fbb, target.Template);
    // The spelled-out return type passes each id on by reference; a plain lambda would return a
    // copy.
    const auto fleetIds = BuildStringVector(fbb, rally.FleetIds, [](const String& id) -> const String& { return id; });
    const auto actualDeparture = SectorFBBuilder::BuildNullableLong(fbb, rally.ActualDepartureTime);
    const auto automaticDeparture = SectorFBBuilder::BuildNullableLong(fbb, rally.GetDepartureTime());
    const auto destinationArrival = SectorFBBuilder::BuildNullableLong(fbb, rally.DestinationArrivalTime);
    // Two passes with opposite flags put each non-null fleet into one of the two totals: of five
    // fleets with two on the way, the first table counts three and the second two.
    const auto arrived = BuildFleetTotals(fbb, rally, false);
    const auto onTheWay = BuildFleetTotals(fbb, rally, true);
    // A faction rally lists its players, an alliance rally its fleets: the rally screens read no players of one, and
    // the first session's rallies are all alliance rallies.
    const bool listsPlayers = rally.Type == RallyType::Faction;
    // For other rally types this stays a null offset, and the same flag keeps the field out of the
    // table below.
    const auto topPlayers = listsPlayers ? BuildTopPlayers(fbb, rally) : VectorOffset<Tables::RallyPlayer>();
    Tables::RallySummaryBuilder table(fbb);
    table.add_message_template(envelope);
    table.add_player_id(player);
    table.add_alliance_id(alliance);
    table.add_gathering_node_id(gatheringId);
    table.add_gathering_sector_id(gatheringSector);
    table.add_gathering_node_template(gatheringTemplate);
    table.add_destination_node_id(targetId);
    table.add_destination_sector_id(targetSector);
    table.add_destination_node_template(targetTemplate);
    table.add_max_slot_count(FTUERally::MAX_SLOTS);
    // The casts carry the bare number across, so the game's enums and the schema's must keep equal
    // values for equal meanings; changing one side alone would send a wrong phase or type without
    // an error.
    table.add_phase(static_cast<Tables::RallyPhaseFB>(rally.CurrentPhase));
    table.add_rally_type(static_cast<Tables::RallyTypeFB>(rally.Type));
    table.add_fleet_ids(fleetIds);
    table.add_arrived_fleets_info(arrived);
    table.add_enroute_fleets_info(onTheWay);
    if (listsPlayers) table.add_top_players(topPlayers);
    table.add_actual_departure_time(actualDeparture);
    table.add_automatic_departure_time(automaticDeparture);
    table.add_destination_arrival_time(destinationArrival);
    return table.Finish();
}

}  // namespace Brask
