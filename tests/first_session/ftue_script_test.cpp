#include "components/definitions/buildings.h"
#include "components/definitions/faction.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "definitions/definition_database.h"
#include "definitions/faction_config_provider_service.h"
#include "first_session/ftue_service_fixture.h"
#include "first_session/script/ftue_trigger_helpers.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/entity/framework_data.h"
#include "screens/base/units/unit_training_build_ships_model.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/profile/game_mode_data_provider.h"
#include "screens/register_types.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/shared/world/sector_model.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_history_service.h"
#include "support/raise_action.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/scripted_bundles.h"
#include "world/cameras/camera_fixture.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/ftue_requirements_helpers.h"

namespace Brask {
namespace {

using namespace FirstSessionTesting;
namespace Requirements = FTUERequirementsHelpers;
namespace Triggers = FTUETriggerHelpers;
using ObjectiveType = JobObjectiveDefinitionData::ObjectiveTypeEnum;

/// Keeps the links that the script follows.
class RecordingFlows final : public INavigationFlowService {
public:
    // Nothing is opened here: a step that navigates shows up purely as one more entry, in the
    // order of the calls.
    void Goto(const String& gotoLink) override { Links.push_back(gotoLink); }
    // The rest of the interface answers as though no flow existed: none is running, none can be
    // built and a link has no data.
    void CancelFlows(bool) override {}
    bool IsInFlow() const override { return false; }
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return nullptr; }
    std::optional<NavigationLinkData> GetLinkData(std::string_view) const override { return std::nullopt; }

    // It is not cleared between steps, so the tests count the links of the whole test: an unknown
    // target shows as a size that did not grow.
    std::vector<String> Links;
};

/// The local player's history, as the live service would record it.
class LocalHistory final : public IPlayerHistoryService {
public:
    // The event id is dropped, so a test can tell which key was recorded and how often, but not
    // under which kind of event.
    void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey) override {
        Recorded.push_back(subKey);
    }
    // The count stays 0 even after a recording, so code that asks this history before acting sees
    // an event that has not happened yet.
    int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent, std::string_view) const override { return 0; }
    // One entry for each call, with repeats kept, which is what lets a test prove that something
    // was recorded once and not twice.
    std::vector<String> Recorded;
};

// Builds one step as the definitions would hold it: a type name and text parameters. Without the
// second argument the step has no parameters at all, which is how the tests reach a step's
// defaults.
Ref<TaskFtueTriggerData> Trigger(const char* type,
                                 std::initializer_list<std::pair<const char*, const char*>> params = {}) {
    return With<TaskFtueTriggerData>([&](auto& t) {
        t.Type = type;
        for (const auto& [key, value] : params) t.Parameters.Set(key, value);
    });
}

// The counterpart of Trigger for objectives: the type name picks the check, and numbers such as a
// delay's time are passed as text, because reading them is part of what is tested.
Ref<OfflineFtueCustomObjectiveData> Custom(const char* type,
                                           std::initializer_list<std::pair<const char*, const char*>> params = {}) {
    return With<OfflineFtueCustomObjectiveData>([&](auto& o) {
        o.Type = type;
        for (const auto& [key, value] : params) o.Parameters.Set(key, value);
    });
}

// Shares one set of recording services between the session and the test: the code under test
// reaches them through Services, the test through Flows and History, and both see the same
// objects.
class FTUEScriptTest : public FTUEServiceTest {
protected:
    FTUEScriptTest() {
        // Flows and History are declared at the end of the class, but their default initializers
        // run before this body, so both exist by the time they are registered.
        Services->Register<INavigationFlowService>(Flows);
        Services->Register<IPlayerHistoryService>(History);
        // One manager is registered with both localization interfaces, so whichever of them the
        // code asks for leads to the same object.
        Services->Register<ILocalizationService, ILocalizationManager>(Make<BraskLocalizationManager>(*Services));
        // The fleet that the steps name by key: two units of unit_raider. It is defined in the
        // constructor so that it is there before any test starts its world.
        Define("fleet_raiders", {With<FleetDefinitionData>([](auto& d) {
                   d.Units = {With<ItemWithAmountData>([](auto& i) {
                       i.Item = "unit_raider";
                       i.Amount = 2;
                   })};
               })});
    }

    // Plays the steps in list order within the call. An exception from a step passes straight
    // through to the test, and the steps behind it are not played.
    void Resolve(const std::vector<Ref<TaskFtueTriggerData>>& triggers) {
        Triggers::ResolveTriggers(*Services, *Service, triggers);
    }
    /// The script's rally: its owner, then the rally at the rich node against the far one, with the owner's raiders.
    void CallRally() {
        // The owner stands first in the list because the rally that follows gives it its fleet.
        // The dominion keys suffice, as the fixture's player is on the Dominion side.
        Resolve({Trigger("createRallyOwner", {{"dominionName", "Admiral Vey"}, {"dominionAvatar", "avatar_vey"}}),
                 Trigger("createRally", {{"dominionSectorGather", "sector_home"},
                                         {"dominionLocationGather", "node_rich"},
                                         {"dominionSectorTarget", "sector_home"},
                                         {"dominionLocationTarget", "node_far"},
                                         {"dominionFleet", "fleet_raiders"}})});
    }
    // Asks the objective directly, without a job around it. The start time is in milliseconds and
    // matters to a delay, whose tests pass their own; a null objective is handed on as a null
    // pointer.
    bool Holds(const Ref<OfflineFtueCustomObjectiveData>& objective, int64_t startTime = 0) {
        return Requirements::EvaluateCustomObjective(*Service, objective.Get(), startTime);
    }

    Ref<RecordingFlows> Flows = Make<RecordingFlows>();
    Ref<LocalHistory> History = Make<LocalHistory>();
};

// Pins the two name tables and what happens to a name that is in neither: an ArgumentError that
// quotes the name, with the work done before it left standing.
TEST_F(FTUEScriptTest, TheTablesNameEveryStepAndAnUnknownOneStopsTheRestOfTheList) {
    // A step added or removed has to change this count, and a new one put at either end of the
    // table breaks the two checks below it.
    EXPECT_EQ(Triggers::TriggerNames().size(), 54u);
    EXPECT_EQ(Triggers::TriggerNames().front(), "spawnFleet");
    EXPECT_EQ(Triggers::TriggerNames().back(), "saveState");
    EXPECT_EQ(Requirements::CustomObjectiveNames().size(), 14u);

    StartWithWorld();
    // The value is read first so that the check further down proves a flip, whichever way the flag
    // stood at the start.
    const bool rush = Service->AllowFreeFleetRush();
    try {
        // The unknown step sits between two toggles: the first flips its flag, the second raises,
        // and the third must leave its flag as it was.
        Resolve({Trigger("toggleFreeFleetRush"), Trigger("recruitCommander"), Trigger("toggleShowPinnedTask")});
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below cannot swallow it.
        FAIL() << "an unknown step must raise";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unknown trigger type: recruitCommander");
    }
    EXPECT_NE(Service->AllowFreeFleetRush(), rush);
    // The flag starts out false, so a third step that had run would have turned it to true.
    EXPECT_FALSE(Service->ShouldShowPinnedTask()) << "the steps after the unknown one do not run";
    try {
        // The result is of no interest, since the call must not return. ADD_FAILURE on the next
        // line lets the test go on to the null objective.
        Holds(Custom("fleetLanded"));
        ADD_FAILURE() << "an unknown objective held";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unhandled custom objective type: fleetLanded");
    }
    EXPECT_THAT([&] { Holds(nullptr); },
                testing::ThrowsMessage<ArgumentError>(testing::StrEq("Unhandled custom objective type: ")))
        << "an objective without its custom data";
}

// Steps take the keys that begin with the player's side, so one script serves both sides. The test
// also separates objectives that raise on an unknown place from those that simply do not hold.
TEST_F(FTUEScriptTest, FactionKeyedStepsReadTheKeysOfThePlayersFaction) {
    StartWithWorld();
    // Both sides get the same fleet but different nodes, so the node where it turns up tells which
    // set of keys was read.
    Resolve({Trigger("spawnFleet", {{"dominionSector", "sector_home"},
                                    {"dominionLocation", "node_far"},
                                    {"dominionFleet", "fleet_raiders"},
                                    {"insurgentSector", "sector_home"},
                                    {"insurgentLocation", "node_rich"},
                                    {"insurgentFleet", "fleet_raiders"}})});
    const auto far = Service->Galaxy()->GetSectorByTemplate("sector_home")->GetSpaceNodeByTemplate("node_far");
    const auto rich = Service->Galaxy()->GetSectorByTemplate("sector_home")->GetSpaceNodeByTemplate("node_rich");
    // Forty frames of one second each give the fleet time to fly in before the nodes are looked
    // at.
    StepFrames(40, 1.0);
    EXPECT_TRUE(far->HasFleet("Insurgency")) << "a Dominion player meets the opposing faction at its own location";
    EXPECT_FALSE(rich->HasFleet("Insurgency"));

    // The objective waits for that fleet to go; a named node that is not there is a script error.
    EXPECT_FALSE(Holds(Custom("destroyFleet", {{"sector", "sector_home"}, {"location", "node_far"}})));
    // No opposing fleet was sent to node_rich, yet the objective holds: it asks whether one stands
    // there now, not whether one was ever beaten.
    EXPECT_TRUE(Holds(Custom("destroyFleet", {{"sector", "sector_home"}, {"location", "node_rich"}})));
    // Were an unknown node read as a node without a fleet, a mistyped name would complete the
    // objective at once; raising keeps the two apart.
    EXPECT_THROW(Holds(Custom("destroyFleet", {{"sector", "sector_home"}, {"location", "node_moon"}})),
                 KeyNotFoundError);
    // The message names the sector although a node is given too: the sector has to be found before
    // a node can be looked up in it.
    EXPECT_THAT(
        [&] { Holds(Custom("sendFleet", {{"sector", "sector_moon"}, {"location", "node_far"}})); },
        testing::ThrowsMessage<KeyNotFoundError>(testing::HasSubstr("The local galaxy has no sector \"sector_moon\"")));
    EXPECT_FALSE(Holds(Custom("fleetStationed", {{"sector", "sector_home"}, {"location", "node_moon"}})))
        << "this one reads a missing node as not there yet";
    EXPECT_FALSE(Holds(Custom("fleetStationed", {{"sector", "sector_moon"}, {"location", "node_far"}})))
        << "and a missing sector";
    // With the sector alone the step cannot go on: for these keys there is no default, and the
    // lookup raises.
    EXPECT_THROW(Resolve({Trigger("spawnFleet", {{"dominionSector", "sector_home"}})}), KeyNotFoundError);
}

// Two readers with different manners: whole numbers of a step raise on text they cannot read,
// while ParseFloat falls back to the value it is given.
TEST_F(FTUEScriptTest, NumbersAreReadTheSameWhateverTheDevicesLanguage) {
    StartWithWorld();
    Resolve({Trigger("setBattleLength", {{"length", "4500"}})});
    EXPECT_EQ(Service->FtuePlayer()->BattleLength, 4500);
    // Some languages group thousands with a dot and would read 4.500 as 4500, others as four and a
    // half. A whole number accepts neither the dot nor the comma.
    EXPECT_THROW(Resolve({Trigger("setBattleLength", {{"length", "4.500"}})}), FormatError);
    EXPECT_THROW(Resolve({Trigger("setBattleLength", {{"length", "4,5"}})}), FormatError);
    // 1.5 has an exact binary form, so comparing for equality needs no tolerance here.
    EXPECT_EQ(Triggers::ParseFloat({{"z", "1.5"}}, "z", 9), 1.5f);
    // The text must be a number as a whole: reading the 1 before the comma and stopping there
    // would give 1 instead of the fallback 9.
    EXPECT_EQ(Triggers::ParseFloat({{"z", "1,5"}}, "z", 9), 9) << "a lenient number keeps its value";
    // A key that is not given falls back in the same way as one that cannot be read.
    EXPECT_EQ(Triggers::ParseFloat({}, "z", 9), 9);
}

