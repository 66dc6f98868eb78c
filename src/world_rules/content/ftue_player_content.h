#pragma once

#include <vector>

#include "components/definitions/objectives.h"
#include "components/enums.h"
#include "components/forward.h"
#include "components/messages/jobs.h"
#include "core/containers.h"
#include "core/fields.h"
#include "core/string.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {

class FTUECommander;
class FTUEFleet;
class FTUESpaceNodeContent;
class IFTUEWorldHost;
class IServiceContext;

/// The operations summary of the local player; nothing runs operations in the first session.
class FTUEOperations final : public Object {
public:
    static void Describe(Fields<FTUEOperations>& fields);

    int32_t InProgress() const { return 0; }
    int32_t Complete() const { return 0; }
    int64_t RefreshTime() const { return 0; }
};

class FTUETaskContent final : public Object {
public:
    static void Describe(Fields<FTUETaskContent>& fields);

    static Ref<FTUETaskContent> CreateNew(const String& taskTemplate, const String& jobId);

    String Template;
    String JobId;
};

/// What a train-units or mine-resources job has counted since it started.
class FTUETrackedObjective final : public Object {
public:
    using JobObjectiveType = JobObjectiveDefinitionData::ObjectiveTypeEnum;
    static void Describe(Fields<FTUETrackedObjective>& fields);

    static Ref<FTUETrackedObjective> CreateNew(JobObjectiveType type, const String& trackedItem);

    int64_t Amount = 0;
    JobObjectiveType Type{};
    /// The unit template or the resource to count (none: any resource).
    String TrackedItem;
};

class FTUEJob final : public Object {
public:
    using Status = JobUpdateData::JobStatusEnum;
    static void Describe(Fields<FTUEJob>& fields);

    static Ref<FTUEJob> CreateNew(IServiceContext& services, const String& jobTemplate, int64_t startTime);
    void RecordStartingState(IServiceContext& services);
    /// True once, when the objective first holds.
    bool CheckProgress(IServiceContext& services, IFTUEWorldHost& ftueService);

    String Id;
    String Template;
    bool Paused = false;
    /// 0 until success, then 1.
    float Progress = 0;
    int64_t StartTime = 0;
    Status JobStatus = Status::NotStarted;
    Ref<FTUETrackedObjective> TrackedObjective;
};

class FTUEBuildingSlot final : public Object {
public:
    static void Describe(Fields<FTUEBuildingSlot>& fields);

    static Ref<FTUEBuildingSlot> CreateNew(int32_t slotId, BuildingSlotLockState state,
                                           std::vector<String> requirements);
    /// Unlocks when the tutorial points at this slot and every requirement holds.
    bool UnlockIfReqsMet(IServiceContext& services, IFTUEWorldHost& ftueService);

    int32_t SlotId = 0;
    BuildingSlotLockState SlotState = BuildingSlotLockState::Locked;
    /// Player requirement templates.
    std::vector<String> Requirements;
};

class FTUEProgressPointRate final : public Object {
public:
    static Ref<FTUEProgressPointRate> CreateNew(int64_t rate, ProgressType type);

    /// Points per second, with the bonuses of the player's buildings.
    int64_t Rate = 0;
    /// Points per second before those bonuses.
    int64_t BaseRate = 0;
    ProgressType Type{};
};

/// The local player of the first session, or the scripted other player of its galaxy. Every change that the client
/// must learn builds its record at once.
class FTUEPlayerContent final : public Object {
public:
    static void Describe(Fields<FTUEPlayerContent>& fields);

    static constexpr const char* FIRST_TASK = "tsk_ftue_offline_00_00_intro";

