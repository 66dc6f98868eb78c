/*
 * Drives a bundle through three stages, one step per `Update`: waiting for the file, waiting for
 * the engine to open it, waiting for the dependencies. The stage is not stored as such but follows
 * from `m_isLoaded` and from whether `m_assetBundleCreateRequest` is set. A file that fails to
 * open leads back to the first stage. Loads that depend on the bundle read its status, so that
 * status is set before the operation ends.
 */
#include "boot/content/operations/load_asset_bundle_operation.h"

#include "boot/content/asset_bundle_manager.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/download/file_tracker.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/boot/i_downloader.h"
#include "engine/assets/asset_bundle.h"
#include "foundation/operation.h"

namespace Brask {
namespace {

// States outside the named ones share the last text, where the HTTP status is the detail that
// tells them apart.
String DownloadFailureText(const IFileTracker& file) {
    switch (file.DownloadStatus().State) {
        case DownloadState::DiskSpaceError:
            return fmt::format("Failed to load Asset Bundle: {}. Insufficent disk space.", file.FileName());
        case DownloadState::NetworkError:
        case DownloadState::TimedOut:
            return fmt::format("Failed to load Asset Bundle: {}. Error downloading.", file.FileName());
        default:
            return fmt::format("Error loading Asset Bundle {}. Failed to download Asset Bundle: {}", file.FileName(),
                               file.DownloadStatus().HttpErrorStatus);
    }
}

}  // namespace

Ref<LoadAssetBundleOperation> LoadAssetBundleOperation::Create(AssetBundleManager& manager,
                                                               Ref<IAssetBundleInstance> bundleInstance, int priority) {
    return Make<LoadAssetBundleOperation>(manager, std::move(bundleInstance), priority);
}

LoadAssetBundleOperation::LoadAssetBundleOperation(AssetBundleManager& manager,
                                                   Ref<IAssetBundleInstance> bundleInstance, int priority)
    : m_assetBundleManager(&manager), m_bundle(std::move(bundleInstance)), m_priority(priority) {
    // The bundle shows as loading and knows its operation before the file is requested, so code
    // reached through that request finds it in this state.
    m_bundle->SetStatus(AssetStatus::Loading);
    m_bundle->SetLoadingOperation(this);
    RequestFile();
}

// With `ExcludeLoaded`, a loaded dependency a and a failed b give "b: Error; ". If all of them are
// loaded the text is empty, which differs from having no dependencies.
String LoadAssetBundleOperation::DependenciesStatusString(const IAssetBundleInstance& bundle,
                                                          StatusStringConfig config) {
    const auto dependencies = bundle.AllDependencies();
    if (dependencies.empty()) return "No dependencies";
    String text = "";
    for (const auto& each : dependencies) {
        if (config == StatusStringConfig::ExcludeLoaded && each->Status() == AssetStatus::Loaded) continue;
        text += fmt::format("{}: {}; ", each->File()->FileName(), EnumName(each->Status()));
    }
    return text;
}

// Returns true while further updates are needed. An opening that finishes in this call has its
// dependencies looked at in the next one.
bool LoadAssetBundleOperation::Update() {
    if (IsFinished()) return false;
    if (m_isLoaded) {
        WaitForDependencies();
    } else if (!m_assetBundleCreateRequest) {
        WaitForFile();
    } else if (m_assetBundleCreateRequest->IsDone()) {
        // The request is cleared before its result is handled. After a damaged file the next
        // update thus returns to `WaitForFile`, and `OnCleanUp` does not close a bundle that was
        // already handed over.
        const auto opened = std::exchange(m_assetBundleCreateRequest, nullptr)->Result();
        m_isLoaded = opened != nullptr;
        m_isLoaded ? m_bundle->OnAssetBundleLoaded(opened) : OnFileDamaged();
    }
    return !IsFinished();
}

// A lower priority counts only when allowed: at 5, a call with 3 changes nothing unless
// `allowPriorityDecrease` is set. The download is not affected, as `RequestFile` uses the normal
// priority regardless.
void LoadAssetBundleOperation::UpdatePriority(int priority, bool allowPriorityDecrease) {
    if (priority < m_priority && !allowPriorityDecrease) return;
    m_priority = priority;
    if (m_assetBundleCreateRequest) m_assetBundleCreateRequest->Priority = priority;
}

void LoadAssetBundleOperation::RequestFile() {
    m_assetBundleManager->RequestBundleFile(*m_bundle, DownloadPriority::Normal);
}

void LoadAssetBundleOperation::WaitForFile() {
    const auto file = m_bundle->File();
    if (file->Status() == FileStatus::Downloaded) {
        // The variant's checksum goes along only while checks are switched on; otherwise 0 is
        // passed. `OnFileDamaged` asks for such checks before it fetches a file again.
        const uint32_t crc = BundleUtility::ShouldPerformCrcCheck() ? m_bundle->Variant().Crc : 0;
        m_assetBundleCreateRequest = Engine::AssetBundle::LoadFromFileAsync(file->LocalPath(), crc);
        m_assetBundleCreateRequest->Priority = m_priority;
    } else if (file->Status() == FileStatus::DownloadFailed) {
        OnDownloadFailed();
    } else if (file->Status() == FileStatus::NotDownloaded) {
        RequestFile();  // Somebody else who wanted the file has cancelled its download.
    }
}

void LoadAssetBundleOperation::OnDownloadFailed() {
    // Set for a silent cancellation too, because waiting loads look at the bundle and not at this
    // operation. `LoadSceneOperation` then reads the download state to tell the two cases apart.
    m_bundle->SetStatus(AssetStatus::Error);
    if (m_bundle->File()->DownloadStatus().State == DownloadState::CancelledSilent) return Cancel();
    Failure(OperationErrorCode::Network, DownloadFailureText(*m_bundle->File()));
}

void LoadAssetBundleOperation::OnFileDamaged() {
    BundleUtility::PerformCrcChecksForDefaultInterval();
    m_bundle->File()->Delete();
    // The count rises before the comparison: damaged files 1, 2 and 3 are requested again and the
    // fourth ends the operation. That last file has been deleted as well, so a later load does not
    // meet it on the disk.
    if (++m_retryCount <= MAXIMUM_RETRY_COUNT) return RequestFile();

    m_bundle->SetStatus(AssetStatus::Error);
    Failure(
        OperationErrorCode::AssetDbCorrupted,
        String("Error loading Asset Bundle. File exists on disk but failed to load ") + m_bundle->File()->FileName());
}

void LoadAssetBundleOperation::WaitForDependencies() {
    const AssetStatus status = m_bundle->CalcDependenciesStatus();
    if (status == AssetStatus::Loading) return;
    if (status == AssetStatus::Loaded) {
        // Only now does the bundle count as loaded, although its own file has been open since an
        // earlier update. Whoever sees this status can rely on the dependencies too.
        m_bundle->SetStatus(status);
        return Success();
    }
    // The loads that wait for this bundle must see the error, and give their references back themselves.
    m_bundle->Unload(true);
    m_bundle->SetStatus(AssetStatus::Error);
    // The cause lies in a dependency, hence the follow-up code and a list of those that are not
    // loaded.
    Failure(OperationErrorCode::FollowUp,
            fmt::format("Error loading Asset Bundle {} because loading of its dependencies failed.  "
                        "Status of dependencies: {}",
                        m_bundle->File()->FileName(),
                        DependenciesStatusString(*m_bundle, StatusStringConfig::ExcludeLoaded)));
}

void LoadAssetBundleOperation::OnCleanUp() {
    // Cancelled while the file was being opened: nobody is left to close it.
    const auto request = std::exchange(m_assetBundleCreateRequest, nullptr);
    if (!request) return;
    // The request stores this closure in `Completed`, so a strong reference inside it would form a
    // cycle and keep the request alive.
    const Action close = [request = WeakRef(request)] {
        if (request && request->Result()) request->Result()->Unload();
    };
    // A finished request is closed at once instead of relying on an event that may have fired
    // already.
    request->IsDone() ? close() : request->Completed.Add(close);
}

}  // namespace Brask
