/*
 * Follows a player through its first session: made from its faction's definitions, given rates,
 * slots and tasks, then earning rewards, moving home and taking in a fleet that lands. NewPlayer
 * sets up the galaxy before the player and puts both into Host, while tests that want the
 * fixture's whole world call CreateWorld instead. Methods that report append to Bytes and Types,
 * which grow from call to call until a test clears them, so Types shows the order of the reports.
 * To see the client's side, a test passes them to ComposeAndSend and reads with Current.
 */
#include "app/application_manager.h"
#include "first_session/client_store_fixture.h"
#include "first_session/ftue_world_fixture.h"
#include "services/account/auth/brask_account.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_gateway.h"
#include "support/game/service_stand_ins.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using ObjectiveType = JobObjectiveDefinitionData::ObjectiveTypeEnum;

// Makes a T, lets set fill it in place and returns it, so that nested definition data can be
// written as one expression. Whatever the callback returns is ignored.
template <class T>
Ref<T> With(std::invocable<T&> auto set) {
    auto data = Make<T>();
    set(*data);
    return data;
}

Ref<ItemWithAmountData> Item(const char* item, int64_t amount) {
    return With<ItemWithAmountData>([&](auto& d) {
        d.Item = item;
        d.Amount = amount;
    });
}

/// The tasks' milestones that reach telemetry, as "job moment type".
class MilestoneRecorder final : public ITelemetryForwarder {
public:
    // Milestones alone are of interest, as Forward reads mstid, moment and type from the event
    // without testing whether they are there.
    bool IsInterestedInEvent(const TelemetryEvent& event) const override { return event.EventName == "milestone"; }
    std::vector<std::string> Seen;

private:
    void Forward(TelemetryEvent& event) override {
        const Json& json = event.GetJson();
        Seen.push_back(json["mstid"].get<std::string>() + " " + json["moment"].get<std::string>() + " " +
                       json["type"].get<std::string>());
    }
};

/// The world fixture's galaxy, with the definitions that a new player is made from.
class LocalPlayerTest : public FTUEWorldFixture {
protected:
    LocalPlayerTest() {
        // The three slots give one of each starting state: slot 1 has no requirement and opens
        // unlocked, slot 2 has one and starts locked, and slot 3 is disabled whatever it requires.
        // The requirement itself gets its definition later, in the slot test.
        Define("BuildingSlotConfig", {With<BuildingSlotConfigurationData>([](auto& d) {
                   d.BuildingSlots = With<BuildingSlotsDefinitionData>([](auto& s) {
                       s.BuildingSlots = {
                           With<BuildingSlotData>([](auto& slot) { slot.Id = 1; }),
                           With<BuildingSlotData>([](auto& slot) {
                               slot.Id = 2;
                               slot.Requirements = {"req_level"};
                           }),
                           With<BuildingSlotData>([](auto& slot) {
                               slot.Id = 3;
                               slot.Disabled = true;
                               slot.Requirements = {"req_level"};
                           }),
                       };
                   });
               })});
        for (const char* faction : {"factionconfig_Dominion", "factionconfig_Insurgency"}) {
            const bool dominion = std::string_view(faction).ends_with("Dominion");
            Define(faction, {With<FactionConfigurationData>([&](auto& d) {
                       d.FtuePlayerState = With<NewPlayerStateData>([&](auto& s) {
                           // The first stack tells which faction's definition was used, 100 for
                           // Dominion and 7 for Insurgency. The second entry repeats the item, so
                           // that merging the two would show in the number of stacks.
                           s.Items = {Item("ore", dominion ? 100 : 7), Item("ore", 5)};
                           s.Buildings = {With<PlacedBuildingData>([](auto& b) {
                               b.Building = "bld_hq";
                               b.Level = 2;
                               b.SlotId = 1;
                           })};
                           s.Commanders = {With<InitialCommanderData>([](auto& c) {
                               c.CommanderDefinition = "commander_kira";
                               c.CommanderProperties = With<CommanderPropertiesData>([](auto& p) { p.Name = "Kira"; });
                           })};
                       });
                   })});
        }
        Define("bld_hq", {With<BuildingDefinitionData>([](auto&) {})});
        // A new player starts with this task in progress, so its definition is needed before any
        // player is made.
        DefineTask(FTUEPlayerContent::FIRST_TASK, false, {});
        for (const char* job : {"job_dom", "job_ins"}) {
            // No test here views a dialogue, so a first task with this job stays in progress and
            // does not appear among the tasks that complete.
            Define(job,
                   {With<JobObjectiveDefinitionData>([](auto& d) { d.ObjectiveType = ObjectiveType::ViewDialogue; })});
        }
        Define("job_train", {With<JobObjectiveDefinitionData>([](auto& d) {
                   d.ObjectiveType = ObjectiveType::TrainUnits;
                   d.TrainUnitsObjective = With<TrainUnitsObjectiveData>([](auto& t) { t.Unit = "unit_fighter"; });
               })});
        Define("rwd_ore", {With<RewardDefinitionData>([](auto& d) { d.Rewards = {Item("ore", 50)}; })});
        Define("rwd_none", {With<RewardDefinitionData>([](auto& d) { d.Rewards = {Item("gas", 1)}; })});
    }