TEST_F(FTUEScriptTest, LinksToANodeCarryItsPositionCutTowardZero) {
    StartWithWorld();
    const auto node = Service->Galaxy()->GetSectorByTemplate("sector_home")->GetSpaceNodeByTemplate("node_far");
    // One positive and one negative coordinate are needed, since flooring and cutting toward zero
    // agree on the positive one.
    node->PosX = 12.9f;
    node->PosY = -3.7f;
    const auto sectorId = node->Sector()->Id;
    // Three known targets and an unknown one at the end; the known ones give the links in this
    // order, which the indexes below rely on.
    for (const char* target : {"moveTo", "activity", "selected", "elsewhere"}) {
        Resolve({Trigger("gotoSpaceNode",
                         {{"dominionSector", "sector_home"}, {"dominionLocation", "node_far"}, {"target", target}})});
    }
    ASSERT_EQ(Flows->Links.size(), 3u) << "an unknown target goes nowhere";
    EXPECT_EQ(Flows->Links[0], BraskGotoLinkUtils::GetGotoSectorLocationLink(sectorId.View(), 12, -3));
    // This link carries both the position and the node's id; the one before it has the position
    // alone, and the one after it the ids alone.
    EXPECT_EQ(Flows->Links[1], BraskGotoLinkUtils::GetActivityViewLink(sectorId.View(), 12, -3, node->Id.View()));
    EXPECT_EQ(Flows->Links[2], BraskGotoLinkUtils::GetGotoSpaceNodeLink(sectorId.View(), node->Id.View()));
}

// Up to the launch no frame is run after CallRally, so the owner, the rally and its fleet must all
// be there when the steps return.
TEST_F(FTUEScriptTest, TheScriptedRallyGathersItsOwnersFleetAndLaunches) {
    StartWithWorld();
    CallRally();
    const auto galaxy = Service->Galaxy();
    // The owner is dereferenced from here on, so the test has to stop if there is none.
    ASSERT_TRUE(galaxy->RallyOwner);
    EXPECT_EQ(galaxy->RallyOwner->Avatar, "avatar_vey");
    ASSERT_EQ(galaxy->RallyList.size(), 1u);
    // createRally lists the fleet with its owner. Fleets from spawnRallyOwnerFleet carry the rally
    // mark too, but are not in this list.
    ASSERT_EQ(galaxy->RallyOwner->ActiveFleets.size(), 1u);
    const auto fleet = galaxy->RallyOwner->ActiveFleets.front();
    EXPECT_TRUE(fleet->IsRallyFleet);
    EXPECT_EQ(fleet->OwnerId, galaxy->RallyOwner->Id);
    EXPECT_EQ(fleet->Faction, "Dominion") << "the owner fights on the player's side";

    // Stays false both when no answer comes and when the answer has the wrong face. No frame runs
    // before the check, so the answer has to arrive within the request.
    bool answered = false;
    Service->RequestPlayerSummary(
        galaxy->RallyOwner->Id, [&](const auto&, const auto& summary) { answered = summary->Avatar == "avatar_vey"; });
    EXPECT_TRUE(answered);
    // Launching and disbanding fall into the same call, so the following frames run over a rally
    // that has just been launched and let go. Nothing is expected beyond their not raising.
    Resolve({Trigger("launchRally"), Trigger("disbandRally")});
    StepFrames(3);
}

// Checks the way from the local world to the client: records must reach the store, and on a
// subscription that the client has really opened.
TEST_F(FTUEScriptTest, TheRallyAndTheConflictReachTheStoreOnTheSubscriptionsTheClientOpens) {
    StartWithWorld();
    // As the client does: the alliance that the player's summary names, and the sector in view, each on its own id.
    const auto summary = Current<PlayerSummaryData>(PlayerId());
    ASSERT_TRUE(summary && summary->Contents);
    // Kept as a string of its own, so that it stays usable while later frames bring new records.
    const String alliance = summary->Contents->AllianceId;
    ASSERT_FALSE(alliance.IsNullOrEmpty());
    // The subscription gets the same id as the entity it follows, so the label of a frame can be
    // compared directly with the alliance's or the sector's id.
    Subscriptions->SubscribeToAlliance(alliance, alliance);
    const String sector = Service->Galaxy()->GetSectorByTemplate("sector_home")->Id;
    Subscriptions->SubscribeToSector(sector, sector);
    StepFrames(2);
    // Marks where the rally's frames begin; whatever was sent while the world started up is left
    // out of the comparison.
    const size_t before = Frames.size();
    /// The labels of the frames since `from` that carried a record of the entity.
    const auto labelsOf = [&](size_t from, const String& id) {
        std::vector<String> labels;
        for (size_t i = from; i < Frames.size(); ++i) {
            // Frames and Labels() are read with the same index, so the two lists have to stay
            // parallel.
            if (Frames[i].Update->EntityUpdates.Contains(id.View())) labels.push_back(Labels()[i]);
        }
        return labels;
    };

    CallRally();
    StepFrames(2);
    // A reference to the rally in the world, not a copy; it is good for as long as the galaxy
    // lists the rally, which no step of this test ends.
    const auto& rally = *Service->Galaxy()->RallyList.front();
    const auto listed = Current<RallySummaryData>(rally.Id);
    ASSERT_TRUE(listed) << "the rally is in the store";
    EXPECT_EQ(listed->AllianceId.EntityId(), EntityId(alliance)) << "the rally list shows the alliance's rallies";
    EXPECT_EQ(listed->PlayerId.EntityId(), EntityId(Service->Galaxy()->RallyOwner->Id));
    EXPECT_EQ(listed->GatheringNodeId.EntityId(), EntityId(rally.GatheringNodeId));
    ASSERT_EQ(listed->FleetIds.size(), 1u);
    // The rally's record holds just the fleet's id, so the fleet needs a summary of its own in the
    // store before a row can show it.
    EXPECT_TRUE(Current<FleetSummaryData>(listed->FleetIds.front().EntityId().Id())) << "and so is the owner's fleet";
    // What its row in the rally list shows: the owner's fleet gathered and none on the way. An alliance rally lists
    // its fleets, not its players.
    EXPECT_EQ(listed->RallyType, RallyType::Alliance);
    EXPECT_EQ(listed->MaxSlotCount, 5);
    ASSERT_TRUE(listed->ArrivedFleetsInfo && listed->EnrouteFleetsInfo);
    // Two frames after the call the owner's fleet already counts as gathered, so it is counted
    // here and not among those on the way.
    EXPECT_EQ(listed->ArrivedFleetsInfo->FleetCount, 1);
    EXPECT_EQ(listed->EnrouteFleetsInfo->FleetCount, 0);
    EXPECT_TRUE(listed->TopPlayers.empty());
    // Each also passes on an empty list, so the first half is what proves that the rally was sent
    // at all.
    EXPECT_THAT(labelsOf(before, rally.Id), testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(alliance)));

    // A second mark, taken after the rally's frames, so that the conflict's frames are judged by
    // themselves.
    const size_t beforeConflict = Frames.size();
    Resolve({Trigger("startConflict", {{"dominionSector", "sector_home"}})});
    StepFrames(2);
    const auto sectorSummary = Current<SectorSummaryData>(sector);
    ASSERT_TRUE(sectorSummary && sectorSummary->ConflictSummary);
    const auto& conflict = *sectorSummary->ConflictSummary;
    EXPECT_TRUE(conflict.Active);
    // The schedule is held against the service's own time, the one that the conflict was started
    // by.
    EXPECT_TRUE(SectorConflictModel::IsValidConflictSchedule(conflict.ConflictSchedule, Service->CurrentTime()))
        << "the conflict screens list a conflict that runs now";
    ASSERT_TRUE(conflict.CurrentConflictPhaseSummary);
    // The loop below would check nothing if the phase had no points, so an empty list has to stop
    // the test here.
    ASSERT_FALSE(conflict.CurrentConflictPhaseSummary->PoiSummaries.empty());
    for (const auto& poi : conflict.CurrentConflictPhaseSummary->PoiSummaries)
        EXPECT_TRUE(Current<SpaceNodeSummaryData>(poi->SpaceNode.EntityId().Id())) << "a planet is named by its node";
    // The sector's record has to come on the sector's subscription at least once. It may come on
    // the galaxy's as well, but on no other, the alliance's included.
    EXPECT_THAT(labelsOf(beforeConflict, sector),
                testing::AllOf(testing::Contains(sector), testing::Each(testing::AnyOf(sector, String("galaxy")))));
}

// Starting a task plays its steps within the call and then leaves its job to wait, so the first
// checks need no frame and the later ones need time.
TEST_F(FTUEScriptTest, AStartedTaskPlaysItsStepsAndSavingStoresTheWorld) {
    Define("tsk_ftue_offline_test", {With<TaskDefinitionData>([](auto& d) {
               // Both sides get the same job, so the test does not depend on which one the player
               // is on.
               d.DominionJob = "job_wait";
               d.InsurgencyJob = "job_wait";
               d.FtueTriggers = {Trigger("toggleShowVideo"), Trigger("saveState")};
           })});
    Define("job_wait", {With<JobObjectiveDefinitionData>([](auto& d) {
               d.ObjectiveType = ObjectiveType::OfflineFtueCustom;
               // The time is in milliseconds: five seconds.
               d.OfflineFtueCustomObjective = Custom("delay", {{"time", "5000"}});
           })});
    StartWithWorld();
    // Nothing is stored yet, so the data found after the task has started can only be the work of
    // its saveState step.
    ASSERT_TRUE(Accounts->Current->PlayerData.IsNullOrEmpty());
    Service->FtuePlayer()->StartTask(*Services, *Service, "tsk_ftue_offline_test", Service->CurrentTime());
    EXPECT_TRUE(Service->ShouldShowVideo());
    EXPECT_FALSE(Accounts->Current->PlayerData.IsNullOrEmpty()) << "the step saved the world";

    // The delay polls by itself until its time has come.
    const auto& jobs = Service->FtuePlayer()->Jobs;
    // The job of the task that was just started stands last in the list.
    const auto job = jobs.back();
    // Ten frames of 0.4 seconds are 4 seconds, short of the 5 that the delay asks for. The five
    // frames below bring it to 6, so the job ends without anything else happening.
    StepFrames(10, 0.4);
    EXPECT_EQ(job->JobStatus, FTUEJob::Status::InProgress);
    StepFrames(5, 0.4);
    EXPECT_EQ(job->JobStatus, FTUEJob::Status::Success);
}

