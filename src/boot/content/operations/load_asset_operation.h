#pragma once

#include "boot/content/asset_listing_instance.h"
#include "boot/content/dlc_operation.h"
#include "engine/assets/load_operation.h"

namespace Brask {

class AssetBundleManager;

/// Loads one asset into its listing, holding its bundle and that bundle's dependencies until it ends. The manager
/// updates it.
class LoadAssetOperation final : public DlcOperation<LoadAssetOperation> {
public:
    static Ref<LoadAssetOperation> Create(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                                          const ReferenceType& type, int priority);
    LoadAssetOperation(AssetBundleManager& manager, Ref<AssetListingInstance> listing, const ReferenceType& type,
                       int priority);

    bool Update() override;
    void UpdatePriority(int priority, bool allowPriorityDecrease) override;

private:
    void WaitForAssetBundle();
    void WaitForAssetItself();
    void Fail(std::string_view reason);
    void OnCleanUp() override;

    WeakRef<AssetBundleManager> m_assetBundleManager;
    Ref<AssetListingInstance> m_assetListingInstance;
    ReferenceType m_type;
    Ref<Engine::AssetRequest> m_assetBundleRequest;
    int m_priority;
};

}  // namespace Brask
