/*
 * Checks what the fleet processors and FleetUtility make of travelling fleets, fleet groups,
 * stationed fleets and departures: positions, counts, markers and what is drawn. A test pushes
 * data onto entities, moves the clock where time matters, and reads the components, events or
 * visible fleets that result. The helpers at the top build the common data; the fixture adds one
 * visible-fleets service that processors write and tests read, and makes sectors A and B visible,
 * while C stays hidden until a test shows it. Where a processor consumes or compares state, the
 * order of pushes is part of the test.
 */
#include <gmock/gmock.h>

#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/definitions/units.h"
#include "components/instances/fleet_strength.h"
#include "components/instances/sector_position_data.h"
#include "components/messages/alliances.h"
#include "components/messages/fleets.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "engine/math/rotation.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "first_session/ftue_service.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "network/view/visibility_service.h"
#include "processors/fleets/fleet_interpreters.h"
#include "processors/fleets/fleet_summary_processors.h"
#include "processors/fleets/fleet_utility.h"
#include "processors/fleets/fleet_visibility_processors.h"
#include "processors/fleets/sector_overview_player_fleet_processor.h"
#include "processors/fleets/stationed_fleet_processors.h"
#include "processors/processor_fixture.h"
#include "processors/sectors/sector_processors.h"
#include "server_api/requests/active_requests.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/visible_fleets_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"
#include "world/fleets/world_bundles.h"

namespace Brask {

namespace {

// Times are milliseconds on the fixture's clock and y is 0, so a fleet's place along a path can be
// checked by x alone. A key in hyperspace is given an empty sector unless a test needs to say
// where the jump began.
Ref<PositionKeyData> Key(int64_t time, std::string_view sector, float x, bool hyperspace = false) {
    return With<PositionKeyData>([&](auto& key) {
        key.Time = time;
        key.Hyperspace = hyperspace;
        key.Position = Make<SectorPositionData>();
        key.Position->Sector = RefTo(sector);
        key.Position->Position = {x, 0};
    });
}

Ref<FleetTravelData> Path(FleetUtility::PositionKeys keys) {
    return With<FleetTravelData>([&](auto& d) { d.PositionKeys = keys; });
}

// Uses one damage type, so the total strength equals the value given and tests can reckon with
// plain subtraction.
Ref<FleetStrengthData> Blasters(double value) {
    return With<FleetStrengthData>([&](auto& d) { d.DamageStrengths.Add(DamageType::Blaster, value); });
}

// Gives a fleet strength 10. That is the 10 that the tests expect to be logged at a departure or
// taken from a group, as in 25 - 10 = 15.
Ref<FleetSummaryData> OwnedBy(std::string_view owner) {
    return With<FleetSummaryData>([&](auto& d) {
        d.Owner = RefTo(owner);
        d.Strength = Blasters(10);
    });
}

Ref<FleetStationedData> StationedAt(std::string_view node) {
    return With<FleetStationedData>([&](auto& d) { d.Node = RefTo(node); });
}

class FleetProcessorsTest : public ProcessorFixture {
protected:
    FleetProcessorsTest() {
        // One object under both interfaces, so what a processor reports through the updater is
        // what the tests read from Visible.
        Services->Register<IVisibleFleetsService, IVisibleFleetsUpdaterService>(Visible);
        const auto visibility = Services->Register<IVisibilityService>(Make<VisibilityService>());
        // Fleets in a sector are drawn while that sector is visible, so the two sectors that the
        // tests travel through are shown from the start.
        visibility->AddVisibleSector(EntityId("A"));
        visibility->AddVisibleSector(EntityId("B"));
    }

    float PositionOf(const Ref<FleetTravelData>& travel) {
        Vector3 position;
        Quaternion rotation;
        float distance = 0;
        bool isFinalLeg = false;
        FleetUtility::CalculateFleetTransform(*Services, travel, position, rotation, distance, isFinalLeg);
        return position.x;
    }

    // A sector that has no aggregate counts as 0, so a count that was taken away and one that was
    // never made read the same.
    static int FleetCountOf(const Ref<RuntimeEntity>& sector) {
        const auto counts = sector->Current<SectorPlayerFleetsAggregateData>();
        return counts ? counts->FleetCount : 0;
    }

