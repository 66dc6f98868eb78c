/*
 * Creates the local player and runs the tasks, building slots, fleets and commanders of that
 * player. After creation or a load, `SetupUnsavedReferences` relinks what is saved by id and sets
 * the host through which later messages go. `UpdateJobProgress` then tests the jobs;
 * `TaskComplete` moves a finished task on and starts its children, and `CollectTask` pays out a
 * reward that was left waiting. Tasks and jobs are separate lists joined by `JobId`. Changes are
 * reported through the caller's buffers or through the host's `AddPlayerMessage`.
 */
#include "world_rules/content/ftue_player_content.h"

#include <cmath>

#include "components/common.h"
#include "components/definitions/buildings.h"
#include "components/definitions/constants.h"
#include "components/definitions/events.h"
#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/tasks.h"
#include "contracts/services/i_auth_service.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "services/account/auth/brask_account.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_event.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/i_ftue_world_host.h"
#include "world_rules/ftue_requirements_helpers.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"
#include "world_rules/wire/space_node_fb_builder.h"

namespace Brask {

namespace {

/// About when the application started, for the milestones' session duration.
const double g_applicationStart = Clock::Monotonic();

// A player's home and fleets are resolved in the galaxy, so a missing galaxy means the calls came
// in the wrong order. The throw reports that at once instead of leaving a player without a home.
Ref<FTUEGalaxyContent> GalaxyOf(IFTUEWorldHost& ftueService) {
    auto galaxy = ftueService.Galaxy();
    if (!galaxy) throw InvalidOperationError("The local galaxy must exist before the local player");
    return galaxy;
}

// Takes out every entry equal to `item`; an item that is not in the list changes nothing.
template <class T>
void Remove(std::vector<Ref<T>>& list, const Ref<T>& item) {
    std::erase(list, item);
}

}  // namespace

void FTUEOperations::Describe(Fields<FTUEOperations>&) {}

void FTUETaskContent::Describe(Fields<FTUETaskContent>& fields) {
    fields.Add("Template", &FTUETaskContent::Template).Add("JobId", &FTUETaskContent::JobId);
}

Ref<FTUETaskContent> FTUETaskContent::CreateNew(const String& taskTemplate, const String& jobId) {
    auto task = Make<FTUETaskContent>();
    task->Template = taskTemplate;
    task->JobId = jobId;
    return task;
}

void FTUETrackedObjective::Describe(Fields<FTUETrackedObjective>& fields) {
    fields.Add("Amount", &FTUETrackedObjective::Amount)
        .Add("Type", &FTUETrackedObjective::Type)
        .Add("TrackedItem", &FTUETrackedObjective::TrackedItem);
}

Ref<FTUETrackedObjective> FTUETrackedObjective::CreateNew(JobObjectiveType type, const String& trackedItem) {
    auto objective = Make<FTUETrackedObjective>();
    objective->Type = type;
    objective->TrackedItem = trackedItem;
    return objective;
}

void FTUEJob::Describe(Fields<FTUEJob>& fields) {
    fields.Add("Id", &FTUEJob::Id)
        .Add("Template", &FTUEJob::Template)
        .Add("Paused", &FTUEJob::Paused)
        .Add("Progress", &FTUEJob::Progress)
        .Add("StartTime", &FTUEJob::StartTime)
        .Add("Status", &FTUEJob::JobStatus)
        .Add("TrackedObjective", &FTUEJob::TrackedObjective);
}

Ref<FTUEJob> FTUEJob::CreateNew(IServiceContext& services, const String& jobTemplate, int64_t startTime) {
    auto job = Make<FTUEJob>();
    job->Id = NewGuid();
    job->Template = jobTemplate;
    job->StartTime = startTime;
    job->JobStatus = Status::InProgress;
    // Reads `Template` to find the objective, so it must come after that is set.
    job->RecordStartingState(services);
    return job;
}

// Training and mining objectives count what happens after the job starts, so they get a tracked
// objective that names the unit or resource. For other types nothing is made here, and
// `CheckProgress` passes on whatever `TrackedObjective` holds.
void FTUEJob::RecordStartingState(IServiceContext& services) {
    const auto objective = RequireDefinition<JobObjectiveDefinitionData>(services, Template);
    using Type = FTUETrackedObjective::JobObjectiveType;
    if (objective->ObjectiveType == Type::TrainUnits) {
        // An objective that lacks its details gives a default text here instead of a null
        // dereference.
        const String unit = objective->TrainUnitsObjective ? objective->TrainUnitsObjective->Unit : String();
        TrackedObjective = FTUETrackedObjective::CreateNew(objective->ObjectiveType, unit);
    } else if (objective->ObjectiveType == Type::MineResources) {
        const String resource =
            objective->MineResourcesObjective ? objective->MineResourcesObjective->Resource : String();
        TrackedObjective = FTUETrackedObjective::CreateNew(objective->ObjectiveType, resource);
    }
}

// Returns true only on the call that finishes the job. From then on the status test stops it, so
// `UpdateJobProgress` completes a job once.
bool FTUEJob::CheckProgress(IServiceContext& services, IFTUEWorldHost& ftueService) {
    if (JobStatus != Status::InProgress) return false;
    const auto objective = RequireDefinition<JobObjectiveDefinitionData>(services, Template);
    const bool holds = FTUERequirementsHelpers::EvaluateObjective(services, ftueService, *objective,
                                                                  TrackedObjective.Get(), StartTime);
    if (!holds) return false;
    // Progress goes straight to 1 when the objective holds; partial progress is not recorded here.
    Progress = 1;
    JobStatus = Status::Success;
    return true;
}

void FTUEBuildingSlot::Describe(Fields<FTUEBuildingSlot>& fields) {
    fields.Add("SlotId", &FTUEBuildingSlot::SlotId)
        .Add("SlotState", &FTUEBuildingSlot::SlotState)
        .Add("Requirements", &FTUEBuildingSlot::Requirements);
}

Ref<FTUEBuildingSlot> FTUEBuildingSlot::CreateNew(int32_t slotId, BuildingSlotLockState state,
                                                  std::vector<String> requirements) {
    auto slot = Make<FTUEBuildingSlot>();
    slot->SlotId = slotId;
    slot->SlotState = state;
    slot->Requirements = std::move(requirements);
    return slot;
}

// The rules of all requirements must hold together, and the first that fails ends the test. A slot
// without requirements passes once the tutorial condition does. The present state is not looked
// at, so the caller must pass only locked slots: a disabled one would be opened as well.
bool FTUEBuildingSlot::UnlockIfReqsMet(IServiceContext& services, IFTUEWorldHost& ftueService) {
    // In the first session a slot unlocks only while the tutorial points at it.
    if (ftueService.SlotsUnlockThroughTheTutorial()) {
        const auto target = ftueService.TutorialTargetSlotId();
        // No target at all also keeps the slot locked.
        if (!target || *target != SlotId) return false;
    }
    for (const String& requirement : Requirements) {
        const auto definition = RequireDefinition<PlayerRequirementDefinitionData>(services, requirement);
        for (const auto& rule : definition->Rules) {
            // An empty rule entry counts as not met, which keeps the slot locked.
            if (!rule || !FTUERequirementsHelpers::EvaluateRequirement(services, ftueService, *rule)) return false;
        }
    }
    SlotState = BuildingSlotLockState::Unlocked;
    return true;
}

// Both rates start equal. `BaseRate` then keeps the plain value, from which `UpdateTrainingRate`
// works out `Rate` afresh.
Ref<FTUEProgressPointRate> FTUEProgressPointRate::CreateNew(int64_t rate, ProgressType type) {
    auto entry = Make<FTUEProgressPointRate>();
    entry->Rate = rate;
    entry->BaseRate = rate;
    entry->Type = type;
    return entry;
}

// The home node and the active fleets are saved by id only, and `ProgressPointRates` not at all;
// `SetupUnsavedReferences` fills these in again. A new member that has to survive a save must be
// added here.
void FTUEPlayerContent::Describe(Fields<FTUEPlayerContent>& fields) {
    fields.Add("Id", &FTUEPlayerContent::Id)
        .Add("DisplayName", &FTUEPlayerContent::DisplayName)
        .Add("Faction", &FTUEPlayerContent::Faction)
        .Add("Alliance", &FTUEPlayerContent::Alliance)
        .Add("AllianceName", &FTUEPlayerContent::AllianceName)
        .Add("Avatar", &FTUEPlayerContent::Avatar)
        .Add("HomeSpaceNodeId", &FTUEPlayerContent::HomeSpaceNodeId)
        .Add("Inventory", &FTUEPlayerContent::Inventory)
        .Add("EventHistory", &FTUEPlayerContent::EventHistory)
        .Add("Operations", &FTUEPlayerContent::Operations)
        .Add("WaitingTasks", &FTUEPlayerContent::WaitingTasks)
        .Add("InProgressTasks", &FTUEPlayerContent::InProgressTasks)
        .Add("Jobs", &FTUEPlayerContent::Jobs)
        .Add("BuildingSlots", &FTUEPlayerContent::BuildingSlots)
        .Add("Buildings", &FTUEPlayerContent::Buildings)
        .Add("Commanders", &FTUEPlayerContent::Commanders)
        .Add("FlagshipRepairs", &FTUEPlayerContent::FlagshipRepairs)
        .Add("ActiveFleetIds", &FTUEPlayerContent::ActiveFleetIds)
        .Add("FreeFleetRushEnabled", &FTUEPlayerContent::FreeFleetRushEnabled)
        .Add("SectorOverviewEnabled", &FTUEPlayerContent::SectorOverviewEnabled)
        .Add("ShowPinnedTask", &FTUEPlayerContent::ShowPinnedTask)
        .Add("BattleLength", &FTUEPlayerContent::BattleLength);
}

// The common start of the real and the scripted player. The galaxy must already have its sectors
// and nodes, because the home is looked up in them. The collections end up empty and `Inventory`
// is a new object, which `CreateNew` goes on to give its id and owner.
void FTUEPlayerContent::CreatePlayerInternal(const String& playerId, const String& faction,
                                             IFTUEWorldHost& ftueService) {
    m_ftueService = Ref<IFTUEWorldHost>(&ftueService);
    Id = playerId;
    Faction = faction;
    HomeSpaceNode = nullptr;
    for (const auto& sector : GalaxyOf(ftueService)->Sectors) {
        if (sector->Faction != faction) continue;
        const String capital = sector->SectorDef ? sector->SectorDef->CapitalSpaceNode : String();
        // The sector definition names its capital by template, so the node is searched by template
        // and its id is then kept for saving.
        HomeSpaceNode = sector->GetSpaceNodeByTemplate(capital);
        if (HomeSpaceNode) HomeSpaceNodeId = HomeSpaceNode->Id;
        // Only the first sector of the faction is considered, even when its capital was not found.
        break;
    }
    Inventory = Make<FTUEInventory>();
    EventHistory = {};
    Operations = Make<FTUEOperations>();
    WaitingTasks.clear();
    InProgressTasks.clear();
    Jobs.clear();
    BuildingSlots.clear();
    Buildings.clear();
    Commanders.clear();
    FlagshipRepairs.clear();
    ActiveFleets.clear();
    ActiveFleetIds.clear();
}

// Builds a complete player in a fixed order: basic state, inventory, slots, starting possessions
// and last the first task. A missing slot, faction or task definition throws, and then no player
// is returned.
Ref<FTUEPlayerContent> FTUEPlayerContent::CreateNew(IServiceContext& services, const String& playerId,
                                                    const String& faction, IFTUEWorldHost& ftueService) {
    auto player = Make<FTUEPlayerContent>();
    player->CreatePlayerInternal(playerId, faction, ftueService);
    player->Alliance = NewGuid();
    player->AllianceName = faction == "Dominion" ? "DOMN" : "CMWL";
    player->DisplayName = "";
    player->Avatar = "";
    if (const auto auth = services.TryGetServiceProvider<IAuthService>()) {
        // The avatar stays an empty text, not null, unless the service, the account and its avatar
        // are all there.
        if (const auto account = auth->GetCurrentFTUEAccount(); account && !account->Avatar.IsNull()) {
            player->Avatar = account->Avatar;
        }
    }
    player->FreeFleetRushEnabled = true;
    player->SectorOverviewEnabled = false;
    player->ShowPinnedTask = false;
    // Comes before the starting items, whose stacks copy the inventory's id.
    player->Inventory->CreateNew(playerId + "_inventory", playerId);

    // Here the slot configuration is required and its absence throws, while the relinking after a
    // load does without it.
    player->AddMissingBuildingSlots(*RequireDefinition<BuildingSlotConfigurationData>(services, "BuildingSlotConfig"));

    // Any faction other than Insurgency starts from the Dominion configuration.
    const String configuration = faction == "Insurgency" ? "factionconfig_Insurgency" : "factionconfig_Dominion";
    const auto start = RequireDefinition<FactionConfigurationData>(services, configuration)->FtuePlayerState;
    if (start) {
        for (const auto& item : start->Items) {
            // Pushed directly instead of through `AddItem`, so starting items are neither marked
            // as granted nor reported. Two entries for the same item make two stacks.
            player->Inventory->Items.push_back(
                FTUEItemStack::CreateNew(item->Item, item->Amount, player->Inventory->Id));
        }
        for (const auto& building : start->Buildings) {
            player->Buildings.push_back(FTUEBuilding::CreateNew(services, ftueService, building->Building, playerId,
                                                                building->Level, building->SlotId));
        }
        const auto& templates = TemplatesOf(services);
        for (const auto& entry : start->Commanders) {
            auto commander = Make<FTUECommander>();
            commander->CreateNew(templates, entry->CommanderDefinition, playerId, entry->CommanderProperties.Get());
            player->Commanders.push_back(commander);
        }
    }
    // Runs last because the script's triggers receive this player and should find the items,
    // buildings and commanders in place.
    player->StartTask(services, ftueService, FIRST_TASK, ftueService.CurrentTime());
    return player;
}

// Makes the scripted player on the local player's side, with the same faction, alliance and
// therefore the same home node. No tasks, items or buildings are given. The local player must
// exist first, since those values are copied from it.
Ref<FTUEPlayerContent> FTUEPlayerContent::CreateFakePlayer(const String& playerId, IFTUEWorldHost& ftueService,
                                                           const String& displayName, const String& avatar) {
    const auto localPlayer = ftueService.FtuePlayer();
    if (!localPlayer) throw InvalidOperationError("The scripted player needs the local player");
    auto player = Make<FTUEPlayerContent>();
    player->CreatePlayerInternal(playerId, localPlayer->Faction, ftueService);
    player->Alliance = localPlayer->Alliance;
    player->DisplayName = displayName;
    player->Avatar = avatar;
    return player;
}

// Needs a loaded galaxy, and can run again on the same player because the rebuilt lists are
// cleared first. The steps depend on each other: the training rate reads both the progress rates
// and the buildings, so it comes after them.
void FTUEPlayerContent::SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService) {
    m_ftueService = Ref<IFTUEWorldHost>(&ftueService);
    const auto galaxy = GalaxyOf(ftueService);
    // A home whose node is not in the galaxy becomes null, while its id is kept.
    HomeSpaceNode = HomeSpaceNodeId.IsNull() ? nullptr : galaxy->GetSpaceNode(HomeSpaceNodeId);
    ProgressPointRates.clear();
    // Rates are taken anew from the shared constants, so a changed constant also reaches players
    // who were saved earlier.
    for (const auto& rate : services.GetProvider<ISharedConstantsService>()->ProgressPoints()) {
        ProgressPointRates.push_back(FTUEProgressPointRate::CreateNew(rate->PointsPerSecond, rate->ProgressType));
    }
    // Gives a loaded player the slots that were added to the configuration since the save.
    if (const auto slots = TemplatesOf(services).FindData<BuildingSlotConfigurationData>(String("BuildingSlotConfig")))
        AddMissingBuildingSlots(*slots);
    for (const auto& building : Buildings) building->SetupUnsavedReferences(services);
    // The rates were just reset to their base values, so the bonus of the training buildings has
    // to be applied again.
    UpdateTrainingRate(services);
    ResourceGenerators.clear();
    ActiveFleets.clear();
    for (const String& fleetId : ActiveFleetIds) {
        // A fleet that the galaxy does not have is passed over, so the galaxy's fleets must be
        // loaded before this.
        if (auto fleet = galaxy->GetFleet(fleetId)) ActiveFleets.push_back(fleet);
    }
    // The list is saved as copies of the commanders: it is made again of the player's own.
    FlagshipRepairs.clear();
    for (const auto& commander : Commanders) {
        if (commander && commander->Flagship && commander->Flagship->RepairProgress) {
            FlagshipRepairs.push_back(commander);
        }
    }
}

