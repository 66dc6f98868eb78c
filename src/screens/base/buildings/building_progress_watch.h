#pragma once

#include "core/delegate.h"
#include "foundation/entity/entity_id.h"
#include "processors/player_base/building_upgrade_progress_data_processor.h"

namespace Brask {

class IServiceContext;

/// A screen's own progress processor for one building, in the entity store while the screen follows that building.
class BuildingProgressWatch {
public:
    BuildingProgressWatch() = default;
    BuildingProgressWatch(const BuildingProgressWatch&) = delete;
    BuildingProgressWatch& operator=(const BuildingProgressWatch&) = delete;

    /// Replaces the one before. The callbacks are subscribed before the processor joins the store, which already
    /// raises them; a null level callback is left out.
    void Start(IServiceContext& services, const EntityId& buildingId, Action onProgress, Action onLevelChanged = {});
    void Stop();

    const Ref<BuildingUpgradeProgressDataProcessor>& Processor() const { return m_processor; }
    explicit operator bool() const { return m_processor != nullptr; }

private:
    WeakRef<IServiceContext> m_services;
    Ref<BuildingUpgradeProgressDataProcessor> m_processor;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
