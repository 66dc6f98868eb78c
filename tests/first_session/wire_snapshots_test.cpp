/*
 * Checks the FlatBuffers messages built from the first-session world, both as raw tables and as
 * the state the client ends up with. Tests create the world, adjust the host's live objects, and
 * then let one of the wire builders write them through Send. The builder reads the objects at that
 * moment, so every change a test relies on must come before the call. The returned table shows
 * which fields were written at all, while Current and Entity show what the client made of them.
 * That difference matters because an absent list reads as null and an empty one as size 0, and the
 * snapshots use both.
 */
#include "first_session/ftue_world_fixture.h"
#include "schema/messages/alliances_generated.h"
#include "schema/messages/conflicts_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/governance_generated.h"
#include "schema/messages/players_generated.h"
#include "schema/messages/progress_generated.h"
#include "schema/messages/sectors_generated.h"
#include "schema/messages/stationed_fleets_generated.h"
#include "schema/messages/subscriptions_generated.h"
#include "schema/messages/times_generated.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/alliance_fb_builder.h"
#include "world_rules/wire/fleet_fb_builder.h"
#include "world_rules/wire/galaxy_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;
using testing::ElementsAre;

/// Builds one message, hands it to the host as the service would, and gives back its root for a look at the bytes.
class WireSnapshotsTest : public FTUEWorldFixture {
protected:
    // The table returned is a view into the buffer kept in m_kept, so it must not outlive the
    // fixture. GetRoot casts without checking, so Table has to be the type that build finishes,
    // and type has to name the same message.
    template <class Table, class Build>
    const Table* Send(MessageTypes type, const String& destination, Build&& build) {
        m_kept.push_back(BuildMessage(1024, std::forward<Build>(build)));
        Host->ComposeAndSend(FBWriter::ToBytes(m_kept.back(), type), destination);
        return flatbuffers::GetRoot<Table>(m_kept.back().data());
    }

private:
    // Owns the bytes behind the pointers that Send hands out; dropping a buffer would leave a test
    // reading freed memory.
    MessageBuffers m_kept;
};

TEST_F(WireSnapshotsTest, APlayerWithNothingYetStillGetsEveryListOfItsSnapshot) {
    CreateWorld();
    // The world starts the player with commanders, so they are removed to make the commander and
    // flagship lists empty too.
    Host->Player->Commanders.clear();
    const auto* snapshot = Send<Tables::PlayerOnSubscribe>(MessageTypes::PlayerOnSubscribe, "player-1", [&](auto& fbb) {
        return PlayerFBBuilder::BuildPlayerOnSubscribe(fbb, *Host->Player);
    });
    // Calling size() needs the vector to exist, as FlatBuffers returns null for one that was not
    // written. The loop therefore proves that each list is present as well as empty.
    for (const auto size :
         {snapshot->inventory_contents()->size(), snapshot->buildings()->size(), snapshot->building_res_gen()->size(),
          snapshot->building_unit_training()->size(), snapshot->building_unit_repair()->size(),
          snapshot->commanders()->size(), snapshot->commander_expertise()->size(),
          snapshot->commander_flagships()->size(), snapshot->commander_flagship_repair_progress()->size(),
          snapshot->player_jobs()->size(), snapshot->active_fleets()->size(), snapshot->active_fleets_travel()->size(),
          snapshot->active_fleets_stationed()->size(), snapshot->active_fleets_activity()->size(),
          snapshot->active_fleets_units()->size(), snapshot->active_fleets_mining()->size(),
          snapshot->active_fleets_cargo()->size()}) {
        EXPECT_EQ(size, 0u);
    }
    // Unlike the lists above, the buffs are left out altogether, while the operations summary is
    // written with zeros.
    EXPECT_FALSE(snapshot->player_buffs());
    EXPECT_FALSE(snapshot->remote_deployment()->remote_deployment());
    EXPECT_EQ(snapshot->operations_summary()->complete(), 0);
    EXPECT_EQ(snapshot->operations_summary()->inprogress(), 0);
    EXPECT_EQ(snapshot->operations_summary()->refresh_time(), 0);
    EXPECT_FALSE(snapshot->internals()->received_login_reward());

    // The client now knows the player, its inventory and its home.
    const auto summary = Current<PlayerSummaryData>("player-1");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->HomeSpaceNodeTemplate, "node_home");
    EXPECT_EQ(summary->HomeSectorTemplate, "sector_home");
    EXPECT_EQ(summary->Contents->Alliance, "alliance-1");
    EXPECT_EQ(summary->Contents->AllianceId, "alliance-1");
    // The inventory is a separate entity whose id is the player's id plus "_inventory"; the
    // player's update just refers to it, and the summary is looked up under that id.
    EXPECT_EQ(Current<PlayerInternalUpdateData>("player-1")->Inventory.EntityId(), EntityId("player-1_inventory"));
    EXPECT_EQ(Current<PlayerBaseUpdateData>("player-1")->HomePOI.EntityId(), EntityId(Node("node_home")->Id.View()));
    EXPECT_TRUE(Current<InventorySummaryData>("player-1_inventory"));
    EXPECT_TRUE(Entity(Node("node_home")->Id));
}

