#pragma once

#include "core/pattern.h"
#include "core/vectors.h"
#include "engine/scene/scene_object.h"
#include "foundation/collections/queues.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

class IAssetBundleManager;

/// Fetches the object template of every shown entity and instantiates it, nearest first and within a budget of time
/// for each frame. Entities whose template passes the pooling filter are left to `PooledStreamedPrefabProcessor`.
class StreamedPrefabProcessor final : public DataProcessor, public IDataModifiedProcessor, public IUpdatedProcessor {
public:
    static constexpr const char* GAME_OBJECT_NAME = "StreamedPrefabProcessor";

    explicit StreamedPrefabProcessor(IServiceContext& services);

    /// Matches every name until it is replaced.
    static Pattern& PrefabShouldBePooledFilter();
    bool TAFIsLoadingInProgress() const { return !m_delayedPriorityUpdate.empty() || !m_instantiationQueue.Empty(); }

    /// The point that the touch camera's mode heads to look at; none without a touch camera in a mode, since where
    /// the camera itself stands says nothing of what the player looks at.
    static std::optional<Vector3> GetCameraPosition();
    /// Higher for nearer entities; nothing without `TransformData`.
    static std::optional<int> CalcPriority(const Ref<RuntimeEntity>& entity, const Vector3& cameraPosition);
    static Ref<Engine::SceneObject> InstantiateSceneObject(const Ref<Engine::SceneObject>& objectTemplate,
                                                           const Ref<RuntimeEntity>& entity, IServiceContext& services,
                                                           const Ref<Engine::SceneObject>& parent);
    /// The name by which a test finds an entity's object: its template, and for an asteroid also "_" and its id.
    static String SceneObjectNameOf(const RuntimeEntity& entity);
    /// Names the object after the entity and binds the two.
    static void SyncEntityChange(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity,
                                 IServiceContext& services);
    /// Applies a changed transform and the entity's parent; `root` stands in when it asks for none.
    static void SyncDataModification(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity,
                                     const Ref<Engine::SceneObject>& root);

private:
    void OnInitialize() override;
    void OnCleanUp() override;
    void OnClear() override;
    void OnUpdate() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    void RequestTemplate(const Ref<RuntimeEntity>& entity);
    void CheckStatus(const Ref<RuntimeEntity>& entity);
    void UpdateDelayedPriorities();
    void Instantiate(const Ref<RuntimeEntity>& entity);
    void ReleaseHandle(const Ref<RuntimeEntity>& entity);

    Subscriptions m_subscriptions;
    Ref<Engine::SceneObject> m_rootSceneObject;
    Ref<IAssetBundleManager> m_bundleManager;
    EntityList m_delayedPriorityUpdate;
    PriorityQueue<Ref<RuntimeEntity>> m_instantiationQueue;
};

}  // namespace Brask
