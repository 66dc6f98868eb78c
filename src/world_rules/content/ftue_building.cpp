/*
 * Runs upgrades, unit training and resource generation for buildings on the host's clock. Times
 * are in milliseconds and progress rates in points per second. Update drives a building: it
 * finishes a due upgrade, then delivers trained units, then collects generated resources, and
 * appends messages about the changes to the buffers passed through. Unit training stores no
 * running total but counts again from StartTime at the current rate, so a change of rate has to go
 * through FollowRate.
 */
#include "world_rules/content/ftue_building.h"

#include <algorithm>
#include <cmath>

#include "components/definitions/buildings.h"
#include "components/definitions/items.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/i_ftue_world_host.h"
#include "world_rules/ftue_requirements_helpers.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"

namespace Brask {

namespace {

/// The player's rate of a kind of progress; a player without one cannot make that progress.
int64_t RateOf(IFTUEWorldHost& ftueService, ProgressType type) {
    // A missing player and a missing rate end in the same error. The result counts points per
    // second: callers multiply it by milliseconds and divide by 1000, or the reverse.
    const auto player = ftueService.FtuePlayer();
    const auto rate = player ? player->GetProgressPointRate(type) : nullptr;
    if (!rate) throw KeyNotFoundError("The local player has no progress rate of type " + EnumName(type).Str());
    return rate->Rate;
}

// Levels are indexed from 0, and an empty slot is as much an error as a level out of range. The
// result refers into `levels`, so the caller must keep the table alive while using it.
template <class Entry>
const Ref<Entry>& LevelEntry(const std::vector<Ref<Entry>>& levels, int32_t level, const String& table) {
    if (level < 0 || static_cast<size_t>(level) >= levels.size() || !levels[level]) {
        throw OutOfRangeError(Format("The table \"{0}\" has no level {1}", table, level).Str());
    }
    return levels[level];
}

// The message is built from the building's current fields, so callers change the building first
// and append afterwards.
void AppendBuildingUpdate(const FTUEBuilding& building, MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    AppendMessage(messageBytes, messageTypes, MessageTypes::BuildingUpdate, 256,
                  [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, building); });
}

void AppendTrainingUpdate(const FTUEBuilding& building, MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    AppendMessage(messageBytes, messageTypes, MessageTypes::BuildingUnitTrainingState, 512,
                  [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitTraining(fbb, building); });
}

}  // namespace

void FTUEProgressTimeline::Describe(Fields<FTUEProgressTimeline>& fields) {
    fields.Add("UniverseTime", &FTUEProgressTimeline::UniverseTime)
        .Add("CompletedValue", &FTUEProgressTimeline::CompletedValue);
}

Ref<FTUEProgressTimeline> FTUEProgressTimeline::CreateNew(int64_t time, int64_t value) {
    auto point = Make<FTUEProgressTimeline>();
    point->UniverseTime = time;
    point->CompletedValue = value;
    return point;
}

void FTUEPointProgressState::Describe(Fields<FTUEPointProgressState>& fields) {
    fields.Add("Timeline", &FTUEPointProgressState::Timeline)
        .Add("ItemCompletion", &FTUEPointProgressState::ItemCompletion);
}

Ref<FTUEPointProgressState> FTUEPointProgressState::CreateNew(int64_t startTime, int64_t endTime,
                                                              int64_t pointsToComplete, int64_t itemCount) {
    // The span is split evenly, and itemCount + 1 points are stored, from 0 done to all done. From
    // 1000 to 11000 with 3 items the step is 3333, giving 1000, 4333, 7666 and 10999; the
    // division's remainder is left out, so the last item can come slightly before the timeline's
    // end. itemCount must not be zero.
    const int64_t step = Divide(WrappingSubtract(endTime, startTime), itemCount);
    auto state = Make<FTUEPointProgressState>();
    state->Timeline = {FTUEProgressTimeline::CreateNew(startTime, 0),
                       FTUEProgressTimeline::CreateNew(endTime, pointsToComplete)};
    for (int64_t i = 0; i <= itemCount; ++i) {
        state->ItemCompletion.push_back(FTUEProgressTimeline::CreateNew(startTime + step * i, i));
    }
    return state;
}

