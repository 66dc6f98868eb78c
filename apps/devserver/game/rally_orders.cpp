/*
 * Runs rallies, in which fleets of several players gather at one node and then strike another
 * together. A player's order builds a `RallyOrders` for that player, checks the request, changes
 * the rally and its fleets, and answers with an outcome, or throws when the player, fleet or rally
 * does not exist. Beside the orders, `StepAll` moves the rallies on with the world's time: it
 * launches those that are due, marks those that have arrived, and removes those whose fight is
 * over. Both paths tell players through `Publish`, which queues the rally's whole state to its
 * audience, or through `Remove`, which takes it off their views. Fleets that had not reached the
 * gathering node at launch are kept in a saved map until they arrive or turn away. The last part
 * binds the orders to their routes.
 */
#include "devserver/game/rally_orders.h"

#include <charconv>
#include <map>
#include <set>

#include "components/definitions/items.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "devserver/game/views.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/subscriptions_generated.h"
#include "server_api/endpoints/faction_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/rally_endpoint.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/alliance_fb_builder.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/fleet_fb_builder.h"

namespace Brask::DevServer {
namespace {

// Sets nothing but the outcome, which is enough for a refusal. `Open` adds the rally's id to the
// result afterwards.
template <class Result>
Ref<Result> Outcome(RallyOperationOutcome outcome) {
    auto result = Make<Result>();
    result->Outcome = outcome;
    return result;
}

// The empty and null checks come before the comparison because a leader without an alliance opens
// a rally of no alliance: two ids that name nothing must not make allies of two players.
bool InAllianceOf(const FTUEPlayerContent& player, const FTUERally& rally) {
    return !rally.AllianceId.IsNullOrEmpty() && !player.Alliance.IsNull() && player.Alliance == rally.AllianceId;
}

/// The faction whose players may join the rally: its leader's when it was opened (or now, for a rally saved before
/// rallies kept it).
std::string FactionOf(LiveWorld& world, const FTUERally& rally) {
    if (!rally.Faction.IsNullOrEmpty()) return rally.Faction.Str();
    const auto leader = world.FindPlayer(rally.OwnerId.Str());
    return leader ? leader->Faction.Str() : std::string();
}

/// Who hears of a rally: its leader and each player with a fleet in it; besides, every player of its faction for a
/// faction rally, and the members of its alliance, who may join it, and its gathering sector for an alliance rally.
std::vector<String> Audience(LiveWorld& world, const FTUERally& rally) {
    // The list mixes player ids with, for an alliance rally, one sector id; `Queue` takes either
    // as a destination. The `Contains` checks keep a player who qualifies in several ways, say as
    // leader and as fleet owner, from being sent the same messages twice.
    std::vector<String> audience{rally.OwnerId};
    for (const auto& fleet : rally.Fleets) {
        if (fleet && !Contains(audience, fleet->OwnerId)) audience.push_back(fleet->OwnerId);
    }
    if (rally.Type == RallyType::Faction) {
        const std::string faction = FactionOf(world, rally);
        for (const auto& id : world.PlayerIds()) {
            const auto player = world.FindPlayer(id);
            if (player && player->Faction.Str() == faction && !Contains(audience, player->Id)) {
                audience.push_back(player->Id);
            }
        }
    } else {
        for (const auto& id : world.PlayerIds()) {
            const auto player = world.FindPlayer(id);
            if (player && InAllianceOf(*player, rally) && !Contains(audience, player->Id))
                audience.push_back(player->Id);
        }
        if (rally.GatheringNode && rally.GatheringNode->Sector()) audience.push_back(rally.GatheringNode->Sector()->Id);
    }
    return audience;
}

/// How many of each gathering rally's fleets were still on their way to it when the rally was last told, by rally id:
/// once one of them gets there, its screens count it among the gathered.
struct FleetsShownOnTheWay {
    // Written by `Publish`, compared by `StepAll` and erased by `Remove`. A gathering rally
    // without an entry counts as changed, so the next step publishes it and thereby fills the
    // entry in.
    std::map<std::string, size_t> ByRally;
};

size_t FleetsOnTheWay(const FTUERally& rally) {
    return static_cast<size_t>(std::ranges::count_if(
        rally.Fleets, [&](const Ref<FTUEFleet>& fleet) { return fleet && rally.IsOnTheWay(*fleet); }));
}

/// Takes the rally out of the galaxy and off the views of those who heard of it.
void Remove(LiveWorld& world, const Ref<FTUERally>& rally, const std::vector<String>& audience) {
    // The rally's id is still read after the galaxy has dropped it, so the caller must hold a
    // reference of its own rather than pass an element of `RallyList`. The audience comes from the
    // caller too, worked out while the rally still stood.
    world.Galaxy()->RemoveRally(rally);
    world.Extension<FleetsShownOnTheWay>().ByRally.erase(rally->Id.Str());
    for (const auto& destination : audience) {
        world.Queue(destination,
                    BuildMessage(128, [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, rally->Id); }),
                    MessageTypes::DeleteMessage);
    }
}

/// The rally as its mail names it: its leader, and where it gathered and was to strike.
Json RallyMailRecord(LiveWorld& world, const String& leaderId, const Ref<FTUESpaceNodeContent>& gathering,
                     const Ref<FTUESpaceNodeContent>& destination) {
    Json record;
    // Writes four keys for one place: "gathering_node" and "gathering_sector" give
    // `gathering_node_template`, `gathering_node_id`, `gathering_sector_template` and
    // `gathering_sector_id`. A missing node or sector leaves empty texts, so the record has the
    // same keys either way.
    const auto place = [&](const char* node, const char* sector, const Ref<FTUESpaceNodeContent>& at) {
        const auto inSector = at ? at->Sector() : nullptr;
        record[std::string(node) + "_template"] = at ? at->Template.Str() : "";
        record[std::string(node) + "_id"] = at ? at->Id.Str() : "";
        record[std::string(sector) + "_template"] = inSector ? inSector->Template.Str() : "";
        record[std::string(sector) + "_id"] = inSector ? inSector->Id.Str() : "";
    };
    const auto leader = world.FindPlayer(leaderId.Str());
    record["player_name"] = leader ? leader->DisplayName.Str() : "";
    record["player_id"] = leaderId.Str();
    place("gathering_node", "gathering_sector", gathering);
    place("destination_space_node", "destination_sector", destination);
    return record;
}

/// The fleets that rallies left behind, by fleet id.
Map<String, Ref<LateRallyFleet>>& LateFleets(LiveWorld& world) {
    // `LeaveLateFleetsBehind` fills this map and `TellOfLateArrivals` empties it. The world finds
    // it by this name, so the name must stay the same for saved entries to be found again.
    return world.SavedExtension<Map<String, Ref<LateRallyFleet>>>("late_rally_fleets");
}

/// Whether the fleet is at the node and goes nowhere.
bool SettledAt(const FTUEFleet& fleet, const Ref<FTUESpaceNodeContent>& node) {
    // Being stationed at the node is not enough: a fleet with orders still queued, or with travel
    // under way, is about to be elsewhere. A null node settles nobody.
    return node && fleet.StationedLocation() == node && fleet.MoveOrders.empty() && !fleet.TravelInfo &&
           fleet.Activity != FleetActivity::Moving;
}

/// Sends the rally's fleets on to its destination. The strike is the rally's, not an order of a fleet's owner, so a
/// fleet that was sent to come home after its task still comes home once the strike is over, as a fleet sent alone
/// does after its fight; the move that the launch gives each fleet would otherwise cancel its return trip.
void LaunchKeepingReturnTrips(FTUERally& rally) {
    // The flags are read before `LaunchRally` overwrites them, and paired with the fleets
    // themselves rather than with positions, so that restoring them does not depend on the rally's
    // list keeping its order.
    std::vector<std::pair<Ref<FTUEFleet>, bool>> returnTrips;
    for (const auto& fleet : rally.Fleets) {
        if (fleet) returnTrips.emplace_back(fleet, fleet->AutoReturn);
    }
    rally.LaunchRally();
    for (const auto& [fleet, autoReturn] : returnTrips) fleet->AutoReturn = autoReturn;
}

}  // namespace