    void DefineTask(const String& name, bool autocomplete, std::vector<String> children,
                    Map<String, String> rewards = {}, const char* dominionJob = "job_dom") {
        // Rewards are keyed by faction, with "None" as the entry for a faction that has none of
        // its own. The job of the Dominion side can be chosen by the caller; the other side gets
        // job_ins.
        Define(name, {With<TaskDefinitionData>([&](auto& d) {
                   d.DominionJob = dominionJob;
                   d.InsurgencyJob = "job_ins";
                   d.Autocomplete = autocomplete;
                   d.Children = children;
                   d.Rewards = rewards;
               })});
    }

    Ref<FTUEPlayerContent> NewPlayer(const String& faction) {
        // A world that is already there is kept, even if it was made for another faction, so a
        // test that changes faction sets Host->World to null first. The galaxy has to come before
        // the player, whose home is one of its nodes.
        if (!Host->World) {
            Host->World = Make<FTUEGalaxyContent>();
            Host->World->CreateNew(*Services, *Host, faction);
            Host->World->SetupUnsavedReferences(*Services, *Host);
        }
        auto player = FTUEPlayerContent::CreateNew(*Services, "player-1", faction, *Host);
        player->SetupUnsavedReferences(*Services, *Host);
        Host->Player = player;
        return player;
    }
    // Goes from the template to the task in progress, and by its JobId to the job. Once the task
    // has completed, this gives null, so a test that still needs the job afterwards fetches it
    // first and holds on to it.
    Ref<FTUEJob> JobOf(const FTUEPlayerContent& player, const String& task) {
        for (const auto& each : player.InProgressTasks) {
            if (each->Template == task) {
                for (const auto& job : player.Jobs) {
                    if (job->Id == each->JobId) return job;
                }
            }
        }
        return nullptr;
    }

    MessageBuffers Bytes;
    MessageTypeList Types;
};

TEST_F(LocalPlayerTest, TheFactionChoosesTheAllianceNameTheJobsAndTheStartingState) {
    struct Case {
        const char* Faction;
        const char* AllianceName;
        const char* Job;
        int64_t FirstOre;
    };
    // Pirates is a faction without a configuration. It gets the alliance name and the job of the
    // Insurgency side, but the starting state of Dominion, as its 100 ore shows.
    for (const Case& c : {Case{"Dominion", "DOMN", "job_dom", 100}, Case{"Insurgency", "CMWL", "job_ins", 7},
                          Case{"Pirates", "CMWL", "job_ins", 100}}) {
        SCOPED_TRACE(c.Faction);
        Host->World = nullptr;
        const auto player = NewPlayer(c.Faction);
        EXPECT_EQ(player->AllianceName, c.AllianceName);
        ASSERT_EQ(player->Jobs.size(), 1u);
        EXPECT_EQ(player->Jobs[0]->Template, c.Job);
        EXPECT_EQ(player->Jobs[0]->JobStatus, FTUEJob::Status::InProgress);
        EXPECT_THAT(player->InProgressTasks, testing::SizeIs(1));
        ASSERT_EQ(player->Inventory->Items.size(), 2u);  // Two entries of one item stay two stacks.
        EXPECT_EQ(player->Inventory->Items[0]->Count, c.FirstOre);
        EXPECT_EQ(player->Inventory->Id, "player-1_inventory");
        EXPECT_TRUE(player->FreeFleetRushEnabled);
        EXPECT_FALSE(player->ShowPinnedTask);
        EXPECT_EQ(player->Buildings.at(0)->Level, 2);
        EXPECT_EQ(player->Commanders.size(), 1u);
        // Nothing in this test adds rates to the shared constants, so the player ends up with
        // none.
        EXPECT_EQ(player->ProgressPointRates.size(), 0u);
        EXPECT_TRUE(Host->CheckRequirements);
    }
    // Only a faction with a sector of its own has a home.
    EXPECT_TRUE(Host->Player->HomeSpaceNodeId.IsNull());
    // The world left over was made for Pirates; without this, NewPlayer would keep it.
    Host->World = nullptr;
    EXPECT_EQ(NewPlayer("Dominion")->HomeSpaceNode, Node("node_home"));
}