// Compares by slot id and only appends, so it can run at creation and after each load. Slots the
// player already has keep their state, including those unlocked during play.
void FTUEPlayerContent::AddMissingBuildingSlots(const BuildingSlotConfigurationData& configuration) {
    if (!configuration.BuildingSlots) return;
    for (const auto& slot : configuration.BuildingSlots->BuildingSlots) {
        if (!slot || std::ranges::any_of(BuildingSlots, [&](const auto& each) { return each->SlotId == slot->Id; }))
            continue;
        // Being disabled outweighs the requirements: a disabled slot without any is Disabled, not
        // Unlocked. An enabled slot with two requirements starts Locked, and one with none is open
        // from the start.
        const auto state = slot->Disabled               ? BuildingSlotLockState::Disabled
                           : slot->Requirements.empty() ? BuildingSlotLockState::Unlocked
                                                        : BuildingSlotLockState::Locked;
        BuildingSlots.push_back(FTUEBuildingSlot::CreateNew(slot->Id, state, slot->Requirements));
    }
}

// Picks the job by faction, creates it and records the task under the job's id. The host is told
// at the end that requirements need checking, because the state of the world may already meet the
// new job.
void FTUEPlayerContent::StartTask(IServiceContext& services, IFTUEWorldHost& ftueService, const String& task,
                                  int64_t startTime) {
    const auto definition = RequireDefinition<TaskDefinitionData>(services, task);
    // Any faction other than Dominion gets the Insurgency job.
    const String jobTemplate = Faction == "Dominion" ? definition->DominionJob : definition->InsurgencyJob;
    // The job comes first, since the task entry stores its id.
    const auto job = FTUEJob::CreateNew(services, jobTemplate, startTime);
    const auto content = FTUETaskContent::CreateNew(task, job->Id);
    if (ftueService.LogsTaskMilestones()) LogFTUETelemetryEvent(jobTemplate, "start");
    // Appending lets `UpdateJobProgress` start child tasks while it walks the jobs by index.
    Jobs.push_back(job);
    InProgressTasks.push_back(content);
    if (!definition->FtueTriggers.empty()) {
        // The script plays only against the first session's own service; another host of the world (the dev
        // server) has no screens for it to steer.
        if (const auto script = ftueService.Script())
            script->ResolveTriggers(services, definition->FtueTriggers, Ref(this));
    }
    ftueService.SetCheckRequirements();
}