void FTUEItemWithCount::Describe(Fields<FTUEItemWithCount>& fields) {
    fields.Add("Item", &FTUEItemWithCount::Item).Add("Count", &FTUEItemWithCount::Count);
}

void FTUEBuildingUnitTrainer::Describe(Fields<FTUEBuildingUnitTrainer>& fields) {
    fields.Add("UnitBeingTrained", &FTUEBuildingUnitTrainer::UnitBeingTrained)
        .Add("PointProgress", &FTUEBuildingUnitTrainer::PointProgress)
        .Add("InitialCount", &FTUEBuildingUnitTrainer::InitialCount)
        .Add("StartTime", &FTUEBuildingUnitTrainer::StartTime);
}

void FTUEBuildingUnitTrainer::StartTraining(const String& unit, int64_t count, int64_t startTime, int64_t endTime,
                                            int64_t pointsToComplete) {
    // Nothing changes for an order of no units: it would divide by zero, and a negative one would pay the player.
    if (count <= 0) throw ArgumentError(Format("Cannot train {0} units", count).Str());
    // Built before any field is written, so an error here leaves the trainer as it was. A training
    // already under way is replaced.
    auto progress = FTUEPointProgressState::CreateNew(startTime, endTime, pointsToComplete, count);
    // InitialCount stays fixed for the whole order while the unit's Count falls with each
    // delivery; the difference between them is what has been handed out.
    InitialCount = count;
    StartTime = startTime;
    UnitBeingTrained = Make<FTUEItemWithCount>();
    UnitBeingTrained->Item = unit;
    UnitBeingTrained->Count = count;
    PointProgress = std::move(progress);
}

bool FTUEBuildingUnitTrainer::FollowRate(int64_t now, int64_t oldRate, int64_t newRate) {
    // A rushed training (no start) is delivered whole at its next update, whatever the rate.
    if (!UnitBeingTrained || !PointProgress || PointProgress->Timeline.empty() || !PointProgress->Timeline.back() ||
        StartTime == 0 || InitialCount <= 0 || oldRate <= 0 || newRate <= 0 || oldRate == newRate) {
        return false;
    }
    // The units done are counted from the start at the current rate (`FTUEBuilding::UpdateUnitTraining`), so the
    // start moves to where the new rate would have earned by now what the old one did. Both are rounded up: a unit
    // that the old rate had just done is not taken back, and the last one is done at the end, not a moment after it.
    const auto millisToEarn = [newRate](int64_t pointsTimesThousand) {
        // Adding newRate - 1 rounds up. For 10000 at a new rate of 3 this gives 3334 ms, which
        // earns 10 points; 3333 ms would earn only 9 after rounding down.
        return Divide(WrappingAdd(pointsTimesThousand, newRate - 1), newRate);
    };
    // Example: 1000 points, started at 100000, now 140000, the rate going from 10 to 20. The 40
    // seconds earned 400 points, which take 20 seconds at the new rate, so the start becomes
    // 120000 and the end 170000, leaving 30 seconds for the other 600 points.
    const int64_t elapsed = WrappingSubtract(now, StartTime);
    const int64_t points = PointProgress->Timeline.back()->CompletedValue;
    // Limited to the order's points, since an update can come after the end, and to zero if the
    // clock is before the start.
    const int64_t earned = std::clamp<int64_t>(WrappingMultiply(elapsed, oldRate) / 1000, 0, points);
    const int64_t start = WrappingSubtract(now, millisToEarn(WrappingMultiply(elapsed, oldRate)));
    const int64_t end = WrappingAdd(start, millisToEarn(WrappingMultiply(points, int64_t{1000})));
    auto progress = FTUEPointProgressState::CreateNew(start, end, points, InitialCount);
    // CreateNew puts the first point at the moved start with nothing earned. It is replaced by the
    // present state, so the timeline runs from now, while the unit times still count from the
    // moved start.
    progress->Timeline.front() = FTUEProgressTimeline::CreateNew(now, earned);
    StartTime = start;
    PointProgress = std::move(progress);
    return true;
}

