#pragma once

#include "core/containers.h"
#include "core/delegate.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

class IAssetBundleManager;
class IServiceContext;
class StreamedAssetPool;

/// Reusable copies of object templates from the bundles, by the template's name. Main thread only.
class IStreamedAssetsPool : public virtual Object {
public:
    using FetchCallback = Delegate<void(const Ref<Engine::SceneObject>&)>;

    /// Calls back once the template is loaded, which may be at once. The caller places and activates the copy.
    virtual void Fetch(const String& asset, FetchCallback callback) = 0;
    virtual void Release(const String& asset, const Ref<Engine::SceneObject>& instance) = 0;
    /// Fetches less releases.
    virtual int TAFGetTotalActiveObjects() const = 0;
};

/// Keeps each template, and its copies, until the application ends.
class StreamedAssetsPool final : public IStreamedAssetsPool, public Disposable {
public:
    explicit StreamedAssetsPool(IServiceContext& services);

    void Fetch(const String& asset, FetchCallback callback) override;
    void Release(const String& asset, const Ref<Engine::SceneObject>& instance) override;
    int TAFGetTotalActiveObjects() const override { return m_tafTotalActiveObjects; }

private:
    void OnDispose() override;
    Ref<StreamedAssetPool> PoolOf(const String& asset);

    Ref<IAssetBundleManager> m_assetBundleManager;
    Map<String, Ref<StreamedAssetPool>> m_pools;
    Subscriptions m_subscriptions;
    int m_tafTotalActiveObjects = 0;
};

}  // namespace Brask
