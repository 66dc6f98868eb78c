/*
 * Reads one building's upgrade state and level through the base utility, caches them, and raises
 * events when they differ from the cached ones. Initialization, data changes and removal all run
 * the same comparison, while the regular update only repeats the progress event. The time getters
 * combine the cached state with the current time on each call, so their results move on between
 * data changes.
 */
#include "processors/player_base/building_upgrade_progress_data_processor.h"

#include "components/definitions/buildings.h"
#include "components/messages/player_base.h"
#include "core/numbers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player/item_processors.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"

namespace Brask {

namespace {

constexpr std::string_view CAPACITY_TEXT = "_capacity";

}  // namespace

BuildingUpgradeProgressDataProcessor::BuildingUpgradeProgressDataProcessor(IServiceContext& services,
                                                                           EntityId buildingEntityId)
    : DataProcessor(services),
      m_buildingEntityId(std::move(buildingEntityId)),
      m_timeProvider(services.GetProvider<ITimeProvider>()),
      m_progressPoints(services.GetProvider<IProgressPointsService>()),
      m_baseUtility(services.GetProvider<IPlayerBaseUtilityService>()) {}

// With no upgrade the cached end time is 0, so the result is then minus the current time.
double BuildingUpgradeProgressDataProcessor::UpgradeRemainingTime() const {
    return static_cast<double>(m_upgradeEndTime) - static_cast<double>(m_timeProvider->NowMillis());
}

float BuildingUpgradeProgressDataProcessor::UpgradePercentage() const {
    if (!m_upgradeStateData) return 0;
    const int64_t duration = m_progressPoints->GetExtrapolatedDuration(m_upgradeStateData);
    // Guards the division below; an upgrade that takes no time counts as complete.
    if (duration == 0) return 1;
    // The start is worked back from the end: completion at 100,000 with a duration of 40,000 gives
    // 60,000, so at 70,000 the result is 10,000 / 40,000 = 0.25.
    const int64_t start = WrappingSubtract(m_progressPoints->GetEstimatedCompletionTime(m_upgradeStateData), duration);
    return static_cast<float>(WrappingSubtract(m_timeProvider->NowMillis(), start)) / static_cast<float>(duration);
}

bool BuildingUpgradeProgressDataProcessor::CanFreeRush() const {
    // Rounds up, so 2,500 ms left are priced as 3 seconds. An upgrade past its end gives no
    // positive number and so no free rush.
    const int seconds = CeilToInt(UpgradeRemainingTime() / 1000);
    return seconds > 0 &&
           RushUtils::GetRushCost(*Services(), static_cast<float>(seconds), RushType::BuildingUpgrade) < 1;
}

void BuildingUpgradeProgressDataProcessor::CheckForResourceChanges(const Ref<RuntimeEntity>& entity) const {
    const auto inventory = Services()->EntityManager()->GetProcessor<ItemInventoryProcessor>();
    // A negative level, as before the first read, has no entry to look up.
    if (m_currentLevel < 0 || !inventory) return;
    if (const auto entry = m_baseUtility->GetBuildingCapacityEntryData(entity->TemplateName(), m_currentLevel)) {
        for (const auto& capacity : entry->Capacities) {
            const std::string_view category = capacity->ItemCategory;
            if (!category.ends_with(CAPACITY_TEXT)) continue;
            // Cuts off the suffix to get the resource: `ore_capacity` becomes `ore`.
            inventory->UpdateResourceGeneration(String(category.substr(0, category.size() - CAPACITY_TEXT.size())));
        }
    }
    if (const auto generator = m_baseUtility->GetResourceGeneratorEntry(entity->TemplateName(), m_currentLevel)) {
        inventory->UpdateResourceGeneration(generator->Resource);
    }
}

bool BuildingUpgradeProgressDataProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->UniqueId() == m_buildingEntityId && entity->ContainsData<BuildingInstanceData>();
}

void BuildingUpgradeProgressDataProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    // Read once, and before the events below go out, so that their listeners can already use it.
    m_upgradeTime = ToLong(m_baseUtility->GetBuildingUpgradeTime(entity));
    OnDataModified(entity);
}

void BuildingUpgradeProgressDataProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto state = m_baseUtility->GetBuildingUpgradeStateData(entity);
    // `exchange` stores the new value and hands back the old one to compare, so the members are up
    // to date before an event is raised.
    const bool hasNewState = std::exchange(m_upgradeStateData, state) != state;
    if (hasNewState) m_upgradeEndTime = state ? m_progressPoints->GetEstimatedCompletionTime(state) : 0;

    const int level = m_baseUtility->GetBuildingLevel(entity);
    const bool hasNewLevel = std::exchange(m_currentLevel, level) != level;
    // The level starts at -1, so the first real level counts as a change.
    if (hasNewLevel) {
        LevelChanged.Raise();
        CheckForResourceChanges(entity);
    }
    // One raise covers both changes, and it comes after `LevelChanged`.
    if (hasNewState || hasNewLevel) ProgressUpdate.Raise();
}

void BuildingUpgradeProgressDataProcessor::OnUpdate(const Ref<RuntimeEntity>&) {
    if (m_upgradeStateData) ProgressUpdate.Raise();
}

void BuildingUpgradeProgressDataProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

}  // namespace Brask