// A StartTime of zero also marks a rushed training, but with no UnitBeingTrained both FollowRate
// and UpdateUnitTraining stop before they use it.
void FTUEBuildingUnitTrainer::Clear() {
    UnitBeingTrained = nullptr;
    PointProgress = nullptr;
    InitialCount = 0;
    StartTime = 0;
}

void FTUEResourceGenerator::Describe(Fields<FTUEResourceGenerator>& fields) {
    fields.Add("Template", &FTUEResourceGenerator::Template)
        .Add("LastUpdateTime", &FTUEResourceGenerator::LastUpdateTime)
        .Add("FractionalResources", &FTUEResourceGenerator::FractionalResources);
}

Ref<FTUEResourceGenerator> FTUEResourceGenerator::CreateNew(const String& generatorTemplate,
                                                            IFTUEWorldHost& ftueService) {
    auto generator = Make<FTUEResourceGenerator>();
    generator->Template = generatorTemplate;
    // Starting the clock now keeps the first Update from paying for time before the generator
    // existed.
    generator->LastUpdateTime = ftueService.CurrentTime();
    return generator;
}

void FTUEResourceGenerator::Update(IServiceContext& services, IFTUEWorldHost& ftueService, FTUEBuilding& building,
                                   MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    const auto table = RequireDefinition<BuildingResourceGeneratorTableData>(services, Template);
    const auto& entry = LevelEntry(table->Levels, building.Level, Template);
    // Set when IsGeneratingResources flips, so an ordinary payout sends no building message of its
    // own.
    bool changed = false;
    if (!building.IsGeneratingResources) {
        building.IsGeneratingResources = true;
        changed = true;
    }
    const int64_t now = ftueService.CurrentTime();
    // The elapsed time has to be taken before LastUpdateTime moves on, or it would be zero. The
    // rate is per second, and a rate that is not set counts as zero.
    const float seconds = static_cast<float>(WrappingSubtract(now, LastUpdateTime)) / 1000.0f;
    FractionalResources += seconds * (IsSet(entry->Rate) ? entry->Rate : 0.0f);
    LastUpdateTime = now;

    constexpr float Limit = 2147483648.0f;
    // At the cap the surplus is dropped and the building is reported as not generating; the next
    // Update turns the flag on again.
    if (FractionalResources >= Limit) {
        FractionalResources = Limit;
        building.IsGeneratingResources = false;
        changed = true;
    }
    if (FractionalResources >= 1) {
        // Whole units are paid out and the rest is carried over: at 0.5 per second, 3 seconds give
        // 1.5, so 1 is added to the inventory and 0.5 waits for the next Update.
        const int32_t whole = ToInt(std::floor(FractionalResources));
        FractionalResources -= static_cast<float>(whole);
        const auto player = ftueService.FtuePlayer();
        if (!player || !player->Inventory) throw InvalidOperationError("There is no local inventory to fill");
        player->Inventory->AddItem(entry->Resource, whole, messageBytes, messageTypes);
    }
    if (changed) AppendBuildingUpdate(building, messageBytes, messageTypes);
}

void FTUERepairableItem::Describe(Fields<FTUERepairableItem>& fields) {
    fields.Add("Template", &FTUERepairableItem::Template)
        .Add("Count", &FTUERepairableItem::Count)
        .Add("hullToRepair", &FTUERepairableItem::hullToRepair);
}

void FTUEBuildingRepairStack::Describe(Fields<FTUEBuildingRepairStack>& fields) {
    fields.Add("Stack", &FTUEBuildingRepairStack::Stack)
        .Add("InitialCount", &FTUEBuildingRepairStack::InitialCount)
        .Add("StartTime", &FTUEBuildingRepairStack::StartTime)
        .Add("SlotId", &FTUEBuildingRepairStack::SlotId)
        .Add("PointProgress", &FTUEBuildingRepairStack::PointProgress);
}