TEST_F(WireSnapshotsTest, ThePlayerSnapshotListsEachFleetWhereItIsAndEachCommanderWithItsFlagship) {
    CreateWorld();
    Host->Player->ProgressPointRates = {FTUEProgressPointRate::CreateNew(10, ProgressType::BuildingConstruction),
                                        FTUEProgressPointRate::CreateNew(50, ProgressType::UnitTraining)};
    const auto home = CreatePlayerFleet({{"unit_fighter", 3}});
    const auto away = CreatePlayerFleet({{"unit_fighter", 2}});
    // One fleet leaves and one stays, and the assertions after the step pin that split. The counts
    // below depend on it: two active fleets, of which one is listed as travelling and one as
    // stationed.
    away->SendFleet(Node("node_far"));
    Step();
    ASSERT_TRUE(away->TravelInfo);
    ASSERT_FALSE(home->TravelInfo);
    Host->Player->EventHistory.GetOrAdd(PlayerHistoryEvent::Tutorial).Add("intro", 1);
    Host->Player->EventHistory.GetOrAdd(PlayerHistoryEvent::ConflictWin).Add("sector_home", 2);
    // What the first session itself never makes: a flagship's stats override and a running resource generator.
    auto stats = Make<FTUEStatsOverride>();
    stats->CargoCapacity = 700;
    stats->ResPerSecond = 2.5f;
    // This is the last of three commanders, so the override is expected at index 2 of the flagship
    // list, and index 0 must have none.
    Host->Player->Commanders.back()->Flagship->StatsOverride = stats;
    auto generator = Make<FTUEBuilding>();
    generator->Id = "generator-1";
    generator->Template = "bld_mine";
    generator->IsGeneratingResources = true;
    Host->Player->ResourceGenerators = {generator};

    const auto* snapshot = Send<Tables::PlayerOnSubscribe>(MessageTypes::PlayerOnSubscribe, "player-1", [&](auto& fbb) {
        return PlayerFBBuilder::BuildPlayerOnSubscribe(fbb, *Host->Player);
    });
    EXPECT_EQ(snapshot->active_fleets()->size(), 2u);
    EXPECT_EQ(snapshot->active_fleets_units()->size(), 2u);
    EXPECT_EQ(snapshot->active_fleets_cargo()->size(), 2u);
    ASSERT_EQ(snapshot->active_fleets_travel()->size(), 1u);
    // Travel entries are identified by the fleet's id, and the destination is given as a node
    // template. The stationed entry below names its node by entity id instead.
    EXPECT_EQ(snapshot->active_fleets_travel()->Get(0)->message_template()->identifier()->str(), away->Id.Str());
    EXPECT_EQ(snapshot->active_fleets_travel()->Get(0)->destination_node_template()->str(), "node_far");
    ASSERT_EQ(snapshot->active_fleets_stationed()->size(), 1u);
    EXPECT_EQ(snapshot->active_fleets_stationed()->Get(0)->node()->str(), Node("node_home")->Id.Str());
    EXPECT_EQ(snapshot->commanders()->size(), 3u);
    EXPECT_EQ(snapshot->commander_flagships()->Get(0)->unit_template()->str(), "unit_flagship");
    EXPECT_FALSE(snapshot->commander_flagships()->Get(0)->stats_overrides());
    const auto* overridden = snapshot->commander_flagships()->Get(2)->stats_overrides();
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->cargo_capacity(), 700);
    EXPECT_EQ(overridden->resources_per_second(), 2.5f);
    EXPECT_FALSE(overridden->strength()) << "a strength only when it overrides one";
    ASSERT_EQ(snapshot->building_res_gen()->size(), 1u);
    EXPECT_EQ(snapshot->building_res_gen()->Get(0)->message_template()->identifier()->str(), "generator-1");
    EXPECT_TRUE(snapshot->building_res_gen()->Get(0)->is_generating_resources());
    // Only a commander that leads a fleet names one; none has skill trees yet.
    std::vector<std::string> led;
    // Three commanders share two fleets, so one of them has no fleet_id and reads as null here.
    // The comparison ignores order, since which commander leads which fleet is not the point.
    for (const auto* commander : *snapshot->commanders()) {
        if (const auto* fleet = commander->commander_properties()->fleet_id()) led.push_back(fleet->str());
    }
    EXPECT_THAT(led, testing::UnorderedElementsAre(home->Id.Str(), away->Id.Str()));
    // The expertise entry still exists for a commander without skill trees, with both its key and
    // value lists present and empty.
    EXPECT_EQ(snapshot->commander_expertise()->Get(0)->expertise_keys()->size(), 0u);
    EXPECT_EQ(snapshot->commander_expertise()->Get(0)->expertise_values()->size(), 0u);

    // Each rate is a timeline of one point at time 0.
    const auto* rates = snapshot->progress_points_rate_state()->progress_points_rate_states();
    ASSERT_EQ(rates->size(), 2u);
    // The second rate given above, 50 for unit training, must come out second: the list keeps the
    // player's order.
    EXPECT_EQ(rates->Get(1)->timeline()->size(), 1u);
    EXPECT_EQ(rates->Get(1)->timeline()->Get(0)->rate(), 50);
    EXPECT_EQ(rates->Get(1)->timeline()->Get(0)->universe_time(), 0);

    // Keys and values pair up by index.
    const auto history = Current<PlayerEventHistoryData>("player-1");
    ASSERT_TRUE(history);
    // On the wire an event type and its entries are parallel lists, so a slip in the pairing would
    // show up here as the win count under the tutorial or the reverse.
    EXPECT_EQ(history->Events.At(PlayerHistoryEvent::ConflictWin)->Entries.At("sector_home"), 2);
    EXPECT_EQ(history->Events.At(PlayerHistoryEvent::Tutorial)->Entries.At("intro"), 1);

    // The fleet that flies is reported on the client with its keys, the other where it stands.
    EXPECT_TRUE(Current<FleetTravelData>(away->Id));
    EXPECT_TRUE(Current<FleetStationedData>(home->Id));
    EXPECT_TRUE(Current<CommanderSummaryData>(Host->Player->Commanders.front()->Id));
}

