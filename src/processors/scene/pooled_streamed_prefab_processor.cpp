/*
 * Shows pooled entities by reporting their visibility changes to an `AssetPool` and serving as its
 * strategy for making, reusing and hiding scene objects. `OnDataModified` compares the wanted
 * visibility with that of `PooledAssetData` and reports a difference; the strategy methods prepare
 * the object for the entity. `m_activePrefabInstances` remembers the name each entity started
 * with, so that later reports use the same one.
 */
#include "processors/scene/pooled_streamed_prefab_processor.h"

#include "components/definitions/shared.h"
#include "components/runtime/scene_data.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "processors/scene/asset_pool.h"
#include "processors/scene/streamed_prefab_processor.h"

namespace Brask {

// The pool gets `this` before the members declared after it are constructed, so its constructor
// must not call back into the strategy methods.
PooledStreamedPrefabProcessor::PooledStreamedPrefabProcessor(IServiceContext& services)
    : DataProcessor(services), m_assetPool(Make<AssetPool>(services, this)) {}

void PooledStreamedPrefabProcessor::OnInitialize() {
    m_subscriptions.Add(TAFBrask::IsLoadingInProgress, Bind(m_assetPool, &AssetPool::IsLoadingInProgress));
}

void PooledStreamedPrefabProcessor::OnCleanUp() {
    m_subscriptions.Clear();
}

void PooledStreamedPrefabProcessor::OnClear() {
    // Entities are reported under their names first, while the map and the pool still know them.
    for (const auto& entity : Entities().Entities()) OnEntityRemoved(entity);
    m_assetPool->OnClear();
    m_activePrefabInstances.Clear();
}

bool PooledStreamedPrefabProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<StreamedPrefabData>() && entity->ContainsData<VisibilityData>() &&
           entity->ContainsData<PooledAssetData>();
}

void PooledStreamedPrefabProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const String name = entity->Current<StreamedPrefabData>()->PrefabName;
    // Must come before `OnDataModified`, which looks the name up here and would otherwise pass a
    // default string to the pool.
    m_activePrefabInstances.Set(entity->UniqueId(), name);
    OnDataModified(entity);
    m_assetPool->PreloadAsset(name);
}

void PooledStreamedPrefabProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto pooled = entity->Current<PooledAssetData>();
    if (!pooled) return;
    const String name = m_activePrefabInstances.GetOrDefault(entity->UniqueId());
    const auto culling = entity->Current<CullingData>();
    const bool isInView = culling ? culling->IsVisible : DefaultVisiblity;
    if (isInView && !pooled->IsVisible()) {
        m_assetPool->OnAssetHasBecomeVisible(name, entity);
    } else if (!isInView && pooled->IsVisible()) {
        m_assetPool->OnAssetHasBecomeInvisible(name, entity);
    }
    // Read after the pool calls, so an object they attach is synced in the same pass. The null
    // root means that an entity without `SceneObjectParentData` has its object left without a
    // parent.
    if (const auto data = entity->Current<SceneObjectData>(); data && data->SceneObject) {
        StreamedPrefabProcessor::SyncDataModification(data->SceneObject, entity, nullptr);
    }
}

void PooledStreamedPrefabProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    const String name = m_activePrefabInstances.GetOrDefault(entity->UniqueId());
    // `Remove` fails for an entity already taken out, so a repeated removal does not reach the
    // pool.
    if (m_activePrefabInstances.Remove(entity->UniqueId())) m_assetPool->OnEntityRemoved(name, entity);
}

Ref<Engine::SceneObject> PooledStreamedPrefabProcessor::OnInstantiateAsset(
    const Ref<Engine::SceneObject>& objectTemplate, const Ref<RuntimeEntity>& entity) {
    ++m_tafTotalVisibleObjects;
    return StreamedPrefabProcessor::InstantiateSceneObject(objectTemplate, entity, *Services(), nullptr);
}

void PooledStreamedPrefabProcessor::OnBorrowAsset(const Ref<Engine::SceneObject>& object,
                                                  const Ref<RuntimeEntity>& entity) {
    StreamedPrefabProcessor::SyncEntityChange(object, entity, *Services());
    // A reused object still stands where its last entity left it, and `SyncDataModification`
    // copies a modified transform only, so the current one is written here, before activation.
    if (const auto transform = entity->Current<TransformData>()) {
        object->GetTransform()->SetLocalPosition(transform->Position);
        object->GetTransform()->SetLocalRotation(transform->Rotation);
    }
    ++m_tafTotalVisibleObjects;
    object->SetActive(true);
}

void PooledStreamedPrefabProcessor::OnReturnAsset(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>&) {
    // Counted down even when the object is null.
    --m_tafTotalVisibleObjects;
    if (object) object->SetActive(false);
}

Ref<Engine::SceneObject> PooledStreamedPrefabProcessor::OnInstantiatePlaceholder(
    const Ref<Engine::SceneObject>& objectTemplate, const Ref<RuntimeEntity>& entity) {
    // Placeholders stay out of the visible count.
    return StreamedPrefabProcessor::InstantiateSceneObject(objectTemplate, entity, *Services(), nullptr);
}

}  // namespace Brask
