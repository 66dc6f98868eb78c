#pragma once

#include "contracts/boot/i_asset_bundle_manager.h"

namespace Brask {

/// Requests an asset for someone who needs no handle. `done` is called once, perhaps inside this call: with the asset,
/// or with null when it failed to load or is no `T`. The handle has been released by then.
template <class T>
void FetchAsset(IAssetBundleManager& manager, const String& assetName, Delegate<void(const Ref<T>&)> done) {
    auto onStatusChange = [manager = WeakRef(&manager), done](Ref<IAssetHandle> handle) {
        const AssetStatus status = handle->Status();
        if (status != AssetStatus::Loaded && status != AssetStatus::Error) return;
        const Ref<T> asset = status == AssetStatus::Loaded ? handle->Asset().As<T>() : nullptr;
        if (manager) manager->ReleaseAssetHandle(handle);
        done(asset);
    };
    manager.RequestAsset<T>(assetName, 0)->AddOnStatusChange(onStatusChange);
}

}  // namespace Brask