// Each of the player's jobs reaches the client as a job entity of its template, with its status, progress and start.
TEST_F(WireSnapshotsTest, ThePlayerSnapshotCarriesEachJobWithItsTemplateStatusProgressAndStart) {
    CreateWorld();
    // The job templates are defined before any job refers to them, because the test later asks the
    // client's entities for their template names.
    for (const char* name : {"job_scout", "job_build"}) Define(name, {Make<JobObjectiveDefinitionData>()});
    // Makes a job directly in a given state, without running any objectives. Paused is not a
    // parameter and is set on the second job afterwards.
    const auto job = [](const char* id, const char* jobTemplate, float progress, int64_t start,
                        FTUEJob::Status status) {
        auto made = Make<FTUEJob>();
        made->Id = id;
        made->Template = jobTemplate;
        made->Progress = progress;
        made->StartTime = start;
        made->JobStatus = status;
        return made;
    };
    // The two jobs differ in every field checked, so a value taken from the wrong job or left at a
    // default would be noticed in at least one of them.
    Host->Player->Jobs = {job("job-1", "job_scout", 0, 123000, FTUEJob::Status::InProgress),
                          job("job-2", "job_build", 1, 456000, FTUEJob::Status::Success)};
    Host->Player->Jobs[1]->Paused = true;
    const auto* snapshot = Send<Tables::PlayerOnSubscribe>(MessageTypes::PlayerOnSubscribe, "player-1", [&](auto& fbb) {
        return PlayerFBBuilder::BuildPlayerOnSubscribe(fbb, *Host->Player);
    });
    ASSERT_EQ(snapshot->player_jobs()->size(), 2u);
    struct Expected {
        const char* Id;
        const char* Template;
        float Progress;
        int64_t Start;
        // The server's FTUEJob::Status values initialise this without a cast, so the status sent
        // and the status decoded are compared directly.
        JobUpdateData::JobStatusEnum Status;
        bool Paused;
    };
    for (const auto& each : {Expected{"job-1", "job_scout", 0, 123000, FTUEJob::Status::InProgress, false},
                             Expected{"job-2", "job_build", 1, 456000, FTUEJob::Status::Success, true}}) {
        SCOPED_TRACE(each.Id);
        const auto entity = Entity(each.Id);
        // A job is an entity of its own, found by its id; stopping here keeps the lines below from
        // dereferencing a null entity.
        ASSERT_TRUE(entity);
        EXPECT_EQ(entity->TemplateName(), each.Template);
        const auto update = entity->Current<JobUpdateData>();
        ASSERT_TRUE(update);
        EXPECT_EQ(update->JobStatus, each.Status);
        EXPECT_FLOAT_EQ(update->Progress, each.Progress);
        EXPECT_EQ(update->StartTime, each.Start);
        EXPECT_EQ(update->Paused, each.Paused);
    }
}