    Ref<VisibleFleetsService> Visible = Make<VisibleFleetsService>();
};

// Follows one path through the phases of a trip. The key in effect decides hyperspace: between
// 10,000 and 20,000 ms the fleet is already between sectors, but its current key is still A's, so
// it is not yet in hyperspace. The player's fleet stays drawn for five seconds beyond its last key
// in A, and is counted in A or B only while its leg lies inside that sector.
TEST_F(FleetProcessorsTest, AFleetCrossesASectorHyperspaceAndAnotherSector) {
    Start<PositionProcessor>();
    Start<FleetsProcessor>();
    Start<SectorFleetVisibilityProcessor>();
    // These are the sectors' places on the galaxy map, which replace the positions inside a sector
    // once a leg leaves or enters it.
    const auto a = Push("A", {With<PositionData>([](auto& d) { d.Position = {1000, 0}; })});
    const auto b = Push("B", {With<PositionData>([](auto& d) { d.Position = {5000, 0}; })});
    const auto travel = Path({Key(0, "A", 0), Key(10'000, "A", 100), Key(20'000, "", 2000, true), Key(30'000, "B", 200),
                              Key(40'000, "B", 400)});
    const auto fleet = Push("fleet", {OwnedBy("me"), travel});
    // Same path, other owner: the counts below stay at 1 and not 2, both in the sectors and among
    // the visible fleets.
    Push("foreign", {OwnedBy("other"), Path(travel->PositionKeys)});

    struct Moment {
        int64_t Time;
        float X;
        const char* Sector;
        bool IsInHyperspace;
        int InA, InB;
        bool IsDrawn;
        bool IsBetweenSectors;
    };
    // Inside A the leg runs from 0 to 100, so 5,000 ms gives 50. From 10,000 it runs from A's
    // place 1000 to the jump's 2000 in ten seconds, so one second in gives 1100. From 20,000 it
    // runs from 2000 to B's place 5000, so halfway is 3500. Inside B, 200 to 400 gives 300 at
    // 35,000.
    for (const Moment& moment : {
             Moment{5'000, 50, "A", false, 1, 0, true, false},
             Moment{11'000, 1100, "", false, 0, 0, true, true},      // Still drawn, for its jump.
             Moment{16'000, 1600, "", false, 0, 0, true, true},      // Five seconds into it,
             Moment{16'001, 1600.1f, "", false, 0, 0, false, true},  // and no longer.
             Moment{17'000, 1700, "", false, 0, 0, false, true},
             Moment{25'000, 3500, "", true, 0, 0, false, true},
             Moment{35'000, 300, "B", false, 0, 1, true, false},
         }) {
        SCOPED_TRACE(moment.Time);
        AdvanceTo(moment.Time);
        const auto phase = fleet->Current<FleetTravelPhaseData>();
        EXPECT_FLOAT_EQ(PositionOf(travel), moment.X);
        EXPECT_EQ(phase->SectorId, EntityId::FromString(moment.Sector));
        EXPECT_EQ(phase->IsInHyperSpace, moment.IsInHyperspace);
        EXPECT_EQ(phase->IsTravellingBetweenSectors, moment.IsBetweenSectors);
        EXPECT_EQ(FleetCountOf(a), moment.InA);
        EXPECT_EQ(FleetCountOf(b), moment.InB);
        EXPECT_EQ(fleet->ContainsData<VisibilityData>(), moment.IsDrawn);
        EXPECT_EQ(Visible->VisibleFleets().Count(), moment.IsDrawn ? 1 : 0);
    }
    EXPECT_EQ(fleet->Current<FleetSectorVisualData>()->Stage, VisualStage::ExitingHyperspace);
    // Three of the five keys remain: the last in A, the jump, and the first in B.
    EXPECT_EQ(FleetUtility::GetPositionsInGalaxy(*Services, travel).size(), 3u);

    // Taking the travel data away must undo what the processors added: the prefab goes and the
    // visible fleets empty, while the phase stays on the fleet with its flag for travel between
    // sectors cleared.
    Remove<FleetTravelData>(fleet);
    EXPECT_FALSE(fleet->ContainsData<StreamedPrefabData>());
    EXPECT_TRUE(Visible->VisibleFleets().IsEmpty());
    EXPECT_FALSE(fleet->Current<FleetTravelPhaseData>()->IsTravellingBetweenSectors) << "it travels no more";
}

// Removing the processor takes back what it counted, and putting it in again counts the fleet that
// is already in the store. A count left behind by the removal would make it 2 at the end.
TEST_F(FleetProcessorsTest, CountsSurviveLeavingAndReentering) {
    const auto sector = Push("A", {});
    const auto processor = Start<FleetsProcessor>();
    Push("fleet", {OwnedBy("me"), Path({Key(0, "A", 0), Key(10, "A", 1)})});
    Store()->RemoveProcessor(processor);
    EXPECT_EQ(FleetCountOf(sector), 0);
    processor->Initialize();
    Store()->AddProcessor(processor);
    Store()->Update();
    EXPECT_EQ(FleetCountOf(sector), 1);
}

// Both keys are at 100 ms, so the leg lasts no time and no share of it can be worked out by
// division; the later key's 7 is the answer.
TEST_F(FleetProcessorsTest, KeysOfOneTimeGiveTheEndOfTheLeg) {
    Time->Millis = 100;
    EXPECT_EQ(PositionOf(Path({Key(100, "A", 1), Key(100, "A", 7)})), 7);
}

// Keys at 0, 100 and 200 ms: the key in effect and the one headed for are found by strict comparisons of time, and
// the fleet stands where that puts it, at the first key while the path lies ahead and at the last once it is done.
TEST_F(FleetProcessorsTest, TheKeysInEffectAreFoundByStrictComparisonsOfTime) {
    const auto travel = Path({Key(0, "A", 0), Key(100, "A", 10), Key(200, "A", 30)});
    const auto& keys = travel->PositionKeys;
    struct Moment {
        int64_t Time;
        size_t Current, Next;
        float X, Distance;
        bool IsFinalLeg;
    };
    // At 100 the middle key is neither before nor after the clock, so it is skipped on both sides:
    // the leg runs from key 0 to key 2, 0 to 30 in 200 ms, and half of it is 15. At 200 the
    // current key is the one at 100, and the last key is still the next. Before the path both are
    // key 0, after it both are key 2.
    for (const Moment& moment :
         {Moment{-50, 0, 0, 0, 0, false}, Moment{50, 0, 1, 5, 5, false}, Moment{100, 0, 2, 15, 15, true},
          Moment{200, 1, 2, 30, 0, true}, Moment{250, 2, 2, 30, 0, true}}) {
        SCOPED_TRACE(moment.Time);
        EXPECT_EQ(FleetUtility::GetCurrentPositionKey(keys, moment.Time), keys[moment.Current]);
        EXPECT_EQ(FleetUtility::GetNextPositionKey(keys, moment.Time), keys[moment.Next]);
        Time->Millis = moment.Time;
        // Rotation and distance start at values that no check below expects, so a check passes
        // only if the call has written them.
        Vector3 position(0);
        Quaternion rotation(0.5f, 0.5f, 0.5f, 0.5f);
        float distance = -1;
        bool isFinalLeg = false;
        FleetUtility::CalculateFleetTransform(*Services, travel, position, rotation, distance, isFinalLeg);
        EXPECT_FLOAT_EQ(position.x, moment.X);
        EXPECT_FLOAT_EQ(distance, moment.Distance);
        EXPECT_EQ(isFinalLeg, moment.IsFinalLeg);
        // With one key on both sides there is no leg to face along, so the heading falls back to
        // the identity.
        if (moment.Current == moment.Next) EXPECT_EQ(rotation, Engine::IdentityRotation);
    }
    // The previous key is the one before the key in effect, held at the first: at 50 key 0 is in
    // effect and is itself returned, at 250 key 2 is in effect and key 1 comes back.
    EXPECT_EQ(FleetUtility::GetPrevPositionKey(keys, 50), keys[0]);
    EXPECT_EQ(FleetUtility::GetPrevPositionKey(keys, 250), keys[1]);
}

// Between sectors a leg runs from the world position of one sector's map to the next one's; a sector not loaded
// leaves the end where the fleet already is. A leg of no length keeps the fleet's heading.
TEST_F(FleetProcessorsTest, ALegBetweenSectorsRunsBetweenTheirPlacesOnTheGalaxyMap) {
    // B is not pushed, so the far end of the leg falls back to the 7 that position held on the way
    // in: (1000 + 7) / 2 = 503.5. The position passed in is therefore an input as well as a
    // result.
    Push("A", {With<TransformData>([](auto& d) { d.Position = Vector3(1000, 0, 0); })});
    Time->Millis = 50;
    Vector3 position(7, 0, 0);
    Quaternion rotation = Engine::IdentityRotation;
    float distance = 0;
    bool isFinalLeg = false;
    FleetUtility::CalculateFleetTransform(*Services, Path({Key(0, "A", 0), Key(100, "B", 0)}), position, rotation,
                                          distance, isFinalLeg);
    EXPECT_FLOAT_EQ(position.x, 503.5f) << "halfway from A to where the fleet stood";
    const Quaternion heading(0.5f, 0.5f, 0.5f, 0.5f);
    rotation = heading;
    // Both keys are at x 5, so the leg has no direction; the rotation passed in has to come
    // through unchanged.
    FleetUtility::CalculateFleetTransform(*Services, Path({Key(0, "A", 5), Key(100, "A", 5)}), position, rotation,
                                          distance, isFinalLeg);
    EXPECT_EQ(position, Vector3(5, 0, 0));
    EXPECT_EQ(rotation, heading);
}

// Keys at 10, 20 and 25 are in A, so the one at 25, the last before the jump, is kept and moved to
// A's place (1000, 0); the jump passes through as it is. The key at 40 is the first in B, and the
// one at 50 is dropped. A path that stays in one sector gives an empty list.
TEST_F(FleetProcessorsTest, TheGalaxyMapSeesAPathOnlyWhereItLeavesAndEntersASector) {
    Push("A", {With<PositionData>([](auto& d) { d.Position = {1000, 0}; })});
    const auto jump = Key(30, "", 2000, true);
    const auto galaxy = FleetUtility::GetPositionsInGalaxy(
        *Services, Path({Key(10, "A", 1), Key(20, "A", 2), Key(25, "A", 3), jump, Key(40, "B", 4), Key(50, "B", 5)}));
    ASSERT_EQ(galaxy.size(), 3u);
    EXPECT_EQ(std::tuple(galaxy[0]->Time, galaxy[0]->Position->Position), std::tuple(int64_t(25), Vector2(1000, 0)));
    EXPECT_EQ(galaxy[1], jump);
    EXPECT_EQ(std::tuple(galaxy[2]->Time, galaxy[2]->Position->Position), std::tuple(int64_t(40), Vector2(0, 0)))
        << "a sector not in the store stands at the origin";
    EXPECT_TRUE(FleetUtility::GetPositionsInGalaxy(*Services, Path({Key(10, "A", 1), Key(20, "A", 2)})).empty());
}

// Bucket 0 starts on the x axis. With four buckets of 90 degrees, (0, 1) is at 90 and gives 1, and
// (0, -1) is at 270 and gives 3; with eight of 45, (-1, 0) gives 180 / 45 = 4, and a hair below
// the axis gives the last, 7. A direction of zero gives 0, and so does the tiny one, although it
// points to 180 degrees.
TEST_F(FleetProcessorsTest, ADirectionFallsIntoItsBucketCountingFromTheXAxisTowardY) {
    const struct {
        Vector2 Direction;
        int Buckets, Bucket;
    } cases[] = {{{0, 0}, 4, 0},  {{-1e-45f, 0}, 4, 0}, {{1, 0}, 4, 0},     {{0, 1}, 4, 1},
                 {{0, -1}, 4, 3}, {{-1, 0}, 8, 4},      {{1, -0.01f}, 8, 7}};
    for (const auto& each : cases) {
        EXPECT_EQ(FleetUtility::GetDirectionBucket(each.Direction, each.Buckets), each.Bucket)
            << each.Direction.x << ", " << each.Direction.y;
    }
}

// A group flies toward its destination at its speed, and sits there once its arrival time has passed.
TEST_F(FleetProcessorsTest, AGroupStandsBackFromItsDestinationByTheWayItHasStillToGo) {
    // Ten seconds before arrival the group has 3 * 10 = 30 to go, so it stands at z = 200 - 30 =
    // 170. The direction has length 2, yet the distance is 30 and not 60, so that length must not
    // count. The sector's y becomes z in the scene.
    const auto group = With<FleetGroupSummaryData>([](auto& d) {
        d.Destination = With<SectorPositionData>([](auto& at) { at.Position = {100, 200}; });
        d.Direction = {0, 2};
        d.Speed = 3;
        d.ArrivalTime = 20'000;
    });
    for (const auto& [now, z] : std::vector<std::pair<int64_t, float>>{{10'000, 170}, {20'000, 200}, {25'000, 200}}) {
        Time->Millis = now;
        Vector3 position;
        float distance = -1;
        FleetUtility::CalculateFleetGroupTransform(*Services, group, position, distance);
        EXPECT_EQ(position, Vector3(100, 0, z)) << now;
        EXPECT_FLOAT_EQ(distance, 200 - z);
    }
}

// Inside a sector a trip takes its distance over the fleet's speed, times the sector's multiplier while its override
// is on; from a node of one sector to a node of another, it crosses each node's hyperspace radius at the speed of its
// own sector. Whole seconds, cut.
TEST_F(FleetProcessorsTest, ATripTakesItsDistanceOverTheSpeedInEachSectorItCrosses) {
    const auto sectorOf = [&](const char* name, bool overridden) {
        Define(name, {With<SectorDefinitionData>([&](auto& d) {
                   d.TravelOverride = With<SectorTravelOverrideData>([&](auto& o) {
                       o.Enabled = overridden;
                       o.TravelSpeedMultiplier = 2;
                   });
               })});
        return Push(name, {}, name);
    };
    const auto fast = sectorOf("fast", true), plain = sectorOf("plain", false);
    EXPECT_FLOAT_EQ(FleetUtility::GetInSectorTravelSpeed(fast, 10), 20);
    EXPECT_FLOAT_EQ(FleetUtility::GetInSectorTravelSpeed(plain, 10), 10);
    EXPECT_FLOAT_EQ(FleetUtility::GetInSectorTravelSpeed(Ref<RuntimeEntity>(), 10), 10);

    // The radius is reached from a node through its definition and then the template that the
    // definition names.
    Define("node_template", {With<SpaceNodeTemplateData>([](auto& d) { d.HyperspaceRadius = 500; })});
    Define("pln_node", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "node_template"; })});
    const auto node = [&](const char* id, const char* sector, Vector2 at) {
        return Push(id,
                    {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); }),
                     With<PositionData>([&](auto& d) { d.Position = at; })},
                    "pln_node");
    };
    const auto here = node("here", "fast", {0, 0}), near = node("near", "fast", {300, 400}),
               away = node("away", "plain", {0, 0});
    // here and near are 300 and 400 apart along the axes, a distance of 500. At speed 10 doubled
    // by the sector that is 500 / 20 = 25 seconds, and at 45 doubled 500 / 90 = 5.6, cut to 5. To
    // away the trip is two hyperspace radii of 500: 500 / 20 = 25 in the fast sector and 500 / 10
    // = 50 in the plain one.
    EXPECT_EQ(FleetUtility::GetSpaceNodeTravelTimeInSeconds(*Services, here, near, 10), 25);
    EXPECT_EQ(FleetUtility::GetSpaceNodeTravelTimeInSeconds(*Services, here, near, 45), 5) << "5.6 cut";
    EXPECT_EQ(FleetUtility::GetSpaceNodeTravelTimeInSeconds(*Services, here, away, 10), 25 + 50)
        << "no hyperspace time is listed between the two sectors";
    EXPECT_EQ(FleetUtility::GetSpaceNodeTravelTimeInSeconds(*Services, here, fast, 10), 0) << "not a node";
}

// Going to a fleet on its way opens its inspection in the sector where it is, or the galaxy while it is between
// sectors in hyperspace; a parked fleet opens its node's activity view; a fleet with neither goes nowhere.
TEST_F(FleetProcessorsTest, GoingToAFleetFollowsTheLinkOfWhereItIs) {
    const auto links = Services->Register<INavigationFlowService>(Make<RecordingLinks>());
    Time->Millis = 50;
    // Empties the recorded links as it reads them, so each call returns the link of its own fleet,
    // or an empty string if the fleet opened none.
    const auto fleet = [&](const char* id, const DataList& datas) {
        FleetUtility::GotoFleet(*Services, Push(id, datas));
        return links->Links.empty() ? String() : std::exchange(links->Links, {}).at(0);
    };
    EXPECT_EQ(fleet("flying", {Path({Key(0, "A", 0), Key(100, "A", 10)})}),
              BraskGotoLinkUtils::GetSectorFleetInspectionLink("A", "flying", 0, 0));
    // The next key is in B, but the key in effect at 50 ms is the one in A, and that one decides
    // the sector.
    EXPECT_EQ(fleet("leaving", {Path({Key(0, "A", 0), Key(100, "B", 10)})}),
              BraskGotoLinkUtils::GetSectorFleetInspectionLink("A", "leaving", 0, 0))
        << "not yet in hyperspace";
    EXPECT_EQ(fleet("jumping", {Path({Key(0, "", 0, true), Key(100, "B", 10)})}),
              BraskGotoLinkUtils::GetGotoGalaxyLink());
    EXPECT_EQ(fleet("parked", {With<FleetStationedData>([](auto& d) {
                        d.Sector = RefTo("A");
                        d.Node = RefTo("node");
                        d.NodePosition = {3, 4};
                    })}),
              BraskGotoLinkUtils::GetActivityViewLink("A", 3, 4, "node"));
    EXPECT_EQ(fleet("nowhere", {OwnedBy("me")}), String());
}

// The local player's fleets in combat are counted for the player and for the sector where they are; a fleet of
// another player counts in neither, and one of the local player's alliance is marked so.
TEST_F(FleetProcessorsTest, TheLocalPlayersFleetsInCombatAreCountedAndAnAlliesFleetIsMarked) {
    // Membership takes two steps: the player's summary names the alliance, and the alliance's
    // details list the members. Being named on the player is not enough, as the player's own fleet
    // is not marked.
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.AllianceId = "ally"; });
         })});
    Push("ally", {With<AllianceSubscriptionData>([](auto& d) {
             d.Details = With<AllianceDetailsData>([](auto& details) {
                 details.Members = {With<MemberEntryData>([](auto& m) { m.Id = RefTo("friend"); })};
             });
         })});
    const auto sector = Push("A", {});
    Start<FleetsProcessor>();
    const auto fighting = With<FleetActivitySummaryData>([](auto& d) { d.CurrentActivity = FleetActivity::Combat; });
    const auto parked = With<FleetStationedData>([](auto& d) { d.Sector = RefTo("A"); });
    const auto own = Push("own", {OwnedBy("me"), parked, fighting});
    Push("calm", {OwnedBy("me"), Make<FleetStationedData>(*parked)});
    const auto friendly = Push("friendly", {OwnedBy("friend"), Make<FleetStationedData>(*parked), fighting});
    const auto stranger = Push("stranger", {OwnedBy("other"), Make<FleetStationedData>(*parked), fighting});
    // Held across the later push that changes the activity, so the second check also relies on the
    // aggregate being updated in place and not replaced.
    const auto counts = sector->Current<SectorPlayerFleetsAggregateData>();
    // own and calm make 2, and of these own is fighting. friendly and stranger fight in the same
    // sector and are left out.
    EXPECT_EQ(std::tuple(counts->FleetCount, counts->FleetCountInCombat), std::tuple(2, 1));
    EXPECT_EQ(Store()->GetEntity(EntityId("me"))->Current<LocalPlayerCommandersData>()->FleetCountInCombat, 1);
    EXPECT_EQ(own->Current<FleetTravelPhaseData>()->SectorId, EntityId("A"));
    EXPECT_FALSE(own->Current<FleetTravelPhaseData>()->IsTravelling);
    EXPECT_TRUE(friendly->Current<PlayerOwnershipData>()->BelongsToLocalPlayerAlliance);
    EXPECT_FALSE(stranger->Current<PlayerOwnershipData>()->BelongsToLocalPlayerAlliance);
    EXPECT_FALSE(own->Current<PlayerOwnershipData>()->BelongsToLocalPlayerAlliance) << "not one of the members";

    Push("own", {With<FleetActivitySummaryData>([](auto& d) { d.CurrentActivity = FleetActivity::Idle; })});
    EXPECT_EQ(std::tuple(counts->FleetCount, counts->FleetCountInCombat), std::tuple(2, 0));
    EXPECT_EQ(Store()->GetEntity(EntityId("me"))->Current<LocalPlayerCommandersData>()->FleetCountInCombat, 0);
}

// The fleet is stationed while its node exists without a summary. When the summary comes, the
// fleet must be counted once; counting it both then and on its own arrival would give 2.
TEST_F(FleetProcessorsTest, AnAllianceFleetCountsOnceWhenItsNodeArrivesLater) {
    Start<SpaceNodeFleetsProcessor>();
    const auto node = Push("node", {});
    const auto fleet =
        Push("fleet", {OwnedBy("ally"), StationedAt("node"),
                       With<PlayerOwnershipData>([](auto& d) { d.BelongsToLocalPlayerAlliance = true; })});
    Push("node", {Make<SpaceNodeSummaryData>()});
    EXPECT_EQ(node->Current<SpaceNodeFleetsListData>()->StationedLocalPlayerAllianceFleetsCount, 1);
    // A fleet of neither the player nor the alliance counts for nothing, as it comes or as it goes.
    Push("stranger", {OwnedBy("other"), StationedAt("node"), Make<PlayerOwnershipData>()});
    EXPECT_EQ(node->Current<SpaceNodeFleetsListData>()->StationedLocalPlayerAllianceFleetsCount, 1);
    EXPECT_TRUE(node->Current<SpaceNodeFleetsListData>()->StationedLocalPlayerFleets.IsEmpty());
    // Leaving must be weighed like arriving: a stranger that was not counted in must not be
    // counted out, or this would fall to 0.
    Push("stranger", {StationedAt("elsewhere")});
    EXPECT_EQ(node->Current<SpaceNodeFleetsListData>()->StationedLocalPlayerAllianceFleetsCount, 1);
    Push("fleet", {StationedAt("elsewhere")});
    EXPECT_EQ(node->Current<SpaceNodeFleetsListData>()->StationedLocalPlayerAllianceFleetsCount, 0);
}

// The conflict points that the local player's fleets at a node earn in its battle add up on the node, each sum rounded
// half to even, and follow each fleet's next points; a fleet of another player counts for nothing.
TEST_F(FleetProcessorsTest, TheBattlePointsOfThePlayersFleetsAtANodeAddUpOnTheNode) {
    Start<SpaceNodeFleetsProcessor>();
    Start<StationedFleetsProcessor>();
    const auto node = Push("node", {Make<SpaceNodeSummaryData>()});
    const auto points = [](double round, double battle) {
        return With<FleetBattleSummaryData>([&](auto& d) {
            d.ConflictPointsForRound = round;
            d.ConflictPointsForBattle = battle;
        });
    };
    const auto mine = [] { return With<PlayerOwnershipData>([](auto& d) { d.BelongsToLocalPlayer = true; }); };
    // Answers -1 and -1 while the node has no battle summary, which no sum in this test can give.
    const auto summed = [&] {
        const auto summary = node->Current<FleetsBattleSummaryData>();
        return summary ? std::pair(summary->ConflictPointsPerRound, summary->ConflictPointsTotal)
                       : std::pair(int64_t{-1}, int64_t{-1});
    };
    // 1.5 rounds to 2. With the second fleet the sums are 2.5 and 14.5, which go to 2 and 14;
    // rounding each fleet first would give 2 + 1 = 3. With its next points they are 3.5 and 15.25,
    // which give 4 and 15.
    Push("first", {OwnedBy("me"), StationedAt("node"), mine(), points(1.5, 10.25)});
    EXPECT_EQ(summed(), std::pair(int64_t{2}, int64_t{10}));
    Push("second", {OwnedBy("me"), StationedAt("node"), mine(), points(1.0, 4.25)});
    EXPECT_EQ(summed(), std::pair(int64_t{2}, int64_t{14})) << "2.5 and 14.5 go to the even neighbour";
    Push("second", {points(2.0, 5.0)});
    EXPECT_EQ(summed(), std::pair(int64_t{4}, int64_t{15}));
    Push("theirs",
         {OwnedBy("other"), StationedAt("node"),
          With<PlayerOwnershipData>([](auto& d) { d.BelongsToLocalPlayerAlliance = true; }), points(100, 100)});
    Push("first", {points(1.5, 10.25)});
    EXPECT_EQ(summed(), std::pair(int64_t{4}, int64_t{15})) << "only the local player's fleets count";
    Remove<FleetStationedData>(Store()->GetEntity(EntityId("second")));
    EXPECT_EQ(summed(), std::pair(int64_t{2}, int64_t{10})) << "the node left behind sums again";
}

// Each fleet drawn alone takes its strength and its player from the group's displayed summary: 25
// - 10 = 15, and two players become one. With the second, both of the group's fleets are drawn
// alone, nothing is left to show, and the displayed summary goes.
TEST_F(FleetProcessorsTest, AGroupLosesTheFleetsThatAreDrawnAlone) {
    Start<FleetGroupDisplayedSummaryProcessor>();
    const auto group = Push("group", {With<FleetGroupSummaryData>([](auto& d) {
                                d.FleetCount = d.UniquePlayers = 2;
                                d.MainPlayers = {RefTo("me"), RefTo("ally")};
                                d.Strength = Blasters(25);
                            })});
    // The fleet is in the store with its owner, strength and group before it is reported visible.
    // The group itself is not pushed again, so the report alone must bring the change.
    const auto show = [&](const char* id, const char* owner) {
        Push(id, {OwnedBy(owner), With<FleetTravelData>([](auto& d) { d.TravelGroup = RefTo("group"); })});
        Visible->AddFleet(RefTo(id));
    };
    show("first", "me");
    EXPECT_EQ(group->Current<FleetGroupDisplayedSummaryData>()->Strength->TotalStrength(), 15);
    EXPECT_EQ(group->Current<FleetGroupDisplayedSummaryData>()->UniquePlayers, 1);
    show("second", "ally");
    EXPECT_FALSE(group->ContainsData<FleetGroupDisplayedSummaryData>());
}

// A departure is subtracted once, from the first summary whose range reaches it. It set out at
// 150: the range ending at 100 leaves 30 and keeps the log, the one ending at 200 gives 30 - 10 =
// 20 and uses the entry up, and the one ending at 300 shows 30 again.
TEST_F(FleetProcessorsTest, ALoggedDepartureIsSubtractedFromTheSummaryThatCoversIt) {
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    Start<FleetDepartureDisplayedSummaryProcessor>();
    const auto node = Push("node", {With<SpaceNodeFleetDepartureLogData>([](auto& d) {
                               d.Departures = {{Make<FleetStrength>(*Blasters(10)), 150, 0}};
                           })});
    // The same object is sent three times and the last check still finds 30, so the subtraction
    // must not write to it.
    const auto sent = With<FleetDepartureSummaryData>([](auto& d) {
        d.FleetCount = 2;
        d.TotalStrength = Blasters(30);
    });
    const auto displayedAfter = [&](int64_t end) {
        Push("node", {With<FleetDeparturesData>([&](auto& d) {
                 d.TimeRangeEnd = end;
                 d.DominionDepartures = {sent};
             })});
        return FleetStrength::GetTotalStrength(
            *At(node->Current<FleetDeparturesDisplayedSummaryData>()->DominionDepartures, 0)->TotalStrength);
    };
    EXPECT_EQ(displayedAfter(100), 30);
    EXPECT_EQ(displayedAfter(200), 20);
    EXPECT_EQ(displayedAfter(300), 30);
}

// A fleet of the player's or of their alliance that sets out is logged on the node it left, in the direction bucket of
// its travel by the node's grouping settings; a foreign fleet, one without a summary, and a node without settings log
// nothing.
TEST_F(FleetProcessorsTest, AFriendlyFleetThatSetsOutIsLoggedOnTheNodeItLeft) {
    // The settings are found by a chain of names: node definition to template, template to
    // grouping settings. The template "ungrouped" names none, which ends the chain for the node
    // "plain".
    Define("grouping", {With<FleetGroupingSettingsData>([](auto& d) { d.DirectionSegments = 4; })});
    Define("grouped", {With<SpaceNodeTemplateData>([](auto& d) { d.OutgoingFleetGroupingSettings = "grouping"; })});
    Define("ungrouped", {Make<SpaceNodeTemplateData>()});
    const auto node = [&](const char* id, const char* nodeTemplate) {
        return Push(id, {With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; })});
    };
    const auto origin = node("origin", "grouped"), plain = node("plain", "ungrouped");
    Start<FleetDepartureProcessor>();
    const auto from = [](const char* id, int64_t time, float x, float y) {
        auto key = Key(time, "A", x);
        key->Position->Position = {x, y};
        key->Position->Node = RefTo(id);
        return key;
    };
    const auto ownership = [](bool mine, bool ally) {
        return With<PlayerOwnershipData>([&](auto& d) {
            d.BelongsToLocalPlayer = mine;
            d.BelongsToLocalPlayerAlliance = ally;
        });
    };
    // Up and to the left of the node: the second of four quarters.
    Push("mine", {OwnedBy("me"), ownership(true, false), Path({from("origin", 500, 0, 0), Key(900, "A", -10)})});
    // The waypoint at (-1, 5) lies just past 90 degrees and would give bucket 1; the last key at
    // (10, 0) gives 0, so the whole trip sets the direction.
    Push("ally", {OwnedBy("ally"), ownership(false, true),
                  Path({from("origin", 700, 0, 0), from("waypoint", 800, -1, 5), Key(900, "A", 10)})});
    Push("theirs", {OwnedBy("other"), ownership(false, false), Path({from("origin", 600, 0, 0), Key(900, "A", 1)})});
    Push("unsummed", {ownership(true, false), Path({from("origin", 650, 0, 0), Key(900, "A", 1)})});
    Push("elsewhere", {OwnedBy("me"), ownership(true, false), Path({from("plain", 650, 0, 0), Key(900, "A", 1)})});

