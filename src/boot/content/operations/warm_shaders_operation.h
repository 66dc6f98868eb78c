#pragma once

#include "boot/content/dlc_operation.h"
#include "contracts/boot/i_asset_bundle_manager.h"

namespace Brask {

/// Loads a shader collection from the bundles and has its programs built.
class WarmShadersOperation final : public DlcOperation<WarmShadersOperation> {
public:
    static Ref<WarmShadersOperation> Create(IAssetBundleManager& assetBundleManager, const String& collection);
    WarmShadersOperation(IAssetBundleManager& assetBundleManager, const String& collection);

private:
    void OnStatusChange(const Ref<IAssetHandle>& handle);
    void OnCleanUp() override;

    WeakRef<IAssetBundleManager> m_assetBundleManager;
    Ref<IAssetHandle> m_shaderCollectionAssetHandle;
};

}  // namespace Brask