void RallyOrders::ReadSaved(LiveWorld& world) {
    // The map is not needed here, so the reference is dropped: asking for it by its type and name
    // is the whole purpose of the call.
    LateFleets(world);
}

void LateRallyFleet::Describe(Fields<LateRallyFleet>& fields) {
    // A member added to the record has to be listed here as well, or it is not saved with the
    // rest. The fleet's own id is missing because it is the key of the map that holds the record.
    fields.Add("OwnerId", &LateRallyFleet::OwnerId)
        .Add("LeaderId", &LateRallyFleet::LeaderId)
        .Add("GatheringNodeId", &LateRallyFleet::GatheringNodeId)
        .Add("DestinationNodeId", &LateRallyFleet::DestinationNodeId);
}

// The player and host are looked up once, and a missing one stops the construction, so the other
// methods use `m_player` and `m_host` without checking them. Members are initialized in the order
// of their declaration, so `m_playerId` must stay declared before the two that are found by it.
RallyOrders::RallyOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player || !m_host) throw RefusedOrder("The player has no place in the galaxy");
}

// Finds the fleet first and checks its owner second, with a different exception for each failure,
// so an order for a foreign fleet can be told from one for a fleet that does not exist. The result
// is not null.
Ref<FTUEFleet> RallyOrders::OwnFleet(const std::string& fleetId) const {
    const auto fleet = m_world.Galaxy()->GetFleet(String(fleetId));
    if (!fleet) throw RefusedOrder(fmt::format("There is no fleet \"{}\"", fleetId));
    if (fleet->OwnerId != m_player->Id) throw ForeignEntityOrder(fmt::format("The fleet \"{}\" is not yours", fleetId));
    return fleet;
}

// Checks only that the rally exists. Whether the player leads it, and whether its phase fits the
// order, is for the caller to check.
Ref<FTUERally> RallyOrders::Rally(const std::string& rallyId) const {
    const auto rally = m_world.Galaxy()->GetRally(String(rallyId));
    if (!rally) throw RefusedOrder(fmt::format("There is no rally \"{}\"", rallyId));
    return rally;
}

// Returns the first stack with at least one item whose definition is a consumable that opens a
// faction rally, or null when there is none. Nothing is spent here: `Open` takes the item once the
// rally stands, so a refusal in between costs the player nothing.
Ref<FTUEItemStack> RallyOrders::FactionRallyItem() const {
    if (!m_player->Inventory) return nullptr;
    const auto& templates = TemplatesOf(m_world.Services());
    for (const auto& stack : m_player->Inventory->Items) {
        if (!stack || stack->Count < 1) continue;
        const auto item = templates.FindData<ItemDefinitionData>(stack->Template);
        const auto consumable = item ? item->Consumable : nullptr;
        if (consumable && consumable->Function && consumable->Function->Type == FunctionalConsumableType::FactionRally)
            return stack;
    }
    return nullptr;
}

