#pragma once

#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/containers.h"
#include "engine/scene/scene_object.h"

namespace Brask {

/// A request for one of `WorldBundles`' templates. It loads at once unless its bundle holds it back.
class WorldAssetHandle final : public IAssetHandle {
public:
    WorldAssetHandle(String name, Ref<Engine::SceneObject> asset)
        : m_name(std::move(name)), m_asset(std::move(asset)) {}

    const String& AssetName() const override { return m_name; }
    Ref<Object> Asset() const override { return m_loaded ? m_asset : nullptr; }
    Ref<Object> Placeholder() const override { return nullptr; }
    AssetStatus Status() const override {
        return !m_asset ? AssetStatus::Error : m_loaded ? AssetStatus::Loaded : AssetStatus::Loading;
    }
    void UpdatePriority(int, bool) override {}
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override {
        m_changed.Add(callback);
        callback(this);
    }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate& callback) override { m_changed.Remove(callback); }

    void Load() {
        m_loaded = true;
        m_changed.Raise(this);
    }

    bool Released = false;

private:
    String m_name;
    Ref<Engine::SceneObject> m_asset;
    bool m_loaded = true;
    Event<const Ref<IAssetHandle>&> m_changed;
    friend class WorldBundles;
};

/// Content bundles that hold a few object templates by name.
class WorldBundles final : public IAssetBundleManager {
public:
    /// An inactive template; its object is returned.
    Ref<Engine::SceneObject> Add(const String& name) {
        auto object = Engine::SceneObject::Create(name);
        object->SetActive(false);
        Templates.Set(name, object);
        return object;
    }

    Ref<IAssetHandle> RequestAssetOfType(const String& name, const ReferenceType&, int) override {
        const auto found = Templates.Find(name);
        auto handle = Make<WorldAssetHandle>(name, found ? *found : nullptr);
        handle->m_loaded = !HoldBack;
        Requests.push_back(handle);
        return handle;
    }
    void ReleaseAssetHandle(const Ref<IAssetHandle>& handle) override {
        handle.As<WorldAssetHandle>()->Released = true;
    }
    int OpenRequests() const {
        int count = 0;
        for (const auto& request : Requests) count += !request->Released;
        return count;
    }

    void Initialize(const Ref<IApplicationManager>&, const Ref<IDownloader>&, const String&,
                    const Ref<Brask::AssetManifestInstance>&, const Ref<IErrorHandlerService>&) override {}
    Ref<Brask::AssetManifestInstance> AssetManifestInstance() const override { return {}; }
    std::vector<Ref<IAssetBundleInstance>> DownloadBundlesWithTags(const std::vector<String>&,
                                                                   DownloadPriority) override {
        return {};
    }
    bool IsAssetAccessible(std::string_view name) const override { return Templates.Contains(name); }
    std::vector<String> FindAssets(std::string_view) const override { return {}; }
    AssetHandles LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>&) override { return {}; }
    AssetHandles LoadAllAssetsFromBundlesWithTags(const std::vector<String>&) override { return {}; }
    void LoadAllPlaceholderAssets() override {}
    Ref<LoadSceneOperation> LoadScene(const String&, const LoadSceneParams&, int) override { return {}; }
    void UnloadScene(const String&) override {}
    void UnloadSceneDelayed(const String&) override {}
    bool AreTemporaryResourcesAllocated() const override { return false; }
    void InitiateUnloadUnusedAssets() override {}

    Map<String, Ref<Engine::SceneObject>> Templates;
    std::vector<Ref<WorldAssetHandle>> Requests;
    bool HoldBack = false;
};

}  // namespace Brask
