/*
 * Waits for one shader collection from the bundles and warms it up, then succeeds or fails by
 * whether the handle yields a collection.
 */
#include "boot/content/operations/warm_shaders_operation.h"

#include "contracts/boot/i_asset_handle.h"
#include "engine/assets/shader_variant_collection.h"
#include "foundation/operation.h"

namespace Brask {

Ref<WarmShadersOperation> WarmShadersOperation::Create(IAssetBundleManager& assetBundleManager,
                                                       const String& collection) {
    auto operation = Make<WarmShadersOperation>(assetBundleManager, collection);
    const auto handle = operation->m_shaderCollectionAssetHandle;
    // Attached after construction, since the listener is bound to the finished operation. The
    // local handle stays valid even if the callback empties the member.
    handle->AddOnStatusChange(BindStrong(operation.Get(), &WarmShadersOperation::OnStatusChange));
    return operation;
}

WarmShadersOperation::WarmShadersOperation(IAssetBundleManager& assetBundleManager, const String& collection)
    : m_assetBundleManager(&assetBundleManager),
      m_shaderCollectionAssetHandle(assetBundleManager.RequestAsset<Engine::ShaderVariantCollection>(collection)) {}

void WarmShadersOperation::OnStatusChange(const Ref<IAssetHandle>& handle) {
    // Other statuses leave the operation waiting. Error goes on to the null check below, which
    // turns a missing collection into a failure.
    if (handle->Status() != AssetStatus::Loaded && handle->Status() != AssetStatus::Error) return;
    const auto collection = handle->Asset().As<Engine::ShaderVariantCollection>();
    if (!collection) return Failure(OperationErrorCode::FollowUp, "Error loading shader collection");
    if (!collection->IsWarmedUp()) collection->WarmUp();
    Success();
}

void WarmShadersOperation::OnCleanUp() {
    // The member is emptied before the release; if the manager is already gone, the reference is
    // simply dropped.
    const auto handle = std::exchange(m_shaderCollectionAssetHandle, nullptr);
    if (m_assetBundleManager) m_assetBundleManager->ReleaseAssetHandle(handle);
}

}  // namespace Brask