// The first rule broken gives the answer: a player of another faction hears `NotInFaction` even
// when the rally is also full. The phase and the state of the fleet are left to the callers.
std::optional<RallyOperationOutcome> RallyOrders::RefusalToJoin(const FTUERally& rally) const {
    if (m_player->Faction.Str() != FactionOf(m_world, rally)) return RallyOperationOutcome::NotInFaction;
    if (rally.Type == RallyType::Alliance && m_player->Alliance.Str() != rally.AllianceId.Str())
        return RallyOperationOutcome::NotInAlliance;
    // A rally that holds `MAX_SLOTS` fleets already takes no more, hence `>=`. The count is of
    // `FleetIds`, which `KeepOnly` rebuilds when fleets drop out, so their slots become free
    // again.
    if (rally.FleetIds.size() >= static_cast<size_t>(FTUERally::MAX_SLOTS)) return RallyOperationOutcome::GeneralError;
    return std::nullopt;
}

// Takes a rally through at most one branch in a step, so the order of the tests matters: arrival
// is looked at before the end of the fight, and a due launch before the upkeep of a gathering
// rally.
void RallyOrders::StepAll(LiveWorld& world, Mailboxes& mailboxes) {
    if (!world.Galaxy()) return;
    // Comes before the rallies are stepped, so a fleet left behind in this step is first looked at
    // in the next one.
    TellOfLateArrivals(world, mailboxes);
    const int64_t now = world.CurrentTime();
    // Walks a copy of the list, because `Remove` takes rallies out of the galaxy's own list during
    // the loop. The copy also keeps a removed rally alive until the loop is done.
    for (const auto& rally : std::vector(world.Galaxy()->RallyList)) {
        if (!rally) continue;
        if (rally->FleetsHaveArrived()) {
            // Its fleets are their players' own again.
            rally->Arrive();
            Publish(world, *rally);
        } else if (rally->CurrentPhase == RallyPhase::Arrived) {
            // Its fight over, the rally is done.
            const bool fighting = std::ranges::any_of(rally->Fleets, [&](const Ref<FTUEFleet>& fleet) {
                // A fleet that is gone from the galaxy does not hold the rally open, even if its
                // last activity was combat: the rally's list may still refer to it.
                return fleet && world.Galaxy()->GetFleet(fleet->Id) && fleet->Activity == FleetActivity::Combat;
            });
            // Reached one step after `Arrive` at the earliest, as the branches exclude each other.
            // A rally whose fleets find nothing to fight is therefore removed in the step after
            // its arrival.
            if (!fighting) Remove(world, rally, Audience(world, *rally));
        } else if (rally->IsDue(now)) {
            // The late fleets must go first: the launch sends on whatever fleets the rally still
            // lists, and would turn those under way to the gathering node towards the destination.
            // `Launch` keeps the same order.
            LeaveLateFleetsBehind(world, *rally);
            LaunchKeepingReturnTrips(*rally);
            Publish(world, *rally);
        } else if (rally->CurrentPhase == RallyPhase::Gathering) {
            // A fleet got to the gathering node, or left the galaxy (called home and landed): its screens count it
            // among the gathered, or no more.
            const bool gone = ForgetGoneFleets(world, *rally);
            // Publishes only on a change, not in each step. With three fleets of which one is
            // under way, the entry is 1; when that fleet gets there the count is 0, which differs,
            // so the rally is published and the entry becomes 0. The next step finds 0 and 0 and
            // sends nothing.
            const auto shown = world.Extension<FleetsShownOnTheWay>().ByRally.find(rally->Id.Str());
            if (gone || shown == world.Extension<FleetsShownOnTheWay>().ByRally.end() ||
                shown->second != FleetsOnTheWay(*rally))
                Publish(world, *rally);
        } else if (rally->UpdateDestinationArrivalTime()) {
            // Its fleets have set out for the destination: the screens count down to their arrival.
            Publish(world, *rally);
        }
    }
}

void RallyOrders::LeaveLateFleetsBehind(LiveWorld& world, FTUERally& rally) {
    // Taken while the late fleets are still in the rally, since their owners may belong to the
    // audience only through them. `KeepOnly` needs this earlier list to know whose view loses the
    // rally.
    const auto audience = Audience(world, rally);
    auto& late = LateFleets(world);
    std::vector<Ref<FTUEFleet>> kept;
    for (const auto& fleet : rally.Fleets) {
        // A fleet that fights on the way goes with the rally's own rules.
        if (!fleet || SettledAt(*fleet, rally.GatheringNode) || fleet->Activity == FleetActivity::Combat ||
            !world.Galaxy()->GetFleet(fleet->Id)) {
            // A null fleet, or one gone from the galaxy, stays in the list here: it has no journey
            // to finish, so a late record for it would have no use.
            kept.push_back(fleet);
            continue;
        }
        // It goes on to the gathering node, a fleet of its owner's own again.
        fleet->IsRallyFleet = false;
        // With the rally flag and id cleared, the fleet can open or join another rally. Its move
        // orders are left alone, which is why it still travels on to the gathering node.
        fleet->RallyId = String("");
        // Keeps ids instead of references, since the rally may be long gone when the fleet
        // arrives. `TellOfLateArrivals` looks the nodes and the leader up again for the mail.
        auto record = Make<LateRallyFleet>();
        record->OwnerId = fleet->OwnerId;
        record->LeaderId = rally.OwnerId;
        record->GatheringNodeId = rally.GatheringNodeId;
        record->DestinationNodeId = rally.TargetNodeId;
        late.Set(fleet->Id, record);
        world.Queue(fleet->OwnerId,
                    BuildMessage(1024, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, *fleet); }),
                    MessageTypes::FleetSummary);
    }
    KeepOnly(world, rally, kept, audience);
}

