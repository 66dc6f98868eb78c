/*
 * Fetches content to the disk without loading it, in two ways: loose audio and video files through
 * trackers made here, and tagged bundles through the bundle manager. `Create` issues the requests
 * and starts the polling, and `Poll` then compares file states until the outcome is known. One
 * failed file cancels the other downloads of its operation and fails it. They differ in the
 * treatment of a missing file, which only the bundle operation requests again.
 */
#include "boot/content/operations/request_content_operations.h"

#include "boot/content/asset_manifest.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/download/download.h"
#include "boot/content/download/file_tracker.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_downloader.h"
#include "core/engine_log.h"
#include "foundation/operation.h"

namespace Brask {
namespace {

/// Deletes a stored file that is not the listed one.
Ref<FileTracker> Track(std::string_view folder, const LooseFileListing& listing) {
    auto file = Make<FileTracker>(DlcUtility::LocalFilePath(folder, listing.AssetName), listing.AssetName, listing.Size,
                                  listing.Hash);
    // The digest is computed only for a file that is present. Once deleted, the file is fetched
    // anew by `Start`.
    if (file->Status() == FileStatus::Downloaded && !file->HasExpectedDigest()) file->Delete();
    return file;
}

}  // namespace

// Works in two passes, so that the stored files are all checked before the first download begins.
// An exception during a check can then end the operation with no download to cancel.
void RequestLooseFilesOperation::Start(IDownloader& downloader, const String& dlcLocation, std::string_view folder,
                                       const std::vector<LooseFileListing>& listings) {
    for (const auto& listing : listings) {
        // The result is true when nothing was thrown, and the loop moves on to the next listing.
        if (CatchAndLog(listing.AssetName, [&] { m_files.push_back(Track(folder, listing)); })) continue;
        m_files.clear();
        return Failure(
            OperationErrorCode::FileRead,
            fmt::format("Checking MD5 of an {} asset has generated an exception {}", m_kind, listing.AssetName));
    }
    for (const auto& file : m_files) {
        if (file->Status() == FileStatus::Downloaded) continue;
        file->Download(downloader, dlcLocation + folder + "/", DownloadPriority::Normal);
    }
    // Success is left to `Poll` even if nothing had to be downloaded; an empty list counts as
    // complete there.
    StartPolling();
}

void RequestLooseFilesOperation::CancelAllDownloads() {
    for (const auto& file : m_files) file->CancelDownload();
}

void RequestLooseFilesOperation::Poll() {
    bool isComplete = true;
    // An unfinished file does not stop the loop, because a later one may have failed: with the
    // first still downloading and the second failed, the operation fails in this very poll.
    for (const auto& file : m_files) {
        if (file->Status() == FileStatus::DownloadFailed) {
            // Set ahead of the cancelling and the failure, so that code reached through either
            // already sees it.
            m_downloadFailed = true;
            CancelAllDownloads();
            return Failure(
                OperationErrorCode::Network,
                fmt::format("Requesting {} Asset failed: Failed to download file: {}", m_kind, file->FileName()));
        }
        isComplete = isComplete && file->Status() == FileStatus::Downloaded;
    }
    if (isComplete) Success();
}

Ref<RequestAudioAssetsOperation> RequestAudioAssetsOperation::Create(IDownloader& downloader, const String& dlcLocation,
                                                                     const AssetManifestInstance& manifestInstance) {
    // A copy, because the manifest is const and its own order must not change.
    auto listings = manifestInstance.AudioAssets;
    // Puts the largest files first: sizes 10, 30, 20 are requested as 30, 20, 10. Files of equal
    // size keep the manifest's order.
    StableSort(listings, [](const auto& left, const auto& right) { return Compare(right.Size, left.Size); });
    auto operation = Make<RequestAudioAssetsOperation>();
    operation->Start(downloader, dlcLocation, DlcConstants::AudioFolder, listings);
    return operation;
}

Ref<RequestVideoAssetsOperation> RequestVideoAssetsOperation::Create(IDownloader& downloader, const String& dlcLocation,
                                                                     const AssetManifestInstance& manifestInstance) {
    auto operation = Make<RequestVideoAssetsOperation>();
    // Videos are requested in the order of the manifest.
    operation->Start(downloader, dlcLocation, DlcConstants::VideoFolder, manifestInstance.VideoAssets);
    return operation;
}

Ref<RequestTaggedDlcBundlesOperation> RequestTaggedDlcBundlesOperation::Create(IAssetBundleManager& bundleManager,
                                                                               std::vector<String> tags,
                                                                               DownloadPriority priority) {
    auto operation = Make<RequestTaggedDlcBundlesOperation>(bundleManager, std::move(tags), priority);
    // Must precede the polling, since `Poll` takes an empty list of bundles for success.
    operation->RequestBundles();
    operation->StartPolling();
    return operation;
}

RequestTaggedDlcBundlesOperation::RequestTaggedDlcBundlesOperation(IAssetBundleManager& bundleManager,
                                                                   std::vector<String> tags, DownloadPriority priority)
    : m_bundleManager(&bundleManager), m_dlcTags(std::move(tags)), m_priority(priority) {}

void RequestTaggedDlcBundlesOperation::CancelAllDownloads() {
    for (const auto& bundle : m_bundles) bundle->File()->CancelDownload();
}

void RequestTaggedDlcBundlesOperation::RequestBundles() {
    // Replaces the list, so later polls and cancellations refer to the bundles of the latest
    // request.
    m_bundles = m_bundleManager->DownloadBundlesWithTags(m_dlcTags, m_priority);
}

void RequestTaggedDlcBundlesOperation::Poll() {
    // The manager is held weakly; once it is gone nobody can repeat a request, and the operation
    // is cancelled.
    if (!m_bundleManager) return Cancel();
    bool isMissingAny = false;
    for (const auto& bundle : m_bundles) {
        const auto file = bundle->File();
        // One file on its way ends this poll, so a new request is made only when none is
        // downloading. With one file downloaded and another not, the whole tag list is requested
        // again and the operation goes on polling.
        if (file->IsDownloading()) return;
        if (file->Status() == FileStatus::DownloadFailed) {
            CancelAllDownloads();
            return Failure(
                OperationErrorCode::Network,
                String("Requesting Tagged DLC Bundles failed: Failed to download file: ") + file->FileName());
        }
        isMissingAny = isMissingAny || file->Status() == FileStatus::NotDownloaded;
    }
    // A file is missing when another request for it was cancelled.
    isMissingAny ? RequestBundles() : Success();
}

}  // namespace Brask
