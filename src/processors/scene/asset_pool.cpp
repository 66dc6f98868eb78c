/*
 * Lends scene objects to entities through one `AssetPoolItem` per template name, which holds the
 * request, the free objects and the waiting entities. An entity that comes into view gets a free
 * object, a new instance or, until the template has loaded, a placeholder and a place in the wait
 * list. `OnStatusChange` later serves that list. Out of view, a full object returns to the free
 * list and a placeholder is destroyed. The state in `PooledAssetData` tells which kind
 * `SceneObjectData` holds, so the two must change together.
 */
#include "processors/scene/asset_pool.h"

#include "components/definitions/shared.h"
#include "components/messages/sectors.h"
#include "components/runtime/scene_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

// The component is fetched before it is removed, since the entity could not give the object
// afterwards. Null when there is no `SceneObjectData`.
Ref<Engine::SceneObject> TakeSceneObject(const Ref<RuntimeEntity>& entity) {
    const auto data = entity->Current<SceneObjectData>();
    entity->RemoveData<SceneObjectData>();
    return data ? data->SceneObject : nullptr;
}

}  // namespace

void AssetPoolItem::AddToWaitList(const Ref<RuntimeEntity>& entity) {
    AssetWaitList.push_back(entity);
    // Only the first waiter raises the priority; later ones find it raised already.
    if (AssetWaitList.size() == 1) AssetHandle->UpdatePriority(VisibleAssetPriority, false);
}

void AssetPoolItem::RemoveFromWaitList(const Ref<RuntimeEntity>& entity) {
    // `OnAssetHasBecomeInvisible` calls this for entities that never waited too; the first test
    // keeps those from touching the priority.
    if (RemoveFirst(AssetWaitList, entity) && AssetWaitList.empty())
        AssetHandle->UpdatePriority(InvisibleAssetPriority, true);
}

// Takes the object that was returned last. Dead references met on the way are dropped for good.
Ref<Engine::SceneObject> AssetPoolItem::PopFreeObject() {
    while (!m_freeObjects.empty()) {
        auto object = std::move(m_freeObjects.back());
        m_freeObjects.pop_back();
        if (object) return object;
    }
    return nullptr;
}

AssetPool::AssetPool(IServiceContext& services, WeakRef<IAssetPoolStrategy> strategy)
    : m_bundleManager(services.GetProvider<IAssetBundleManager>()), m_assetPoolStrategy(std::move(strategy)) {}

void AssetPool::PreloadAsset(const String& templateName) {
    // For a template that is already known this changes nothing, not even its priority.
    GetOrRequest(templateName, AssetPoolItem::InvisibleAssetPriority);
}

void AssetPool::OnAssetHasBecomeVisible(const String& templateName, const Ref<RuntimeEntity>& entity) {
    const auto pooled = entity->Modify<PooledAssetData>();
    // The priority counts only for a new request. A preloaded template that is still loading is
    // raised by `AddToWaitList` instead.
    const auto item = GetOrRequest(templateName, AssetPoolItem::VisibleAssetPriority);
    if (const auto object = item->PopFreeObject()) {
        entity->AddOrModify<SceneObjectData>()->SceneObject = object;
        m_assetPoolStrategy->OnBorrowAsset(object, entity);
        pooled->State = PooledAssetState::FullAsset;
    } else if (item->IsLoaded()) {
        ShowFullAsset(*item, entity);
    } else {
        // The state must be reset first: `ShowPlaceholder` does nothing unless it is `NoAsset`,
        // and an entity that comes back into view arrives as `Culled`.
        pooled->State = PooledAssetState::NoAsset;
        ShowPlaceholder(*item, entity);
        item->AddToWaitList(entity);
    }
}

void AssetPool::OnAssetHasBecomeInvisible(const String& templateName, const Ref<RuntimeEntity>& entity) {
    // The old state is kept while `Culled` replaces it, because it decides below what the entity
    // has to give back.
    const auto state = std::exchange(entity->Modify<PooledAssetData>()->State, PooledAssetState::Culled);
    const auto item = m_pool.GetOrDefault(templateName);
    if (!item) return;
    item->RemoveFromWaitList(entity);
    if (state == PooledAssetState::Placeholder) DestroyPlaceholder(TakeSceneObject(entity));
    if (state != PooledAssetState::FullAsset) return;
    const auto object = TakeSceneObject(entity);
    m_assetPoolStrategy->OnReturnAsset(object, entity);
    item->PushFreeObject(object);
}

void AssetPool::OnEntityRemoved(const String& templateName, const Ref<RuntimeEntity>& entity) {
    if (!entity->ContainsData<PooledAssetData>()) return;
    // Going through the normal path out of view returns the object or leaves the wait list while
    // the state is still there to tell which.
    OnAssetHasBecomeInvisible(templateName, entity);
    entity->RemoveData<PooledAssetData>();
}

void AssetPool::OnClear() {
    for (const auto& [name, item] : m_pool) {
        // A stub means that `OnStatusChange` has already released the real handle, so it must not
        // be released a second time.
        if (!item->AssetHandle.Is<AssetHandleStub>()) m_bundleManager->ReleaseAssetHandle(item->AssetHandle);
    }
    // This walks `m_pool` to find the free objects, so it has to come before the pool is emptied.
    DestroyPooledSceneObjects();
    m_pool.Clear();
    // The empty set makes the next `GetOrRequest` subscribe again.
    m_subscriptions.Clear();
}