// Drops null fleets and those the galaxy no longer has, and returns whether there were some. It
// does not publish the shorter list: a caller that gets true has to do so.
bool RallyOrders::ForgetGoneFleets(LiveWorld& world, FTUERally& rally) {
    std::vector<Ref<FTUEFleet>> kept;
    for (const auto& fleet : rally.Fleets) {
        if (fleet && world.Galaxy()->GetFleet(fleet->Id)) kept.push_back(fleet);
    }
    if (kept.size() == rally.Fleets.size()) return false;
    // The audience is worked out before `KeepOnly` shortens the list, so it still includes the
    // owners of the fleets that are gone.
    KeepOnly(world, rally, kept, Audience(world, rally));
    return true;
}

// `kept` must be a selection from the rally's own fleets: only the sizes are compared, so another
// list of equal length would be taken for no change. `audience` must date from before the change.
// The rally's remaining audience is told by the caller's `Publish`.
void RallyOrders::KeepOnly(LiveWorld& world, FTUERally& rally, const std::vector<Ref<FTUEFleet>>& kept,
                           const std::vector<String>& audience) {
    if (kept.size() == rally.Fleets.size()) return;
    rally.Fleets = kept;
    // Rebuilt together with `Fleets`, because the joining rules count and search the ids. A null
    // fleet has no id to add, so the ids can be fewer than the entries in `Fleets`.
    rally.FleetIds.clear();
    for (const auto& fleet : kept) {
        if (fleet) rally.FleetIds.push_back(fleet->Id);
    }
    // Those who took part only by a fleet that left it no longer see the rally.
    const auto still = Audience(world, rally);
    // Say B brought a fleet to A's alliance rally and has since left the alliance. Without that
    // fleet the audience shrinks from A, B and the sector to A and the sector, so B alone is sent
    // the deletion. Had B a second fleet in the rally, B would stay.
    for (const auto& destination : audience) {
        if (Contains(still, destination)) continue;
        world.Queue(destination,
                    BuildMessage(128, [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, rally.Id); }),
                    MessageTypes::DeleteMessage);
    }
}

// Settles each record in one of three ways: a fleet that has arrived earns its owner a mail and is
// forgotten, one that is gone or turned away is forgotten silently, and one still under way or
// fighting waits for a later step. The galaxy must exist, which `StepAll` checks before the call.
void RallyOrders::TellOfLateArrivals(LiveWorld& world, Mailboxes& mailboxes) {
    auto& late = LateFleets(world);
    if (late.Count() == 0) return;
    const auto galaxy = world.Galaxy();
    // Collected first and removed after the loop, as removing an entry while walking the map would
    // disturb the iteration.
    std::vector<String> done;
    for (const auto& [fleetId, record] : late) {
        const auto fleet = galaxy->GetFleet(fleetId);
        const auto gathering = record ? galaxy->GetSpaceNode(record->GatheringNodeId) : nullptr;
        if (!fleet || !gathering) {
            done.push_back(fleetId);
            continue;
        }
        // Only the last order counts: a fleet that goes by way of another node to the gathering
        // node is still on its way, while one that goes on from the gathering node to somewhere
        // else is not.
        const bool onItsWay = !fleet->MoveOrders.empty() && fleet->MoveOrders.back()->Destination() == gathering;
        if (SettledAt(*fleet, gathering)) {
            const int64_t now = world.CurrentTime();
            Mail mail;
            mail.Type = RallyLateArrivalMailType;
            mail.CreatedAt = now;
            // The mail expires after 14 days, which is 1,209,600,000 milliseconds.
            mail.ExpiresAt = WrappingAdd(now, int64_t{14} * 24 * 3600 * 1000);
            mail.Content["RallyMail"] =
                RallyMailRecord(world, record->LeaderId, gathering, galaxy->GetSpaceNode(record->DestinationNodeId));
            mailboxes.Send(record->OwnerId.Str(), std::move(mail));
            done.push_back(fleetId);
        } else if (!onItsWay && fleet->Activity != FleetActivity::Combat) {
            // Its owner sent it elsewhere, or it stopped short: it never arrives late.
            done.push_back(fleetId);
        }
    }
    for (const auto& fleetId : done) late.Remove(fleetId);
}

// Gives the rallies for the player's own view, and nothing for another view or for a player
// without a matching rally. The messages and their types are two parallel lists, so each message
// has to be pushed together with its type.
Bytes RallyOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    const auto player = world.FindPlayer(playerId);
    if (!player || !IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId) || !world.Galaxy()) return {};
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& rally : world.Galaxy()->RallyList) {
        if (!rally) continue;
        // A faction rally appears here only for its leader and for those with a fleet in it; the
        // rest of the faction gets it from `FactionSnapshot`, on the faction's view.
        const bool concerns =
            rally->OwnerId == player->Id || (rally->Type == RallyType::Alliance && InAllianceOf(*player, *rally)) ||
            std::ranges::any_of(rally->Fleets, [&](const auto& f) { return f && f->OwnerId == player->Id; });
        if (!concerns) continue;
        Describe(world, *rally, [&](FinishedBuffer message, MessageTypes type) {
            bytes.push_back(std::move(message));
            types.push_back(type);
        });
    }
    return bytes.empty() ? Bytes() : FBWriter::ToBytes(bytes, types);
}