void FTUEPlayerContent::UpdateJobProgress(IServiceContext& services, IFTUEWorldHost& ftueService,
                                          MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    // The count is fixed before the loop, because a completed task appends the jobs of its
    // children. With two jobs, the first of which starts one child, the list grows to three but
    // this pass tests two; the third waits for a later call. Indexes are used because appending
    // may move the vector's storage and invalidate iterators.
    const size_t count = Jobs.size();
    for (size_t i = 0; i < count; ++i) {
        const auto job = Jobs.at(i);
        if (job->CheckProgress(services, ftueService))
            TaskComplete(services, ftueService, job, messageBytes, messageTypes);
    }
}

// Takes the task out of progress, pays its reward or sets it aside for collection, and starts its
// children. It relies on the caller to have found the job finished and does not test the status
// itself.
void FTUEPlayerContent::TaskComplete(IServiceContext& services, IFTUEWorldHost& ftueService,
                                     const Ref<FTUEJob>& completed, MessageBuffers& messageBytes,
                                     MessageTypeList& messageTypes) {
    // The argument may refer to an element of `Jobs`, whose storage can move when children are
    // appended; the copy stays valid.
    const Ref<FTUEJob> job = completed;
    if (ftueService.LogsTaskMilestones()) LogFTUETelemetryEvent(job->Template, "complete");
    const auto found = std::find_if(InProgressTasks.begin(), InProgressTasks.end(),
                                    [&](const auto& task) { return task->JobId == job->Id; });
    // A job without a task in progress ends here, so completing it twice neither pays twice nor
    // starts the children again.
    if (found == InProgressTasks.end()) return;
    // Copied before the erase, which invalidates `found`.
    const auto task = *found;
    InProgressTasks.erase(found);

    const auto definition = RequireDefinition<TaskDefinitionData>(services, task->Template);
    // An autocompleted task is paid at once and does not enter `WaitingTasks`; another one keeps
    // its reward until `CollectTask`.
    if (definition->Autocomplete) {
        GrantTaskReward(services, *task, messageBytes, messageTypes);
    } else {
        WaitingTasks.push_back(task);
    }
    // Children start on completion and not on collection, so a reward left uncollected does not
    // hold up the chain.
    for (const String& child : definition->Children) StartTask(services, ftueService, child, ftueService.CurrentTime());
    // Built after the lists have changed, so a single update shows both the finished task and its
    // children.
    AppendMessage(messageBytes, messageTypes, MessageTypes::PlayerTasksUpdate, 512,
                  [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerTasksUpdate(fbb, *this); });
}