    const auto& log = origin->Current<SpaceNodeFleetDepartureLogData>()->Departures;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].TravelStartTime, 500);
    // From x 0 to x -10 is 180 degrees, and with four segments of 90 that is bucket 2.
    EXPECT_EQ(log[0].DirectionBucket, 2) << "straight back along x";
    EXPECT_EQ(log[0].Strength->TotalStrength(), 10);
    EXPECT_EQ(log[1].TravelStartTime, 700);
    EXPECT_EQ(log[1].DirectionBucket, 0) << "towards the last key, not the next";
    EXPECT_FALSE(plain->ContainsData<SpaceNodeFleetDepartureLogData>());
}

// What a logged departure does to the summary of its own side, by when it set out against the summary's range.
TEST_F(FleetProcessorsTest, EachLoggedDepartureLeavesTheSummaryOfItsSideOnceAndOnlyWithinTheRange) {
    Start<FleetDepartureDisplayedSummaryProcessor>();
    const auto record = [](int bucket, int count, double strength) {
        return With<FleetDepartureSummaryData>([&](auto& d) {
            d.DirectionBucket = bucket;
            d.FleetCount = count;
            d.TotalStrength = Blasters(strength);
        });
    };
    const auto departed = [](int64_t time, int bucket) {
        return SpaceNodeFleetDepartureData{Make<FleetStrength>(*Blasters(10)), time, bucket};
    };
    struct Case {
        const char* Name;
        const char* Faction;  // Null: the player has no summary yet.
        std::vector<SpaceNodeFleetDepartureData> Log;
        std::vector<int> DominionCounts, CommonwealthCounts;  // Empty both: no displayed summary.
        double LastDominionStrength;
        size_t LogLeft;
    };
    // The range is 100 to 200 throughout. 50 is before it, so the entry is dropped unused. Two
    // departures in bucket 1 both leave the later of its two records: 3 - 2 = 1 and 30 - 20 = 10.
    // Bucket 5 matches no record, so nothing is taken though the entry goes. Insurgency takes from
    // the Commonwealth list, 4 - 1 = 3. Without the player's summary the side is unknown, so
    // nothing is taken and the entry stays.
    for (const Case& c : {
             Case{"older than the range", "Dominion", {departed(50, 1)}, {2, 3}, {4}, 30, 0},
             Case{"two in one bucket", "Dominion", {departed(150, 1), departed(160, 1)}, {2, 1}, {4}, 10, 0},
             Case{"no bucket of its own", "Dominion", {departed(150, 5)}, {2, 3}, {4}, 30, 0},
             Case{"the other side's list", "Insurgency", {departed(150, 1)}, {2, 3}, {3}, 30, 0},
             Case{"no summary of the player", nullptr, {departed(150, 1)}, {2, 3}, {4}, 30, 1},
         }) {
        SCOPED_TRACE(c.Name);
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 if (c.Faction) d.Contents = With<PlayerSummaryContentsData>([&](auto& s) { s.Faction = c.Faction; });
             })});
        // The cases share one player, so the last one has to take away the summary that the cases
        // before it left.
        if (!c.Faction) Remove<PlayerSummaryData>(Store()->GetEntity(EntityId("me")));
        // The log must be there before the summary is pushed: by the time that push returns, the
        // summary has been worked through and removed. Using the case's name as the id gives each
        // case a node of its own.
        const auto node = Push(c.Name, {With<SpaceNodeFleetDepartureLogData>([&](auto& d) { d.Departures = c.Log; })});
        Push(c.Name, {With<FleetDeparturesData>([&](auto& d) {
                 d.TimeRangeStart = 100;
                 d.TimeRangeEnd = 200;
                 d.DominionDepartures = {record(1, 2, 20), record(1, 3, 30)};
                 d.CommonwealthDepartures = {record(1, 4, 40)};
             })});
        const auto displayed = node->Current<FleetDeparturesDisplayedSummaryData>();
        ASSERT_TRUE(displayed);
        const auto counts = [](const auto& records) {
            std::vector<int> result;
            for (const auto& r : records) result.push_back(r->FleetCount);
            return result;
        };
        EXPECT_EQ(counts(displayed->DominionDepartures), c.DominionCounts);
        EXPECT_EQ(counts(displayed->CommonwealthDepartures), c.CommonwealthCounts);
        EXPECT_EQ(FleetStrength::GetTotalStrength(*displayed->DominionDepartures.back()->TotalStrength),
                  c.LastDominionStrength);
        EXPECT_EQ(node->Current<SpaceNodeFleetDepartureLogData>()->Departures.size(), c.LogLeft);
        EXPECT_FALSE(node->ContainsData<FleetDeparturesData>()) << "so that the next summary comes in again";
    }
}