// Answers with no value when the destination is not a faction's view or names a faction other than
// the player's. A faction without rallies still gets a snapshot, whose list is empty.
std::optional<Bytes> RallyOrders::FactionSnapshot(LiveWorld& world, const std::string& playerId,
                                                  const std::string& destination) {
    const auto view = MatchView(FactionEndpoint::SubscribeToFaction, destination);
    if (!view) return std::nullopt;
    const auto player = world.FindPlayer(playerId);
    const std::string& faction = view->at("faction");
    if (!player || player->Faction.Str() != faction) return std::nullopt;
    std::vector<Ref<FTUERally>> rallies;
    for (const auto& rally : world.Galaxy()->RallyList) {
        if (rally && rally->Type == RallyType::Faction && FactionOf(world, *rally) == faction) rallies.push_back(rally);
    }
    MessageBuffers bytes;
    MessageTypeList types;
    bytes.push_back(BuildMessage(1024, [&](auto& fbb) {
        // The vector of rallies is finished before the table is begun: FlatBuffers does not allow
        // another vector or table to be built while a table is open.
        const auto list = FBBuilderHelpers::BuildVector<Generated::FlatBufferData::RallySummary>(
            fbb, rallies,
            [](auto& b, const Ref<FTUERally>& rally) { return AllianceFBBuilder::BuildRally(b, *rally); });
        Generated::FlatBufferData::FactionOnSubscribeBuilder table(fbb);
        table.add_faction_rallies(list);
        return table.Finish();
    }));
    types.push_back(MessageTypes::FactionOnSubscribe);
    // Whoever sees a rally sees what each of its fleets brings, as `Publish` tells them of it later: a player of the
    // faction whose client holds none of its fleets would otherwise count no ships beside its strength.
    for (const auto& rally : rallies) {
        for (const auto& fleet : rally->Fleets) {
            if (!fleet) continue;
            DescribeFleet(world, *fleet, [&](FinishedBuffer message, MessageTypes type) {
                bytes.push_back(std::move(message));
                types.push_back(type);
            });
        }
    }
    return FBWriter::ToBytes(bytes, types);
}

void RallyOrders::Publish(LiveWorld& world, const FTUERally& rally) {
    // Records what the audience is about to be shown, so that the next `StepAll` does not publish
    // the same count again.
    world.Extension<FleetsShownOnTheWay>().ByRally[rally.Id.Str()] = FleetsOnTheWay(rally);
    // The messages are built anew for each destination, because `Queue` takes a finished buffer
    // over by move and it cannot be queued twice. They carry the full state, not a difference from
    // the last one.
    for (const auto& destination : Audience(world, rally)) {
        Describe(world, rally, [&](FinishedBuffer message, MessageTypes type) {
            world.Queue(destination, std::move(message), type);
        });
    }
}

// Hands each message to `add` instead of sending it, so the same description serves `Publish`,
// which queues it, and `Snapshot`, which collects it. The rally comes first, then its fleets.
void RallyOrders::Describe(LiveWorld& world, const FTUERally& rally,
                           const std::function<void(FinishedBuffer, MessageTypes)>& add) {
    add(BuildMessage(512, [&](auto& fbb) { return AllianceFBBuilder::BuildRally(fbb, rally); }),
        MessageTypes::RallySummary);
    // Whoever sees the rally sees what each of its fleets brings.
    for (const auto& fleet : rally.Fleets) {
        if (fleet) DescribeFleet(world, *fleet, add);
    }
}

void RallyOrders::DescribeFleet(LiveWorld& world, const FTUEFleet& fleet,
                                const std::function<void(FinishedBuffer, MessageTypes)>& add) {
    add(BuildMessage(1024, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, fleet); }),
        MessageTypes::FleetSummary);
    add(BuildMessage(1024, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetUnit(fbb, fleet); }),
        MessageTypes::FleetUnitStacks);
    const auto owner = world.FindPlayer(fleet.OwnerId.Str());
    // A fleet whose owner or commander cannot be found is still described by its summary and its
    // units; only the commander's message is left out.
    if (const auto commander = owner ? owner->GetCommanderWithId(fleet.CommanderId) : nullptr) {
        add(BuildMessage(1024, [&](auto& fbb) { return CommanderFBBuilder::BuildCommander(fbb, *commander); }),
            MessageTypes::CommanderSummary);
    }
}

// Makes its checks before changing anything, so a refused order leaves the fleet, the inventory
// and the galaxy as they were. An alliance rally needs no item.
Ref<RallyCreateResultData> RallyOrders::Create(const std::string& fleetId, const std::string& destinationNodeId,
                                               RallyType type) {
    const auto fleet = OwnFleet(fleetId);
    const auto destination = m_world.Galaxy()->GetSpaceNode(String(destinationNodeId));
    if (!destination || FleetOrders::IsClosedTo(*destination, m_player->Faction))
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidDestination);
    // A fleet that the client may send opens a rally where it is stationed: one at rest, or one that mines there,
    // which stops to gather. One under way or fighting may not.
    const auto gathering = fleet->StationedLocation();
    const bool settled = fleet->Activity == FleetActivity::Idle || fleet->Activity == FleetActivity::Mining;
    if (!gathering || !settled || fleet->IsRallyFleet) {
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidFleet);
    }
    // A rally has to travel: with the fleet already at the destination there would be no way
    // between gathering and strike.
    if (gathering == destination) return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidDestination);
    const auto item = type == RallyType::Faction ? FactionRallyItem() : nullptr;
    if (type == RallyType::Faction && !item)
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::FactionRallyConsumableError);
    // `Open` comes before the mining stops, so that the fleet already belongs to the rally by then
    // and does not set out on its return trip.
    auto result = Open(fleet, *gathering, *destination, type, item);
    // Its load stays aboard; its return trip waits for the rally's strike.
    if (fleet->Activity == FleetActivity::Mining) fleet->StopMining(false);
    return result;
}

