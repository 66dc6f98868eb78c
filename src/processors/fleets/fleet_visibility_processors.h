#pragma once

#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "services/game/world/visible_fleets_service.h"

namespace Brask {

/// Marks the travelling fleets that pass `CheckVisibility` as shown, and reports them to the visible fleets service.
class FleetVisibilityProcessor : public DataProcessor, public IUpdatedProcessor {
public:
    using DataProcessor::DataProcessor;

protected:
    void OnInitialize() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnUpdate(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    virtual bool CheckVisibility(const Ref<RuntimeEntity>& fleet) = 0;
    virtual void UpdateFleetVisibility(const Ref<RuntimeEntity>& fleet);
    void SetShown(const Ref<RuntimeEntity>& fleet, bool isShown);

private:
    Ref<IVisibleFleetsUpdaterService> m_fleetsUpdaterService;
};

/// Shows the friendly fleets that move inside a visible sector, and stages their hyperspace jumps.
class SectorFleetVisibilityProcessor final : public FleetVisibilityProcessor {
public:
    explicit SectorFleetVisibilityProcessor(IServiceContext& services);

private:
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;
    bool CheckVisibility(const Ref<RuntimeEntity>& fleet) override;
    void UpdateFleetVisibility(const Ref<RuntimeEntity>& fleet) override;

    Ref<ITimeProvider> m_timeProvider;
};

/// Shows the fleets that are between sectors on the galaxy map.
class GalaxyFleetVisibilityProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    /// Fleet objects hang under `root`. The processor is not initialised without one.
    void InitializeWithRootSceneObject(Ref<Engine::SceneObject> root);
    const Ref<Engine::SceneObject>& GalaxyMapContainer() const { return m_galaxyMapContainer; }

private:
    void OnInitialize() override { SetIsInitialized(static_cast<bool>(m_galaxyMapContainer)); }
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    Ref<Engine::SceneObject> m_galaxyMapContainer;
};

/// Shows the fleet groups of the sector map.
class SectorFleetGroupProcessor final : public DataProcessor {
public:
    explicit SectorFleetGroupProcessor(IServiceContext& services);

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    /// The player whose groups are not shown: the local one during the first session, else nobody.
    EntityId m_hiddenPlayerId;
};

}  // namespace Brask
