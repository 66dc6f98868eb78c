#pragma once

#include "contracts/boot/i_asset_bundle_manager.h"
#include "foundation/operation.h"

// The operation starts as it is made and keeps itself alive until it ends.

namespace Brask {

class StyleSheet;

/// Loads style sheets by name. A failure that comes before its handler is kept for it.
class LoadStylesheetsOperation final : public Operation<LoadStylesheetsOperation> {
public:
    static Ref<LoadStylesheetsOperation> Create(const Ref<IAssetBundleManager>& assetBundleManager,
                                                const std::vector<String>& assetNames);

    LoadStylesheetsOperation(Ref<IAssetBundleManager> assetBundleManager, size_t sheetCount);

    /// In order of arrival; null for an asset that is no sheet.
    std::vector<Ref<StyleSheet>> LoadedAssets;

private:
    void OnStatusChanged(const Ref<IAssetHandle>& handle);
    void OnCleanUp() override;

    Ref<IAssetBundleManager> m_assetBundleManager;
    AssetHandles m_assetHandles;
    size_t m_sheetCount;
};

}  // namespace Brask
