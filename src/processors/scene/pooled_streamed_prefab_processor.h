/*
 * Declares the processor that sits between pooled entities and an `AssetPool`: the `DataProcessor`
 * overrides take entity events in, and the `IAssetPoolStrategy` overrides are the pool's way back
 * for making, lending and taking back objects.
 */
#pragma once

#include "core/containers.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "processors/scene/asset_pool.h"

namespace Brask {

/// Gives the pooled entities a scene object while they are in view.
class PooledStreamedPrefabProcessor final : public DataProcessor,
                                            public IDataModifiedProcessor,
                                            public IAssetPoolStrategy {
public:
    /// For an entity without `CullingData`.
    static constexpr bool DefaultVisiblity = true;

    explicit PooledStreamedPrefabProcessor(IServiceContext& services);

    // Goes up with each instantiated or borrowed object and down with each returned one.
    int TAFGetTotalVisibleObjects() const { return m_tafTotalVisibleObjects; }

private:
    void OnInitialize() override;
    void OnCleanUp() override;
    void OnClear() override;
    // Asks for `PooledAssetData`, which `StreamedPrefabProcessor` refuses, so the two never want
    // the same entity at once.
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    Ref<Engine::SceneObject> OnInstantiateAsset(const Ref<Engine::SceneObject>& objectTemplate,
                                                const Ref<RuntimeEntity>& entity) override;
    void OnBorrowAsset(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity) override;
    void OnReturnAsset(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity) override;
    void OnDestroyAsset(const Ref<Engine::SceneObject>&) override {}
    Ref<Engine::SceneObject> OnInstantiatePlaceholder(const Ref<Engine::SceneObject>& objectTemplate,
                                                      const Ref<RuntimeEntity>& entity) override;
    void OnDestroyPlaceholder(const Ref<Engine::SceneObject>&) override {}

    Subscriptions m_subscriptions;
    // Declared before the map and the counter, so it is built before them and released after them.
    Ref<AssetPool> m_assetPool;
    // The prefab name of each entity from its initialization to its removal; an entry also marks
    // that the pool has yet to hear of the removal.
    Map<EntityId, String> m_activePrefabInstances;
    int m_tafTotalVisibleObjects = 0;
};

}  // namespace Brask
