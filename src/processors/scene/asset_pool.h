#pragma once

#include "contracts/boot/i_asset_handle.h"
#include "core/containers.h"
#include "engine/scene/engine_object.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IAssetBundleManager;
class IServiceContext;

/// How an `AssetPool` reaches the scene. The pool destroys objects itself, after telling the strategy.
class IAssetPoolStrategy : public virtual Object {
public:
    virtual Ref<Engine::SceneObject> OnInstantiateAsset(const Ref<Engine::SceneObject>& objectTemplate,
                                                        const Ref<RuntimeEntity>& entity) = 0;
    virtual void OnBorrowAsset(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity) = 0;
    virtual void OnReturnAsset(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity) = 0;
    virtual void OnDestroyAsset(const Ref<Engine::SceneObject>& object) = 0;
    virtual Ref<Engine::SceneObject> OnInstantiatePlaceholder(const Ref<Engine::SceneObject>& objectTemplate,
                                                              const Ref<RuntimeEntity>& entity) = 0;
    virtual void OnDestroyPlaceholder(const Ref<Engine::SceneObject>& object) = 0;
};

/// Stands in for a loaded handle that was given back.
class AssetHandleStub final : public IAssetHandle {
public:
    explicit AssetHandleStub(const IAssetHandle& loaded)
        : m_assetName(loaded.AssetName()), m_asset(loaded.Asset()), m_placeholder(loaded.Placeholder()) {}

    const String& AssetName() const override { return m_assetName; }
    Ref<Object> Asset() const override { return m_asset; }
    Ref<Object> Placeholder() const override { return m_placeholder; }
    AssetStatus Status() const override { return AssetStatus::Loaded; }
    void UpdatePriority(int, bool) override {}
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override { callback(this); }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate&) override {}

private:
    String m_assetName;
    Ref<Object> m_asset;
    Ref<Object> m_placeholder;
};

/// One template's request, its free objects and the entities that wait for it.
class AssetPoolItem final : public Object {
public:
    static constexpr int VisibleAssetPriority = 1000;
    static constexpr int InvisibleAssetPriority = 0;

    bool IsLoaded() const { return AssetHandle->Status() == AssetStatus::Loaded; }
    /// These two keep the loading priority high while somebody waits.
    void AddToWaitList(const Ref<RuntimeEntity>& entity);
    void RemoveFromWaitList(const Ref<RuntimeEntity>& entity);
    void PushFreeObject(Ref<Engine::SceneObject> object) { m_freeObjects.push_back(std::move(object)); }
    /// Null when there is none. Skips those that were destroyed with their parent.
    Ref<Engine::SceneObject> PopFreeObject();

    Ref<IAssetHandle> AssetHandle;
    EntityList AssetWaitList;

private:
    std::vector<Ref<Engine::SceneObject>> m_freeObjects;
};

/// Lends scene objects to the entities in view, by template name, and shows placeholders while a template loads.
class AssetPool final : public Object {
public:
    AssetPool(IServiceContext& services, WeakRef<IAssetPoolStrategy> strategy);

    void PreloadAsset(const String& templateName);
    void OnAssetHasBecomeVisible(const String& templateName, const Ref<RuntimeEntity>& entity);
    void OnAssetHasBecomeInvisible(const String& templateName, const Ref<RuntimeEntity>& entity);
    void OnEntityRemoved(const String& templateName, const Ref<RuntimeEntity>& entity);
    /// The pool may be used again afterwards.
    void OnClear();
    void DestroyPooledSceneObjects();
    bool IsLoadingInProgress() const;

    /// One line, for debugging.
    static String FormatDesc(const Ref<RuntimeEntity>& entity);

private:
    Ref<AssetPoolItem> GetOrRequest(const String& templateName, int priority);
    void OnStatusChange(AssetPoolItem& item);
    void ShowFullAsset(const AssetPoolItem& item, const Ref<RuntimeEntity>& entity);
    void ShowPlaceholder(const AssetPoolItem& item, const Ref<RuntimeEntity>& entity);
    void DestroyPlaceholder(const Ref<Engine::SceneObject>& object);

    Subscriptions m_subscriptions;
    Ref<IAssetBundleManager> m_bundleManager;
    WeakRef<IAssetPoolStrategy> m_assetPoolStrategy;
    Map<String, Ref<AssetPoolItem>> m_pool;
};

}  // namespace Brask
