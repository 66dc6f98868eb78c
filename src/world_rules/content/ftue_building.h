#pragma once

#include <optional>
#include <vector>

#include "core/fields.h"
#include "core/string.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {

class IFTUEWorldHost;
class IServiceContext;

/// A point of a progress timeline: so much work done at that time.
class FTUEProgressTimeline final : public Object {
public:
    static void Describe(Fields<FTUEProgressTimeline>& fields);

    static Ref<FTUEProgressTimeline> CreateNew(int64_t time, int64_t value);

    int64_t UniverseTime = 0;
    int64_t CompletedValue = 0;
};

/// Work measured in points: the points done over time, and when each of its items is done.
class FTUEPointProgressState final : public Object {
public:
    static void Describe(Fields<FTUEPointProgressState>& fields);

    /// `itemCount` must be at least 1.
    static Ref<FTUEPointProgressState> CreateNew(int64_t startTime, int64_t endTime, int64_t pointsToComplete,
                                                 int64_t itemCount);

    /// Its last point is the end of the work.
    std::vector<Ref<FTUEProgressTimeline>> Timeline;
    std::vector<Ref<FTUEProgressTimeline>> ItemCompletion;
};

class FTUEItemWithCount final : public Object {
public:
    static void Describe(Fields<FTUEItemWithCount>& fields);

    String Item;
    int64_t Count = 0;
};

/// Trains units of one template at a time; each finished unit goes to the inventory.
class FTUEBuildingUnitTrainer final : public Object {
public:
    static void Describe(Fields<FTUEBuildingUnitTrainer>& fields);

    void StartTraining(const String& unit, int64_t count, int64_t startTime, int64_t endTime, int64_t pointsToComplete);
    /// The next update then delivers every unit ordered.
    void RushTraining() { StartTime = 0; }
    /// Carries the training on at `newRate` from `now`, where it ran at `oldRate` until then: the points earned so far
    /// stay earned, and the times at which each unit still to come is done, and the end, are worked out again. False
    /// when it trains nothing, or the rates leave its times as they are.
    bool FollowRate(int64_t now, int64_t oldRate, int64_t newRate);
    void Clear();

    /// The unit and the count still to deliver.
    Ref<FTUEItemWithCount> UnitBeingTrained;
    Ref<FTUEPointProgressState> PointProgress;
    int64_t InitialCount = 0;
    int64_t StartTime = 0;
};

class FTUEBuilding;

/// Turns time into a resource at the rate of the building's level.
class FTUEResourceGenerator final : public Object {
public:
    static void Describe(Fields<FTUEResourceGenerator>& fields);

    static Ref<FTUEResourceGenerator> CreateNew(const String& generatorTemplate, IFTUEWorldHost& ftueService);

    void Update(IServiceContext& services, IFTUEWorldHost& ftueService, FTUEBuilding& building,
                MessageBuffers& messageBytes, MessageTypeList& messageTypes);

    String Template;
    int64_t LastUpdateTime = 0;
    /// Produced but not yet granted.
    float FractionalResources = 0;
};

/// Damaged units of one kind and the hull they still lack. The first session repairs nothing; the live game does.
class FTUERepairableItem final : public Object {
public:
    static void Describe(Fields<FTUERepairableItem>& fields);

    String Template;
    int64_t Count = 0;
    int64_t hullToRepair = 0;
};

class FTUEBuildingRepairStack final : public Object {
public:
    static void Describe(Fields<FTUEBuildingRepairStack>& fields);

    Ref<FTUERepairableItem> Stack;
    int64_t InitialCount = 0;
    int64_t StartTime = 0;
    /// The repair slot of the building that the stack occupies.
    String SlotId;
    /// The repair's hull points over time, one item a unit.
    Ref<FTUEPointProgressState> PointProgress;
};

/// A building of the local player's base: it upgrades, trains units and generates resources over time.
class FTUEBuilding final : public Object {
public:
    static void Describe(Fields<FTUEBuilding>& fields);

    static Ref<FTUEBuilding> CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& type,
                                       const String& owner, int32_t level, int32_t slotId);

    /// Rebuilds what is not saved, from the building's definition.
    void SetupUnsavedReferences(IServiceContext& services);
    /// Starts the upgrade from `Level` to the next level.
    void StartUpgrade(IServiceContext& services, IFTUEWorldHost& ftueService);
    /// Raises the level and grants the owner what its level table gives for reaching it. The owner's summary carries
    /// the level of the headquarters, so a headquarters sends that again with its own record.
    void FinishUpgrade(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                       MessageTypeList& messageTypes);
    /// The per-frame step: upgrade, training, then resources.
    void Update(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                MessageTypeList& messageTypes);
    void UpdateUnitTraining(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                            MessageTypeList& messageTypes);

    String Id;
    String Template;
    String OwnerId;
    int32_t SlotId = 0;
    int32_t Level = 0;
    bool IsGeneratingResources = false;
    /// Not saved: the definition says so.
    bool IsHeadquarters = false;
    /// The upgrade in progress.
    Ref<FTUEPointProgressState> PointProgress;
    Ref<FTUEBuildingUnitTrainer> UnitTrainer;
    std::optional<std::vector<Ref<FTUEBuildingRepairStack>>> UnitRepairStacks;
    Ref<FTUEResourceGenerator> ResGen;
};

}  // namespace Brask