Ref<RallyCreateResultData> RallyOrders::CreateWithNewFleet(const std::string& destinationNodeId, RallyType type,
                                                           const FleetCreateParamsData& params) {
    // The new fleet forms at home, where the rally gathers.
    const auto home = m_player->HomeSpaceNode;
    const auto destination = m_world.Galaxy()->GetSpaceNode(String(destinationNodeId));
    // Whatever can be refused here is refused before `Launch` below: a refusal after it would
    // leave the player with a new fleet and no rally.
    if (!destination || !home || home == destination || FleetOrders::IsClosedTo(*destination, m_player->Faction))
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::InvalidDestination);
    const auto item = type == RallyType::Faction ? FactionRallyItem() : nullptr;
    if (type == RallyType::Faction && !item)
        return Outcome<RallyCreateResultData>(RallyOperationOutcome::FactionRallyConsumableError);
    // The new fleet's target is the home node itself, so it is already where the rally gathers. It
    // is then fetched by the id in the answer, which goes through the same ownership check as a
    // fleet named by a client.
    const auto launched = FleetOrders(m_world, m_playerId).Launch(home->Id.Str(), params);
    return Open(OwnFleet(launched->FleetId.ToString().Str()), *home, *destination, type, item);
}

// The common end of both ways to create a rally; it checks nothing itself, so the callers must
// have vetted the fleet, nodes and type. `item` is null for an alliance rally, and then nothing is
// spent.
Ref<RallyCreateResultData> RallyOrders::Open(const Ref<FTUEFleet>& fleet, const FTUESpaceNodeContent& gathering,
                                             const FTUESpaceNodeContent& destination, RallyType type,
                                             const Ref<FTUEItemStack>& item) {
    auto rally = Make<FTUERally>();
    rally->Id = NewGuid();
    rally->OwnerId = m_player->Id;
    // A player without an alliance leads a rally of no alliance.
    rally->AllianceId = m_player->Alliance.IsNull() ? String("") : m_player->Alliance;
    rally->Type = type;
    // Kept with the rally so that `FactionOf` gives the same answer even if the leader's faction
    // changes later.
    rally->Faction = m_player->Faction;
    rally->DepartureTime = WrappingAdd(m_world.CurrentTime(), FTUERally::DEPARTURE_DELAY_MS);
    // Only the ids of the nodes are set here. They have to be in place before
    // `SetupUnsavedReferences`, which provides the node references that `Audience` and `Join`
    // read.
    rally->GatheringNodeId = gathering.Id;
    rally->TargetNodeId = destination.Id;
    // The rally runs on the world, which has no alliance views: the rally tells its own audience (`Publish`).
    rally->SetupUnsavedReferences(m_world);
    m_world.Galaxy()->AddRally(rally);
    fleet->IsRallyFleet = true;
    rally->AddFleet(fleet);
    // A faction rally costs one faction rally item, spent only once the rally is opened.
    if (item) m_player->Inventory->RemoveItemForPlayer(item->Template, 1, *m_host);
    Publish(m_world, *rally);
    auto result = Outcome<RallyCreateResultData>(RallyOperationOutcome::Success);
    result->RallyId = RuntimeEntityRef(EntityId(rally->Id));
    return result;
}

Ref<RallyJoinResultData> RallyOrders::Join(const std::string& rallyId, const std::string& fleetId) {
    const auto rally = Rally(rallyId);
    const auto fleet = OwnFleet(fleetId);
    // Once the rally has left, a fleet sent to the gathering node would come too late to strike
    // with it, so the phase is checked before anything else about the player or fleet.
    if (rally->CurrentPhase != RallyPhase::Gathering)
        return Outcome<RallyJoinResultData>(RallyOperationOutcome::InvalidPhase);
    if (const auto refusal = RefusalToJoin(*rally)) return Outcome<RallyJoinResultData>(*refusal);
    // The flag also refuses a fleet that takes part in another rally. Unlike in `Create`, a fleet
    // under way may join: it is simply sent to the gathering node instead.
    if (fleet->IsRallyFleet || fleet->Activity == FleetActivity::Combat || Contains(rally->FleetIds, fleet->Id)) {
        return Outcome<RallyJoinResultData>(RallyOperationOutcome::InvalidFleet);
    }
    fleet->IsRallyFleet = true;
    // One of the rally's before it sets out, so that a fleet that stops mining for it does not take its return trip.
    rally->AddFleet(fleet);
    fleet->SendFleet(rally->GatheringNode);
    Publish(m_world, *rally);
    return Outcome<RallyJoinResultData>(RallyOperationOutcome::Success);
}