// Closes a waiting task: it leaves `WaitingTasks`, its job is erased and the reward is paid.
// Whether the task was really waiting is not tested, so the caller must pass one taken from that
// list.
void FTUEPlayerContent::CollectTask(IServiceContext& services, const Ref<FTUETaskContent>& waiting,
                                    MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    const Ref<FTUETaskContent> task = waiting;  // The list may hold the last reference.
    Remove(WaitingTasks, task);
    const auto job = std::find_if(Jobs.begin(), Jobs.end(), [&](const auto& each) { return each->Id == task->JobId; });
    if (job != Jobs.end()) Jobs.erase(job);
    // The task update is placed ahead of the reward's item records in the buffers.
    AppendMessage(messageBytes, messageTypes, MessageTypes::PlayerTasksUpdate, 512,
                  [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerTasksUpdate(fbb, *this); });
    GrantTaskReward(services, *task, messageBytes, messageTypes);
}

// A reward listed for the player's faction comes first, and the "None" entry serves factions that
// have no entry. An entry that is present but empty pays nothing and does not fall back to "None".
void FTUEPlayerContent::GrantTaskReward(IServiceContext& services, const FTUETaskContent& task,
                                        MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    const auto definition = RequireDefinition<TaskDefinitionData>(services, task.Template);
    if (definition->Rewards.empty()) return;
    const String* reward = definition->Rewards.Find(Faction);
    if (!reward) reward = definition->Rewards.Find("None");
    if (reward && !reward->IsNullOrEmpty()) Inventory->GrantReward(services, *reward, messageBytes, messageTypes);
}

