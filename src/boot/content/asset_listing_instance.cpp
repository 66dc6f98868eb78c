/*
 * Keeps the loading state of one asset, shared by all its handles. An operation moves it from
 * loading to loaded or error, and each change is announced to the subscribers. When the last
 * handle goes, the object is let go but remembered weakly, so that a later request can take it
 * back without loading.
 */
#include "boot/content/asset_listing_instance.h"

#include "boot/content/asset_manifest.h"
#include "boot/content/content_errors.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "foundation/operation.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

AssetListingInstance::AssetListingInstance(String name, AssetMetaData metaData,
                                           Ref<IAssetBundleInstance> bundleInstance)
    : m_name(std::move(name)), m_metaData(std::move(metaData)), m_bundleInstance(std::move(bundleInstance)) {}

void AssetListingInstance::AddOnStatusChange(StatusCallback callback) {
    m_statusDelegate.Add(callback);
    callback(this);
}

void AssetListingInstance::StartLoading(const Ref<IOperation>& operation) {
    m_loadingOperation = operation;
    SetStatus(AssetStatus::Loading);
}

void AssetListingInstance::LoadingError() {
    m_loadingOperation = nullptr;
    SetStatus(AssetStatus::Error);
}

void AssetListingInstance::LoadingFinished(Ref<Object> asset) {
    m_asset = std::move(asset);
    // Cleared before the status is announced, so callbacks no longer reach the finished operation
    // through `UpdatePriority`.
    m_loadingOperation = nullptr;
    // A null asset means not loaded rather than failed; `DecreaseRef` relies on this to reset the
    // listing.
    SetStatus(m_asset ? AssetStatus::Loaded : AssetStatus::NotLoaded);
}

void AssetListingInstance::UpdatePriority(int priority, bool allowPriorityDecrease) {
    if (const auto operation = m_loadingOperation.Lock()) operation->UpdatePriority(priority, allowPriorityDecrease);
}

void AssetListingInstance::DecreaseRef() {
    if (--m_handleCount > 0) return;
    // Has to be noted before the next call clears `m_asset`. With two handles, the first release
    // returns above and the second gets here.
    m_released = m_asset;
    LoadingFinished(nullptr);
}

// Works only from `NotLoaded`, and only while something else still keeps the object alive.
bool AssetListingInstance::Revive() {
    const Ref<Object> asset = m_status == AssetStatus::NotLoaded ? m_released.Lock() : nullptr;
    if (!asset) return false;
    LoadingFinished(asset);
    return true;
}

void AssetListingInstance::PreloadPlaceholder(IAssetBundleManager& manager, const AssetListingInstance& placeholder,
                                              const Ref<IErrorHandlerService>& errorHandlerService) {
    // One request is enough, whether it is still pending or already done.
    if (m_placeholder || m_placeholderHandle) return;
    const auto request = manager.RequestAsset(placeholder.Name());
    // Set before the callback is added, as that may run at once and reset it; the other order
    // would leave a finished request marked as pending.
    m_placeholderHandle = request;
    request->AddOnStatusChange(
        [self = Ref(this), manager = WeakRef(&manager), errorHandlerService](const Ref<IAssetHandle>& handle) {
            if (handle->Status() == AssetStatus::Loading) return;
            const bool isLoaded = handle->Status() == AssetStatus::Loaded;
            // This reference keeps the placeholder alive after its handle is released below.
            if (isLoaded) self->m_placeholder = handle->Asset();
            self->m_placeholderHandle = nullptr;
            manager->ReleaseAssetHandle(handle);
            if (isLoaded) return;
            RaiseDlcError(
                errorHandlerService, OperationErrorCode::FollowUp,
                fmt::format("Failed to Load Place Holder Assets. Asset [{}] failed to load.", handle->AssetName()));
        });
}

void AssetListingInstance::SetStatus(AssetStatus status) {
    // Set before the event is raised, so that callbacks read the new status.
    m_status = status;
    m_statusDelegate.Raise(this);
}

}  // namespace Brask
