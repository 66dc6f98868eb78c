/*
 * Takes an asset through two waits, first for its bundle and then for the engine's request inside
 * that bundle; whether `m_assetBundleRequest` is set tells which one is on. The listing learns of
 * success or error before the operation ends, so handlers find it settled. The bundle requested in
 * `Create` is given back in `OnCleanUp`.
 */
#include "boot/content/operations/load_asset_operation.h"

#include "boot/content/asset_bundle_manager.h"
#include "boot/content/operations/bundle_failure.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/fields.h"
#include "engine/assets/asset_bundle.h"
#include "foundation/operation.h"

namespace Brask {

Ref<LoadAssetOperation> LoadAssetOperation::Create(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                                                   const ReferenceType& type, int priority) {
    auto operation = Make<LoadAssetOperation>(manager, listing, type, priority);
    listing->StartLoading(operation);
    manager.RequestAssetBundle(listing->BundleInstance(), priority);
    // Lets an asset whose bundle is already loaded start its request at once. If the bundle stands
    // at `Error`, the operation returned has already failed.
    operation->Update();
    return operation;
}

LoadAssetOperation::LoadAssetOperation(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                                       const ReferenceType& type, int priority)
    : m_assetBundleManager(&manager), m_assetListingInstance(std::move(listing)), m_type(type), m_priority(priority) {}

// While the manager blocks resource operations no stage advances, but the result stays true so
// that updates continue.
bool LoadAssetOperation::Update() {
    if (!IsFinished() && !m_assetBundleManager->IsLoadingResourceOperationsBlocked()) {
        m_assetBundleRequest ? WaitForAssetItself() : WaitForAssetBundle();
    }
    return !IsFinished();
}

void LoadAssetOperation::UpdatePriority(int priority, bool allowPriorityDecrease) {
    if (priority > m_priority || allowPriorityDecrease) m_priority = priority;
    if (m_assetBundleRequest) m_assetBundleRequest->Priority = m_priority;
    // Other loads may share the bundle, so it is never asked to go lower: a permitted drop from 5
    // to 2 reaches this asset's own request only.
    m_assetListingInstance->BundleInstance()->UpdatePriority(priority, false);
}

void LoadAssetOperation::WaitForAssetBundle() {
    const auto& bundle = m_assetListingInstance->BundleInstance();
    if (bundle->Status() == AssetStatus::Error) return Fail(BundleFailureReason(*bundle));
    if (bundle->Status() != AssetStatus::Loaded) return;
    m_assetBundleRequest = bundle->AssetBundle()->LoadAssetAsync(m_assetListingInstance->Name(), m_type);
    m_assetBundleRequest->Priority = m_priority;
}

void LoadAssetOperation::WaitForAssetItself() {
    if (!m_assetBundleRequest->IsDone()) return;
    // A request can be done and still hold null, which counts as a failure.
    if (const auto asset = m_assetBundleRequest->Result()) {
        m_assetListingInstance->LoadingFinished(asset);
        return Success();
    }
    Fail(fmt::format(" Asset Bundle [{}] loaded, but the asset was null.",
                     m_assetListingInstance->BundleInstance()->File()->FileName()));
}

void LoadAssetOperation::Fail(std::string_view reason) {
    m_assetListingInstance->LoadingError();
    Failure(OperationErrorCode::FollowUp,
            fmt::format("Failed to load Asset: {}. {}", m_assetListingInstance->Name(), reason));
}

void LoadAssetOperation::OnCleanUp() {
    m_assetBundleRequest = nullptr;
    // A static call, so the release does not depend on the manager held by weak reference.
    AssetBundleManager::ReleaseAssetBundle(*m_assetListingInstance->BundleInstance());
}

}  // namespace Brask