void FTUEPlayerContent::LogFTUETelemetryEvent(const String& jobTemplate, const String& status) {
    auto event = Make<TallyEvent>("milestone");
    event->addRequiredParameterAsString("mstid", jobTemplate.IsNull() ? String("") : jobTemplate);
    event->addRequiredParameterAsString("moment", status);
    event->addRequiredParameterAsString("type", "ftue");
    // A monotonic clock is used, so setting the system time does not distort the duration.
    event->addParameterAsLong("sdur", std::llround(Clock::Monotonic() - g_applicationStart));
    BraskTelemetryController::Instance().LogEvent("milestone", event);
}

// Tests the locked slots and sends one update for the whole set, and only if at least one opened.
// Disabled and unlocked slots are skipped.
void FTUEPlayerContent::CheckBuildingSlots(IServiceContext& services, MessageBuffers& messageBytes,
                                           MessageTypeList& messageTypes) {
    const auto ftueService = FtueService();
    if (!ftueService) return;
    bool unlocked = false;
    for (const auto& slot : BuildingSlots) {
        // `|=` still calls the function when an earlier slot has opened, which a short-circuiting
        // `||` would not, so several slots can open in one pass.
        if (slot->SlotState == BuildingSlotLockState::Locked) unlocked |= slot->UnlockIfReqsMet(services, *ftueService);
    }
    if (!unlocked) return;
    AppendMessage(messageBytes, messageTypes, MessageTypes::BuildingSlotUpdate, 256, [&](auto& fbb) {
        const auto player = ftueService->FtuePlayer();
        // Describes the host's current player, or this one while the host has none.
        return BuildingFBBuilder::BuildBuildingSlotUpdate(fbb, player ? *player : *this);
    });
}

