/*
 * Gives each request a handle of its own, which holds one reference on the shared listing and
 * passes the listing's status changes on to its holder. The reference lasts from construction
 * until `ReleaseAssetHandle`, which must run once per handle.
 */
#include "boot/content/asset_handles.h"

#include "boot/content/asset_listing_instance.h"
#include "core/engine_log.h"

namespace Brask {
namespace {

/// A counted view of one listing.
class AssetHandle final : public IAssetHandle {
public:
    explicit AssetHandle(Ref<AssetListingInstance> listing) : m_listing(std::move(listing)) {
        // The listing calls back at once, before a holder can have registered, so this first call
        // reaches nobody.
        m_listing->AddOnStatusChange(Bind(this, &AssetHandle::OnListingChanged));
        m_listing->IncreaseRef();
    }

    const String& AssetName() const override { return m_listing->Name(); }
    Ref<Object> Asset() const override { return m_listing->Asset(); }
    Ref<Object> Placeholder() const override { return m_listing->Placeholder(); }
    AssetStatus Status() const override { return m_listing->Status(); }
    void UpdatePriority(int priority, bool allowPriorityDecrease) override {
        m_listing->UpdatePriority(priority, allowPriorityDecrease);
    }
    // The new callback hears the present status immediately, so a holder that registers after
    // loading has ended misses nothing.
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override {
        m_onStatusChange.Add(callback);
        callback(this);
    }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate& callback) override {
        m_onStatusChange.Remove(callback);
    }

    void CleanUp() {
        // Must precede `DecreaseRef`: dropping the last reference changes the listing's status,
        // which this ended handle should not pass on.
        m_listing->RemoveOnStatusChange(Bind(this, &AssetHandle::OnListingChanged));
        m_onStatusChange.Clear();
        m_listing->DecreaseRef();
    }

private:
    void OnListingChanged(const Ref<AssetListingInstance>&) {
        // One holder's error must not keep the news from the others.
        CatchAndLog(AssetName(), [&] { m_onStatusChange.Raise(this); });
    }

    Ref<AssetListingInstance> m_listing;
    Event<const Ref<IAssetHandle>&> m_onStatusChange;
};

}  // namespace

Ref<IAssetHandle> AssetHandleFactory::CreateAssetHandle(const Ref<AssetListingInstance>& listing) {
    return Make<AssetHandle>(listing);
}

void AssetHandleFactory::ReleaseAssetHandle(const Ref<IAssetHandle>& handle) {
    handle.CastTo<AssetHandle>()->CleanUp();
}

}  // namespace Brask