TEST_F(LocalPlayerTest, ANewPlayerWearsTheAvatarOfItsFirstSessionAccount) {
    class SignedIn final : public SessionOnlyAuthService {
    public:
        Ref<BraskAccount> GetCurrentFTUEAccount() const override { return Account; }
        Ref<BraskAccount> Account = Make<BraskAccount>();
    };
    const auto auth = Make<SignedIn>();
    auth->Account->Avatar = "avatar_03";
    // The service has to be registered before NewPlayer, which takes the avatar from the current
    // account while it makes the player.
    Services->Register<IAuthService>(auth);
    EXPECT_EQ(NewPlayer("Dominion")->Avatar, "avatar_03");
}

TEST_F(LocalPlayerTest, ThePlayersRatesAreTheSharedConstantsOnesAndTheFirstOfAKindCounts) {
    const auto rate = [](ProgressType type, int64_t pointsPerSecond) {
        return With<ProgressPointsRateData>([&](auto& r) {
            r.ProgressType = type;
            r.PointsPerSecond = pointsPerSecond;
        });
    };
    // The rates go into the shared constants before the player is made, because setting up the
    // player's unsaved references is what reads them. Unit training is listed twice, and the 50
    // that comes first wins over the 99.
    Definitions->TryGetDefinition("shared_constants")->AddData(With<ProgressPointsConstantsData>([&](auto& d) {
        d.ProgressPointDefaultRates = {rate(ProgressType::BuildingConstruction, 10),
                                       rate(ProgressType::UnitTraining, 50), rate(ProgressType::UnitTraining, 99)};
    }));
    const auto player = NewPlayer("Dominion");
    EXPECT_EQ(player->GetProgressPointRate(ProgressType::BuildingConstruction)->Rate, 10);
    EXPECT_EQ(player->GetProgressPointRate(ProgressType::UnitTraining)->Rate, 50);
    EXPECT_FALSE(player->GetProgressPointRate(ProgressType::Research));

    // A yard at a level that trains twice as fast: each load finds training sped up from the shared rate, once.
    Define("trainer", {With<BuildingUnitTrainerTableData>([](auto& d) {
               d.Levels = {With<BuildingUnitTrainerEntryData>([](auto& e) { e.SpeedBonus = 0; }),
                           With<BuildingUnitTrainerEntryData>([](auto& e) { e.SpeedBonus = 1; })};
           })});
    Define("bld_yard", {With<BuildingDefinitionData>([](auto& d) { d.UnitTrainer = "trainer"; })});
    // Levels count from 0, so level 1 takes the second entry of the trainer's table, with its
    // bonus of 1.
    player->Buildings.push_back(FTUEBuilding::CreateNew(*Services, *Host, "bld_yard", player->Id, 1, 2));
    for (int load = 0; load < 3; ++load) {
        player->SetupUnsavedReferences(*Services, *Host);
        // The bonus gives 50 * (1 + 1) = 100. If a load started from the rate that the last one
        // left, the second would find 200 and the third 400.
        EXPECT_EQ(player->GetProgressPointRate(ProgressType::UnitTraining)->Rate, 100) << load;
        EXPECT_EQ(player->GetProgressPointRate(ProgressType::BuildingConstruction)->Rate, 10) << load;
    }
}