// A slot id the player does not have counts as not unlocked.
bool FTUEPlayerContent::IsSlotUnlocked(int32_t slotId) const {
    for (const auto& slot : BuildingSlots) {
        if (slot->SlotId == slotId) return slot->SlotState == BuildingSlotLockState::Unlocked;
    }
    return false;
}

bool FTUEPlayerContent::IsSlotInUse(int32_t slotId) const {
    return std::any_of(Buildings.begin(), Buildings.end(),
                       [&](const auto& building) { return building->SlotId == slotId; });
}

Ref<FTUEBuilding> FTUEPlayerContent::GetBuilding(const String& buildingId) const {
    for (const auto& building : Buildings) {
        if (building->Id == buildingId) return building;
    }
    return nullptr;
}

// A result of 0 also stands for having no headquarters.
int32_t FTUEPlayerContent::HeadquartersLevel() const {
    const auto found = std::ranges::find_if(Buildings, [](const auto& building) { return building->IsHeadquarters; });
    return found == Buildings.end() ? 0 : (*found)->Level;
}

// `PointProgress` exists only while work on a building is under way, so its presence is the test.
bool FTUEPlayerContent::BuildingIsUpgrading() const {
    return std::any_of(Buildings.begin(), Buildings.end(),
                       [](const auto& building) { return static_cast<bool>(building->PointProgress); });
}

