/*
 * Loads a list of style sheets as one operation that succeeds when the last has arrived and fails
 * with the first error. `Create` requests the assets and subscribes to each handle; the handles'
 * reports then drive the operation to its end, and the clean-up gives the handles back.
 */
#include "ui/presentation/styles/style_load_operations.h"

#include "ui/presentation/styles/style_assets.h"

namespace Brask {

Ref<LoadStylesheetsOperation> LoadStylesheetsOperation::Create(const Ref<IAssetBundleManager>& assetBundleManager,
                                                               const std::vector<String>& assetNames) {
    // The full count is set before the first request, so that a sheet that reports at once cannot
    // be taken for the last.
    auto operation = Make<LoadStylesheetsOperation>(assetBundleManager, assetNames.size());
    for (const String& name : assetNames) {
        // A handle may report an error while it is being subscribed to; the remaining sheets are
        // then not requested.
        if (operation->IsFinished()) break;
        auto handle = assetBundleManager->RequestAsset<StyleSheet>(name);
        // Stored before subscribing, so that a clean-up set off by an immediate report finds this
        // handle too.
        operation->m_assetHandles.push_back(handle);
        handle->AddOnStatusChange(BindStrong(operation.Get(), &LoadStylesheetsOperation::OnStatusChanged));
    }
    // With no handles there is no report that could end the operation.
    if (assetNames.empty()) operation->Success();
    return operation;
}

LoadStylesheetsOperation::LoadStylesheetsOperation(Ref<IAssetBundleManager> assetBundleManager, size_t sheetCount)
    : m_assetBundleManager(std::move(assetBundleManager)), m_sheetCount(sheetCount) {
    KeepUnhandledFailure();
}

void LoadStylesheetsOperation::OnStatusChanged(const Ref<IAssetHandle>& handle) {
    if (IsFinished()) return;
    if (handle->Status() == AssetStatus::Error) {
        Failure(OperationErrorCode::FollowUp, "Unable to load style sheet: " + handle->AssetName().Str());
    } else if (handle->Status() == AssetStatus::Loaded) {
        LoadedAssets.push_back(handle->Asset().As<StyleSheet>());
        // Unsubscribes so that a further report of this handle does not count its sheet twice.
        handle->RemoveOnStatusChange(BindStrong(this, &LoadStylesheetsOperation::OnStatusChanged));
        if (LoadedAssets.size() == m_sheetCount) Success();
    }
}

void LoadStylesheetsOperation::OnCleanUp() {
    // The list is emptied before the first release, so a handle cannot be released twice.
    for (const auto& handle : std::exchange(m_assetHandles, {})) m_assetBundleManager->ReleaseAssetHandle(handle);
}

}  // namespace Brask