// Own departures that take every record leave the node with no displayed summary; the server's record is untouched.
TEST_F(FleetProcessorsTest, ANodeWhoseDeparturesAreAllDrawnAloneShowsNoSummary) {
    Push("me", {With<PlayerSummaryData>([](auto& d) {
             d.Contents = With<PlayerSummaryContentsData>([](auto& c) { c.Faction = "Dominion"; });
         })});
    Start<FleetDepartureDisplayedSummaryProcessor>();
    // Two departures in bucket 3 stand against one record of two fleets: 2 - 2 = 0, so the record
    // goes, and with no record left the displayed summary goes too.
    const auto node = Push("node", {With<SpaceNodeFleetDepartureLogData>([](auto& d) {
                               d.Departures = {{Make<FleetStrength>(*Blasters(10)), 150, 3},
                                               {Make<FleetStrength>(*Blasters(10)), 160, 3}};
                           })});
    const auto sent = With<FleetDepartureSummaryData>([](auto& d) {
        d.DirectionBucket = 3;
        d.FleetCount = 2;
        d.TotalStrength = Blasters(20);
    });
    // A displayed summary from before is put in place by hand, so the test sees an old one removed
    // and not merely a new one not made.
    node->AddOrOverride(Make<FleetDeparturesDisplayedSummaryData>(
        *With<FleetDeparturesData>([&](auto& d) { d.DominionDepartures = {sent}; })));
    Push("node", {With<FleetDeparturesData>([&](auto& d) {
             d.TimeRangeStart = 100;
             d.TimeRangeEnd = 200;
             d.DominionDepartures = {sent};
         })});
    EXPECT_FALSE(node->ContainsData<FleetDeparturesDisplayedSummaryData>()) << "the earlier one went too";
    EXPECT_EQ(sent->FleetCount, 2);
    EXPECT_EQ(FleetStrength::GetTotalStrength(*sent->TotalStrength), 20);
}