// Started again, the game loads before it shows anything: the step after the one that saved, whose wait ran out while
// the game was away, acts only once the loading screen is gone, so that what it does to the screen is not lost.
TEST_F(FTUEScriptTest, AResumedScriptMovesOnOnlyOnceTheGameHasLoaded) {
    Define("tsk_ftue_offline_saved", {With<TaskDefinitionData>([](auto& d) {
               d.DominionJob = "job_wait";
               d.InsurgencyJob = "job_wait";
               // Nobody claims this task in the test: it completes itself once its job is done,
               // and the child named below is then the one that starts.
               d.Autocomplete = true;
               d.Children = {"tsk_ftue_offline_next"};
               d.FtueTriggers = {Trigger("saveState")};
           })});
    Define("tsk_ftue_offline_next", {With<TaskDefinitionData>([](auto& d) {
               d.DominionJob = "job_wait";
               d.InsurgencyJob = "job_wait";
               d.FtueTriggers = {Trigger("toggleShowVideo")};
           })});
    Define("job_wait", {With<JobObjectiveDefinitionData>([](auto& d) {
               d.ObjectiveType = ObjectiveType::OfflineFtueCustom;
               d.OfflineFtueCustomObjective = Custom("delay", {{"time", "500"}});
           })});
    StartWithWorld();
    Service->FtuePlayer()->StartTask(*Services, *Service, "tsk_ftue_offline_saved", Service->CurrentTime());
    // The save happened inside StartTask, so what is stored is a task in progress whose half
    // second has not passed yet.
    Stop();

    // Put in between stopping and starting again, with the loading screen already open, so that
    // the resumed session finds it from its first frame on.
    const auto transitions = Services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
    transitions->Open.Add(TransitionId::GAME_STATE_LOADING);
    Start();
    // Goes through Service on each call and takes the newest task, so it holds on to nothing from
    // before the restart.
    const auto current = [&] { return Service->FtuePlayer()->InProgressTasks.back()->Template; };
    // Four seconds, many times the job's half second: time is no longer what holds the script
    // back.
    StepFrames(10, 0.4);
    EXPECT_EQ(current(), String("tsk_ftue_offline_saved")) << "its wait is over, but the game still loads";
    EXPECT_FALSE(Service->ShouldShowVideo());

    transitions->Open.Clear();
    // Two frames are enough, because the wait was long over and nothing but the loading screen
    // stood in the way.
    StepFrames(2);
    EXPECT_EQ(current(), String("tsk_ftue_offline_next"));
    EXPECT_TRUE(Service->ShouldShowVideo()) << "the next step acted on the loaded game";

    // Later loading screens hold nothing: the script waits only for the first.
    transitions->Open.Add(TransitionId::LOAD_TO_SECTOR);
    // Again four seconds, with a different loading screen open all the while; the second task's
    // half second must end in spite of it.
    StepFrames(10, 0.4);
    EXPECT_EQ(Service->FtuePlayer()->Jobs.back()->JobStatus, FTUEJob::Status::Success);
}

// Walks through the kinds of objective and rule: those that count, those that read the session's
// state, those that just do not hold, and those that raise because the session does not know them.
TEST_F(FTUEScriptTest, ObjectivesOfEachKind) {
    StartWithWorld();
    // Makes an objective of the given kind and lets the caller fill in its data. An empty function
    // leaves the kind without any, as the mining case below needs.
    const auto objective = [](ObjectiveType type, auto set) {
        auto data = Make<JobObjectiveDefinitionData>();
        data->ObjectiveType = type;
        set(*data);
        return data;
    };
    auto& player = *Service->FtuePlayer();

    // Units finished while two jobs train the same unit count for both.
    auto trained = FTUETrackedObjective::CreateNew(ObjectiveType::TrainUnits, "unit_fighter");
    auto other = FTUETrackedObjective::CreateNew(ObjectiveType::TrainUnits, "unit_fighter");
    player.Jobs.push_back(With<FTUEJob>([&](auto& j) { j.TrackedObjective = trained; }));
    player.Jobs.push_back(With<FTUEJob>([&](auto& j) { j.TrackedObjective = other; }));
    // Three fighters count for both jobs, while the nine miners below count for neither, so both
    // amounts stay at 3.
    Requirements::OnUnitTrained(*Service, "unit_fighter", 3);
    Requirements::OnUnitTrained(*Service, "unit_miner", 9);
    EXPECT_EQ(trained->Amount, 3);
    EXPECT_EQ(other->Amount, 3);
    // Resources brought home count for a mining job that names them, and for one that names none.
    auto chromium = FTUETrackedObjective::CreateNew(ObjectiveType::MineResources, "chromium");
    auto anything = FTUETrackedObjective::CreateNew(ObjectiveType::MineResources, "");
    player.Jobs.push_back(With<FTUEJob>([&](auto& j) { j.TrackedObjective = chromium; }));
    player.Jobs.push_back(With<FTUEJob>([&](auto& j) { j.TrackedObjective = anything; }));
    // The ferralloy counts just for the job that names no resource, the chromium for both: 3 for
    // the one, and 5 + 3 = 8 for the other.
    Requirements::OnResourceMined(*Service, "ferralloy", 5);
    Requirements::OnResourceMined(*Service, "chromium", 3);
    EXPECT_EQ(chromium->Amount, 3);
    EXPECT_EQ(anything->Amount, 8);
    const auto trainFive = objective(ObjectiveType::TrainUnits, [](auto& d) {
        d.TrainUnitsObjective = With<TrainUnitsObjectiveData>([](auto& t) { t.Amount = 5; });
    });
    // The tracked amount is 3 and the goal 5, so it does not hold. Two more fighters make it 5,
    // and reaching the goal exactly is enough.
    EXPECT_FALSE(Requirements::EvaluateObjective(*Services, *Service, *trainFive, trained.Get(), 0));
    Requirements::OnUnitTrained(*Service, "unit_fighter", 2);
    EXPECT_TRUE(Requirements::EvaluateObjective(*Services, *Service, *trainFive, trained.Get(), 0));

    const auto enterBase = objective(ObjectiveType::EnterState, [](auto& d) {
        d.EnterStateObjective = With<EnterStateObjectiveData>([](auto& e) { e.State = "DefaultBase"; });
    });
    // No tracked amount is needed for this kind: it compares the state last reported to the
    // service.
    EXPECT_FALSE(Requirements::EvaluateObjective(*Services, *Service, *enterBase, nullptr, 0));
    Service->OnEnterStatelyState("DefaultBase");
    EXPECT_TRUE(Requirements::EvaluateObjective(*Services, *Service, *enterBase, nullptr, 0));

    const auto dialogue = objective(ObjectiveType::ViewDialogue, [](auto& d) {
        d.ViewDialogueObjective = With<ViewDialogueObjectiveData>([](auto& v) { v.PlayerHistoryEvent = "seen_intro"; });
    });
    EXPECT_FALSE(Requirements::EvaluateObjective(*Services, *Service, *dialogue, nullptr, 0));
    // The event is put straight into the local player's history under Tutorial, the place where
    // this objective looks for its key. A count of 1 is enough.
    player.EventHistory.Set(PlayerHistoryEvent::Tutorial, Map<String, int32_t>{{"seen_intro", 1}});
    EXPECT_TRUE(Requirements::EvaluateObjective(*Services, *Service, *dialogue, nullptr, 0));

    // Without data of its own and without a tracked amount the mining objective is merely not
    // done; it does not raise.
    EXPECT_FALSE(Requirements::EvaluateObjective(*Services, *Service,
                                                 *objective(ObjectiveType::MineResources, [](auto&) {}), nullptr, 0));
    // A kind that the session does not support raises OutOfRangeError, where an unknown name among
    // the custom objectives raises ArgumentError.
    EXPECT_THROW(Requirements::EvaluateObjective(*Services, *Service,
                                                 *objective(ObjectiveType::RelocateSectors, [](auto&) {}), nullptr, 0),
                 OutOfRangeError);
    const auto rule = [](PlayerRequirementRuleData::RuleTypeEnum type) {
        return With<PlayerRequirementRuleData>([&](auto& r) { r.RuleType = type; });
    };
    using Rule = PlayerRequirementRuleData::RuleTypeEnum;
    // With nothing but their kind set, these rules read as not met, so whatever depends on them
    // stays closed instead of stopping the script.
    for (const auto type :
         {Rule::PlayerLevelRule, Rule::PlayerHomeRule, Rule::ResearchNodeUnlockedRule, Rule::InventoryItemRule}) {
        EXPECT_FALSE(Requirements::EvaluateRequirement(*Services, *Service, *rule(type))) << static_cast<int>(type);
    }
    EXPECT_THROW(Requirements::EvaluateRequirement(
                     *Services, *Service, *rule(PlayerRequirementRuleData::RuleTypeEnum::PlayerHistoryEventRule)),
                 OutOfRangeError);

    // Fleet objectives follow the player's fleets.
    EXPECT_FALSE(Holds(Custom("createFleet")));
    // With no fleet out there is nothing left to return or to recall, so both of these hold from
    // the start.
    EXPECT_TRUE(Holds(Custom("fleetReturned")));
    EXPECT_TRUE(Holds(Custom("recallFleet")));
    // With a fleet out, the recall holds once that fleet has been recalled.
    const auto fleet = Make<FTUEFleet>();
    // A bare fleet, put into the list by hand, is all that these objectives need: they look at the
    // list and at the recall mark.
    player.ActiveFleets.push_back(fleet);
    EXPECT_TRUE(Holds(Custom("createFleet")));
    EXPECT_FALSE(Holds(Custom("fleetReturned")));
    EXPECT_FALSE(Holds(Custom("recallFleet")));
    // The fleet is still in the list; the mark alone is what makes the recall hold.
    fleet->IsRecalled = true;
    EXPECT_TRUE(Holds(Custom("recallFleet")));
    // Takes the made-up fleet out again before the remaining checks.
    player.ActiveFleets.clear();
    // The objective reads both the state and the chosen unit, so both are reported first; the
    // wrong unit in the same menu does not hold.
    Service->OnEnterStatelyState("TrainUnitsMenu");
    Service->OnTrainUnitSelected("unit_fighter");
    EXPECT_TRUE(Holds(Custom("enterTrainUnit", {{"unit", "unit_fighter"}})));
    EXPECT_FALSE(Holds(Custom("enterTrainUnit", {{"unit", "unit_miner"}})));
    // The state is still the training menu here, and it takes the sector map's own state to make
    // this one hold.
    EXPECT_FALSE(Holds(Custom("waitForSectorLoaded")));
    Service->OnEnterStatelyState("DefaultSectorMap");
    EXPECT_TRUE(Holds(Custom("waitForSectorLoaded")));

    EXPECT_FALSE(Requirements::HasGoto(*Services, *Custom("delay")));
    // The task card's go-to of each kind that has one of its own; the rest have none.
    for (const auto& [type, link] : std::vector<std::pair<const char*, String>>{
             {"enterTrainUnit", BraskGotoLinkUtils::GetGotoUnitConstructionLink()},
             {"recallFleet", BraskGotoLinkUtils::GetCommanderSidebarLink(0)},
             {"fleetReturned", BraskGotoLinkUtils::GetCommanderSidebarLink(0)},
             {"createFleet", BraskGotoLinkUtils::GetCommanderSidebarLink(0)},
             {"enterBase", BraskGotoLinkUtils::GetGoToBaseLink()},
             {"delay", ""},
             {"waitForSectorLoaded", ""}}) {
        // The unit is passed to all of the kinds, including those that have no use for it; the
        // message names the kind that failed.
        EXPECT_EQ(Requirements::CreateGotoLink(*Services, *Custom(type, {{"unit", "unit_fighter"}})), link) << type;
    }
    // Where no first session runs, the fleet objectives lead nowhere.
    const auto send = Custom("sendFleet", {{"sector", "sector_home"}, {"location", "node_far"}});
    EXPECT_FALSE(Requirements::CreateGotoLink(*Services, *send).IsNullOrEmpty());
    // A fresh container holds no session, so there is no local galaxy in which to look up the
    // node. The answer is an empty link and not an error.
    EXPECT_EQ(Requirements::CreateGotoLink(*Make<ServiceContext>(), *send), "");
}