Ref<RallyJoinResultData> RallyOrders::JoinWithNewFleet(const std::string& rallyId,
                                                       const FleetCreateParamsData& params) {
    const auto rally = Rally(rallyId);
    // The node itself is needed as well as the phase, because the new fleet is launched towards
    // it.
    if (rally->CurrentPhase != RallyPhase::Gathering || !rally->GatheringNode)
        return Outcome<RallyJoinResultData>(RallyOperationOutcome::InvalidPhase);
    if (const auto refusal = RefusalToJoin(*rally)) return Outcome<RallyJoinResultData>(*refusal);
    // The new fleet leaves home for the gathering node.
    const auto launched = FleetOrders(m_world, m_playerId).Launch(rally->GatheringNodeId.Str(), params);
    const auto fleet = OwnFleet(launched->FleetId.ToString().Str());
    // No `SendFleet` follows as in `Join`: the launch above already sent the fleet to the
    // gathering node.
    fleet->IsRallyFleet = true;
    rally->AddFleet(fleet);
    Publish(m_world, *rally);
    return Outcome<RallyJoinResultData>(RallyOperationOutcome::Success);
}

// Lets the leader start before the departure time; the steps are those that `StepAll` takes for a
// rally that is due. Fleets still under way are left behind, not waited for.
Ref<RallyLaunchResultData> RallyOrders::Launch(const std::string& rallyId) {
    const auto rally = Rally(rallyId);
    if (rally->OwnerId != m_player->Id) return Outcome<RallyLaunchResultData>(RallyOperationOutcome::NotRallyLeader);
    if (rally->CurrentPhase != RallyPhase::Gathering)
        return Outcome<RallyLaunchResultData>(RallyOperationOutcome::InvalidPhase);
    LeaveLateFleetsBehind(m_world, *rally);
    LaunchKeepingReturnTrips(*rally);
    Publish(m_world, *rally);
    return Outcome<RallyLaunchResultData>(RallyOperationOutcome::Success);
}

// Works in any phase, as only the leader is checked. The fleets are freed of the rally, but their
// move orders are not touched here. It sends no mail: `CancelAndTell` adds that.
Ref<RallyCancelResultData> RallyOrders::Cancel(const std::string& rallyId) {
    const auto rally = Rally(rallyId);
    if (rally->OwnerId != m_player->Id) return Outcome<RallyCancelResultData>(RallyOperationOutcome::NotRallyLeader);
    // Nothing spent on the rally comes back: its item is gone with it.
    const auto audience = Audience(m_world, *rally);
    for (const auto& fleet : rally->Fleets) {
        if (!fleet) continue;
        fleet->IsRallyFleet = false;
        fleet->RallyId = String("");
        // Its owner sees the fleet free again.
        m_world.Queue(fleet->OwnerId,
                      BuildMessage(1024, [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleet(fbb, *fleet); }),
                      MessageTypes::FleetSummary);
    }
    Remove(m_world, rally, audience);
    return Outcome<RallyCancelResultData>(RallyOperationOutcome::Success);
}

Ref<RallyCancelResultData> RallyOrders::CancelAndTell(LiveWorld& world, Mailboxes& mailboxes,
                                                      const std::string& leaderId, const std::string& rallyId) {
    // Who takes part, and what the rally was, before it goes: those who brought a fleet hear that it was disbanded.
    const auto rally = world.Galaxy()->GetRally(String(rallyId));
    // A set, so that a member who brought several fleets gets one mail. The leader gave the order
    // and is left out.
    std::set<std::string> members;
    Json record;
    if (rally) {
        for (const auto& fleet : rally->Fleets) {
            if (fleet && fleet->OwnerId != rally->OwnerId) members.insert(fleet->OwnerId.Str());
        }
        record = RallyMailRecord(world, rally->OwnerId, rally->GatheringNode, rally->TargetNode);
    }
    // Throws for an unknown rally, as `Cancel` does alone. A player who is not the leader gets
    // that outcome back, and no mail goes out.
    const auto result = RallyOrders(world, leaderId).Cancel(rallyId);
    if (!rally || result->Outcome != RallyOperationOutcome::Success) return result;
    const int64_t now = world.CurrentTime();
    for (const auto& member : members) {
        Mail mail;
        mail.Type = RallyDisbandedMailType;
        mail.CreatedAt = now;
        mail.ExpiresAt = WrappingAdd(now, int64_t{14} * 24 * 3600 * 1000);
        mail.Content["RallyMail"] = record;
        mail.Content["RallyEndedMail"] = {{"end_time", now}};
        mailboxes.Send(member, std::move(mail));
    }
    return result;
}

// Skips fleets that do not exist or that the player may not see, without an error, so the answer
// can cover fewer fleets than were asked about, or none.
Ref<UnitStackListData> RallyOrders::FleetDetails(const GetFleetUnitStacksParamData& params) const {
    auto answer = Make<UnitStackListData>();
    for (const auto& ref : params.FleetIds) {
        const auto fleet = m_world.Galaxy()->GetFleet(ref.EntityId().Id());
        if (!fleet) continue;
        // The player sees their own fleets, and those of a rally in whose audience they are: the
        // same people whom `Publish` tells of its fleets.
        bool visible = fleet->OwnerId == m_player->Id;
        for (const auto& rally : m_world.Galaxy()->RallyList) {
            if (rally && Contains(rally->FleetIds, fleet->Id) && Contains(Audience(m_world, *rally), m_player->Id))
                visible = true;
        }
        if (!visible) continue;
        for (const auto& stack : fleet->Units) {
            if (!stack) continue;
            // Stacks are not added up across fleets: two fleets with 10 and 5 active units of one
            // type give two entries, 10 and 5, not one of 15.
            auto status = Make<UnitStatusData>();
            status->Unit = stack->Type;
            status->TotalActiveCount = stack->ActiveCount;
            answer->FleetStacks.push_back(status);
        }
    }
    return answer;
}

