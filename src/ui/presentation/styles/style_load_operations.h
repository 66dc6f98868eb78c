#pragma once

#include "boot/content/i_asset_bundle_manager.h"
#include "foundation/operation.h"

// Both operations start as they are made and keep themselves alive until they end.

namespace Brask {

class IStyleManager;
class StyleSheet;

/// Hands the assets of the bundles with a tag to the style manager, as they arrive.
class LoadStyleDefinitionsOperation final : public Operation<LoadStyleDefinitionsOperation> {
public:
    static Ref<LoadStyleDefinitionsOperation> Create(const Ref<IAssetBundleManager>& assetBundleManager,
                                                     const Ref<IStyleManager>& styleManager,
                                                     const String& assetBundleTag);

    LoadStyleDefinitionsOperation(Ref<IAssetBundleManager> assetBundleManager, Ref<IStyleManager> styleManager,
                                  const String& assetBundleTag);

private:
    void TakeLoadedAssets();
    void OnCleanUp() override;

    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<IStyleManager> m_styleManager;
    AssetHandles m_assetHandles;
    Subscriptions m_subscriptions;
};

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