// Two things have to be true at once, the base's state and a camera in motion. The test takes away
// one at a time, and also watches whether the service is told to check again.
TEST_F(FTUEScriptTest, EnteringTheBaseHoldsWhileTheCameraMovesThereAndIsCheckedAgainMeanwhile) {
    StartWithWorld();
    const auto enterBase = Custom("enterBase");
    // The flag is cleared before each evaluation, so its value afterwards is the doing of this one
    // alone.
    const auto holds = [&] {
        Service->CheckRequirements = false;
        return Holds(enterBase);
    };
    // The state is right from here on, so the next two refusals are down to the camera.
    Service->OnEnterStatelyState("DefaultBase");
    EXPECT_FALSE(holds()) << "no camera";
    const auto rig = CameraRig::Build();
    StepFrames();
    EXPECT_FALSE(holds()) << "a camera at rest";
    // Something else, such as a new state or a built ship, has to set the flag again; a false
    // answer here does not keep polling.
    EXPECT_FALSE(Service->CheckRequirements) << "a false one waits for something else to happen";

    // The last argument is the length of the move, one second. The checks that follow run without
    // a frame, so the camera is still on its way.
    rig.Touch->AnimateTo({.Zoom = 0.5f, .Tilt = 40, .Fov = 50, .Position = {50, 0, 0}}, CameraModes::UserControlled, 1);
    EXPECT_TRUE(holds());
    EXPECT_TRUE(Service->CheckRequirements) << "the next job is checked on the next frame";
    Service->OnEnterStatelyState("DefaultSectorMap");
    EXPECT_FALSE(holds()) << "a camera moving elsewhere";
    Service->OnEnterStatelyState("DefaultBase");
    // Two seconds carry the one-second move past its end.
    StepSeconds(2);
    EXPECT_FALSE(rig.Touch->IsAnimating());
    EXPECT_FALSE(holds()) << "the camera has stopped";
    // The camera goes back from x 50 to 0, so there is again a real distance to cover.
    rig.Touch->AnimateTo({.Zoom = 0.5f, .Tilt = 40, .Fov = 50, .Position = {0, 0, 0}}, CameraModes::UserControlled, 1);
    EXPECT_TRUE(holds()) << "it moves again";
}

// The objective works by what it sets off, not by its answer: it asks for the end of the session
// and frees the button, and goes on answering false.
TEST_F(FTUEScriptTest, TheEndObjectiveAsksForTheEndOnceAndReleasesTheBaseButton) {
    auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>());
    Services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
    StartWithWorld();
    // One step does two things for the base: it sets the static flag that the button reads and
    // marks the action itself as invalid.
    Resolve({Trigger("disableAction", {{"action", "EnterBase"}})});
    EXPECT_TRUE(HudElementControlModel::ForceBaseButtonDisabled);
    EXPECT_EQ(Actions->GetActionContext("EnterBase")->Context(), ActionContextValue::Invalid);
    // Asked three times, as polling would do. None of the answers is true, since the session ends
    // through the request and not through a finished job.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Holds(Custom("end_ftue")));
    // The request must go out on the first asking alone; otherwise each poll would ask for the end
    // anew.
    EXPECT_EQ(std::count(navigation->Requests.begin(), navigation->Requests.end(), "end_ftue"), 1);
    EXPECT_FALSE(HudElementControlModel::ForceBaseButtonDisabled);
}

// The same definition gives a card with or without a way to go, depending on whether a session
// runs that can tell where it leads.
TEST_F(FTUEScriptTest, ATaskCardGoesWhereTheSessionsOwnObjectiveLeadsOnlyWhileItRuns) {
    // Both jobs differ in nothing but the name of their custom objective, so a different card can
    // come from that alone.
    const auto define = [&](const char* name, const char* type) {
        Define(name, {With<JobObjectiveDefinitionData>([&](auto& d) {
                   d.ObjectiveType = ObjectiveType::OfflineFtueCustom;
                   d.OfflineFtueCustomObjective = Custom(type);
               })});
    };
    define("job_to_base", "enterBase");
    define("job_wait", "delay");
    const auto card = [&](const char* job) {
        return Make<JobObjectiveModel>("Objective", *Services, job, nullptr, std::nullopt);
    };
    const auto hasGoto = [](const Ref<JobObjectiveModel>& model) {
        return model->TryGetModel<BoolModel>("HasGoto")->AsBool();
    };
    StartWithWorld();
    const auto toBase = card("job_to_base");
    EXPECT_TRUE(hasGoto(toBase));
    EXPECT_EQ(toBase->GotoLink(), BraskGotoLinkUtils::GetGoToBaseLink());
    const auto waiting = card("job_wait");
    EXPECT_FALSE(hasGoto(waiting)) << "a delay has nowhere to go";
    EXPECT_EQ(waiting->GotoLink(), "");

    // The card is built anew after the session has ended; the definition is still there, but
    // without a session it gives no go-to and an empty link.
    Stop();
    const auto afterwards = card("job_to_base");
    EXPECT_FALSE(hasGoto(afterwards));
    EXPECT_EQ(afterwards->GotoLink(), "");
}

// The checker looks at the count from frame to frame and acts when it stands exactly on the
// target, so the test sets the number and then lets frames pass.
TEST_F(FTUEScriptTest, TheTrainingCountCheckerFiresOnTheExactCountAndDiesWithTheSession) {
    StartWithWorld();
    // The models are nested as UnitTraining, BuildShips, NumToTrain and handed to the data service
    // as a provider; that path is how the steps find the count without a real screen.
    auto count = Make<BoundedNumberModel>("NumToTrain", Value(0), Value(10), Value(0));
    auto buildShips = Make<NamedModelCollection>("BuildShips");
    buildShips->AddModel(count);
    auto training = Make<NamedModelCollection>("UnitTraining");
    training->AddModel(buildShips);
    auto provider = Make<UIDataProviderBase>();
    provider->AddModel(training);
    Services->GetProvider<IUIDataProvidingService>()->AddDataProvider(provider);

    Resolve({Trigger("trainUnitCount", {{"playerHistoryEvent", "picked_three"}, {"count", "3"}})});
    // From 2 the count goes to 4, so on no frame does it stand at 3. A check for "at least 3"
    // would fire here; the exact one must not.
    count->SetCurrentValue(2);
    StepFrames(2);
    count->SetCurrentValue(4);
    StepFrames(2);
    EXPECT_TRUE(History->Recorded.empty()) << "a count that jumps past the target does not fire";
    // The script can set the count itself. The checker sees it on a later frame and not within
    // this step, which is why frames follow before the list is read.
    Resolve({Trigger("setTrainUnitCount", {{"count", "3"}})});
    EXPECT_EQ(count->AsInt(), 3);
    StepFrames(2);
    ASSERT_EQ(History->Recorded.size(), 1u);
    EXPECT_EQ(History->Recorded.front(), "picked_three");
    EXPECT_EQ(count->TryGetOwnActionContext("Set")->Context(), ActionContextValue::Invalid) << "the count is locked";
    EXPECT_EQ(UnitTrainingBuildShipsModel::SliderActionContext(), ActionContextValue::Invalid)
        << "and so are the count inputs of the order panel";
    // The count still stands at 3 on these frames, so a checker that had not finished would record
    // a second time.
    StepFrames(2);
    EXPECT_EQ(History->Recorded.size(), 1u) << "once";

    // One that is still waiting when the session ends does not watch the live game's screen.
    Resolve({Trigger("trainUnitCount", {{"playerHistoryEvent", "picked_five"}, {"count", "5"}})});
    // The count model belongs to the test and outlives the session: a checker still alive after
    // this would see the 5 set below and record picked_five.
    Stop();
    count->SetCurrentValue(5);
    StepFrames(2);
    EXPECT_EQ(History->Recorded.size(), 1u);
}

// The rally screen's "send" on a new fleet: the screen moves on at once; the fleet is made on the next run, told in
// one frame of its records, launched from home and sent to the gathering node; nobody is called back.
TEST_F(FTUEScriptTest, ANewFleetForTheRallyIsToldInOneFrameAndSetsOutFromHomeToTheGathering) {
    const auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>());
    StartWithWorld();
    CallRally();
    StepFrames(2);
    const auto rally = Service->Galaxy()->RallyList.front();
    auto& player = *Service->FtuePlayer();
    const auto commander = player.Commanders.front();
    auto params = Make<FleetCreateParamsData>();
    // The request names the commander by id alone; the session looks up its own commander, whose
    // link to the new fleet is checked further down.
    params->CommanderId = RuntimeEntityRef(EntityId(commander->Id));
    params->Units = {{"unit_fighter", 2}};
    // Both callbacks set the same flag, so it stays false only if neither the success nor the
    // failure is reported.
    bool answered = false;
    FTUERallyRequestService rallies(*Services);
    rallies.JoinRallyWithNewFleet(
        rally->Id, params, [&](const auto&) { answered = true; }, [&](const auto&) { answered = true; });
    // Read before any frame: the screen's next move is asked for within the call, while the fleet
    // does not exist yet.
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("rally_send_fleet"));
    EXPECT_TRUE(player.ActiveFleets.empty()) << "the screen moved on before the fleet was made";

    // Drops what the rally brought, so the frame searched for below has to come from the run that
    // makes the fleet.
    Frames.clear();
    StepFrames(1);
    ASSERT_EQ(player.ActiveFleets.size(), 1u);
    const auto fleet = player.ActiveFleets.front();
    // A frame without updates has no first record, so emptiness is tested before front() is
    // called. The first frame that opens with a fleet summary is the one wanted.
    const auto told = std::find_if(Frames.begin(), Frames.end(), [](const Received& each) {
        return !each.Update->EntityUpdates.empty() && RecordTypes(*each.Frame).front() == MessageTypes::FleetSummary;
    });
    ASSERT_NE(told, Frames.end());
    // The fleet is told on the player's own subscription, not on the alliance's.
    EXPECT_EQ(told->Frame->GetHeader("subscription"), player.Id);
    // ElementsAre pins the order as well as the set: the fleet first, then its cargo and units,
    // then the commander that leads it. In one frame, the client cannot see the fleet without the
    // rest.
    EXPECT_THAT(RecordTypes(*told->Frame),
                testing::ElementsAre(MessageTypes::FleetSummary, MessageTypes::Cargo, MessageTypes::FleetUnitStacks,
                                     MessageTypes::CommanderSummary));
    // The link runs both ways: the commander knows the fleet, and the rally lists it although it
    // has yet to arrive.
    EXPECT_EQ(commander->FleetId, fleet->Id);
    EXPECT_TRUE(std::find(rally->Fleets.begin(), rally->Fleets.end(), fleet) != rally->Fleets.end());
    const auto& launched = player.HomeSpaceNode->GetFactionFleets(player.Faction)->LaunchedFleets;
    EXPECT_TRUE(std::find(launched.begin(), launched.end(), fleet) != launched.end()) << "listed as leaving home";
    ASSERT_TRUE(fleet->TravelInfo);
    EXPECT_EQ(fleet->TravelInfo->Destination(), rally->GatheringNode);
    // Further frames show that the callbacks are not merely late.
    StepFrames(3);
    EXPECT_FALSE(answered);
}