Ref<ETAToRallyResultData> RallyOrders::ArrivalTime(const std::string& startNodeId, const std::string& destinationNodeId,
                                                   int64_t speed) const {
    const auto node = [&](const std::string& id) {
        const auto galaxy = m_world.Galaxy();
        // The client may name a node by its id or by its template; the id is tried first. A node
        // without a sector is refused like one that does not exist.
        auto found = galaxy->GetSpaceNode(String(id));
        if (!found) found = galaxy->GetSpaceNodeByTemplate(String(id));
        if (!found || !found->Sector()) throw RefusedOrder(fmt::format("There is no space node \"{}\"", id));
        return found;
    };
    const auto start = node(startNodeId);
    const auto destination = node(destinationNodeId);
    // Zero and negative speeds are refused before the journey is worked out, since they have no
    // arrival time.
    if (speed <= 0) throw RefusedOrder(fmt::format("A fleet of speed {} goes nowhere", speed));
    // This journey is only a calculation and belongs to no fleet, so asking for an arrival time
    // moves nothing. The speed becomes a `float`, which holds whole numbers exactly up to
    // 16,777,216.
    const auto travel = Make<FTUEFleetTravel>();
    travel->CreateNew(m_world.Services(), *m_host, start, destination, static_cast<float>(speed));
    auto answer = Make<ETAToRallyResultData>();
    answer->ArrivalTime = travel->GetArrivalTime();
    return answer;
}

}  // namespace Brask::DevServer

namespace Brask::DevServer {

namespace {

RallyType TypeOf(const Request& request) {
    const auto type = ParseEnum<RallyType>(request.Parameters.at("rallyType"));
    if (!type) throw RefusedOrder(fmt::format("There is no rally type \"{}\"", request.Parameters.at("rallyType")));
    return *type;
}

}  // namespace

// The routes of the rally orders, beside the rules they call.
void GameBackend::MountRallies(Router& router) {
    // Turns a result record into JSON by writing it out with the game's serializer and parsing the
    // text. The handlers hold this lambda by copy because they run after `MountRallies` has
    // returned; they also hold `this`, so the backend must outlive the router's use of them.
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, RallyEndpoint::CreateRally, [this, answer](Player& player, const Request& request) {
        return answer(
            RallyOrders(m_live, player.Id)
                .Create(request.Parameters.at("fleetId"), request.Parameters.at("destinationNodeId"), TypeOf(request)));
    });
    // Never returns null, so the two routes that create a fleet may dereference the result
    // directly.
    const auto fleetToMake = [](const Request& request) {
        const auto params = Serializer::Deserialize<Ref<FleetCreateParamsData>>(request.Body);
        if (!params) throw RefusedOrder("A new fleet needs its commander and units");
        return params;
    };
    AddOrder(router, RallyEndpoint::CreateRallyWithNewFleet,
             [this, answer, fleetToMake](Player& player, const Request& request) {
                 // The rally type and the body are read as arguments, before the order itself
                 // runs, so a bad one refuses the request with nothing changed.
                 return answer(RallyOrders(m_live, player.Id)
                                   .CreateWithNewFleet(request.Parameters.at("destinationNodeId"), TypeOf(request),
                                                       *fleetToMake(request)));
             });
    AddOrder(router, RallyEndpoint::JoinRallyWithNewFleet,
             [this, answer, fleetToMake](Player& player, const Request& request) {
                 return answer(RallyOrders(m_live, player.Id)
                                   .JoinWithNewFleet(request.Parameters.at("rallyId"), *fleetToMake(request)));
             });
    AddOrder(router, RallyEndpoint::JoinRally, [this, answer](Player& player, const Request& request) {
        return answer(
            RallyOrders(m_live, player.Id).Join(request.Parameters.at("rallyId"), request.Parameters.at("fleetId")));
    });
    AddOrder(router, RallyEndpoint::LaunchRally, [this, answer](Player& player, const Request& request) {
        return answer(RallyOrders(m_live, player.Id).Launch(request.Parameters.at("rallyId")));
    });
    AddOrder(router, RallyEndpoint::CancelRally, [this, answer](Player& player, const Request& request) {
        // Goes through `CancelAndTell`, not `Cancel`, so that the members hear by mail that the
        // rally was disbanded.
        return answer(RallyOrders::CancelAndTell(m_live, m_mailboxes, player.Id, request.Parameters.at("rallyId")));
    });
    AddOrder(router, RallyEndpoint::GetRallyFleetDetails, [this, answer](Player& player, const Request& request) {
        const auto params = Serializer::Deserialize<Ref<GetFleetUnitStacksParamData>>(request.Body);
        if (!params) throw RefusedOrder("The fleet details need the fleets asked about");
        return answer(RallyOrders(m_live, player.Id).FleetDetails(*params));
    });
    AddOrder(router, RallyEndpoint::GetRallyTravelETA, [this, answer](Player& player, const Request& request) {
        const std::string& speed = request.Parameters.at("fleetSpeed");
        int64_t value = 0;
        // The whole text must be a number: "250" gives 250, while "12.5" stops at the point and is
        // refused, as are an empty text and a number too large for 64 bits. "-3" parses, and
        // `ArrivalTime` refuses it.
        const auto [end, error] = std::from_chars(speed.data(), speed.data() + speed.size(), value);
        if (error != std::errc() || end != speed.data() + speed.size())
            throw RefusedOrder(fmt::format("\"{}\" is no fleet speed", speed));
        return answer(
            RallyOrders(m_live, player.Id)
                .ArrivalTime(request.Parameters.at("startPoi"), request.Parameters.at("destinationPoi"), value));
    });
}

}  // namespace Brask::DevServer