TEST_F(WireSnapshotsTest, FleetMiningAmountsRoundHalvesToEven) {
    CreateWorld();
    const auto fleet = CreatePlayerFleet({{"unit_miner", 2}});
    // The mining state is filled in by hand, so the amounts can be set to exact halves without
    // flying a fleet to an ore node.
    fleet->Mining = Make<FTUEFleetMining>();
    fleet->Mining->ResourceType = "ore";
    fleet->Mining->TotalCapacity = 200;
    fleet->Mining->EndTime = Host->Now + 9000;
    // Each amount rules out a different rounding. Truncation would turn 11.5 into 11, half up
    // would turn 10.5 into 11, and half away from zero would turn -2.5 into -3.
    for (const auto& [amount, expected] : std::vector<std::pair<double, int64_t>>{{10.5, 10}, {11.5, 12}, {-2.5, -2}}) {
        fleet->Mining->UpdatedAmount = amount;
        const auto* mining = Send<Tables::MiningActivityDetail>(
            MessageTypes::MiningActivityDetail, "player-1",
            [&](auto& fbb) { return FleetFBBuilder::BuildActiveFleetMining(fbb, *fleet); });
        EXPECT_EQ(mining->updated_amount(), expected);
        // The end amount comes from TotalCapacity and stays at 200 whatever has been mined so far.
        EXPECT_EQ(mining->end_amount(), 200);
    }
    EXPECT_EQ(Current<MiningActivityDetailData>(fleet->Id)->EndTime, Host->Now + 9000);
}

TEST_F(WireSnapshotsTest, ANodesMiningDetailRunsToTheEndOfItsOre) {
    CreateWorld();
    const auto node = Node("node_rich");
    ASSERT_TRUE(node->MiningActivity);
    // The same time is passed to the builder and compared with its output, so the checks do not
    // depend on the host's clock staying still.
    const int64_t now = Host->Now;
    node->MiningActivity->RemainingResources = 250.5;  // No fleet mines it.
    auto* mining = Send<Tables::MiningActivityDetail>(MessageTypes::MiningActivityDetail, node->Id, [&](auto& fbb) {
        return SpaceNodeFBBuilder::BuildMiningActivity(fbb, *node, now);
    });
    // The remaining 250.5 goes out as the whole number 250. With no fleet mining, nothing is due
    // to change, so the updated and end amounts agree and the end time is simply now.
    EXPECT_EQ(mining->updated_amount(), 250);
    EXPECT_EQ(mining->end_amount(), 250);
    EXPECT_EQ(mining->end_time(), now);
    EXPECT_EQ(mining->updated_time(), now);

    // Builds the combined activity message for whichever node is passed in, so a node with ore and
    // one without go through the same path.
    const auto activities = [&](const FTUESpaceNodeContent& at) {
        return Send<Tables::SpaceNodeActivities>(MessageTypes::SpaceNodeActivities, at.Id, [&](auto& fbb) {
            return SpaceNodeFBBuilder::BuildSpaceNodeActivities(fbb, at, now);
        });
    };
    const auto* mined = activities(*node);
    EXPECT_TRUE(mined->mining_activity());
    EXPECT_FALSE(mined->combat_round_summary());
    const auto* quiet = activities(*Node("node_far"));
    // Parts that do not apply to a node are left out, but the fleet activity is written for a
    // quiet node too, with one status per faction entry in FleetsByFaction.
    EXPECT_FALSE(quiet->mining_activity());
    EXPECT_FALSE(quiet->combat_round_summary());
    ASSERT_TRUE(quiet->fleet_activity());
    EXPECT_EQ(quiet->fleet_activity()->faction_unit_status()->size(), Node("node_far")->FleetsByFaction.size());
}