// IsHeadquarters is not listed here; SetupUnsavedReferences works it out again from Template.
void FTUEBuilding::Describe(Fields<FTUEBuilding>& fields) {
    fields.Add("Id", &FTUEBuilding::Id)
        .Add("Template", &FTUEBuilding::Template)
        .Add("OwnerId", &FTUEBuilding::OwnerId)
        .Add("SlotId", &FTUEBuilding::SlotId)
        .Add("Level", &FTUEBuilding::Level)
        .Add("IsGeneratingResources", &FTUEBuilding::IsGeneratingResources)
        .Add("PointProgress", &FTUEBuilding::PointProgress)
        .Add("UnitTrainer", &FTUEBuilding::UnitTrainer)
        .Add("UnitRepairStacks", &FTUEBuilding::UnitRepairStacks)
        .Add("ResGen", &FTUEBuilding::ResGen);
}

Ref<FTUEBuilding> FTUEBuilding::CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& type,
                                          const String& owner, int32_t level, int32_t slotId) {
    const auto definition = RequireDefinition<BuildingDefinitionData>(services, type);
    auto building = Make<FTUEBuilding>();
    building->Id = NewGuid();
    building->Template = type;
    building->OwnerId = owner;
    building->Level = level;
    building->SlotId = slotId;
    building->IsHeadquarters = definition->BuildingType == BuildingType::Headquarters;
    // The trainer and the generator exist only if the definition names them, so a null pointer
    // elsewhere means that the building lacks that ability.
    if (!definition->UnitTrainer.IsNullOrEmpty()) building->UnitTrainer = Make<FTUEBuildingUnitTrainer>();
    if (!definition->ResourceGenerator.IsNullOrEmpty()) {
        building->ResGen = FTUEResourceGenerator::CreateNew(definition->ResourceGenerator, ftueService);
    }
    return building;
}

void FTUEBuilding::SetupUnsavedReferences(IServiceContext& services) {
    // A template without a definition makes the building an ordinary one here, whereas CreateNew
    // requires the definition.
    const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(Template);
    IsHeadquarters = definition && definition->BuildingType == BuildingType::Headquarters;
}

void FTUEBuilding::StartUpgrade(IServiceContext& services, IFTUEWorldHost& ftueService) {
    const auto definition = RequireDefinition<BuildingDefinitionData>(services, Template);
    const auto table = RequireDefinition<BuildingLevelTableData>(services, definition->LevelTable);
    // The entry of the current level holds the cost of leaving it, so Level must still be the old
    // one here.
    const int64_t points = LevelEntry(table->Levels, Level, definition->LevelTable)->UpgradePoints;
    const int64_t rate = RateOf(ftueService, ProgressType::BuildingConstruction);
    const int64_t now = ftueService.CurrentTime();
    // 600 points at a rate of 20 take 30000 ms. Any upgrade already under way is overwritten, and
    // no message is sent from here.
    const int64_t end = WrappingAdd(now, Divide(WrappingMultiply(points, int64_t{1000}), rate));
    PointProgress = FTUEPointProgressState::CreateNew(now, end, points, 1);
}

void FTUEBuilding::FinishUpgrade(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                                 MessageTypeList& messageTypes) {
    const auto definition = RequireDefinition<BuildingDefinitionData>(services, Template);
    const auto table = RequireDefinition<BuildingLevelTableData>(services, definition->LevelTable);
    // Read before Level goes up, so the rewards come from the same entry that gave the upgrade its
    // cost.
    const auto step = LevelEntry(table->Levels, Level, definition->LevelTable);
    // Cleared so that the next Update does not finish the same upgrade again; both this and the
    // new level must be in place before the message is built.
    PointProgress = nullptr;
    Level += 1;
    AppendBuildingUpdate(*this, messageBytes, messageTypes);
    const auto owner = ftueService.FtuePlayer();
    // A building that does not belong to the local player still levels up and is reported, but
    // brings no rewards or rate change and is not passed to BuildingUpgraded.
    if (!owner || owner->Id != OwnerId) return;
    if (!step->RewardsForAchievingLevel.empty() && !owner->Inventory)
        throw InvalidOperationError("There is no inventory for the level's rewards");
    for (const auto& reward : step->RewardsForAchievingLevel) {
        if (reward && reward->Amount > 0)
            owner->Inventory->AddItem(reward->Item, reward->Amount, messageBytes, messageTypes);
    }
    if (IsHeadquarters) owner->BuildPlayerSummary(messageBytes, messageTypes);
    const auto rate = UnitTrainer ? owner->GetProgressPointRate(ProgressType::UnitTraining) : nullptr;
    // The old rate is copied out first, because rate->Rate is read again below as the new one.
    const int64_t before = rate ? rate->Rate : 0;
    if (rate && owner->UpdateTrainingRate(services)) {
        AppendMessage(messageBytes, messageTypes, MessageTypes::PlayerProgressPointsRateStates, 256,
                      [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerProgressPointsRateStates(fbb, *owner); });
        // The trainings under way go on at the new rate: their units and their ends come at the new times, which the
        // queues show and the rush prices.
        const int64_t now = ftueService.CurrentTime();
        for (const auto& trainer : owner->UnitTrainers()) {
            if (trainer->UnitTrainer->FollowRate(now, before, rate->Rate))
                AppendTrainingUpdate(*trainer, messageBytes, messageTypes);
        }
    }
    ftueService.BuildingUpgraded(*this);
}

