#pragma once

#include "contracts/boot/i_asset_bundle_manager.h"
#include "foundation/operation.h"

// The operation starts as it is made and keeps itself alive until it ends.

namespace Brask {

class IStyleManager;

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

}  // namespace Brask