TEST_F(LocalPlayerTest, SlotsStartFromTheirDefinitionAndUnlockOnlyWhileTheTutorialPointsAtThem) {
    const auto player = NewPlayer("Dominion");
    std::vector<BuildingSlotLockState> states;
    for (const auto& slot : player->BuildingSlots) states.push_back(slot->SlotState);
    EXPECT_THAT(states, ElementsAre(BuildingSlotLockState::Unlocked, BuildingSlotLockState::Locked,
                                    BuildingSlotLockState::Disabled));
    EXPECT_TRUE(player->IsSlotUnlocked(1));
    // The starting building stands in slot 1, so the slot is unlocked but not free. Slot 9 does
    // not exist, and asking about it gives false and no error.
    EXPECT_TRUE(player->IsSlotInUse(1));
    EXPECT_FALSE(player->IsSlotFree(1));
    EXPECT_FALSE(player->IsSlotUnlocked(9));

    Define("req_level", {With<PlayerRequirementDefinitionData>([](auto&) {})});  // No rules: it holds.
    player->CheckBuildingSlots(*Services, Bytes, Types);
    EXPECT_TRUE(Types.empty());  // The tutorial points at no slot.

    const auto pointing = Make<RecordingWorldHost>();
    pointing->TutorialSlot = 2;
    // The indexes run one behind the ids. BuildingSlots[2] is slot 3, which is disabled and not
    // pointed at, and BuildingSlots[1] is slot 2, which the tutorial does point at. IsSlotFree
    // below takes the id again.
    EXPECT_FALSE(player->BuildingSlots[2]->UnlockIfReqsMet(*Services, *pointing));
    EXPECT_TRUE(player->BuildingSlots[1]->UnlockIfReqsMet(*Services, *pointing));
    EXPECT_TRUE(player->IsSlotFree(2));
}

TEST_F(LocalPlayerTest, ACompletedTaskStartsItsChildrenAndRewardsAtOnceOrWhenCollected) {
    // With an entry for the player's own faction and one for "None", the faction's own is paid:
    // ore arrives and no gas.
    DefineTask("tsk_parent", true, {"tsk_child_a", "tsk_child_b"}, {{"Dominion", "rwd_ore"}, {"None", "rwd_none"}});
    DefineTask("tsk_child_a", false, {}, {{"None", "rwd_none"}}, "job_train");
    DefineTask("tsk_child_b", false, {}, {{"Dominion", ""}, {"None", "rwd_ore"}});
    const auto player = NewPlayer("Dominion");
    player->StartTask(*Services, *Host, "tsk_parent", Host->Now);

    // An autocompleted task pays before its update goes out.
    const auto parent = JobOf(*player, "tsk_parent");
    player->TaskComplete(*Services, *Host, parent, Bytes, Types);
    EXPECT_THAT(Types, ElementsAre(MessageTypes::ItemStack, MessageTypes::PlayerTasksUpdate));
    // The first ore stack goes from 100 to 150, and the reward makes no stack of its own.
    EXPECT_EQ(player->Inventory->Items[0]->Count, 150);
    std::vector<String> started;
    for (const auto& task : player->InProgressTasks) started.push_back(task->Template);
    // The parent has left the list and its children follow the first task in the order in which
    // the definition names them. Being autocompleted, the parent does not pass through
    // WaitingTasks either.
    EXPECT_THAT(started, ElementsAre(FTUEPlayerContent::FIRST_TASK, "tsk_child_a", "tsk_child_b"));
    EXPECT_TRUE(player->WaitingTasks.empty());
    ASSERT_TRUE(JobOf(*player, "tsk_child_a")->TrackedObjective);
    EXPECT_EQ(JobOf(*player, "tsk_child_a")->TrackedObjective->TrackedItem, "unit_fighter");
    Host->ComposeAndSend(FBWriter::ToBytes(Bytes, Types), player->Id);
    // The two lists belong together, one type for each message, so they are emptied together
    // before the next messages are composed.
    Bytes.clear();
    Types.clear();
    EXPECT_EQ(Current<PlayerTasksUpdateData>("player-1")->InProgress.size(), 3u);

    // A task that waits pays when it is collected, after its update; "None" stands in for a missing faction.
    const auto child = JobOf(*player, "tsk_child_a");
    player->TaskComplete(*Services, *Host, child, Bytes, Types);
    EXPECT_THAT(Types, ElementsAre(MessageTypes::PlayerTasksUpdate));
    ASSERT_EQ(player->WaitingTasks.size(), 1u);
    player->CollectTask(*Services, player->WaitingTasks[0], Bytes, Types);
    // The first update is still there from the completion. Collecting adds the second one and then
    // the stack.
    EXPECT_THAT(Types,
                ElementsAre(MessageTypes::PlayerTasksUpdate, MessageTypes::PlayerTasksUpdate, MessageTypes::ItemStack));
    EXPECT_TRUE(player->Inventory->GetItemStack("gas"));
    // Collecting removes the job from the player. The test still holds it, and uses it at the end
    // as a job without a task in progress.
    EXPECT_EQ(std::ranges::count(player->Jobs, child), 0);

    // A present but empty reward grants nothing, without falling back to "None".
    Types.clear();
    player->TaskComplete(*Services, *Host, JobOf(*player, "tsk_child_b"), Bytes, Types);
    player->CollectTask(*Services, player->WaitingTasks.back(), Bytes, Types);
    EXPECT_THAT(Types, ElementsAre(MessageTypes::PlayerTasksUpdate, MessageTypes::PlayerTasksUpdate));

    // A job whose task is not in progress changes nothing.
    Types.clear();
    player->TaskComplete(*Services, *Host, child, Bytes, Types);
    EXPECT_TRUE(Types.empty());
}