// Steps whose parameters have defaults, and those that set what the screens read.
TEST_F(FTUEScriptTest, StepsTakeTheirDefaultsAndSetWhatTheScreensRead) {
    StartWithWorld();
    const auto sector = Service->Galaxy()->GetSectorByTemplate("sector_home");
    // The claims below score on this conflict, so it has to be running first.
    Resolve({Trigger("startConflict", {{"dominionSector", "sector_home"}})});
    // A reference into the running conflict, so each check below sees what the step just wrote; a
    // copy would go on showing the old rates.
    const auto& points = sector->Conflict->CurrentConflictPhaseSummary->FactionPointsPerMinute;
    Resolve({Trigger("claimPlanet", {{"dominionSector", "sector_home"}, {"dominionLocation", "node_far"}})});
    EXPECT_EQ(points.At("Dominion"), 5) << "a claim without a rate scores 5 a minute";
    // A second claim of the same planet sets the rate anew: 12, and not 5 + 12 = 17.
    Resolve({Trigger("claimPlanet",
                     {{"dominionSector", "sector_home"}, {"dominionLocation", "node_far"}, {"pointRate", "12"}})});
    EXPECT_EQ(points.At("Dominion"), 12);
    const auto& phase = *sector->Conflict->CurrentConflictPhaseSummary;
    Resolve({Trigger("setConflictScore", {{"dominionSector", "sector_home"}, {"newScore", "40"}})});
    // Scores are kept by faction name, so the attacker is found as the one opposing the defender.
    // The step itself names no side for the score.
    EXPECT_EQ(phase.FactionScores.At(Faction::GetOpposingFaction(sector->Conflict->Defender.View())), 40)
        << "the attacker's score";
    // The end reaches both levels, the conflict and its current phase, each of which has a mark of
    // its own.
    Resolve({Trigger("endConflict", {{"dominionSector", "sector_home"}})});
    EXPECT_FALSE(sector->Conflict->Active);
    EXPECT_FALSE(phase.CurrentlyActive);

    Resolve({Trigger("setCombatCinematicsData", {{"config", "cfg_raid"}, {"dominionNarrative", "nar_raid"}})});
    EXPECT_EQ(Service->GetFTUECombatCinematicsConfig(), "cfg_raid");
    EXPECT_EQ(Service->GetFTUECombatCinematicsNarrative(), "nar_raid");
    // The config is read without a side, the narrative by the player's. With just the other side's
    // given, the earlier nar_raid is cleared rather than kept.
    Resolve({Trigger("setCombatCinematicsData", {{"config", "cfg_calm"}, {"insurgentNarrative", "nar_other"}})});
    EXPECT_EQ(Service->GetFTUECombatCinematicsConfig(), "cfg_calm");
    EXPECT_TRUE(Service->GetFTUECombatCinematicsNarrative().IsNullOrEmpty()) << "no narrative of the player's side";

    EXPECT_FALSE(Service->IsSectorOverviewEnabled());
    Resolve({Trigger("enableSectorOverview")});
    EXPECT_TRUE(Service->IsSectorOverviewEnabled());
    // Both steps stand in one list, so the second undoes within the call what the first did, for
    // the flag as well as for the action.
    Resolve({Trigger("disableAction", {{"action", "EnterBase"}}), Trigger("enableAction", {{"action", "EnterBase"}})});
    EXPECT_FALSE(HudElementControlModel::ForceBaseButtonDisabled);
    EXPECT_EQ(Actions->GetActionContext("EnterBase")->Context(), ActionContextValue::Valid);
    Resolve({Trigger("disableAction", {{"action", "EnterTrainUnits"}})});
    EXPECT_FALSE(HudElementControlModel::ForceBaseButtonDisabled) << "only the base's action forces the button";
    EXPECT_EQ(Actions->GetActionContext("EnterTrainUnits")->Context(), ActionContextValue::Invalid);
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    // The braces initialize the named list directly, so the array behind it lives as long as the
    // variable and can be passed to several steps.
    const std::initializer_list<std::pair<const char*, const char*>> atFar = {{"dominionSector", "sector_home"},
                                                                              {"dominionLocation", "node_far"}};
    EXPECT_NO_THROW(Resolve({Trigger("endCombat", atFar)})) << "no battle runs there";
    // Moving the home takes effect within the step: the player's home id is the node's at once,
    // with no frame in between.
    Resolve({Trigger("relocate", atFar)});
    EXPECT_EQ(Service->FtuePlayer()->HomeSpaceNodeId, far->Id);
    // Outside the activity view an arrival has no narrator to tell it to.
    Services->Register<INavigationService>(Make<RecordingNavigation>());
    EXPECT_NO_THROW(Resolve({Trigger("triggerArrivalCinematic", {{"dominionShipTemplate", "unit_fighter"}})}));
}

/// Keeps the fleets rushed; sends nothing else.
class RecordingFleetRushes final : public IFleetRequestsService {
public:
    // Apart from RushFleet the calls are empty, and their callbacks are not called, so code
    // waiting for an answer would get none.
    void CreateFleet(IServiceContext&, const EntityId&, const EntityId&, const Map<String, int64_t>&, bool,
                     AnswerCallback<FleetOperationsResultData>) override {}
    void SendFleet(IServiceContext&, const EntityId&, const EntityId&,
                   AnswerCallback<FleetOperationsResultData>) override {}
    void RedirectFleet(IServiceContext&, const EntityId&, const EntityId&,
                       AnswerCallback<FleetOperationsResultData>) override {}
    void AddRedirectFleetActiveRequest(IServiceContext&, const EntityId&) override {}
    void RecallFleet(IServiceContext&, const EntityId&, Action, RequestCallback, RequestCallback) override {}
    // Keeps the bare id, which is enough to tell which fleet was rushed and how often.
    void RushFleet(IServiceContext&, const EntityId& fleet) override { Rushed.push_back(fleet.Id()); }
    void DevRushFleet(IServiceContext&, const EntityId&) override {}

    std::vector<String> Rushed;
};

// While the session allows free rushes, a fleet screen's Rush goes straight to the fleet requests; once the script
// turns them off it opens the store on the fleet's rush items.
TEST_F(FTUEScriptTest, AFleetsRushIsFreeWhileTheSessionAllowsIt) {
    // The fleet's screen model is used for real here, so the screen types and the services around
    // it, from definitions to shared models, are set up before the session starts.
    RegisterScreenTypes();
    Services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(Definitions));
    Services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*Services, Definitions))
        ->Initialize();
    Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services))
        ->SetLocalPlayerId(EntityId(PlayerId()));
    const auto shared = Make<SharedModelService>(nullptr, *Services);
    Services->Register<ISharedModelService>(shared);
    shared->Initialize();
    StartWithWorld();
    // A fleet that the store does not hold yet: the rush needs only its id.
    const String id = "fleet-on-its-way";
    // Registered after the session has started, so that the Rush raised below ends up in this
    // recorder.
    const auto fleets = Services->Register<IFleetRequestsService>(Make<RecordingFleetRushes>());
    const auto navigation =
        Services->Register<INavigationService>(Make<RecordingNavigation>(Make<Brask::PropertyBlock>()));
    const auto fleet = Make<FleetModel>(*Services, "Fleet");
    fleet->SetValue(RuntimeEntityRef(EntityId(id)));
    ASSERT_TRUE(Service->AllowFreeFleetRush()) << "a new player's rushes are free";
    // The free way: the fleet's id goes to the requests, and no screen is asked for.
    EXPECT_TRUE(RaiseAction(fleet, "Rush"));
    EXPECT_THAT(fleets->Rushed, testing::ElementsAre(id));
    EXPECT_TRUE(navigation->Requests.empty());
    // The rushes were free, so one toggle turns them off.
    Resolve({Trigger("toggleFreeFleetRush")});
    RaiseAction(fleet, "Rush");
    // Still the one rush from before: the second tap went to the store and did not reach the
    // fleet.
    EXPECT_EQ(fleets->Rushed.size(), 1u);
    EXPECT_THAT(navigation->Requests, testing::ElementsAre("open_inventory"));
    // The model is let go before the shared models are reset, so it is not left standing on models
    // that are gone.
    fleet->Dispose();
    shared->Reset();
}

// Steps that the shipped script does not take: each still does what its name says.
TEST_F(FTUEScriptTest, TheInputThePinnedTaskAndTheWayToABuildingFollowTheirSteps) {
    // The step reaches the input through the event system, so a real one is registered to show the
    // change.
    const auto events = Services->Register<IEventSystemService>(Make<EventSystemService>());
    StartWithWorld();
    Resolve({Trigger("disableInput")});
    EXPECT_FALSE(events->IsActive());
    Resolve({Trigger("enableInput")});
    EXPECT_TRUE(events->IsActive());

    // In the first session only the session decides whether the pinned task shows: neither a tutorial that lets it
    // nor a dialogue on screen does, and the toggle shows it at once.
    Services->Register<ITutorialService>(Make<ShownTutorial>());
    Services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(Definitions));
    // The flag is static and would outlast the test, which is why it is set back to false further
    // down.
    DialogueDataProvider::SetShowingDialogue(true);
    const auto pinnedTask = Make<PinnedTaskDataProvider>();
    pinnedTask->Initialize(*Services);
    Services->GetProvider<IUIDataProvidingService>()->AddDataProvider(pinnedTask);
    // The model is found by its full data key, in the way a screen binds to it, and so shows what
    // the player would see.
    const auto shown = pinnedTask->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("PinnedTask.ShowPinnedTask"));
    ASSERT_FALSE(Service->ShouldShowPinnedTask());
    // This first look is asked for by hand. After the toggles below there is no such call, so the
    // step itself has to bring the model up to date.
    pinnedTask->CheckShowPinnedTask();
    EXPECT_FALSE(shown->AsBool());
    Resolve({Trigger("toggleShowPinnedTask")});
    EXPECT_TRUE(Service->ShouldShowPinnedTask());
    EXPECT_TRUE(shown->AsBool());
    Resolve({Trigger("toggleShowPinnedTask")});
    EXPECT_FALSE(shown->AsBool());
    DialogueDataProvider::SetShowingDialogue(false);
    // Taken off the service before it is disposed, so that nothing can find a provider that has
    // already been let go.
    Services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(pinnedTask);
    pinnedTask->Dispose();

    Resolve({Trigger("gotoBuilding", {{"target", "selected"}, {"buildingType", "Shipyard"}}),
             Trigger("gotoBuilding", {{"target", "elsewhere"}, {"buildingType", "Shipyard"}})});
    EXPECT_THAT(Flows->Links, testing::ElementsAre(BraskGotoLinkUtils::GetGotoSelectedBuilding("Shipyard")))
        << "a target it does not know leads nowhere";
}