// Destroys the free objects only. Those lent to entities stay, and so do the items with their
// handles, so later requests still find their template.
void AssetPool::DestroyPooledSceneObjects() {
    for (const auto& [name, item] : m_pool) {
        while (const auto object = item->PopFreeObject()) {
            m_assetPoolStrategy->OnDestroyAsset(object);
            Engine::Destroy(object);
        }
    }
}

bool AssetPool::IsLoadingInProgress() const {
    // Any status other than loaded counts as in progress, also for a preload that nobody waits
    // for. An empty pool gives false.
    return std::ranges::any_of(m_pool, [](const auto& entry) { return !entry.second->IsLoaded(); });
}

String AssetPool::FormatDesc(const Ref<RuntimeEntity>& entity) {
    std::string text = fmt::format("ID: {}", entity->UniqueId().ToString());
    if (const auto pooled = entity->Current<PooledAssetData>())
        text += fmt::format(" State: {}", EnumName(pooled->State));
    if (const auto data = entity->Current<SceneObjectData>())
        text += fmt::format(" GameObj: {}", data->SceneObject ? data->SceneObject->Name() : String("null"));
    if (const auto data = entity->Current<PositionData>())
        text += fmt::format(" Pos: ({:.1f}, {:.1f})", data->Position.x, data->Position.y);
    if (const auto data = entity->Current<StreamedPrefabData>()) text += fmt::format(" SPD: {}", data->PrefabName);
    if (entity->ContainsData<VisibilityData>()) text += " Visibility: true";
    if (const auto culling = entity->Current<CullingData>())
        text += culling->IsVisible ? " Culling: True" : " Culling: False";
    return text;
}

Ref<AssetPoolItem> AssetPool::GetOrRequest(const String& templateName, int priority) {
    if (auto known = m_pool.GetOrDefault(templateName)) return known;
    // One subscription serves the whole pool, made with the first request and kept until
    // `OnClear`.
    if (m_subscriptions.IsEmpty())
        m_subscriptions.Add(AssetBundleManagerEvents::UnloadCachedAssets(),
                            Bind(this, &AssetPool::DestroyPooledSceneObjects));
    const auto handle = m_bundleManager->RequestAsset<Engine::SceneObject>(templateName, priority);
    auto item = m_pool.Add(templateName, Make<AssetPoolItem>());
    item->AssetHandle = handle;
    // The item has its handle before the callback is added, because a handle may call back at
    // once, as the stub does. The weak references keep the callback from holding the pool or the
    // item alive, so a late report after `OnClear` finds nobody.
    handle->AddOnStatusChange([self = WeakRef(this), weakItem = WeakRef(item)](const auto&) {
        if (self && weakItem) self->OnStatusChange(*weakItem.Lock());
    });
    return item;
}

void AssetPool::OnStatusChange(AssetPoolItem& item) {
    if (!item.IsLoaded()) {
        // Walks a copy, so that changes to the wait list during the strategy's calls cannot upset
        // the loop. The entities go on waiting for the full asset.
        for (const auto& entity : EntityList(item.AssetWaitList)) ShowPlaceholder(item, entity);
        return;
    }
    for (const auto& entity : std::exchange(item.AssetWaitList, {})) ShowFullAsset(item, entity);
    // The stub copies the asset and the placeholder before the real handle is released. `IsLoaded`
    // stays true and `ShowFullAsset` still finds the template.
    m_bundleManager->ReleaseAssetHandle(std::exchange(item.AssetHandle, Make<AssetHandleStub>(*item.AssetHandle)));
}

void AssetPool::ShowFullAsset(const AssetPoolItem& item, const Ref<RuntimeEntity>& entity) {
    const auto pooled = entity->Modify<PooledAssetData>();
    const auto data = entity->AddOrModify<SceneObjectData>();
    // Both kinds of object share the `SceneObject` field, so the placeholder must go before the
    // instance is stored.
    if (pooled->State == PooledAssetState::Placeholder) DestroyPlaceholder(std::exchange(data->SceneObject, nullptr));
    data->SceneObject =
        m_assetPoolStrategy->OnInstantiateAsset(item.AssetHandle->Asset().As<Engine::SceneObject>(), entity);
    pooled->State = PooledAssetState::FullAsset;
}

void AssetPool::ShowPlaceholder(const AssetPoolItem& item, const Ref<RuntimeEntity>& entity) {
    const auto placeholder = item.AssetHandle->Placeholder().As<Engine::SceneObject>();
    // A status can be reported several times during loading; the state test stops a second
    // placeholder from replacing the first. Without a placeholder the entity stays at `NoAsset`.
    if (!placeholder || entity->Current<PooledAssetData>()->State != PooledAssetState::NoAsset) return;
    const auto data = entity->AddOrModify<SceneObjectData>();
    data->SceneObject = m_assetPoolStrategy->OnInstantiatePlaceholder(placeholder, entity);
    entity->Modify<PooledAssetData>()->State = PooledAssetState::Placeholder;
}

void AssetPool::DestroyPlaceholder(const Ref<Engine::SceneObject>& object) {
    if (!object) return;
    // The strategy is told while the object still exists.
    m_assetPoolStrategy->OnDestroyPlaceholder(object);
    Engine::Destroy(object);
}

}  // namespace Brask