TEST_F(WireSnapshotsTest, TheSectorAndGalaxySnapshotsListEveryNodeAndSector) {
    CreateWorld();
    const auto sector = Host->World->GetSectorByTemplate("sector_home");
    const auto* snapshot = Send<Tables::SectorOnSubscribe>(MessageTypes::SectorOnSubscribe, sector->Id, [&](auto& fbb) {
        return SectorFBBuilder::BuildSectorOnSubscribe(fbb, *sector);
    });
    const size_t nodes = sector->SpaceNodes.size();
    EXPECT_EQ(snapshot->nodes()->size(), nodes);
    // There is one detailed entry for each node, whether or not a fleet is stationed there, so the
    // count follows the nodes and not the fleets.
    EXPECT_EQ(snapshot->stationed_fleets_player_detailed()->size(), nodes);
    for (const auto* detailed : *snapshot->stationed_fleets_player_detailed()) {
        EXPECT_FALSE(detailed->fleet_alliance_summary()->alliance_present());
        EXPECT_FALSE(detailed->fleet_alliance_summary()->coalition_present());
    }
    EXPECT_EQ(snapshot->asteroid_fields()->size(), 1u);
    EXPECT_EQ(snapshot->asteroid_fields()->Get(0)->bounding_spheres()->size(), 1u);
    // The sector is fought over but has not been yet: at peace, held by its faction.
    const auto* peace = snapshot->sector()->conflict_summary();
    // The summary must exist even in peacetime, as it names the defending faction. What is missing
    // until a conflict starts is the current phase.
    ASSERT_TRUE(peace);
    EXPECT_FALSE(peace->active());
    EXPECT_EQ(peace->defending_faction()->str(), sector->Faction.Str());
    EXPECT_FALSE(peace->current_conflict_phase_summary());
    const auto aggregates = snapshot->stationed_fleets_aggregates();
    ASSERT_EQ(aggregates->size(), nodes);
    // Entry 0 is compared with the sector's node 0, so the aggregates have to follow the order of
    // SpaceNodes, and each needs one key per faction.
    EXPECT_EQ(aggregates->Get(0)->stationed_fleets_faction_aggregates_keys()->size(),
              sector->SpaceNodes[0]->FleetsByFaction.size());

    const auto* galaxy = Send<Tables::GalaxyOnSubscribe>(MessageTypes::GalaxyOnSubscribe, "galaxy", [&](auto& fbb) {
        return GalaxyFBBuilder::BuildGalaxyOnSubscribe(fbb, *Host->World);
    });
    ASSERT_EQ(galaxy->sectors()->size(), 2u);  // The opposing faction's sector is not in the local galaxy.
    EXPECT_EQ(galaxy->sectors()->Get(1)->message_template()->template_()->str(), "sector_frontier");
    // The leadership table is present although nobody leads: contributions and the next event time
    // are 0, and the leader is null. Its identifier is a fixed string, not the destination used
    // for sending.
    const auto* leadership = galaxy->faction_leadership();
    EXPECT_EQ(leadership->message_template()->identifier()->str(), "ftue_galaxy_id");
    EXPECT_EQ(leadership->commonwealth_leader_contribution(), 0);
    EXPECT_EQ(leadership->dominion_leader_contribution(), 0);
    EXPECT_EQ(leadership->next_event_end_time(), 0);
    EXPECT_FALSE(leadership->dominion_leader());
}

