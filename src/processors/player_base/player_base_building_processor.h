#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {

/// What a building's push note was made from.
struct BuildingUpgradeState {
    /// `NextLevel` does not count.
    bool operator==(const BuildingUpgradeState& other) const;

    String Id;
    int Level = 0;
    int NextLevel = 0;
    bool IsUpgrading = false;
    int SlotId = 0;
    int TimeRemaining = 0;  ///< In whole seconds.
};

/// Places the buildings in the base scene, and keeps the push note of each construction or upgrade.
class PlayerBaseBuildingProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    explicit PlayerBaseBuildingProcessor(IServiceContext& services);

    /// For the buildings that were seen before the base scene existed.
    void UpdateAllTransforms();

    Event<> OnBuildingDataUpdated;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    BuildingUpgradeState ReadUpgradeState(const Ref<RuntimeEntity>& building) const;
    void CheckSlotChange(const Ref<RuntimeEntity>& building);
    void UpdateTransform(const Ref<RuntimeEntity>& building, int slotId) const;
    void ReschedulePushNote(const Ref<RuntimeEntity>& building);
    String DisplayNameOf(const Ref<RuntimeEntity>& building) const;

    Ref<IPlayerBaseUtilityService> m_baseUtility;
    Map<EntityId, int> m_entitySlots;
    Map<EntityId, BuildingUpgradeState> m_buildingUpgradeStates;
};

}  // namespace Brask