// The rally's owner, once made, joins the player's alliance, and a second one lets go of the first fleet of the old
// rally that is under way; a rally fleet that has arrived, and any later one, stay.
TEST_F(FTUEScriptTest, MakingTheRallysOwnerTellsTheAllianceAndDisbandsOnlyTheFirstRallyFleetUnderWay) {
    StartWithWorld();
    const auto galaxy = Service->Galaxy();
    const auto& player = *Service->FtuePlayer();
    // Kept in a variable because the same step is played twice, first to make the owner and later
    // to replace it.
    const auto owner = Trigger("createRallyOwner", {{"dominionName", "Admiral Vey"}, {"dominionAvatar", "avatar_vey"}});
    // Forgets the frames from the start of the world, so that a match below can only come from the
    // owner joining.
    Frames.clear();
    Resolve({owner});
    StepFrames(1);
    // Both conditions fall on the same frame: it comes on the alliance's subscription, and that
    // subscription's record is all it holds.
    EXPECT_TRUE(std::any_of(Frames.begin(), Frames.end(), [&](const Received& each) {
        return each.Frame->GetHeader("subscription") == player.Alliance &&
               RecordTypes(*each.Frame) == std::vector{MessageTypes::AllianceSubscription};
    })) << "the alliance's subscription lists its new member";

    // Sends in one more fleet and returns it. The new fleet stands last in the galaxy's list, and
    // the check on the size makes sure that it really is new.
    const auto spawnAt = [&](const char* node) {
        const size_t before = galaxy->Fleets.size();
        Resolve({Trigger(
            "spawnRallyOwnerFleet",
            {{"dominionSector", "sector_home"}, {"dominionLocation", node}, {"dominionFleet", "fleet_raiders"}})});
        EXPECT_EQ(galaxy->Fleets.size(), before + 1);
        return galaxy->Fleets.back();
    };
    const auto arrived = spawnAt("node_home");
    StepFrames(1);
    ASSERT_TRUE(arrived->TravelInfo) << "it flies in";
    // At most 400 frames of half a second, so a fleet that never arrives cannot hang the test; the
    // assertion after the loop tells arriving from running out.
    for (int i = 0; i < 400 && arrived->TravelInfo; ++i) StepFrames(1, 0.5);
    ASSERT_FALSE(arrived->TravelInfo) << "arrived";
    const auto first = spawnAt("node_far");
    const auto second = spawnAt("node_far");
    // One frame sets both on their way without giving them the time to arrive, so the two differ
    // just by their order in the list.
    StepFrames(1);
    ASSERT_TRUE(first->TravelInfo && second->TravelInfo) << "both under way";
    EXPECT_TRUE(arrived->IsRallyFleet && first->IsRallyFleet && second->IsRallyFleet);
    // Their mark as rally fleets, not the owner's list, is what ties them to the rally.
    EXPECT_TRUE(galaxy->RallyOwner->ActiveFleets.empty()) << "the owner does not list them";

    // The list now reads arrived, first, second. The arrived one is passed over since it no longer
    // travels, the next goes, and the search ends there, so the last one stays.
    Resolve({owner});
    const auto listed = [&](const Ref<FTUEFleet>& fleet) {
        return std::find(galaxy->Fleets.begin(), galaxy->Fleets.end(), fleet) != galaxy->Fleets.end();
    };
    EXPECT_TRUE(listed(arrived));
    EXPECT_FALSE(listed(first));
    EXPECT_TRUE(listed(second));
}

// The galaxy map's anchor as its scene holds it: the tilt pivot, and under it the rotator, which the script shows,
// hides, turns and moves.
TEST_F(FTUEScriptTest, TheMapsStepsShowItOnlyForAnExactTrueAndKeepWhatTheirNumbersDoNotSay) {
    StartWithWorld();
    const auto anchor = Engine::SceneObject::Create("MapAnchor");
    const auto tilt = Engine::SceneObject::Create("TiltPivot", anchor);
    const auto yaw = Engine::SceneObject::Create("YawPivot", tilt);
    // The object starts out hidden, so the first step has to find the rotator on an inactive
    // object in order to show it.
    yaw->SetActive(false);
    const auto rotator = yaw->AddComponent<GalaxyMapRotator>();
    const auto shown = Engine::SceneObject::Create("fx_warp_in");
    // The text is compared exactly, and anything else hides the map. A wrong value comes after
    // "true", so it visibly hides what was shown, and the last entry shows it again.
    for (const auto& [showMap, active] : {std::pair{"true", true}, {"True", false}, {"yes", false}, {"true", true}}) {
        Resolve({Trigger("galaxyMapVisuals", {{"showMap", showMap}})});
        EXPECT_EQ(yaw->ActiveSelf(), active) << showMap;
    }
    Resolve({Trigger("galaxyMapVisuals", {{"showMap", "true"}, {"insurgentHideEffect", "fx_warp_in"}})});
    EXPECT_FALSE(shown->IsDestroyed()) << "the other side's effect";
    Resolve({Trigger("galaxyMapVisuals", {{"showMap", "true"}, {"dominionHideEffect", "fx_warp_in"}})});
    EXPECT_TRUE(shown->IsDestroyed());
    EXPECT_NO_THROW(Resolve({Trigger("galaxyMapVisuals", {{"showMap", "true"}, {"dominionHideEffect", "fx_gone"}})}));

    // Known starting values, set by hand, so that a value which is kept can be told from one that
    // falls back to a default.
    rotator->SetRotation(10);
    rotator->SetForwardComp(4);
    // The two numbers are read apart from each other: the turn to 30 takes effect even though the
    // offset beside it cannot be read.
    Resolve({Trigger("adjustGalaxyMapCamera", {{"dominionRotation", "30"}, {"dominionForwardComp", "far"}})});
    EXPECT_EQ(rotator->Rotation(), 30);
    EXPECT_EQ(rotator->ForwardComp(), 4) << "a number that does not read keeps the value";
    Resolve({Trigger("adjustGalaxyMapCamera", {{"dominionForwardComp", "12.5"}, {"insurgentRotation", "90"}})});
    EXPECT_EQ(rotator->Rotation(), 30);
    // The offset is put on the rotator's parent along z, with x and y at zero; the rotator's own
    // object is not the one that moves.
    EXPECT_EQ(tilt->GetTransform()->LocalPosition(), Vector3(0, 0, 12.5f)) << "the offset moves the pivot";

    // The rotator's galaxy camera takes the side's zoom as its distance, and its zoom level from it.
    const auto cameraObject = Engine::SceneObject::Create("GalaxyCamera");
    cameraObject->AddComponent<Engine::Camera>();
    const auto camera = cameraObject->AddComponent<GalaxyMapCamera>();
    rotator->GalaxyCamera = camera;
    StepFrames(1);
    ASSERT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Far);
    // The zoom is read for the player's side, so the distance is -130 and not -200.
    Resolve({Trigger("adjustGalaxyMapCamera", {{"dominionZoom", "-130"}, {"insurgentZoom", "-200"}})});
    EXPECT_EQ(camera->Distance(), -130);
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Near);
    // The zoom is a ratio to the distance: -215 / -130 is about 1.65. The division is not exact in
    // binary, so it is compared with a float's tolerance.
    EXPECT_FLOAT_EQ(camera->Zoom, -215.0F / -130.0F);
    Resolve({Trigger("adjustGalaxyMapCamera", {{"dominionRotation", "45"}})});
    EXPECT_EQ(camera->Distance(), -130) << "no zoom given: the distance stays";
    // The level follows the distance both ways: -130 gave Near, and going back out to -160 gives
    // Middle.
    Resolve({Trigger("adjustGalaxyMapCamera", {{"dominionZoom", "-160"}})});
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Middle);
}

