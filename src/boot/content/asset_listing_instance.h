#pragma once

#include "boot/content/asset_bundle_instance.h"

namespace Brask {

class IAssetBundleManager;
class IErrorHandlerService;

/// One named asset at run time. It keeps the loaded object for as long as a handle refers to it, and takes it back
/// without a load while something else still holds it, such as the image that shows a sprite.
class AssetListingInstance final : public Object {
public:
    using StatusCallback = Delegate<void(const Ref<AssetListingInstance>&)>;

    AssetListingInstance(String name, AssetMetaData metaData, Ref<IAssetBundleInstance> bundleInstance);

    const String& Name() const { return m_name; }
    const AssetMetaData& MetaData() const { return m_metaData; }
    const String& PlaceholderName() const { return m_metaData.Placeholder; }
    const Ref<IAssetBundleInstance>& BundleInstance() const { return m_bundleInstance; }
    AssetStatus Status() const { return m_status; }
    const Ref<Object>& Asset() const { return m_asset; }
    const Ref<Object>& Placeholder() const { return m_placeholder; }

    /// The callback is called at once, and then whenever the status is set.
    void AddOnStatusChange(StatusCallback callback);
    void RemoveOnStatusChange(const StatusCallback& callback) { m_statusDelegate.Remove(callback); }

    void StartLoading(const Ref<IOperation>& operation);
    void LoadingError();
    /// Without an asset, the listing goes back to `NotLoaded`.
    void LoadingFinished(Ref<Object> asset);
    void UpdatePriority(int priority, bool allowPriorityDecrease);

    void IncreaseRef() { ++m_handleCount; }
    void DecreaseRef();
    /// Loaded again at once with the object that the last handle let go of, if that still lives; whether it was.
    bool Revive();

    /// Loads the other asset once, and keeps it for good.
    void PreloadPlaceholder(IAssetBundleManager& manager, const AssetListingInstance& placeholder,
                            const Ref<IErrorHandlerService>& errorHandlerService);

private:
    void SetStatus(AssetStatus status);

    String m_name;
    AssetMetaData m_metaData;
    Ref<IAssetBundleInstance> m_bundleInstance;
    WeakRef<IOperation> m_loadingOperation;
    AssetStatus m_status = AssetStatus::NotLoaded;
    Ref<Object> m_asset;
    WeakRef<Object> m_released;
    Ref<Object> m_placeholder;
    WeakRef<IAssetHandle> m_placeholderHandle;
    Event<const Ref<AssetListingInstance>&> m_statusDelegate;
    int m_handleCount = 0;
};

}  // namespace Brask