TEST_F(WireSnapshotsTest, AConflictSummaryCarriesItsScheduleAndNamesItsPlanetsByNode) {
    CreateWorld();
    const auto sector = Host->World->GetSectorByTemplate("sector_home");
    // Starting the conflict is what fills sector->Conflict, from which both the expected beachhead
    // count and the schedule are taken.
    sector->StartConflict(*Services, *Host);
    ASSERT_TRUE(sector->Conflict);
    const auto* summary = Send<Tables::SectorSummary>(MessageTypes::SectorSummary, sector->Id, [&](auto& fbb) {
        return SectorFBBuilder::BuildSectorSummary(fbb, *sector);
    });
    const auto* conflict = summary->conflict_summary();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->beachheads_unlocked(), 0);
    // Winning takes every beachhead of the current phase, so the number is derived from the list
    // and not written down here.
    EXPECT_EQ(conflict->beachheads_needed_to_win(),
              static_cast<int32_t>(sector->Conflict->CurrentConflictPhaseSummary->Beachheads.size()));
    EXPECT_EQ(conflict->conflict_schedule()->min_number_of_phases_to_play(), 1);
    // The share of planets is a fraction, so 0.5 means half of them.
    EXPECT_EQ(conflict->conflict_schedule()->percent_of_planets_needed_to_win_conflict(), 0.5);
    const auto* phase = conflict->conflict_schedule()->phase_schedules()->Get(0);
    // Each threshold allows one unlock, so the maximum has to equal the length of the threshold
    // list.
    EXPECT_EQ(phase->max_threshold_unlocks(), static_cast<int32_t>(phase->beachhead_point_thresholds()->size()));
    const auto* interval = phase->scheduled_interval();
    EXPECT_TRUE(interval->universe_time_start_date() && interval->universe_time_end_date() &&
                interval->real_time_start_date() && interval->real_time_end_date());
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_GT(conflict->current_conflict_phase_summary()->poi_summaries()->size(), 0u);
    for (const auto* poi : *conflict->current_conflict_phase_summary()->poi_summaries()) {
        // The string has to be an id that the sector can resolve to one of its own nodes.
        EXPECT_TRUE(sector->GetSpaceNode(poi->space_node()->str())) << poi->space_node()->str();
    }
}

TEST_F(WireSnapshotsTest, TheAllianceSnapshotHasOnlyItsSubscriptionUntilThereIsSomethingToList) {
    CreateWorld();
    // Rebuilds the snapshot from the world as it stands at each call, so the same lambda serves
    // before and after the fleet and the owner are added.
    const auto snapshot = [&] {
        return Send<Tables::AllianceOnSubscribe>(MessageTypes::AllianceOnSubscribe, "alliance-1", [&](auto& fbb) {
            return AllianceFBBuilder::BuildAllianceOnSubscribe(fbb, *Host->World, *Host->Player);
        });
    };
    const auto* alone = snapshot();
    ASSERT_TRUE(alone->subscription());
    // Here an empty list is not written at all, so a reader must test for null first; the player's
    // snapshot does the opposite and sends empty lists.
    EXPECT_FALSE(alone->active_fleets());
    EXPECT_FALSE(alone->active_fleets_cargo());
    EXPECT_FALSE(alone->active_fleets_travel());
    EXPECT_FALSE(alone->active_fleets_stationed());
    EXPECT_FALSE(alone->rallies());
    // The leader's id is an empty string and not null while there is no rally owner, so str() can
    // be called on it. The one member is the player.
    EXPECT_EQ(alone->subscription()->summary()->leader_id()->str(), "");
    EXPECT_EQ(alone->subscription()->details()->members()->size(), 1u);

    CreatePlayerFleet({{"unit_fighter", 1}});
    // Setting the rally owner changes two things at once: the owner becomes the alliance's leader
    // and is listed as a member after the player.
    Host->World->RallyOwner = FTUEPlayerContent::CreateFakePlayer("owner-1", *Host, "Vex", "avatar_vex");
    const auto* joined = snapshot();
    EXPECT_EQ(joined->subscription()->summary()->leader_id()->str(), "owner-1");
    EXPECT_EQ(joined->subscription()->details()->leader_id()->str(), "owner-1");
    const auto* members = joined->subscription()->details()->members();
    ASSERT_EQ(members->size(), 2u);
    EXPECT_EQ(members->Get(0)->id()->str(), "player-1");
    EXPECT_EQ(members->Get(1)->id()->str(), "owner-1");
    EXPECT_EQ(joined->active_fleets()->size(), 1u);
    EXPECT_EQ(joined->active_fleets_stationed()->size(), 1u);
    // Lists appear one by one: the new fleet is stationed, which brings the fleet and stationed
    // lists, while the travel list stays absent.
    EXPECT_FALSE(joined->active_fleets_travel());
    EXPECT_EQ(joined->subscription()->summary()->display_name()->str(), "DOMN");
}