void FTUEBuilding::Update(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                          MessageTypeList& messageTypes) {
    // The upgrade goes first, so the training and generation below already use the new level and
    // rate. Resources for the time since the last Update are therefore paid entirely at the new
    // level's rate.
    if (PointProgress && !PointProgress->Timeline.empty() &&
        ftueService.CurrentTime() >= PointProgress->Timeline.back()->UniverseTime) {
        FinishUpgrade(services, ftueService, messageBytes, messageTypes);
        ftueService.SetCheckRequirements();
    }
    if (UnitTrainer && UnitTrainer->PointProgress)
        UpdateUnitTraining(services, ftueService, messageBytes, messageTypes);
    if (ResGen) ResGen->Update(services, ftueService, *this, messageBytes, messageTypes);
}

void FTUEBuilding::UpdateUnitTraining(IServiceContext& services, IFTUEWorldHost& ftueService,
                                      MessageBuffers& messageBytes, MessageTypeList& messageTypes) {
    FTUEBuildingUnitTrainer& trainer = *UnitTrainer;
    if (!trainer.UnitBeingTrained) return;
    const String unit = trainer.UnitBeingTrained->Item;
    const int64_t unitPoints = RequireUnit(services, unit)->BaseConstructionPoints;
    const int64_t rate = RateOf(ftueService, ProgressType::UnitTraining);
    const int64_t now = ftueService.CurrentTime();

    // Counted afresh from the start each time, so late updates catch up and no unit is delivered
    // twice. With 10 units of 100 points at a rate of 20, 12 seconds earn 240 points: 2 are done
    // and 8 remain, so a Count of 10 delivers 2. The next delivery comes at 15 seconds.
    const int64_t earned = WrappingMultiply(WrappingSubtract(now, trainer.StartTime), rate) / 1000;
    const int64_t done = Divide(earned, unitPoints);
    // A late update can count more units than were ordered; 12 done out of 10 must leave 0, not
    // -2.
    const int64_t remaining = std::max<int64_t>(0, WrappingSubtract(trainer.InitialCount, done));
    // Without a newly finished unit there is nothing to deliver, and no message or requirement
    // check follows.
    if (trainer.UnitBeingTrained->Count <= remaining) return;

    // Has to be worked out before Count is overwritten with the remainder below.
    const int64_t finished = trainer.UnitBeingTrained->Count - remaining;
    FTUERequirementsHelpers::OnUnitTrained(ftueService, unit, finished);
    if (trainer.PointProgress && !trainer.PointProgress->Timeline.empty()) {
        trainer.PointProgress->Timeline.front() = FTUEProgressTimeline::CreateNew(now, earned);
    }
    trainer.UnitBeingTrained->Count = remaining;
    const auto player = ftueService.FtuePlayer();
    if (!player || !player->Inventory) throw InvalidOperationError("There is no local inventory to fill");
    player->Inventory->AddItem(unit, finished, messageBytes, messageTypes);
    // Cleared before the message is built, so the update shows an idle trainer, and Update skips
    // the training from then on because PointProgress is null.
    if (trainer.UnitBeingTrained->Count <= 0) trainer.Clear();

    AppendTrainingUpdate(*this, messageBytes, messageTypes);
    ftueService.SetCheckRequirements();
}

}  // namespace Brask