// A group with one of its three fleets drawn alone keeps the server's count and loses that fleet's strength; a summary
// sent again unchanged leaves the displayed one as it was.
TEST_F(FleetProcessorsTest, AGroupKeepsItsCountAndAnUnchangedSummaryLeavesTheDisplayedOne) {
    Start<FleetGroupDisplayedSummaryProcessor>();
    const auto summary = [] {
        return With<FleetGroupSummaryData>([](auto& d) {
            d.FleetCount = 3;
            d.UniquePlayers = 2;
            d.MainPlayers = {RefTo("me"), RefTo("ally")};
            d.Strength = Blasters(30);
        });
    };
    const auto group = Push("group", {summary()});
    Push("first", {OwnedBy("me"), With<FleetTravelData>([](auto& d) { d.TravelGroup = RefTo("group"); })});
    // Visible but in no group. Its owner is one of the group's main players, and still the group
    // must lose nothing for it.
    Push("loner", {OwnedBy("ally"), Make<FleetTravelData>()});
    Visible->AddFleet(RefTo("first"));
    Visible->AddFleet(RefTo("loner"));
    const auto displayed = group->Current<FleetGroupDisplayedSummaryData>();
    // The count stays at 3 while the strength falls to 30 - 10 = 20, and the player "me" leaves
    // both the number of players and the list of them.
    EXPECT_EQ(displayed->FleetCount, 3);
    EXPECT_EQ(displayed->Strength->TotalStrength(), 20);
    EXPECT_EQ(displayed->UniquePlayers, 1);
    EXPECT_EQ(displayed->MainPlayers, std::vector{RefTo("ally")});
    Push("group", {summary()});
    EXPECT_EQ(group->Current<FleetGroupDisplayedSummaryData>(), displayed);
    Remove<FleetGroupSummaryData>(group);
    EXPECT_FALSE(group->ContainsData<FleetGroupDisplayedSummaryData>());
}

