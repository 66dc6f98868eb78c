/*
 * Keeps a list of training buildings and the unit capacity that each has in training, answers
 * which building to use next, and schedules a note for the end of a training. The capacities are
 * held per building and summed again after a change, so the total always follows from the entries.
 * Initialization adds to the list, data changes update the capacity and the note, and removal
 * takes both records out. The repair processor keeps nothing here and only dispatches its event.
 */
#include "processors/player_base/unit_building_processors.h"

#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/player_base.h"
#include "components/messages/unit_stacks.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "services/account/local_push_notification_utils.h"

namespace Brask {

namespace {

// Without instance data the result is -1, which ranks below a building at level 0.
int LevelOf(const Ref<RuntimeEntity>& building) {
    const auto instance = building->Current<BuildingInstanceData>();
    return instance ? instance->Level : -1;
}

bool IsIdle(const Ref<RuntimeEntity>& building) {
    const auto training = building->Current<BuildingUnitTrainingStateData>();
    // A building without training data does not count as idle; it must have the data and no stack
    // in it.
    return training && !training->Stack;
}

}  // namespace

Ref<RuntimeEntity> UnitTrainingBuildingUIProcessor::GetBuildingWithFreeSlot() const {
    // The list is in order of arrival, so the earliest idle building wins.
    const auto found = std::ranges::find_if(m_trainingBuildings, IsIdle);
    return found == m_trainingBuildings.end() ? nullptr : *found;
}

Ref<RuntimeEntity> UnitTrainingBuildingUIProcessor::GetHighestLevelBuilding() const {
    const auto found = std::ranges::max_element(m_trainingBuildings, {}, LevelOf);
    // Tests for an empty list before it reads the level. If the best level is 0 or less, no
    // building is returned; among equal levels the first is taken.
    return found == m_trainingBuildings.end() || LevelOf(*found) <= 0 ? nullptr : *found;
}

Ref<RuntimeEntity> UnitTrainingBuildingUIProcessor::GetLowestLevelBuildingWithFreeSlot(int minLevel) const {
    Ref<RuntimeEntity> lowest;
    for (const auto& building : m_trainingBuildings) {
        if (!IsIdle(building) || LevelOf(building) < minLevel) continue;
        // The strict comparison keeps the earlier of two equal levels. With idle buildings at 5, 2
        // and 3 and a minimum of 3, level 2 is skipped and 3 replaces 5.
        if (!lowest || LevelOf(building) < LevelOf(lowest)) lowest = building;
    }
    return lowest;
}

bool UnitTrainingBuildingUIProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingUnitTrainingStateData>();
}

void UnitTrainingBuildingUIProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto stack = entity->Current<BuildingUnitTrainingStateData>()->Stack;
    // Neither an idle building nor a unit of unknown size makes an entry, and then no capacity
    // event is raised.
    if (const auto capacity = stack ? CapacityOf(*stack) : std::nullopt) {
        m_capacityPerBuilding.Set(entity->UniqueId(), *capacity);
        SumCapacity();
        OnCapacityChanged.Raise(m_unitCapacityInTraining);
    }
    // Added after the capacity event, whose listeners do not find this building in the list yet,
    // but before the count event.
    m_trainingBuildings.push_back(entity);
    OnNumBuildingsChanged.Raise(CountOf(m_trainingBuildings), entity, nullptr);
}

void UnitTrainingBuildingUIProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto training = entity->Current<BuildingUnitTrainingStateData>();
    // Leaves the entry and the total as they were.
    if (!training) return;
    // A yard that trains nothing takes none; a unit of unknown size leaves the yard's entry as it was.
    if (const auto capacity = training->Stack ? CapacityOf(*training->Stack) : std::optional<int64_t>(0))
        m_capacityPerBuilding.Set(entity->UniqueId(), *capacity);
    // Raised only when the total moved, unlike at initialization and removal, where an entry made
    // or dropped is enough.
    if (SumCapacity()) OnCapacityChanged.Raise(m_unitCapacityInTraining);
    if (training->Stack) SchedulePushNote(entity, *training);
}

void UnitTrainingBuildingUIProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    // Each record is checked by itself, since a building can be listed without ever having had a
    // capacity entry.
    if (m_capacityPerBuilding.Remove(entity->UniqueId())) {
        SumCapacity();
        OnCapacityChanged.Raise(m_unitCapacityInTraining);
    }
    if (RemoveFirst(m_trainingBuildings, entity))
        OnNumBuildingsChanged.Raise(CountOf(m_trainingBuildings), nullptr, entity);
}

std::optional<int64_t> UnitTrainingBuildingUIProcessor::CapacityOf(const UnitWithCountData& stack) const {
    const auto item = Services()->EntityManager()->EntityTemplateProvider()->FindData<ItemDefinitionData>(stack.Unit);
    // Unknown size is kept apart from 0, which would wipe the building's entry in
    // `OnDataModified`. A stack of 20 units of size 3 gives 60.
    if (!item || !item->SizeInfo) return std::nullopt;
    return WrappingMultiply(stack.Count, item->SizeInfo->ItemSize);
}

bool UnitTrainingBuildingUIProcessor::SumCapacity() {
    int64_t total = 0;
    for (const auto& [id, capacity] : m_capacityPerBuilding) total = WrappingAdd(total, capacity);
    // Stores the total and tells whether it changed: entries of 60 and 40 make 100, and when the
    // 40 becomes 0 the total is 60 and the result true.
    return std::exchange(m_unitCapacityInTraining, total) != total;
}

// Needs a stack in `training`; the caller checks for it.
void UnitTrainingBuildingUIProcessor::SchedulePushNote(const Ref<RuntimeEntity>& building,
                                                       const BuildingUnitTrainingStateData& training) const {
    const auto templates = Services()->EntityManager()->EntityTemplateProvider();
    const auto unit = templates->FindData<UnitDefinitionData>(training.Stack->Unit);
    if (!unit || !unit->Unit) return;
    // The time for the whole stack in seconds: 10 units at 30 seconds each take 300.
    const int64_t total = WrappingMultiply(training.Stack->Count, ToLong(unit->Unit->BaseConstructionTime));
    const int64_t spent =
        WrappingSubtract(Services()->GetProvider<ITimeProvider>()->NowMillis(), training.StartTime) / 1000;
    // A start time ahead of the clock counts as nothing spent, so the rest never exceeds the
    // total. After 45,500 ms, 45 seconds are spent and 255 of 300 remain.
    const int64_t remaining = WrappingSubtract(total, std::max<int64_t>(spent, 0));
    if (remaining <= 0) return;

    const auto texts = Services()->GetProvider<ILocalizationService>();
    const auto display = templates->FindData<UIDisplayData>(training.Stack->Unit);
    // A unit without display data still gets its note.
    const String name =
        display && display->UIDisplayFields ? texts->Translate(display->UIDisplayFields->DisplayName) : "";
    // The start time is part of the id, so two trainings in one building that start at different
    // times have different ids.
    LocalPushNotificationUtils::SchedulePush(
        *Services()->GetProvider<ILocalPushNotificationService>(), *texts, LocalPushNotificationType::SHIP_CONSTRUCTION,
        remaining, {building->UniqueId().Id(), training.StartTime}, {training.Stack->Count, name});
}

bool UnitRepairBuildingUIProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingUnitRepairStateData>();
}

void UnitRepairBuildingUIProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    DispatchRepairBuildingChangedEvent(entity);
}

void UnitRepairBuildingUIProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    DispatchRepairBuildingChangedEvent(entity);
}

// Dispatched at destruction as well, so listeners also hear of a repair building that is gone.
void UnitRepairBuildingUIProcessor::OnEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    DispatchRepairBuildingChangedEvent(entity);
}

}  // namespace Brask