    static Ref<FTUEPlayerContent> CreateNew(IServiceContext& services, const String& playerId, const String& faction,
                                            IFTUEWorldHost& ftueService);
    static Ref<FTUEPlayerContent> CreateFakePlayer(const String& playerId, IFTUEWorldHost& ftueService,
                                                   const String& displayName, const String& avatar);
    /// Rebuilds what is not saved. The galaxy must be set up first.
    void SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService);
    /// Adds each plot of the slot configuration that the base does not list yet, as a new base has it: disabled,
    /// locked until its requirements are met, or open. A base saved before the configuration grew so gains the new
    /// plots; the list stays in the configuration's order, which the client reads by slot id.
    void AddMissingBuildingSlots(const BuildingSlotConfigurationData& configuration);

    // Tasks and jobs.
    void StartTask(IServiceContext& services, IFTUEWorldHost& ftueService, const String& task, int64_t startTime);
    void UpdateJobProgress(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                           MessageTypeList& messageTypes);
    void TaskComplete(IServiceContext& services, IFTUEWorldHost& ftueService, const Ref<FTUEJob>& job,
                      MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    void CollectTask(IServiceContext& services, const Ref<FTUETaskContent>& task, MessageBuffers& messageBytes,
                     MessageTypeList& messageTypes);
    void GrantTaskReward(IServiceContext& services, const FTUETaskContent& task, MessageBuffers& messageBytes,
                         MessageTypeList& messageTypes);
    static void LogFTUETelemetryEvent(const String& jobTemplate, const String& status);

    // Slots and buildings.
    void CheckBuildingSlots(IServiceContext& services, MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    bool IsSlotUnlocked(int32_t slotId) const;
    bool IsSlotInUse(int32_t slotId) const;
    bool IsSlotFree(int32_t slotId) const { return IsSlotUnlocked(slotId) && !IsSlotInUse(slotId); }
    Ref<FTUEBuilding> GetBuilding(const String& buildingId) const;
    /// The level of the player's headquarters; 0 without one.
    int32_t HeadquartersLevel() const;
    bool BuildingIsUpgrading() const;
    /// The buildings that have a unit trainer, in building order; a new list on every call.
    std::vector<Ref<FTUEBuilding>> UnitTrainers() const;
    /// The buildings that have held a repair.
    std::vector<Ref<FTUEBuilding>> UnitRepairers() const;
    Ref<FTUEProgressPointRate> GetProgressPointRate(ProgressType type) const;
    /// Speeds the training rate up by the best training speed bonus of the player's trainers at their levels; true
    /// when the rate changed.
    bool UpdateTrainingRate(IServiceContext& services);

    // Fleets and commanders.
    void AddFleet(const Ref<FTUEFleet>& fleet);
    void RemoveFleet(const Ref<FTUEFleet>& fleet);
    std::vector<Ref<FTUEFleet>> GetTravellingFleets() const;
    std::vector<Ref<FTUEFleet>> GetStationedFleets() const;
    std::vector<Ref<FTUEFleet>> GetMiningFleets() const;
    Ref<FTUECommander> GetCommanderWithId(const String& commanderId) const;
    void FleetLandedInBase(const Ref<FTUEFleet>& fleet);
    /// The fleet was destroyed: its commander is free again, and its cargo is lost with it.
    void FleetDestroyed(const Ref<FTUEFleet>& fleet);
    void SendCommanderSummaryMessage(const FTUECommander& commander);

    // History, base and summary.
    void RecordPlayerEvent(PlayerHistoryEvent eventId, const String& subKey, int32_t count,
                           MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    bool HasEventHistory(PlayerHistoryEvent eventId, const String& subKey) const;
    void Relocate(const Ref<FTUESpaceNodeContent>& newLocation);
    void BuildPlayerSummary(MessageBuffers& messageBytes, MessageTypeList& messageTypes) const;

    Ref<IFTUEWorldHost> FtueService() const { return m_ftueService.Lock(); }

    String Id;
    String DisplayName;
    String Faction;
    String Alliance;
    String AllianceName;
    String Avatar;
    String HomeSpaceNodeId;
    Ref<FTUESpaceNodeContent> HomeSpaceNode;  ///< Not saved.
    Ref<FTUEInventory> Inventory;
    Map<PlayerHistoryEvent, Map<String, int32_t>> EventHistory;
    Ref<FTUEOperations> Operations;
    std::vector<Ref<FTUETaskContent>> WaitingTasks;
    std::vector<Ref<FTUETaskContent>> InProgressTasks;
    std::vector<Ref<FTUEJob>> Jobs;
    std::vector<Ref<FTUEProgressPointRate>> ProgressPointRates;  ///< Not saved.
    std::vector<Ref<FTUEBuildingSlot>> BuildingSlots;
    std::vector<Ref<FTUEBuilding>> Buildings;
    std::vector<Ref<FTUEBuilding>> ResourceGenerators;  ///< Not saved; nothing fills it.
    std::vector<Ref<FTUECommander>> Commanders;
    /// The commanders whose flagships are being repaired; the first session repairs none.
    std::vector<Ref<FTUECommander>> FlagshipRepairs;
    /// Owned by the galaxy; not saved, rebuilt from `ActiveFleetIds`.
    std::vector<Ref<FTUEFleet>> ActiveFleets;
    std::vector<String> ActiveFleetIds;
    bool FreeFleetRushEnabled = false;
    bool SectorOverviewEnabled = false;
    bool ShowPinnedTask = false;
    /// Milliseconds.
    int64_t BattleLength = 0;

private:
    void CreatePlayerInternal(const String& playerId, const String& faction, IFTUEWorldHost& ftueService);

    WeakRef<IFTUEWorldHost> m_ftueService;
};

}  // namespace Brask
