#pragma once

#include "contracts/boot/i_asset_handle.h"
#include "engine/assets/asset_bundle.h"

namespace Brask {

class AssetManifestInstance;
class IApplicationManager;
class IAssetBundleInstance;
class IDownloader;
class IErrorHandlerService;
class LoadSceneOperation;
struct LoadSceneParams;
enum class DownloadPriority : int32_t;

using AssetHandles = std::vector<Ref<IAssetHandle>>;

/// Loads assets and scenes out of the content bundles by name, downloading the bundles where needed. A higher priority
/// loads first. Main thread only.
class IAssetBundleManager : public virtual Object {
public:
    virtual void Initialize(const Ref<IApplicationManager>& application, const Ref<IDownloader>& downloader,
                            const String& dlcLocation, const Ref<Brask::AssetManifestInstance>& assetManifestInstance,
                            const Ref<IErrorHandlerService>& errorHandlerService) = 0;
    virtual Ref<Brask::AssetManifestInstance> AssetManifestInstance() const = 0;

    /// Gives the bundles that carry one of the tags; their dependencies are downloaded too.
    virtual std::vector<Ref<IAssetBundleInstance>> DownloadBundlesWithTags(const std::vector<String>& tagSet,
                                                                           DownloadPriority priority) = 0;

    /// Whether the manifest lists it.
    virtual bool IsAssetAccessible(std::string_view assetName) const = 0;
    /// The listed names that begin with the text.
    virtual std::vector<String> FindAssets(std::string_view partialName) const = 0;

    /// A name that the manifest lacks is reported to the error handler, and gives a handle in the status `Error`.
    template <class T = Object>
    Ref<IAssetHandle> RequestAsset(const String& assetName, int priority = 0) {
        return RequestAssetOfType(assetName, Engine::AssetTypeOf<T>(), priority);
    }
    virtual Ref<IAssetHandle> RequestAssetOfType(const String& assetName, const ReferenceType& type, int priority) = 0;
    virtual AssetHandles LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>& bundles) = 0;
    virtual AssetHandles LoadAllAssetsFromBundlesWithTags(const std::vector<String>& tagSet) = 0;
    virtual void LoadAllPlaceholderAssets() = 0;
    /// May be called from the handle's own callback.
    virtual void ReleaseAssetHandle(const Ref<IAssetHandle>& handle) = 0;

    /// Reports a scene that the manifest lacks, and throws.
    virtual Ref<LoadSceneOperation> LoadScene(const String& scene, const LoadSceneParams& loadSceneParams,
                                              int priority = 0) = 0;
    virtual void UnloadScene(const String& sceneName) = 0;
    /// In the next frame.
    virtual void UnloadSceneDelayed(const String& sceneName) = 0;

    virtual bool AreTemporaryResourcesAllocated() const = 0;
    /// Frees unused assets in the next frame in which nothing is loading or held.
    virtual void InitiateUnloadUnusedAssets() = 0;
};

}  // namespace Brask
