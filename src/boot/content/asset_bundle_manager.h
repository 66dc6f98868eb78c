#pragma once

#include "boot/content/asset_bundle_instance.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "foundation/operation.h"

namespace Brask {

class AssetListingInstance;

BRASK_ERROR(AssetNotFoundException, Error);

/// See `IAssetBundleManager`. Until `Initialize` it lists nothing.
///
/// Bundles stay open after their last use. They are all unloaded together, once that would win enough memory, in a
/// frame in which no handle is held and nothing is loading.
class AssetBundleManager final : public IAssetBundleManager, public IAssetBundleManagerStatistics, public Disposable {
public:
    static constexpr int64_t MaxMemoryToUnloadUnusedAssets = 150 << 20;

    void Initialize(const Ref<IApplicationManager>& application, const Ref<IDownloader>& downloader,
                    const String& dlcLocation, const Ref<Brask::AssetManifestInstance>& assetManifestInstance,
                    const Ref<IErrorHandlerService>& errorHandlerService) override;
    Ref<Brask::AssetManifestInstance> AssetManifestInstance() const override { return m_assetManifestInstance; }
    IAssetBundleInstance::List DownloadBundlesWithTags(const std::vector<String>& tagSet,
                                                       DownloadPriority priority) override;
    bool IsAssetAccessible(std::string_view assetName) const override;
    std::vector<String> FindAssets(std::string_view partialName) const override;
    std::vector<Ref<AssetListingInstance>> FindAssetsWithTags(const std::vector<String>& tagSet) const;

    Ref<IAssetHandle> RequestAssetOfType(const String& assetName, const ReferenceType& type, int priority) override;
    AssetHandles LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>& bundles) override;
    AssetHandles LoadAllAssetsFromBundlesWithTags(const std::vector<String>& tagSet) override;
    void LoadAllPlaceholderAssets() override;
    void ReleaseAssetHandle(const Ref<IAssetHandle>& handle) override;

    Ref<LoadSceneOperation> LoadScene(const String& scene, const LoadSceneParams& loadSceneParams,
                                      int priority = 0) override;
    void UnloadScene(const String& sceneName) override;
    void UnloadSceneDelayed(const String& sceneName) override { m_delayedUnloadScenes.push_back(sceneName); }

    bool IsLoadingInProgress() const;
    bool AreTemporaryResourcesAllocatedQuick() const { return !m_handles.IsEmpty() || IsLoadingInProgress(); }
    bool AreTemporaryResourcesAllocated() const override;
    void InitiateUnloadUnusedAssets() override;
    /// An estimate, in bytes, of what open bundles hold that nothing needs.
    int64_t AssetMemoryGarbageHeuristic() const { return m_assetMemoryGarbageHeuristic; }
    void IncreaseAssetMemoryGarbageHeuristic(int64_t value) override;
    String ToString() const override;

    // For the load operations.

    /// Takes a reference on the bundle and each of its dependencies, and starts the loads that they need.
    void RequestAssetBundle(const Ref<IAssetBundleInstance>& bundle, int priority);
    static void ReleaseAssetBundle(IAssetBundleInstance& bundle);
    void RequestBundleFile(IAssetBundleInstance& bundle, DownloadPriority priority);
    bool IsLoadingResourceOperationsBlocked() const { return m_unloadUnusedAssetsOperation != nullptr; }

private:
    void OnDispose() override { CleanUp(); }
    void CleanUp();
    void Update();
    void UpdateOperations();
    void UnloadUnusedBundles();
    void OnLowMemory();
    void LoadAssetBundleVariantNoDep(const Ref<IAssetBundleInstance>& bundle, int priority);
    /// Updates the operation from now on, and reports its failure.
    template <class T>
    Ref<T> Run(Ref<T> operation);
    void OnFailureImpl(const Ref<OperationException>& exception);
    const Map<String, Ref<AssetListingInstance>>& Assets() const;
    IAssetBundleInstance::List FindBundlesWithTags(const std::vector<String>& tagSet) const;
    AssetHandles LoadAllAssetsFrom(const IAssetBundleInstance::List& bundles);

    Ref<IDownloader> m_downloader;
    String m_dlcLocation;
    Ref<Brask::AssetManifestInstance> m_assetManifestInstance;
    WeakRef<IErrorHandlerService> m_errorHandlerService;
    Subscriptions m_subscriptions;
    Set<Ref<IAssetBundleInstance>> m_loadedAssetBundles;
    std::vector<Ref<IOperation>> m_loadOperations;
    std::vector<String> m_delayedUnloadScenes;
    Set<Ref<IAssetHandle>> m_handles;
    /// Handles into an earlier manifest, which their holders have yet to give back.
    Set<WeakRef<IAssetHandle>> m_retiredHandles;
    Ref<Engine::LoadOperation> m_unloadUnusedAssetsOperation;
    int64_t m_assetMemoryGarbageHeuristic = 0;
};

}  // namespace Brask