// The objectives that read the local world, and those that wait by asking for the next frame's check.
TEST_F(FTUEScriptTest, ObjectivesReadTheWorldAndTheWaitingOnesPollTheNextFrame) {
    // The building made below carries just its template's name, so this definition is what tells
    // that it is a Ferralloy mine.
    Define("bld_mine", {With<BuildingDefinitionData>([](auto& d) { d.BuildingType = BuildingType::Ferralloy; })});
    StartWithWorld();
    auto& player = *Service->FtuePlayer();
    const auto evaluate = [&](const JobObjectiveDefinitionData& objective) {
        return Requirements::EvaluateObjective(*Services, *Service, objective, nullptr, 0);
    };
    // Fills in level and amount for both kinds of building rule; the one a rule does not use is
    // passed as 0.
    const auto rule = [&](PlayerRequirementRuleData::RuleTypeEnum type, int level, int amount) {
        const auto data = With<PlayerRequirementRuleData>([&](auto& r) {
            r.RuleType = type;
            r.BuildingType = BuildingType::Ferralloy;
            r.Level = level;
            r.Amount = amount;
        });
        return Requirements::EvaluateRequirement(*Services, *Service, *data);
    };
    using Rule = PlayerRequirementRuleData::RuleTypeEnum;
    const auto createMine = With<JobObjectiveDefinitionData>([](auto& d) {
        d.ObjectiveType = ObjectiveType::CreateBuilding;
        d.CreateBuildingObjective =
            With<CreateBuildingObjectiveData>([](auto& c) { c.BuildingType = BuildingType::Ferralloy; });
    });
    const auto mine = With<FTUEBuilding>([](auto& b) { b.Template = "bld_mine"; });
    player.Buildings.push_back(mine);
    EXPECT_FALSE(evaluate(*createMine)) << "a building at level 0 is not built yet";
    // The amount rule passes over a building at level 0 as well, so a mine still waiting to be
    // built does not count as one.
    EXPECT_FALSE(rule(Rule::BuildingAmountRule, 0, 1));
    mine->Level = 2;
    EXPECT_TRUE(evaluate(*createMine)) << "a building the player starts with counts";
    // Reaching the level is enough: the mine at level 2 meets a rule for 2 and not one for 3.
    EXPECT_TRUE(rule(Rule::BuildingLevelRule, 2, 0));
    EXPECT_FALSE(rule(Rule::BuildingLevelRule, 3, 0));
    // There is one mine, so a rule that asks for two is not met, however high its level.
    EXPECT_FALSE(rule(Rule::BuildingAmountRule, 0, 2));

    // A delay holds from its start plus its time, and asks for the next frame's check until then.
    const int64_t now = Service->CurrentTime();
    const auto wait = Custom("delay", {{"time", "5000"}});
    Service->CheckRequirements = false;
    // 4,999 of 5,000 milliseconds have passed, so it does not hold yet; at exactly 5,000, below,
    // it does. No frame runs between the two, so the session's time has to stand still for the
    // difference to count.
    EXPECT_FALSE(Holds(wait, now - 4'999));
    EXPECT_TRUE(Service->CheckRequirements);
    Service->CheckRequirements = false;
    EXPECT_TRUE(Holds(wait, now - 5'000));
    // Once the delay holds it asks for no further check, so the polling ends with it.
    EXPECT_FALSE(Service->CheckRequirements);
    // The time is a strict number: a unit behind the digits raises instead of being read as 5.
    EXPECT_THROW(Holds(Custom("delay", {{"time", "5s"}})), FormatError);
    Service->CheckRequirements = false;
    EXPECT_FALSE(Holds(Custom("waitForSectorLoaded")));
    // This one polls too: while the sector is not loaded, it asks to be looked at again on the
    // next frame.
    EXPECT_TRUE(Service->CheckRequirements);

    // The sector in view, and the state it is seen in.
    const auto home = Service->Galaxy()->GetSectorByTemplate("sector_home");
    const auto inConflict = Custom("enterConflictSector", {{"sector", "sector_home"}, {"state", "ConflictView"}});
    // The sector and the state are reported apart, and the objective needs both. The checks below
    // spoil one at a time: another sector, another state, then no sector in view.
    Service->OnEnterSectorView(home->Id);
    Service->OnEnterStatelyState("ConflictView");
    EXPECT_TRUE(Holds(inConflict));
    EXPECT_FALSE(Holds(Custom("enterConflictSector", {{"sector", "sector_frontier"}, {"state", "ConflictView"}})));
    Service->OnEnterStatelyState("DefaultSectorMap");
    EXPECT_FALSE(Holds(inConflict));
    Service->OnEnterStatelyState("ConflictView");
    // The state is back to the right one, so the refusal below is due to the sector alone.
    Service->OnLeaveSectorView();
    EXPECT_FALSE(Holds(inConflict));

    // The conflict's end, polled: a sector without one, or none of that name, is not an error.
    const auto ended = Custom("conflictEnd", {{"dominionSector", "sector_home"}});
    Service->CheckRequirements = false;
    EXPECT_FALSE(Holds(ended));
    EXPECT_TRUE(Service->CheckRequirements);
    // An unknown sector is a plain "not yet" here, whereas destroyFleet and sendFleet raise on a
    // place that does not exist.
    EXPECT_FALSE(Holds(Custom("conflictEnd", {{"dominionSector", "sector_nowhere"}})));
    Resolve({Trigger("startConflict", {{"dominionSector", "sector_home"}}),
             Trigger("setConflictEndTime", {{"dominionSector", "sector_home"}, {"endOffsetSeconds", "2"}})});
    // Checked before any time passes: the end is set two seconds ahead, and the conflict still
    // runs.
    EXPECT_FALSE(Holds(ended));
    // Five frames of half a second are 2.5 seconds, just past the end that was set.
    StepFrames(5, 0.5);
    EXPECT_TRUE(Holds(ended));
}

// Where a task card sends the player for a fleet objective: the fleet under way, else the node's view, a priority
// target's own while one waits there.
TEST_F(FTUEScriptTest, AFleetObjectiveLeadsToTheFleetUnderWayOrElseToTheNodesView) {
    StartWithWorld();
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    const String sectorId = far->Sector()->Id;
    // The task card's link keeps the fraction, where the gotoSpaceNode step cuts it off; 100.25
    // has an exact binary form, so the links compare equal.
    far->PosX = 100.25f;
    const auto send = Custom("sendFleet", {{"sector", "sector_home"}, {"location", "node_far"}});
    const auto target = Custom("destroyPriorityTarget", {{"sector", "sector_home"}, {"location", "node_far"}});
    EXPECT_EQ(Requirements::CreateGotoLink(*Services, *send),
              BraskGotoLinkUtils::GetActivityViewLink(sectorId.View(), 100.25f, far->PosY, far->Id.View()));
    // With nothing sent and nobody there, the two objectives answer differently: the sending is
    // still to be done, while there is no target left to destroy.
    EXPECT_FALSE(Holds(send));
    EXPECT_TRUE(Holds(target));

    far->CreatePriorityTargetFleet(TemplatesOf(*Services));
    // The target flies in like other fleets and belongs to the faction "None". The loop gives it
    // up to 200 seconds, and the check that follows fails if it has not come.
    for (int i = 0; i < 400 && !far->HasFleet("None"); ++i) StepFrames(1, 0.5);
    EXPECT_FALSE(Holds(target)) << "it waits there";
    // The same node as before, but with the target standing there the card opens the target's own
    // view.
    EXPECT_EQ(Requirements::CreateGotoLink(*Services, *target),
              BraskGotoLinkUtils::GetPriorityTargetViewLink(sectorId.View(), 100.25f, far->PosY, far->Id.View()));

    Resolve({Trigger("spawnPlayerFleet", {{"dominionFleet", "fleet_raiders"}})});
    StepFrames(2);
    ASSERT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u);
    const auto fleet = Service->FtuePlayer()->ActiveFleets.front();
    // Sent by way of the request service, as a screen would do it, and with an empty callback,
    // since no answer is needed.
    FTUEFleetRequestsService(*Services).SendFleet(*Services, EntityId(fleet->Id), EntityId(far->Id), {});
    StepFrames(3);
    ASSERT_TRUE(fleet->TravelInfo) << "under way";
    // The objective holds as soon as the fleet is on its way to the node; it does not wait for the
    // arrival.
    EXPECT_TRUE(Holds(send));
    // The position is worked out for the current time, and the link is asked for without a frame
    // in between. After a frame the fleet would be elsewhere and the links would differ.
    const auto key = fleet->TravelInfo->GetCurrentPositionKey(Service->CurrentTime());
    EXPECT_EQ(Requirements::CreateGotoLink(*Services, *send),
              BraskGotoLinkUtils::GetSectorFleetInspectionLink(sectorId.View(), fleet->Id.View(), key->Position->X,
                                                               key->Position->Y));
}

// The steps on the player's and the rally's fleets, the tutorial's steps, and those that find nothing to act on.
TEST_F(FTUEScriptTest, FleetStepsMoveEveryFleetTheyNameAndStepsOnEmptyListsDoNothing) {
    const auto tutorials = Services->Register<ITutorialService>(Make<ShownTutorial>());
    StartWithWorld();
    auto& player = *Service->FtuePlayer();
    const auto galaxy = Service->Galaxy();
    // There is no fleet, no rally and no owner yet, so each of these steps finds nothing and has
    // to pass quietly; the empty list of links shows that gotoFleet went nowhere.
    EXPECT_NO_THROW(Resolve({Trigger("disbandPlayerFleet"), Trigger("rushFleet"), Trigger("gotoFleet"),
                             Trigger("launchRally"), Trigger("disbandRally")}));
    EXPECT_TRUE(Flows->Links.empty());

    const auto far = galaxy->GetSpaceNodeByTemplate("node_far");
    const auto rich = galaxy->GetSpaceNodeByTemplate("node_rich");
    Resolve({Trigger("spawnPlayerFleet", {{"dominionFleet", "fleet_raiders"}})});
    StepFrames(2);
    ASSERT_EQ(player.ActiveFleets.size(), 1u);
    const auto mine = player.ActiveFleets.front();
    Resolve({Trigger("createRallyOwner", {{"dominionName", "Admiral Vey"}, {"dominionAvatar", "avatar_vey"}})});
    for (int i = 0; i < 2; ++i) {
        Resolve({Trigger("spawnRallyOwnerFleet", {{"dominionSector", "sector_home"},
                                                  {"dominionLocation", "node_far"},
                                                  {"dominionFleet", "fleet_raiders"}})});
        StepFrames(1);
    }
    // Collected by their mark from the galaxy's list, because fleets spawned this way are not
    // listed with their owner.
    std::vector<Ref<FTUEFleet>> rallyFleets;
    for (const auto& fleet : galaxy->Fleets) {
        if (fleet->IsRallyFleet) rallyFleets.push_back(fleet);
    }
    ASSERT_EQ(rallyFleets.size(), 2u);
    // The two steps send to different nodes, so an order that went to the wrong fleets would show
    // in the destinations.
    Resolve({Trigger("movePlayerFleet", {{"dominionSector", "sector_home"}, {"dominionLocation", "node_far"}}),
             Trigger("moveRallyOwnerFleet", {{"dominionSector", "sector_home"}, {"dominionLocation", "node_rich"}})});
    // Reads the latest order. A fleet without orders gives an empty id, which matches no node, so
    // the check fails cleanly instead of calling back() on an empty list.
    const auto boundFor = [](const Ref<FTUEFleet>& fleet) {
        return fleet->MoveOrders.empty() ? String() : fleet->MoveOrders.back()->DestinationId;
    };
    EXPECT_EQ(boundFor(mine), far->Id);
    for (const auto& fleet : rallyFleets) EXPECT_EQ(boundFor(fleet), rich->Id) << "every rally fleet";

    // The travelling fleet is the one the view follows, and the one that is rushed.
    StepFrames(2);
    // gotoFleet and rushFleet look for a fleet that travels, so the orders must have turned into a
    // journey by now.
    ASSERT_TRUE(mine->TravelInfo);
    Resolve({Trigger("gotoFleet")});
    ASSERT_EQ(Flows->Links.size(), 1u);
    EXPECT_TRUE(Flows->Links.front().Contains(mine->Id.View())) << Flows->Links.front();
    Resolve({Trigger("rushFleet")});
    StepFrames(3);
    // Three frames would not do for the flight itself; being stationed at the node is the work of
    // the rush.
    EXPECT_EQ(mine->StationedLocationId, far->Id) << "rushed in";
    Resolve({Trigger("disbandPlayerFleet")});
    EXPECT_TRUE(player.ActiveFleets.empty()) << "it landed in the base";

    // A tutorial that shows is moved on; one that does not is called off.
    std::vector<String> advanced;
    // Subscribe hands back a function that ends the subscription. It is called at the end of the
    // test, as the action writes to a local list.
    const auto advance = Actions->Subscribe("AdvanceTutorial", Action([&] { advanced.push_back("advance"); }));
    tutorials->Showing = "tut_fleet";
    // With tut_fleet showing, the first step raises the action once, while the second names a
    // tutorial that is not showing and cancels it.
    Resolve({Trigger("advanceTutorial", {{"tutorial", "tut_fleet"}}),
             Trigger("advanceTutorial", {{"tutorial", "tut_base"}}),
             Trigger("setTutorialGameObject", {{"target", "fleet"}})});
    EXPECT_EQ(advanced.size(), 1u);
    EXPECT_THAT(tutorials->Cancelled, testing::ElementsAre("tut_base"));
    EXPECT_EQ(tutorials->ObjectName, "button");
    advance();
}

// The two effects that the script loads: one under a node's object for its time, one at the root under its own name,
// for a later step to hide. A node with no object in the scene gets none.
TEST_F(FTUEScriptTest, EffectsAreLoadedUnderTheNodeForTheirTimeOrAtTheRootUnderTheirName) {
    // This manager loads nothing by itself: the test says when an asset has arrived, and
    // OpenHandles tells how many loads are still held.
    const auto bundles = Services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    StartWithWorld();
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    const String sector = far->Sector()->Id;
    Subscriptions->SubscribeToSector(sector, sector);
    StepFrames(2);
    const auto effect = Trigger("spaceNodeEffect", {{"dominionSector", "sector_home"},
                                                    {"dominionLocation", "node_far"},
                                                    {"dominionEffect", "fx_burst"},
                                                    {"effectTime", "1.5"}});
    // The effect is known before the step asks for it, so that no load is opened can only be due
    // to the node having no object in the scene.
    bundles->List("fx_burst");
    Resolve({effect});
    EXPECT_EQ(bundles->OpenHandles(), 0) << "a node that is not in the scene asks for nothing";

    // The node's entity is in the store thanks to the sector's subscription opened above.
    const auto entity = Store()->GetEntity(EntityId(far->Id));
    ASSERT_TRUE(entity);
    const auto nodeObject = Engine::SceneObject::Create("node_far");
    // This data ties the entity to its object, and through it the step finds where to put the
    // effect.
    entity->AddData<SceneObjectData>()->SceneObject = nodeObject;
    const auto prefab = Engine::SceneObject::Create("fx_burst_prefab");
    // The prefab is hidden while the shown effect must be active, so the step has to switch its
    // copy on.
    prefab->SetActive(false);
    Resolve({effect});
    EXPECT_EQ(bundles->OpenHandles(), 1);
    EXPECT_TRUE(nodeObject->Children().empty()) << "nothing until it has loaded";
    bundles->Finish("fx_burst", prefab);
    EXPECT_EQ(bundles->OpenHandles(), 0) << "released once it is in the scene";
    ASSERT_EQ(nodeObject->Children().size(), 1u);
    const auto shown = nodeObject->Children().front();
    EXPECT_TRUE(shown->ActiveSelf());
    // One second is short of the 1.5 that the effect is given; the two half seconds below make it
    // 2 and take the effect past its end.
    StepFrames(1, 1.0);
    EXPECT_FALSE(shown->IsDestroyed());
    StepFrames(2, 0.5);
    EXPECT_TRUE(shown->IsDestroyed()) << "gone after its time";

    // Already loaded, the effect is shown within the step; at the root, and named as the asset.
    bundles->Finish("fx_warp", Engine::SceneObject::Create("fx_warp_prefab"));
    Resolve({Trigger("galaxyMapVisuals", {{"showMap", "false"}, {"dominionShowEffect", "fx_warp"}})});
    // The prefab is called fx_warp_prefab, so finding fx_warp shows that the copy was renamed
    // after the asset. The hiding step below depends on that name.
    const auto warp = Engine::SceneObject::Find("fx_warp");
    ASSERT_TRUE(warp);
    EXPECT_FALSE(warp->Parent());
    EXPECT_EQ(bundles->OpenHandles(), 0);
    Resolve({Trigger("galaxyMapVisuals", {{"showMap", "false"}, {"dominionHideEffect", "fx_warp"}})});
    EXPECT_TRUE(warp->IsDestroyed());
}

// The sector's entity, found by its template, carries what the two sector steps act on: the conflict's panel on the
// sector's shared model, and the object the galaxy map's camera selects. A template with no entity changes nothing.
TEST_F(FTUEScriptTest, TheSectorStepsHideAndShowItsConflictAndSelectItOnTheGalaxyMap) {
    RegisterScreenTypes();
    // The sector's model shows its planets' occupation, which the conflict settings measure.
    Definitions->TryGetDefinition("shared_constants")->AddData(With<ConflictSettingsConstantsData>([](auto& d) {
        d.ConflictSettings = Make<ConflictSettingsData>();
    }));
    // The definitions are completed here, before the services and the world that read them are
    // made.
    Definitions->FindData<SectorDefinitionData>("sector_home")->SectorType = "sectortype_core";
    Services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(Definitions));
    Services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*Services, Definitions))
        ->Initialize();
    Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services))
        ->SetLocalPlayerId(EntityId(PlayerId()));
    const auto shared = Make<SharedModelService>(nullptr, *Services);
    Services->Register<ISharedModelService>(shared);
    shared->Initialize();
    StartWithWorld();
    const String sector = Service->Galaxy()->GetSectorByTemplate("sector_home")->Id;
    // Brings the sector's entity into the client's store, where the steps look it up by its
    // template.
    Subscriptions->SubscribeToSector(sector, sector);
    StepFrames(2);
    const auto entity = Store()->GetEntity(EntityId(sector));
    ASSERT_TRUE(entity);
    const auto model = shared->GetEntityModelProxy<SectorModel>("Held", EntityId(sector));
    // Goes through the proxy to the shared model on each call, so it reads the present value and
    // not one from before a step.
    const auto showsConflict = [&] { return model->TryCastReferencedModel<SectorModel>()->ShowUI(); };
    ASSERT_TRUE(showsConflict());
    const auto home = std::pair{"dominionSector", "sector_home"};
    const auto nowhere = std::pair{"dominionSector", "sector_nowhere"};
    // The other side's key points to a sector that is not there: if it were read, the panel would
    // stay as it is and the next check would fail.
    Resolve({Trigger("disableConflictUI", {home, {"insurgentSector", "sector_nowhere"}})});
    EXPECT_FALSE(showsConflict());
    // The panel is off at this point, so the check that follows would catch an enabling step that
    // had reached the wrong sector.
    Resolve({Trigger("enableConflictUI", {nowhere}), Trigger("disableConflictUI", {nowhere})});
    EXPECT_FALSE(showsConflict()) << "no entity of that template";
    Resolve({Trigger("enableConflictUI", {home})});
    EXPECT_TRUE(showsConflict());

    const auto cameraObject = Engine::SceneObject::Create("GalaxyCamera");
    // Kept inactive until both components are on it, so that the galaxy camera comes to life with
    // its camera already in place.
    cameraObject->SetActive(false);
    cameraObject->AddComponent<Engine::Camera>();
    const auto camera = cameraObject->AddComponent<GalaxyMapCamera>();
    cameraObject->SetActive(true);
    const auto sectorObject = Engine::SceneObject::Create("Sector");
    const auto collider = Engine::SceneObject::Create("Collider", sectorObject)->AddComponent<Engine::BoxCollider>();
    StepFrames(2);
    // The entity is known but has no object yet, so there is nothing to select and the camera
    // stays where it is.
    Resolve({Trigger("selectSector", {home})});
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Far) << "no object of the sector's yet";
    entity->AddData<SceneObjectData>()->SceneObject = sectorObject;
    Resolve({Trigger("selectSector", {nowhere})});
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Far);
    Resolve({Trigger("selectSector", {home})});
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Selected);
    // The collider sits on a child of the sector's object, so the step has to search below the
    // object and not just on it.
    EXPECT_EQ(camera->LastColliderSelected, collider);
    // The proxy is let go first, since it refers to a model that the shared service owns until its
    // reset.
    model->Dispose();
    shared->Reset();
}

