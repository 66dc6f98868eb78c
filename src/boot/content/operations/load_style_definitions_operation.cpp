/*
 * Requests the tagged assets on construction, then shortens the list of handles on each
 * application update until none is left, which is success. One failed asset ends the whole
 * operation; definitions added before it stay with the style manager.
 */
#include "boot/content/operations/load_style_definitions_operation.h"

#include "contracts/ui/i_style_manager.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {

Ref<LoadStyleDefinitionsOperation> LoadStyleDefinitionsOperation::Create(
    const Ref<IAssetBundleManager>& assetBundleManager, const Ref<IStyleManager>& styleManager,
    const String& assetBundleTag) {
    return Make<LoadStyleDefinitionsOperation>(assetBundleManager, styleManager, assetBundleTag);
}

// `m_assetHandles` is filled through the member `m_assetBundleManager`, since the parameter has
// been moved from by then. The manager must therefore stay declared before the handles.
LoadStyleDefinitionsOperation::LoadStyleDefinitionsOperation(Ref<IAssetBundleManager> assetBundleManager,
                                                             Ref<IStyleManager> styleManager,
                                                             const String& assetBundleTag)
    : m_assetBundleManager(std::move(assetBundleManager)),
      m_styleManager(std::move(styleManager)),
      m_assetHandles(m_assetBundleManager->LoadAllAssetsFromBundlesWithTags({assetBundleTag})) {
    m_subscriptions.Add(IApplicationManager::Instance()->OnUpdate,
                        BindStrong(this, &LoadStyleDefinitionsOperation::TakeLoadedAssets));
}

void LoadStyleDefinitionsOperation::TakeLoadedAssets() {
    for (size_t i = 0; i < m_assetHandles.size();) {
        const Ref<IAssetHandle> handle = m_assetHandles[i];
        const AssetStatus status = handle->Status();
        if (status == AssetStatus::Error) {
            return Failure(OperationErrorCode::FollowUp,
                           "Unable to load style definition: " + handle->AssetName().Str());
        }
        if (status == AssetStatus::Loading) {
            ++i;
            continue;
        }
        if (status == AssetStatus::Loaded) m_styleManager->AddStyleDefinition(handle->Asset(), handle->AssetName());
        // The last handle fills the gap and `i` stays, as the slot now holds one not yet examined:
        // [A, B, C] with A loaded becomes [C, B]. Leaving the list before the release keeps
        // `OnCleanUp` from releasing the handle twice.
        m_assetHandles[i] = m_assetHandles.back();
        m_assetHandles.pop_back();
        m_assetBundleManager->ReleaseAssetHandle(handle);
    }
    // A tag without assets succeeds on the first update.
    if (m_assetHandles.empty()) Success();
}

void LoadStyleDefinitionsOperation::OnCleanUp() {
    for (const auto& handle : std::exchange(m_assetHandles, {})) m_assetBundleManager->ReleaseAssetHandle(handle);
    // Drops the strong reference that the update event holds to this operation.
    m_subscriptions.Clear();
}

}  // namespace Brask
