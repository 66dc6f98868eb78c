#pragma once

#include "boot/content/asset_bundle_instance.h"
#include "boot/content/dlc_operation.h"
#include "engine/assets/load_operation.h"

namespace Brask {

class AssetBundleManager;

/// Gets one bundle onto the disk and opens it, then waits for its dependencies. A file that does not open is deleted
/// and downloaded again. The manager updates it.
class LoadAssetBundleOperation final : public DlcOperation<LoadAssetBundleOperation> {
public:
    static constexpr int MAXIMUM_RETRY_COUNT = 3;
    enum class StatusStringConfig { IncludeAllDependencies, ExcludeLoaded };

    static Ref<LoadAssetBundleOperation> Create(AssetBundleManager& manager, Ref<IAssetBundleInstance> bundleInstance,
                                                int priority);
    LoadAssetBundleOperation(AssetBundleManager& manager, Ref<IAssetBundleInstance> bundleInstance, int priority);

    static String DependenciesStatusString(const IAssetBundleInstance& bundle, StatusStringConfig config);
    const Ref<IAssetBundleInstance>& BundleInstance() const { return m_bundle; }

    bool Update() override;
    void UpdatePriority(int priority, bool allowPriorityDecrease) override;

private:
    void RequestFile();
    void WaitForFile();
    void OnDownloadFailed();
    void OnFileDamaged();
    void WaitForDependencies();
    void OnCleanUp() override;

    WeakRef<AssetBundleManager> m_assetBundleManager;
    Ref<IAssetBundleInstance> m_bundle;
    Ref<Engine::LoadRequest<Engine::AssetBundle>> m_assetBundleCreateRequest;
    bool m_isLoaded = false;
    int m_retryCount = 0;
    int m_priority;
};

}  // namespace Brask