// Steps that the shipped script takes on the way through the world: each checked for what it leaves behind.
TEST_F(FTUEScriptTest, ThePriorityTargetTheMinersHoldsTheBaseAndTheShipyardFollowTheirSteps) {
    // Five miners, defined before the world starts, so that a step can name them as a fleet.
    Define("fleet_miners", {With<FleetDefinitionData>([](auto& d) {
               d.Units = {With<ItemWithAmountData>([](auto& i) {
                   i.Item = "unit_miner";
                   i.Amount = 5;
               })};
           })});
    StartWithWorld();
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    const std::initializer_list<std::pair<const char*, const char*>> atFar = {{"dominionSector", "sector_home"},
                                                                              {"dominionLocation", "node_far"}};
    Resolve({Trigger("spawnPriorityTarget", atFar)});
    for (int i = 0; i < 400 && !far->HasFleet("None"); ++i) StepFrames(1, 0.5);
    ASSERT_TRUE(far->HasFleet("None")) << "it flies in and stays";
    // The fraction shows that this step cuts its coordinates here too: 7.5 becomes 7 in the link
    // below.
    far->PosX = 7.5f;
    far->PosY = 2;
    Resolve({Trigger("gotoSpaceNode",
                     {{"dominionSector", "sector_home"}, {"dominionLocation", "node_far"}, {"target", "activity"}})});
    ASSERT_EQ(Flows->Links.size(), 1u);
    // The target asked for is "activity", yet the link is the priority target's: what stands at
    // the node decides between the two views.
    EXPECT_EQ(Flows->Links.back(),
              BraskGotoLinkUtils::GetPriorityTargetViewLink(far->Sector()->Id.View(), 7, 2, far->Id.View()))
        << "a node that holds the priority target opens on it";
    // The coordinates are read for the player's side, so the lone insurgentX changes nothing.
    Resolve({Trigger("gotoBasePosition", {{"dominionX", "12"}, {"dominionY", "-4"}, {"insurgentX", "1"}})});
    EXPECT_EQ(Flows->Links.back(), BraskGotoLinkUtils::GetMoveToBasePosition(12, -4));

    // The miners' holds are full at once, and they make for home.
    Resolve({Trigger("spawnPlayerFleet", {{"dominionFleet", "fleet_miners"}})});
    StepFrames(2);
    ASSERT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u);
    const auto miners = Service->FtuePlayer()->ActiveFleets.front();
    Resolve({Trigger("movePlayerFleet", {{"dominionSector", "sector_home"}, {"dominionLocation", "node_rich"}})});
    // The flight to the node and the start of the work both take time, so the loop waits for the
    // activity and not for the arrival.
    for (int i = 0; i < 400 && miners->Activity != FleetActivity::Mining; ++i) StepFrames(1, 0.5);
    ASSERT_EQ(miners->Activity, FleetActivity::Mining);
    // Read before the step, because the mining data is gone once the mining has been completed.
    const int64_t capacity = miners->Mining->TotalCapacity;
    EXPECT_GT(capacity, 0);
    Resolve({Trigger("completeMining")});
    StepFrames(1);
    EXPECT_FALSE(miners->Mining);
    const auto ore = miners->Cargo->GetItemStack("ore");
    ASSERT_TRUE(ore);
    // The cargo is filled up to the whole capacity, however little had been mined by then.
    EXPECT_EQ(ore->Count, capacity);

    std::vector<String> opened;
    // The unit is read at the moment the action is raised, so the step has to set it before it
    // opens the shipyard; set afterwards, it would be missed here.
    const auto shipyard =
        Actions->Subscribe("EnterTrainUnits", Action([&] { opened.push_back(UnitTrainingModel::GetInitialUnit()); }));
    Resolve({Trigger("enterShipyard", {{"dominionUnit", "unit_fighter"}, {"insurgentUnit", "unit_raider"}})});
    EXPECT_THAT(opened, testing::ElementsAre("unit_fighter")) << "opened on the side's unit";
    // Ends the subscription, whose action refers to the local list.
    shipyard();
}

// What the conflicts card asks of the first session: the player's points are the local conflict's attacker score as
// it stands, in either form of the request; a sector with no conflict running gets no answer.
TEST_F(FTUEScriptTest, TheConflictsCardReadsThePlayersPointsFromTheAttackersScoreAsItStands) {
    StartWithWorld();
    const auto requests = Make<FTUESectorRequestsService>(*Services);
    const String sector = Service->Galaxy()->GetSectorByTemplate("sector_home")->Id;
    std::vector<std::pair<int64_t, int64_t>> answers;
    // Asks in both forms and keeps each answer as a pair. No frame runs before the answers are
    // read, so they have to come within the calls.
    const auto ask = [&] {
        const auto keep = [&](const Ref<PlayerContributionData>& answer) {
            answers.emplace_back(answer->Contribution, answer->SoloContribution);
        };
        requests->GetPlayerConflictContribution(sector, "Dominion", keep);
        requests->GetPlayerConflictPhaseContribution(sector, "Dominion", keep, nullptr);
    };
    // Without a running conflict the callback is not called at all; an answer of zero points would
    // show up as an entry.
    ask();
    EXPECT_TRUE(answers.empty()) << "no conflict yet";
    Resolve({Trigger("startConflict", {{"dominionSector", "sector_home"}}),
             Trigger("setConflictScore", {{"dominionSector", "sector_home"}, {"newScore", "80"}})});
    ask();
    // One entry for each form of the request, and in both of them the shared and the solo points
    // are the attacker's 80.
    EXPECT_THAT(answers,
                testing::ElementsAre(std::pair<int64_t, int64_t>{80, 80}, std::pair<int64_t, int64_t>{80, 80}));
    answers.clear();
    requests->GetPlayerConflictContribution("sector-elsewhere", "Dominion",
                                            [&](const auto&) { answers.emplace_back(0, 0); });
    EXPECT_TRUE(answers.empty());
}

// A history event that the client records reaches the local player's history on the dispatcher's next run, and is
// pushed to the client's store.
TEST_F(FTUEScriptTest, ARecordedHistoryEventCountsOnTheNextRunAndIsPushedToTheClient) {
    StartWithWorld();
    // Reads the count from the client's store, not from the local world. Each level may still be
    // absent, the record, the event or the key, and each of those reads as 0.
    const auto counted = [&]() -> int64_t {
        const auto history = Current<PlayerEventHistoryData>(PlayerId());
        const auto* events = history ? history->Events.Find(PlayerHistoryEvent::Tutorial) : nullptr;
        const auto* count = events && *events ? (*events)->Entries.Find("tut_fleet") : nullptr;
        return count ? *count : 0;
    };
    Make<FTUEPlayerRequestService>(*Services)->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, "tut_fleet", 2);
    // Looks at the session's own history and not at the store. GetOrAdd puts in an empty map for
    // the event if there is none, so the key can be asked for either way.
    EXPECT_EQ(Service->FtuePlayer()->EventHistory.GetOrAdd(PlayerHistoryEvent::Tutorial).Find("tut_fleet"), nullptr)
        << "not within the call";
    StepFrames(1);
    EXPECT_EQ(counted(), 2);
    Service->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, "tut_fleet", 1);
    StepFrames(1);
    // The new event adds to what was there, and the client is given the sum: 2 + 1 = 3.
    EXPECT_EQ(counted(), 3);
}

}  // namespace
}  // namespace Brask