TEST_F(WireSnapshotsTest, TravelKeysMarkOnlyHyperspaceAndAGroupCountsItsFleetsAndPlayers) {
    CreateWorld();
    const auto fleet = CreatePlayerFleet({{"unit_fighter", 1}});
    const auto far = Node("node_far");
    fleet->TravelInfo = Make<FTUEFleetTravel>();
    fleet->TravelInfo->DestinationId = far->Id;
    using Phase = FTUEPositionKey::TravelPhase;
    // The three keys share their time and position and differ just in phase, so the flag read back
    // can depend on nothing else. A completed trip counts as out of hyperspace.
    for (const Phase phase : {Phase::FlyingInRegularSpace, Phase::InHyperspace, Phase::Complete}) {
        auto position = Make<FTUESectorPosition>();
        position->X = 1.5f;
        fleet->TravelInfo->PositionKeys.push_back(FTUEPositionKey::CreateNew(Host->Now, position, phase, false));
    }
    // TravelInfo was put together by hand and holds its destination as an id, so the references
    // are set up from the world before the builder has to name the destination's sector template.
    fleet->TravelInfo->SetupUnsavedReferences(*Host->World);
    const auto* travel = Send<Tables::FleetTravel>(MessageTypes::FleetTravel, "player-1", [&](auto& fbb) {
        return FleetFBBuilder::BuildActiveFleetTravel(fbb, *fleet);
    });
    std::vector<bool> hyperspace;
    for (const auto* key : *travel->position_keys()) hyperspace.push_back(key->hyperspace());
    EXPECT_THAT(hyperspace, ElementsAre(false, true, false));
    const auto* position = travel->position_keys()->Get(0)->position();
    // Only X was set on the position, so node and sector are absent from the key while the
    // coordinates are still sent.
    EXPECT_FALSE(position->node());
    EXPECT_FALSE(position->sector());
    EXPECT_EQ(position->position()->x(), 1.5f);
    EXPECT_FALSE(travel->travel_group());
    EXPECT_EQ(travel->destination_sector_template()->str(), "sector_home");

    auto group = Make<FTUEFleetGroup>();
    group->Id = "group-1";
    group->Destination = Make<FTUESectorPosition>();
    group->Destination->NodeId = far->Id;
    group->Faction = "Dominion";
    // Counts are not stored on the group: two fleets and two player ids here become a FleetCount
    // of 2 and a UniquePlayers of 2 on the client.
    group->Fleets = {fleet, CreatePlayerFleet({{"unit_fighter", 2}})};
    group->PlayerIds = {"player-1", "player-2"};
    group->Speed = 7.5f;
    group->ArrivalTime = Host->Now + 4000;
    group->FleetStrength = FTUEFleetStrength::CreateNew();
    group->UnitToShow = "unit_fighter";
    // The message goes to the destination's sector, but the summary is looked up under the group's
    // own id, which is carried inside the message.
    Send<Tables::FleetGroupSummary>(MessageTypes::FleetGroupSummary, far->Sector()->Id,
                                    [&](auto& fbb) { return FleetFBBuilder::BuildFleetGroup(fbb, *group); });
    const auto summary = Current<FleetGroupSummaryData>("group-1");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->FleetCount, 2);
    EXPECT_EQ(summary->UniquePlayers, 2);
    EXPECT_EQ(summary->ArrivalTime, Host->Now + 4000);
    EXPECT_EQ(summary->Speed, 7.5f);
    // The client gets the destination as a reference to the node's entity, built from the NodeId
    // set above.
    EXPECT_EQ(summary->Destination->Node.EntityId(), EntityId(far->Id.View()));
}

}  // namespace
}  // namespace Brask