TEST_F(LocalPlayerTest, TasksThatACompletionStartsAreFirstCheckedOnTheNextEvaluationAndEachStepIsAMilestone) {
    ApplicationManager::InitializeOnLoadBeforeScene();  // The telemetry's senders run on the frame loop.
    auto& telemetry = BraskTelemetryController::Instance();
    telemetry.Initialize();
    const auto gateway = telemetry.GetTelemetryService().As<TelemetryGateway>();
    const auto milestones = Make<MilestoneRecorder>();
    gateway->AddForwarder(milestones);
    // Telemetry has to be running before NewPlayer, because the start of the first task is itself
    // the first milestone expected below.
    gateway->SetEnable(true);
    // The recorder was added before this loop, so it is among the forwarders here and is the one
    // left switched on.
    for (const auto& forwarder : gateway->GetForwarders()) forwarder->SetEnable(forwarder == milestones);

    // A train-units job with nothing to train holds as soon as it is checked.
    DefineTask("tsk_parent", false, {"tsk_child_a", "tsk_child_b"}, {}, "job_train");
    DefineTask("tsk_child_a", false, {}, {}, "job_train");
    DefineTask("tsk_child_b", false, {}, {}, "job_train");
    const auto player = NewPlayer("Dominion");
    player->StartTask(*Services, *Host, "tsk_parent", Host->Now);
    const auto waiting = [&] {
        std::vector<String> tasks;
        for (const auto& task : player->WaitingTasks) tasks.push_back(task->Template);
        return tasks;
    };

    // The children's jobs would hold at once too, but they are started during this pass and not
    // looked at in it. Otherwise all three tasks would be waiting after a single call.
    player->UpdateJobProgress(*Services, *Host, Bytes, Types);
    EXPECT_THAT(waiting(), ElementsAre("tsk_parent"));
    EXPECT_THAT(Types, ElementsAre(MessageTypes::PlayerTasksUpdate));
    ASSERT_TRUE(JobOf(*player, "tsk_child_b"));
    EXPECT_EQ(JobOf(*player, "tsk_child_b")->JobStatus, FTUEJob::Status::InProgress);

    // The next evaluation completes the children in their order, and the parent's job, done already, not again.
    Types.clear();
    player->UpdateJobProgress(*Services, *Host, Bytes, Types);
    EXPECT_THAT(waiting(), ElementsAre("tsk_parent", "tsk_child_a", "tsk_child_b"));
    EXPECT_THAT(Types, ElementsAre(MessageTypes::PlayerTasksUpdate, MessageTypes::PlayerTasksUpdate));
    // The three finished jobs stay with the player because their tasks have not been collected.
    // The fourth job, that of the first task, is still in progress.
    EXPECT_EQ(std::ranges::count(player->Jobs, FTUEJob::Status::Success, &FTUEJob::JobStatus), 3);

    // A job whose task is gone still counts as completed.
    player->TaskComplete(*Services, *Host, player->Jobs.back(), Bytes, Types);
    EXPECT_THAT(milestones->Seen, ElementsAre("job_dom start ftue", "job_train start ftue", "job_train complete ftue",
                                              "job_train start ftue", "job_train start ftue", "job_train complete ftue",
                                              "job_train complete ftue", "job_train complete ftue"));
}

