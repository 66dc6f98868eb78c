/*
 * Waits for a bundle, finds the scene's document in it and has the engine load that document; a
 * set `m_sceneOperation` marks the second wait. Unlike the asset load, `Create` does not update
 * the operation, so its first stage runs only when somebody calls `Update`. Success, failure and a
 * declined download are each passed to the listing before the operation ends.
 */
#include "boot/content/operations/load_scene_operation.h"

#include "boot/content/asset_bundle_manager.h"
#include "boot/content/asset_listing_instance.h"
#include "boot/content/operations/bundle_failure.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/boot/i_downloader.h"
#include "core/clock.h"
#include "core/engine_log.h"
#include "engine/assets/asset_bundle.h"
#include "engine/scene/scene_document.h"
#include "foundation/operation.h"

namespace Brask {

Ref<LoadSceneOperation> LoadSceneOperation::Create(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                                                   const LoadSceneParams& loadSceneParams, int priority) {
    auto operation = Make<LoadSceneOperation>(manager, listing, loadSceneParams, priority);
    listing->StartLoading(operation);
    manager.RequestAssetBundle(listing->BundleInstance(), priority);
    return operation;
}

LoadSceneOperation::LoadSceneOperation(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                                       const LoadSceneParams& loadSceneParams, int priority)
    : m_assetBundleManager(&manager),
      m_assetListingInstance(std::move(listing)),
      m_loadSceneParams(loadSceneParams),
      m_priority(priority),
      m_startedAt(Clock::Monotonic()) {}

// The engine's operation may not exist yet, so the wish is also stored for `StartSceneLoad` to
// read.
void LoadSceneOperation::SetAllowSceneActivation(bool allow) {
    m_activateScene = allow;
    if (m_sceneOperation) m_sceneOperation->AllowActivation = allow;
}

// The clock counts in seconds: a start at 10.0 and an end at 12.5 give 2500. Until an end is
// recorded, the present moment stands in for it.
int64_t LoadSceneOperation::TimeInOperation() const {
    return static_cast<int64_t>((m_endedAt.value_or(Clock::Monotonic()) - m_startedAt) * 1000);
}

bool LoadSceneOperation::Update() {
    if (!IsFinished() && !m_assetBundleManager->IsLoadingResourceOperationsBlocked()) {
        m_sceneOperation ? WaitForScene() : WaitForBundle();
    }
    return !IsFinished();
}

void LoadSceneOperation::WaitForBundle() {
    const auto& bundle = m_assetListingInstance->BundleInstance();
    if (bundle->Status() == AssetStatus::Loaded) return StartSceneLoad();
    if (bundle->Status() != AssetStatus::Error) return;
    // A declined download leaves the bundle at `Error` just as a real failure does, and only the
    // download state separates them. The listing still has to be told, or it would go on waiting
    // for this operation.
    if (bundle->File()->DownloadStatus().State != DownloadState::CancelledSilent) {
        return Fail(BundleFailureReason(*bundle));
    }
    m_assetListingInstance->LoadingError();
    Cancel();
}

void LoadSceneOperation::StartSceneLoad() {
    const String& name = m_assetListingInstance->Name();
    std::optional<Engine::SceneDocument> document;
    // An exception from the lookup is logged and leaves `document` empty, so it ends in the same
    // failure as an absent scene.
    CatchAndLog(name, [&] { document = m_assetListingInstance->BundleInstance()->AssetBundle()->FindScene(name); });
    if (!document) return Fail("Its bundle holds no such scene.");

    m_sceneOperation = Engine::Scenes::LoadAsync(std::move(*document), m_loadSceneParams.LoadSceneMode);
    m_sceneOperation->Priority = m_priority;
    // Either source is enough: with the parameter false, a `SetAllowSceneActivation(true)` made
    // while the bundle was loading still lets the scene appear.
    m_sceneOperation->AllowActivation = m_loadSceneParams.AllowSceneActivation || m_activateScene;
}

void LoadSceneOperation::WaitForScene() {
    if (!m_sceneOperation->IsDone()) return;
    if (!m_sceneOperation->Succeeded()) return Fail(m_sceneOperation->ErrorMessage());
    // There is no asset object to hand over for a scene, so null goes with the finished state.
    m_assetListingInstance->LoadingFinished(nullptr);
    // Taken before `Success`, so that its handlers read a fixed duration.
    m_endedAt = Clock::Monotonic();
    Success();
}

void LoadSceneOperation::Fail(std::string_view reason) {
    m_assetListingInstance->LoadingError();
    Failure(OperationErrorCode::FollowUp,
            fmt::format("Failed to load scene: {}. {}", m_assetListingInstance->Name(), reason));
}

void LoadSceneOperation::OnCleanUp() {
    AssetBundleManager::ReleaseAssetBundle(*m_assetListingInstance->BundleInstance());
}

}  // namespace Brask
