#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

class IProgressPointsService;
class ITimeProvider;

/// Follows one building's construction or upgrade for the screen that made it. Subscribe before adding it to the
/// entity store, which already raises both events. Times are universe milliseconds.
class BuildingUpgradeProgressDataProcessor final : public DataProcessor,
                                                   public IDataModifiedProcessor,
                                                   public IUpdatedProcessor {
public:
    BuildingUpgradeProgressDataProcessor(IServiceContext& services, EntityId buildingEntityId);

    /// Null while nothing runs.
    const Ref<ProgressPointsStateData>& UpgradeStateData() const { return m_upgradeStateData; }
    int64_t UpgradeEndTime() const { return m_upgradeEndTime; }
    /// How long an upgrade takes from the level at which the building was first seen.
    int64_t UpgradeTime() const { return m_upgradeTime; }
    /// Negative once the end has passed.
    double UpgradeRemainingTime() const;
    /// From 0 to 1.
    float UpgradePercentage() const;
    bool CanFreeRush() const;

    /// Announces the resources that the building stores or generates at its level.
    void CheckForResourceChanges(const Ref<RuntimeEntity>& entity) const;

    /// Also raised every frame while an upgrade runs.
    Event<> ProgressUpdate;
    Event<> LevelChanged;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    EntityId m_buildingEntityId;
    Ref<ITimeProvider> m_timeProvider;
    Ref<IProgressPointsService> m_progressPoints;
    Ref<IPlayerBaseUtilityService> m_baseUtility;
    Ref<ProgressPointsStateData> m_upgradeStateData;
    int64_t m_upgradeEndTime = 0;
    int64_t m_upgradeTime = 0;
    int m_currentLevel = -1;
};

}  // namespace Brask