TEST_F(LocalPlayerTest, HistoryEventsAddUpAndRelocationReportsTheNewHomeInFourRecords) {
    CreateWorld();
    const auto& player = Host->Player;
    player->RecordPlayerEvent(PlayerHistoryEvent::TasksCompleted, "daily", 2, Bytes, Types);
    player->RecordPlayerEvent(PlayerHistoryEvent::TasksCompleted, "daily", 3, Bytes, Types);
    // An amount of 0 is recorded but does not count as history, as HasEventHistory shows below. A
    // key also counts just for its own kind of event: "daily" is unknown under ConflictWin.
    player->RecordPlayerEvent(PlayerHistoryEvent::StoreItemPurchased, "pack", 0, Bytes, Types);
    EXPECT_EQ(player->EventHistory.At(PlayerHistoryEvent::TasksCompleted).At("daily"), 5);
    EXPECT_TRUE(player->HasEventHistory(PlayerHistoryEvent::TasksCompleted, "daily"));
    EXPECT_FALSE(player->HasEventHistory(PlayerHistoryEvent::StoreItemPurchased, "pack"));
    EXPECT_FALSE(player->HasEventHistory(PlayerHistoryEvent::ConflictWin, "daily"));
    Host->ComposeAndSend(FBWriter::ToBytes(Bytes, Types), player->Id);
    EXPECT_EQ(
        Current<PlayerEventHistoryData>("player-1")->Events.At(PlayerHistoryEvent::TasksCompleted)->Entries.At("daily"),
        5);

    const auto oldHome = Node("node_home");
    const auto newHome = Node("node_far");
    // The client is first given a summary of the old home. Without it the last check, that this
    // summary is gone, would hold before anything had moved.
    Host->ComposeAndSend(
        FBWriter::ToBytes(
            BuildMessage(512, [&](auto& fbb) { return SpaceNodeFBBuilder::BuildSpaceNodeSummary(fbb, *oldHome); }),
            MessageTypes::SpaceNodeSummary),
        player->Id);
    ASSERT_TRUE(Current<SpaceNodeSummaryData>(oldHome->Id));
    // Clearing the records here keeps the summary just sent out of the list, which must hold the
    // four records of the move in this order.
    Host->Sent.clear();
    player->Relocate(newHome);
    Host->Deliver();
    std::vector<MessageTypes> sent;
    for (const auto& record : Host->Sent) sent.push_back(record.Type);
    EXPECT_THAT(sent, ElementsAre(MessageTypes::PlayerBaseUpdate, MessageTypes::PlayerSummary,
                                  MessageTypes::SpaceNodeSummary, MessageTypes::RemoveUpdateMessage));
    EXPECT_EQ(player->HomeSpaceNodeId, newHome->Id);
    EXPECT_EQ(Current<PlayerBaseUpdateData>("player-1")->HomePOI.EntityId(), EntityId(newHome->Id.View()));
    EXPECT_EQ(Current<PlayerSummaryData>("player-1")->HomeSpaceNodeTemplate, "node_far");
    EXPECT_FALSE(Current<SpaceNodeSummaryData>(oldHome->Id));
}

TEST_F(LocalPlayerTest, AFleetThatLandsFreesItsCommanderAndUnloadsItsCargo) {
    CreateWorld();
    const auto& player = Host->Player;
    const auto fleet = CreatePlayerFleet({{"unit_miner", 2}});
    fleet->Cargo->AddCargo("ore", 40);
    // A second kind of cargo shows that landing unloads more than the first stack.
    fleet->Cargo->AddCargo("crystal", 3);
    // The commander is looked up while the fleet still names it, and is held so that its state can
    // be read after the landing.
    const auto commander = player->GetCommanderWithId(fleet->CommanderId);
    ASSERT_TRUE(commander);
    EXPECT_EQ(player->GetStationedFleets().size(), 1u);
    EXPECT_TRUE(player->GetTravellingFleets().empty());

    // The landing is called directly, so the fleet needs no travel or recall before it.
    player->FleetLandedInBase(fleet);
    Host->Deliver();
    EXPECT_TRUE(player->ActiveFleets.empty());
    EXPECT_TRUE(player->ActiveFleetIds.empty());
    // The link between fleet and commander is undone on both sides: the player's lists lose the
    // fleet, and the commander loses its fleet id and becomes idle.
    EXPECT_TRUE(commander->FleetId.IsNull());
    EXPECT_EQ(commander->Status, CommanderStatus::IDLE);
    const auto summary = Current<CommanderSummaryData>(commander->Id);
    ASSERT_TRUE(summary);
    // The client must be told of the empty fleet id as well, or it would go on showing the
    // commander with a fleet that has landed.
    EXPECT_TRUE(summary->CommanderProperties->FleetId.EntityId().IsEmpty());
    EXPECT_EQ(player->Inventory->GetItemStack("ore")->Count, 40);
    EXPECT_EQ(Current<ItemStackData>(player->Inventory->GetItemStack("crystal")->Id)->Count, 3);
}

}  // namespace
}  // namespace Brask