std::vector<Ref<FTUEBuilding>> FTUEPlayerContent::UnitRepairers() const {
    std::vector<Ref<FTUEBuilding>> repairers;
    for (const auto& building : Buildings) {
        if (building->UnitRepairStacks) repairers.push_back(building);
    }
    return repairers;
}

std::vector<Ref<FTUEBuilding>> FTUEPlayerContent::UnitTrainers() const {
    std::vector<Ref<FTUEBuilding>> trainers;
    for (const auto& building : Buildings) {
        if (building->UnitTrainer) trainers.push_back(building);
    }
    return trainers;
}

Ref<FTUEProgressPointRate> FTUEPlayerContent::GetProgressPointRate(ProgressType type) const {
    for (const auto& rate : ProgressPointRates) {
        if (rate->Type == type) return rate;
    }
    return nullptr;
}

// Applies the best bonus among the training buildings to the base rate; bonuses are not added up.
// Returns true only if the rate changed, so a caller can tell whether there is anything to report.
// Without a training rate it does nothing.
bool FTUEPlayerContent::UpdateTrainingRate(IServiceContext& services) {
    const auto rate = GetProgressPointRate(ProgressType::UnitTraining);
    if (!rate) return false;
    float bonus = 0;
    for (const auto& building : UnitTrainers()) {
        const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(building->Template);
        const auto table = definition
                               ? TemplatesOf(services).FindData<BuildingUnitTrainerTableData>(definition->UnitTrainer)
                               : nullptr;
        // The level is used directly as the index into the table, so level 0 reads the first
        // entry. Buildings without a table or outside its range give no bonus.
        if (!table || building->Level < 0 || building->Level >= CountOf(table->Levels)) continue;
        const auto& entry = table->Levels[building->Level];
        // With bonuses of 0.1 and 0.25 the result is 0.25.
        if (entry && entry->SpeedBonus > bonus) bonus = entry->SpeedBonus;
    }
    // A base of 10 with a bonus of 0.25 gives 12.5, which rounds to 13. Starting from `BaseRate`
    // keeps repeated calls from compounding the bonus.
    const int64_t sped = ToLong(std::round(static_cast<double>(rate->BaseRate) * (1.0 + bonus)));
    if (sped == rate->Rate) return false;
    rate->Rate = sped;
    return true;
}

// The id list is what gets saved and the fleet list is what the queries walk, so both must change
// together here and in `RemoveFleet`.
void FTUEPlayerContent::AddFleet(const Ref<FTUEFleet>& fleet) {
    ActiveFleetIds.push_back(fleet->Id);
    ActiveFleets.push_back(fleet);
}

void FTUEPlayerContent::RemoveFleet(const Ref<FTUEFleet>& fleet) {
    std::erase(ActiveFleetIds, fleet->Id);
    Remove(ActiveFleets, fleet);
}

// `TravelInfo` divides the active fleets: each is either here or in `GetStationedFleets`. A mining
// fleet appears in one of those as well as in `GetMiningFleets`.
std::vector<Ref<FTUEFleet>> FTUEPlayerContent::GetTravellingFleets() const {
    std::vector<Ref<FTUEFleet>> fleets;
    for (const auto& fleet : ActiveFleets) {
        if (fleet->TravelInfo) fleets.push_back(fleet);
    }
    return fleets;
}

std::vector<Ref<FTUEFleet>> FTUEPlayerContent::GetStationedFleets() const {
    std::vector<Ref<FTUEFleet>> fleets;
    for (const auto& fleet : ActiveFleets) {
        if (!fleet->TravelInfo) fleets.push_back(fleet);
    }
    return fleets;
}

std::vector<Ref<FTUEFleet>> FTUEPlayerContent::GetMiningFleets() const {
    std::vector<Ref<FTUEFleet>> fleets;
    for (const auto& fleet : ActiveFleets) {
        if (fleet->Mining) fleets.push_back(fleet);
    }
    return fleets;
}

Ref<FTUECommander> FTUEPlayerContent::GetCommanderWithId(const String& commanderId) const {
    for (const auto& commander : Commanders) {
        if (commander->Id == commanderId) return commander;
    }
    return nullptr;
}

