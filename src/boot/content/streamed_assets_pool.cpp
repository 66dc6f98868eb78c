/*
 * Hands out copies of bundle templates through one inner pool per asset name. The first use of a
 * name creates its pool and requests the template; fetches queue up until it has loaded and are
 * then served in order. Disposing the outer pool, at the latest when the application quits,
 * disposes the inner ones.
 */
#include "boot/content/streamed_assets_pool.h"

#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/object.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/object_pool.h"
#include "foundation/service_context.h"

namespace Brask {

using Engine::SceneObject;

/// The copies of one template. Fetches wait, in order, until it has loaded.
class StreamedAssetPool final : public Disposable {
public:
    StreamedAssetPool(Ref<IAssetBundleManager> assetBundleManager, const String& asset)
        : m_assetBundleManager(std::move(assetBundleManager)) {
        // The local reference keeps the handle valid during the next call, even if the callback
        // releases the member.
        const auto handle = m_assetHandle = m_assetBundleManager->RequestAsset<SceneObject>(asset);
        handle->AddOnStatusChange(Bind(this, &StreamedAssetPool::TryToAcquireTemplate));
    }

    void Fetch(IStreamedAssetsPool::FetchCallback callback) {
        if (m_objectPool) return callback(m_objectPool->Fetch()->GetSceneObject());
        m_queuedFetches.push_back(std::move(callback));
    }

    void Release(const Ref<SceneObject>& instance) {
        // Null instances, and releases made while there is no object pool, are ignored.
        if (m_objectPool && instance) m_objectPool->Release(instance->GetTransform());
    }

private:
    void TryToAcquireTemplate(const Ref<IAssetHandle>& handle) {
        // A null member means that the template has been taken or the pool disposed, so later
        // status changes do nothing.
        if (!m_assetHandle || handle->Status() != AssetStatus::Loaded) return;
        const auto objectTemplate = handle->Asset().As<SceneObject>();
        // The template is taken out before this, since it is read through the handle.
        ReleaseHandle();
        m_objectPool = ComponentObjectPool<Engine::Transform>::Create(objectTemplate->GetTransform(), 1, 1);
        // Copies come out inactive, so the caller can place them before they appear.
        m_objectPool->ActivateOnFetch = false;
        // The object pool exists by now, so each call is served directly. The queue is moved out
        // first, so that a callback may fetch again without disturbing the loop.
        for (auto& callback : std::exchange(m_queuedFetches, {})) Fetch(std::move(callback));
    }

    void ReleaseHandle() {
        // Emptying the member first makes a second call harmless and lets a status change during
        // the release return early.
        if (const auto handle = std::exchange(m_assetHandle, nullptr)) m_assetBundleManager->ReleaseAssetHandle(handle);
    }

    void OnDispose() override {
        // Waiting callbacks are dropped without being called.
        m_queuedFetches.clear();
        if (const auto pool = std::exchange(m_objectPool, nullptr)) pool->Dispose();
        ReleaseHandle();
    }

    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<IAssetHandle> m_assetHandle;
    Ref<ComponentObjectPool<Engine::Transform>> m_objectPool;
    std::vector<IStreamedAssetsPool::FetchCallback> m_queuedFetches;
};

StreamedAssetsPool::StreamedAssetsPool(IServiceContext& services)
    : m_assetBundleManager(services.GetProvider<IAssetBundleManager>()) {
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnQuit, Bind(this, &StreamedAssetsPool::Dispose));
}

void StreamedAssetsPool::Fetch(const String& asset, FetchCallback callback) {
    // Counted when asked for, not when delivered: three fetches and one release give 2, even if
    // the template is still loading.
    ++m_tafTotalActiveObjects;
    PoolOf(asset)->Fetch(std::move(callback));
}

void StreamedAssetsPool::Release(const String& asset, const Ref<SceneObject>& instance) {
    --m_tafTotalActiveObjects;
    PoolOf(asset)->Release(instance);
}

void StreamedAssetsPool::OnDispose() {
    m_subscriptions.Clear();
    for (const auto& pool : m_pools.Values()) pool->Dispose();
}

Ref<StreamedAssetPool> StreamedAssetsPool::PoolOf(const String& asset) {
    if (!m_pools.Contains(asset)) m_pools.Add(asset, Make<StreamedAssetPool>(m_assetBundleManager, asset));
    return m_pools.At(asset);
}

}  // namespace Brask
