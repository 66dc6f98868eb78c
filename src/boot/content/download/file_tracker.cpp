/*
 * Tracks one content file from missing to downloaded and retries failed attempts. `Download` sets
 * up a request whose callbacks lead back here: success is checked against the digest, and a
 * mismatch is turned into a failure, so both kinds of trouble share one retry path. `m_request`
 * marks the download that may still be retried.
 */
#include "boot/content/download/file_tracker.h"

#include "boot/content/dlc_utility.h"
#include "boot/content/download/download.h"
#include "boot/content/download/download_request.h"
#include "core/engine_log.h"
#include "foundation/persistence/md5_checksum.h"
#include "network/settings/brask_client_config.h"

namespace Brask {
namespace {

constexpr int DefaultMaxAttempts = 3;

int MaxAttempts() {
    // The number includes the first try, so 3 means at most two retries.
    return BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().FileTrackerDownloadMaxRetries()
                                         : DefaultMaxAttempts;
}

}  // namespace

FileTracker::FileTracker(Path localPath, String fileName, int64_t size, std::optional<String> md5)
    : m_localPath(std::move(localPath)), m_fileName(std::move(fileName)), m_size(size), m_md5(std::move(md5)) {
    // Presence is enough here; the digest of an existing file is not compared.
    if (EmbeddedDLCUtility::IsAssetEmbedded(m_fileName) || FileExists(m_localPath)) {
        m_status = FileStatus::Downloaded;
    } else {
        CreateDirectories(m_localPath.parent_path());
    }
}

DownloadPriority FileTracker::Priority() const {
    return m_request ? m_request->Priority() : DownloadPriority::Normal;
}

// Without a request the priority is not remembered.
void FileTracker::SetPriority(DownloadPriority priority) {
    if (m_request) m_request->SetPriority(priority);
}

bool FileTracker::HasExpectedDigest() const {
    return !m_md5 || MD5Checksum::CheckMD5(m_localPath, *m_md5);
}

void FileTracker::Download(IDownloader& downloader, const String& remoteUrl, DownloadPriority priority) {
    const auto request = DownloadRequest::CreateRequest(downloader, remoteUrl + m_fileName, m_localPath, priority);
    // Feeds the progress, time-out and disk space figures, while `Expect` sets what the finished
    // file is held to. Both must come before the start.
    request->SetTotalBytes(m_size);
    request->Expect(m_size, m_md5);
    request->OnSuccess = Bind(this, &FileTracker::OnDownloadSuccess);
    request->OnFailure = Bind(this, &FileTracker::OnDownloadFailure);
    m_request = request;
    m_downloadAttempts = 1;
    // Set first, because the queue may refuse the request inside the call.
    m_status = FileStatus::Downloading;
    request->StartDownload();
}

void FileTracker::CancelDownload() {
    // Cleared first, so that a running transfer which fails later no longer matches `m_request`
    // and is not retried.
    const auto request = std::exchange(m_request, nullptr);
    if (!request) return;
    request->Cancel();
    // The queue drops a waiting download without reporting, so the status is reset here. A running
    // one has left `Queued` and sets the status when it ends.
    if (request->State() == DownloadState::Queued) m_status = FileStatus::NotDownloaded;
}

void FileTracker::Delete() {
    m_status = FileStatus::NotDownloaded;
    CatchAndLog(m_fileName, [&] { DeleteFile(m_localPath); });
}

void FileTracker::OnDownloadSuccess(const Ref<IDownloadRequest>& request) {
    bool isSound = false;
    // If the file cannot be read, the exception is logged and `isSound` stays false.
    CatchAndLog(m_fileName, [&] { isSound = HasExpectedDigest(); });
    if (isSound) {
        m_status = FileStatus::Downloaded;
        return;
    }
    CatchAndLog(m_fileName, [&] { DeleteFile(m_localPath); });
    // Leads into `OnDownloadFailure`, which may start another attempt, so the bad file is deleted
    // before.
    request->UpdateState(DownloadState::Failed);
}

void FileTracker::OnDownloadFailure(const Ref<IDownloadRequest>& request) {
    // A stalled link is told at once rather than after every try's time-out (minutes), and the player's retry starts
    // the tries anew. Any other failure is tried again here.
    const bool hasStalled = request->State() == DownloadState::TimedOut;
    // With a limit of 3, failures at attempts 1 and 2 are retried and the third is final.
    // Cancellation and lack of disk space are final at once.
    if (request == m_request && !hasStalled && m_downloadAttempts < MaxAttempts() && request->CanBeRequeued()) {
        ++m_downloadAttempts;
        m_status = FileStatus::Downloading;
        request->RetryDownload();
        return;
    }
    m_status = FileStatus::DownloadFailed;
    m_downloadStatus = request->Status();
}

}  // namespace Brask