// Only a friendly fleet that moves inside a visible sector is drawn alone: one in a hidden sector comes as the sector
// shows, one whose next key lies in another sector is not drawn, and one whose sector hides goes at once when it is not
// about to jump.
TEST_F(FleetProcessorsTest, AFriendlyFleetIsDrawnWhileItMovesInsideAVisibleSector) {
    Start<SectorFleetVisibilityProcessor>();
    const auto ally = [] { return With<PlayerOwnershipData>([](auto& d) { d.BelongsToLocalPlayerAlliance = true; }); };
    const auto hidden = Push("hidden", {OwnedBy("ally"), ally(), Path({Key(0, "C", 0), Key(10'000, "C", 100)})});
    const auto leaving = Push("leaving", {OwnedBy("ally"), ally(), Path({Key(0, "A", 0), Key(10'000, "B", 100)})});
    EXPECT_FALSE(hidden->ContainsData<VisibilityData>());
    EXPECT_FALSE(leaving->ContainsData<VisibilityData>()) << "though it is still in A";
    // The prefab is set on a travelling friendly fleet before it may be seen; the visibility data
    // is what says that it is drawn.
    EXPECT_EQ(hidden->Current<StreamedPrefabData>()->PrefabName, "sec_Fleet_Visualizer");

    const auto visibility = Services->GetProvider<IVisibilityService>();
    visibility->AddVisibleSector(EntityId("C"));
    AdvanceTo(1'000);
    EXPECT_TRUE(hidden->ContainsData<VisibilityData>());
    EXPECT_EQ(Visible->VisibleFleets().Count(), 1);
    // The next key is in C too, so no jump is near and the fleet goes at once, without the five
    // seconds that a departing fleet is kept.
    visibility->RemoveVisibleSector(EntityId("C"));
    AdvanceTo(2'000);
    EXPECT_FALSE(hidden->ContainsData<VisibilityData>());
    EXPECT_TRUE(Visible->VisibleFleets().IsEmpty());
}

/// Shows the fleets that the test names, by the base's own update, which the game's one subclass replaces.
class NamedFleetsShown final : public FleetVisibilityProcessor {
public:
    using FleetVisibilityProcessor::FleetVisibilityProcessor;

    // Changing this set tells the processor nothing; the change takes effect at the next update of
    // the store, when the check runs again.
    Set<String> Named;

private:
    bool CheckVisibility(const Ref<RuntimeEntity>& fleet) override { return Named.Contains(fleet->UniqueId().Id()); }
};

// A travelling fleet is shown while its check passes, and leaves the visible fleets once it fails or the fleet stops.
TEST_F(FleetProcessorsTest, AFleetIsShownWhileItsCheckPassesAndLeavesTheVisibleFleetsAsItFailsOrTheFleetStops) {
    const auto processor = Start<NamedFleetsShown>();
    processor->Named.Add("f1");
    const auto own = [] { return With<PlayerOwnershipData>([](auto& d) { d.BelongsToLocalPlayer = true; }); };
    const auto f1 = Push("f1", {own(), Path({Key(0, "A", 0)})});
    const auto f2 = Push("f2", {own(), Path({Key(0, "A", 0)})});
    const auto shown = [&] {
        return std::pair(f1->ContainsData<VisibilityData>(), f2->ContainsData<VisibilityData>());
    };
    EXPECT_EQ(shown(), std::pair(true, false));
    EXPECT_EQ(Visible->VisibleFleets().Count(), 1);

    // Swaps the names in one step, so a single update must both hide f1 and show f2, and the
    // number of visible fleets stays at 1.
    processor->Named.Clear();
    processor->Named.Add("f2");
    Store()->Update();
    EXPECT_EQ(shown(), std::pair(false, true));
    EXPECT_EQ(Visible->VisibleFleets().Count(), 1);
    // f2 is still named, so it is the loss of its travel data that takes it away.
    Remove<FleetTravelData>(f2);
    EXPECT_EQ(shown(), std::pair(false, false));
    EXPECT_TRUE(Visible->VisibleFleets().IsEmpty());
}

TEST(FleetUtilityTest, APathHasBeenRushedWhenAnyOfItsKeysWas) {
    // The rushed key is put second of three, so looking at the first or the last key alone would
    // miss it. A missing path and one without keys count as not rushed.
    const auto rushed = Key(10'000, "A", 100);
    rushed->Rush = true;
    EXPECT_FALSE(FleetUtility::HasBeenRushed(nullptr));
    EXPECT_FALSE(FleetUtility::HasBeenRushed(Path({})));
    EXPECT_FALSE(FleetUtility::HasBeenRushed(Path({Key(0, "A", 0), Key(10'000, "A", 100)})));
    EXPECT_TRUE(FleetUtility::HasBeenRushed(Path({Key(0, "A", 0), rushed, Key(20'000, "A", 200)})));
}

// A fleet that comes into view just out of hyperspace plays its exit, unless it is the player's own and its jump ended
// in the sector where it now is.
TEST_F(FleetProcessorsTest, AFleetJustOutOfHyperspacePlaysItsExitUnlessItIsOwnAndStayedInTheSector) {
    Start<SectorFleetVisibilityProcessor>();
    // The jump starts at 0 in the given sector, or in none, and ends in C at 1,000 ms; the path
    // then stays in C until 20,000.
    const auto jumped = [](const char* from) {
        return Path({Key(0, from, 0, true), Key(1'000, "C", 10), Key(20'000, "C", 200)});
    };
    const auto ownership = [](bool mine) {
        return With<PlayerOwnershipData>([&](auto& d) {
            d.BelongsToLocalPlayer = mine;
            d.BelongsToLocalPlayerAlliance = !mine;
        });
    };
    const auto own = Push("own", {OwnedBy("me"), ownership(true), jumped("C")});
    const auto arrived = Push("arrived", {OwnedBy("me"), ownership(true), jumped("")});
    const auto ally = Push("ally", {OwnedBy("ally"), ownership(false), jumped("C")});
    // C is shown only now, so at 5,000 ms the fleets come into view four seconds after their jump
    // ended, while the exit is still due.
    Services->GetProvider<IVisibilityService>()->AddVisibleSector(EntityId("C"));
    AdvanceTo(5'000);
    // own jumped from C to C and is simply in the sector. arrived is the player's as well but came
    // from elsewhere, and ally is not the player's, so both play the exit.
    for (const auto& [fleet, stage] : {std::pair(own, VisualStage::InSector),
                                       {arrived, VisualStage::ExitingHyperspace},
                                       {ally, VisualStage::ExitingHyperspace}}) {
        SCOPED_TRACE(fleet->UniqueId().Id().Str());
        ASSERT_TRUE(fleet->ContainsData<FleetSectorVisualData>());
        EXPECT_EQ(fleet->Current<FleetSectorVisualData>()->Stage, stage);
        EXPECT_EQ(fleet->Current<FleetSectorVisualData>()->TransitionStartTime, 5'000);
    }
}

// The galaxy map draws exactly the fleets between sectors, under its container, and tells the visible fleets nothing.
TEST_F(FleetProcessorsTest, TheGalaxyMapDrawsTheFleetsBetweenSectors) {
    // The plain Initialize leaves the processor uninitialized for want of a container: it must be
    // given its root object through InitializeWithRootSceneObject.
    const auto unrooted = Make<GalaxyFleetVisibilityProcessor>(*Services);
    unrooted->Initialize();
    EXPECT_FALSE(unrooted->IsInitialized());
    const auto galaxy = Make<GalaxyFleetVisibilityProcessor>(*Services);
    const auto root = Engine::SceneObject::Create("Galaxy");
    galaxy->InitializeWithRootSceneObject(root);
    Store()->AddProcessor(galaxy);
    const auto between = [](bool isBetween) {
        return With<FleetTravelPhaseData>([&](auto& d) { d.IsTravellingBetweenSectors = isBetween; });
    };
    // Prefab and parent are given as soon as the fleet has a phase, drawn or not; the flag then
    // switches the visibility data on and off.
    const auto fleet = Push("fleet", {between(false)});
    EXPECT_EQ(fleet->Current<StreamedPrefabData>()->PrefabName, "gal_Fleet_Visualizer");
    EXPECT_EQ(fleet->Current<SceneObjectParentData>()->Parent, root);
    EXPECT_FALSE(fleet->ContainsData<VisibilityData>());
    Push("fleet", {between(true)});
    EXPECT_TRUE(fleet->ContainsData<VisibilityData>());
    EXPECT_TRUE(Visible->VisibleFleets().IsEmpty());
    Push("fleet", {between(false)});
    EXPECT_FALSE(fleet->ContainsData<VisibilityData>());
    Push("fleet", {between(true)});
    Remove<FleetTravelPhaseData>(fleet);
    EXPECT_FALSE(fleet->ContainsData<StreamedPrefabData>());
    EXPECT_FALSE(fleet->ContainsData<SceneObjectParentData>());
    EXPECT_FALSE(fleet->ContainsData<VisibilityData>());
}

// A fleet group is drawn while it has players left, selectable unless it was told otherwise; in the first session the
// local player's own group is not drawn.
TEST_F(FleetProcessorsTest, AGroupIsDrawnWhileItHasPlayersLeftButNotThePlayersOwnInTheFirstSession) {
    Start<FleetGroupDisplayedSummaryProcessor>();
    const auto groupOf = [&](const char* id, const char* player, int fleets) {
        return Push(id, {With<FleetGroupSummaryData>([&](auto& d) {
                        d.FleetCount = fleets;
                        d.UniquePlayers = 1;
                        d.MainPlayers = {RefTo(player)};
                        d.Strength = Blasters(10);
                    })});
    };
    const auto theirs = groupOf("theirs", "other", 2), mine = groupOf("mine", "me", 1);
    // Set before the processor starts, which must keep a choice that is there already; theirs has
    // none and becomes selectable.
    mine->AddOrModify<SelectableInstanceData>()->Selectable = false;
    const auto drawn = [](const Ref<RuntimeEntity>& group) {
        const auto prefab = group->Current<StreamedPrefabData>();
        return prefab && prefab->PrefabName == "sec_FleetGroup_Visualizer" && group->ContainsData<VisibilityData>();
    };
    const auto groups = Start<SectorFleetGroupProcessor>();
    EXPECT_TRUE(drawn(theirs));
    EXPECT_TRUE(drawn(mine));
    EXPECT_TRUE(theirs->Current<SelectableInstanceData>()->Selectable);
    EXPECT_FALSE(mine->Current<SelectableInstanceData>()->Selectable);
    groupOf("theirs", "other", 0);
    EXPECT_FALSE(theirs->ContainsData<StreamedPrefabData>());
    EXPECT_FALSE(theirs->ContainsData<VisibilityData>());
    EXPECT_TRUE(theirs->ContainsData<SelectableInstanceData>());

    // The first processor goes before the first-session service is registered, and a new one is
    // started after it. theirs gets its fleets back so that it can be told apart from mine, which
    // is now held back for its player.
    Store()->RemoveProcessor(groups);
    Services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    Services->Register<IFTUEService>(Make<FTUEService>(*Services));
    groupOf("theirs", "other", 2);
    Start<SectorFleetGroupProcessor>();
    EXPECT_TRUE(drawn(theirs));
    EXPECT_FALSE(drawn(mine));
}

// The sector overview marks each node of the shown sector, planets aside, where the player's fleets stand: one marker a
// node, made once its template has loaded, and gone with the node's last fleet.
TEST_F(FleetProcessorsTest, TheOverviewMarksEachNodeOfTheShownSectorWhereThePlayersFleetsStand) {
    Services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
    Services->Register<IActiveSectorService>(Make<ActiveSectorService>(*Services))->SetSectorId(EntityId("A"));
    const auto bundles = Services->Register<IAssetBundleManager>(Make<WorldBundles>());
    bundles->Add("poi_StandalonePlayerFleets_UI");
    // Holds back what is requested until the test loads it, so the time before the marker's
    // template has come can be checked.
    bundles->HoldBack = true;
    using Type = SpaceNodeTemplateData::NodeTypeEnum;
    for (const auto& [name, type] :
         {std::pair("field", Type::Asteroid), {"site", Type::Conflict}, {"moon", Type::Planet}}) {
        const String nodeTemplate = String(name) + "_tpl";
        Define(nodeTemplate, {With<SpaceNodeTemplateData>([&](auto& d) { d.NodeType = type; })});
        Define(name, {With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; })});
    }
    const auto markers = Start<SectorOverviewPlayerFleetProcessor>();
    SectorOverviewPlayerFleetProcessor::Indications told;
    markers->IndicationsUpdated.Add([&](const auto& indications) { told = indications; });
    std::vector<std::pair<EntityId, bool>> fights;
    markers->CombatUpdated.Add([&](const EntityId& node, bool fighting) { fights.emplace_back(node, fighting); });
    const auto stand = [&](const char* fleet, const char* node, const char* nodeTemplate, const char* sector = "A") {
        return Push(fleet, {With<FleetStationedData>([&](auto& d) {
                                d.Node = RefTo(node);
                                d.NodeTemplate = nodeTemplate;
                                // The x is the length of the node's name, so nodes stand apart
                                // without a table: "field-1" at 7 and "site-1" at 6. The y of 7
                                // becomes z in the scene.
                                d.NodePosition = {std::strlen(node), 7};
                                d.Sector = RefTo(sector);
                            }),
                            With<PlayerOwnershipData>([](auto& d) { d.BelongsToLocalPlayer = true; })});
    };
    // Where the markers stand, each over its node.
    const auto markersAt = [] {
        std::vector<Vector3> positions;
        // Markers are found as copies of the template among the scenes' root objects; a destroyed
        // one may still be listed there, so it is skipped.
        for (const auto& root : Engine::Scenes::AllRoots()) {
            if (root->Name() == "poi_StandalonePlayerFleets_UI(Clone)" && !root->IsDestroyed())
                positions.push_back(root->GetTransform()->Position());
        }
        return positions;
    };
    const Vector3 field(7, 0, 7), site(6, 0, 7);
    const auto first = stand("first", "field-1", "field"), second = stand("second", "field-1", "field");
    stand("away", "field-9", "field", "B");
    stand("landed", "moon-1", "moon");
    ASSERT_EQ(told.Count(), 1) << "one node, and neither the other sector's nor the planet";
    EXPECT_EQ(told.At(EntityId("field-1")).PlayerStationedFleets, (EntityList{first, second}));
    EXPECT_TRUE(markersAt().empty()) << "not before their template";

    // The indications were told before the template came; loading it makes the marker for the node
    // already known and closes the request.
    bundles->Requests.front()->Load();
    EXPECT_EQ(markersAt(), std::vector{field});
    EXPECT_EQ(bundles->OpenRequests(), 0);

    // The first sets out for a conflict site in the same sector: the field keeps its marker for the second.
    Remove<FleetStationedData>(first);
    stand("first", "site-1", "site");
    EXPECT_THAT(markersAt(), testing::UnorderedElementsAre(field, site));
    EXPECT_EQ(told.At(EntityId("field-1")).PlayerStationedFleets, EntityList{second});
    Push("first", {With<FleetActivitySummaryData>([](auto& d) { d.CurrentActivity = FleetActivity::Combat; })});
    EXPECT_EQ(fights.back(), std::pair(EntityId("site-1"), true));
    Remove<FleetStationedData>(second);
    EXPECT_FALSE(told.Contains(EntityId("field-1")));
    StepFrames();
    EXPECT_EQ(markersAt(), std::vector{site});

    Store()->RemoveProcessor(markers);
    StepFrames();
    EXPECT_TRUE(told.IsEmpty());
    EXPECT_TRUE(markersAt().empty());

    // One that goes before its template has come lets go of the request.
    const auto early = Start<SectorOverviewPlayerFleetProcessor>();
    EXPECT_EQ(bundles->OpenRequests(), 1);
    Store()->RemoveProcessor(early);
    EXPECT_EQ(bundles->OpenRequests(), 0);
}

// A request has two ends. The one on moving ends because the fleet's activity becomes Moving; idle
// shows no such outcome, so its request runs out, later than 9,000 ms and by 10,000. The data that
// holds the requests goes with the last of them.
TEST_F(FleetProcessorsTest, ARequestEndsWithItsOutcomeOrItsTimeOut) {
    Start<ActiveRequestsProcessor>();
    const auto moving = Push("moving", {}), idle = Push("idle", {});
    for (const auto& fleet : {moving, idle}) {
        fleet->AddOrModify<ActiveRequestsData>()->ActiveRequestHandlers.push_back(
            Make<SendFleetActiveRequestHandler>(*Time, "send"));
    }
    Push("moving", {With<FleetActivitySummaryData>([](auto& d) { d.CurrentActivity = FleetActivity::Moving; })});
    AdvanceTo(9'000);
    EXPECT_FALSE(moving->ContainsData<ActiveRequestsData>());
    EXPECT_TRUE(idle->Current<ActiveRequestsData>()->HasActiveRequest("send"));
    AdvanceTo(10'000);
    EXPECT_FALSE(idle->ContainsData<ActiveRequestsData>());
}

/// A request whose outcome never shows, and that counts its time-outs.
class UnansweredRequest final : public ActiveRequestHandler {
public:
    using ActiveRequestHandler::ActiveRequestHandler;
    bool IsRequestDone(const Ref<RuntimeEntity>&) override { return false; }
    void TimedOut() override { ++TimeOuts; }

    int TimeOuts = 0;
};

// Sent at 0 and 5,000, the two run out by 10,000 and 15,000. At 10,000 the first has had its time,
// but the name "send" is still busy through the second, so requests are kept as separate entries
// and not one per name.
TEST_F(FleetProcessorsTest, TwoRequestsOfOneNameKeepTheEntityBusyUntilEachHasTimedOutOnce) {
    Start<ActiveRequestsProcessor>();
    const auto fleet = Push("fleet", {});
    const auto send = [&] {
        const auto request = Make<UnansweredRequest>(*Time, "send");
        fleet->AddOrModify<ActiveRequestsData>()->ActiveRequestHandlers.push_back(request);
        return request;
    };
    const auto first = send();
    AdvanceTo(5'000);
    const auto second = send();
    AdvanceTo(10'000);
    EXPECT_TRUE(fleet->Current<ActiveRequestsData>()->HasActiveRequest("send"));
    AdvanceTo(15'000);
    // Moves on once more, so that a handler called again after its end would show as a second
    // time-out.
    AdvanceTo(20'000);
    EXPECT_FALSE(fleet->ContainsData<ActiveRequestsData>());
    EXPECT_EQ(first->TimeOuts, 1);
    EXPECT_EQ(second->TimeOuts, 1);
}

TEST_F(FleetProcessorsTest, ACollectionTellsOfWhatComesChangesAndGoesAndHandsOutCopies) {
    Push("early", {Make<FleetActivitySummaryData>()});
    // The filter decides membership, so the entity "other", which has no activity data, is not
    // listed.
    const auto collection = Start<EntityCollectionProcessor>(
        EntityCollectionProcessor::Filter([](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<FleetActivitySummaryData>();
        }));
    std::vector<String> heard;
    const auto note = [&](const char* what) {
        return [&heard, what](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            heard.push_back(what + entity->UniqueId().Id());
        };
    };
    Subscriptions subscriptions;
    subscriptions.Add(collection->EntityAddedEvent, note("+"));
    subscriptions.Add(collection->EntityModifiedEvent, note("~"));
    subscriptions.Add(collection->EntityRemovedEvent, note("-"));
    const auto late = Push("late", {Make<FleetActivitySummaryData>()});
    Push("other", {});
    Push("late", {Make<FleetActivitySummaryData>()});
    // Taken while early and late are both there; it must still hold two after late is destroyed,
    // when a new call gives one.
    const EntityList collected = collection->GetAllCollectedEntities();
    Destroy(late);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "+late") << "the entity that was there already is read, not heard of";
    EXPECT_THAT(heard, testing::Contains("~late"));
    EXPECT_EQ(heard.back(), "-late");
    EXPECT_EQ(collected.size(), 2u) << "a copy";
    EXPECT_EQ(collection->GetAllCollectedEntities().size(), 1u);
}

}  // namespace

}  // namespace Brask