// Shares the way out with a destroyed fleet, which removes it and frees its commander, and then
// moves its cargo into the inventory. Without a host the fleet still leaves, but its cargo is not
// credited.
void FTUEPlayerContent::FleetLandedInBase(const Ref<FTUEFleet>& fleet) {
    const Ref<FTUEFleet> landing = fleet;  // The lists may hold the last reference.
    FleetDestroyed(landing);
    const auto ftueService = FtueService();
    if (!ftueService || !landing->Cargo) return;
    Inventory->AddItems(landing->Cargo->Contents, *ftueService);
    for (const auto& stack : landing->Cargo->Contents) {
        // Mining objectives are credited when the cargo arrives at the base, not while it is being
        // mined.
        if (stack) FTUERequirementsHelpers::OnResourceMined(*ftueService, stack->Template, stack->Count);
    }
}

// Takes the fleet off the player's lists and makes its commander available again. The galaxy's own
// list is not touched here.
void FTUEPlayerContent::FleetDestroyed(const Ref<FTUEFleet>& fleet) {
    // Keeps the fleet alive past its removal, since its commander id is read afterwards.
    const Ref<FTUEFleet> leaving = fleet;
    RemoveFleet(leaving);
    if (const auto commander = GetCommanderWithId(leaving->CommanderId)) {
        commander->SetFleetId(String());
        commander->Status = CommanderStatus::IDLE;
        // Sent after both changes, so the summary already shows an idle commander without a fleet.
        SendCommanderSummaryMessage(*commander);
    }
}

void FTUEPlayerContent::SendCommanderSummaryMessage(const FTUECommander& commander) {
    const auto ftueService = FtueService();
    // Without a host there is nobody to send to, so the change stays local.
    if (!ftueService) return;
    ftueService->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommander(fbb, commander); }),
        MessageTypes::CommanderSummary);
}

// Counts are kept per event and, within it, per `subKey`. Recording 2 and then 3 under the same
// pair leaves 5. The record is built from the player after the count has changed.
void FTUEPlayerContent::RecordPlayerEvent(PlayerHistoryEvent eventId, const String& subKey, int32_t count,
                                          MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    auto& counts = EventHistory.GetOrAdd(eventId);
    if (auto* entry = counts.Find(subKey)) {
        *entry = WrappingAdd(*entry, count);
    } else {
        counts.Add(subKey, count);
    }
    AppendMessage(messageBytes, messageTypes, MessageTypes::PlayerEventHistory, 512,
                  [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerEventHistory(fbb, *this); });
}

// Uses `Find` on both levels, so asking adds no empty entries as `GetOrAdd` would. A stored count
// of 0 or less reads as not having happened.
bool FTUEPlayerContent::HasEventHistory(PlayerHistoryEvent eventId, const String& subKey) const {
    const auto* counts = EventHistory.Find(eventId);
    const auto* entry = counts ? counts->Find(subKey) : nullptr;
    return entry && *entry > 0;
}

// Moves the home and then queues four messages: the base, the player, the new node and last the
// removal of the old node's summary. `newLocation` must not be null. The move itself happens even
// without a host.
void FTUEPlayerContent::Relocate(const Ref<FTUESpaceNodeContent>& newLocation) {
    // Saved before the id is overwritten, because the removal message below has to name the old
    // node.
    const String oldLocation = HomeSpaceNodeId;
    HomeSpaceNode = newLocation;
    HomeSpaceNodeId = newLocation->Id;
    const auto ftueService = FtueService();
    if (!ftueService) return;
    ftueService->AddPlayerMessage(
        BuildMessage(256, [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerBaseUpdate(fbb, *this); }),
        MessageTypes::PlayerBaseUpdate);
    ftueService->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerSummary(fbb, *this); }),
        MessageTypes::PlayerSummary);
    ftueService->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return SpaceNodeFBBuilder::BuildSpaceNodeSummary(fbb, *newLocation); }),
        MessageTypes::SpaceNodeSummary);
    ftueService->AddPlayerMessage(BuildMessage(512,
                                               [&](auto& fbb) {
                                                   return FBBuilderHelpers::BuildRemoveMessage(
                                                       fbb, oldLocation, MessageTypes::SpaceNodeSummary);
                                               }),
                                  MessageTypes::RemoveUpdateMessage);
}

void FTUEPlayerContent::BuildPlayerSummary(MessageBuffers& messageBytes, MessageTypeList& messageTypes) const {
    AppendMessage(messageBytes, messageTypes, MessageTypes::PlayerSummary, 512,
                  [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerSummary(fbb, *this); });
}

}  // namespace Brask
