/*
 * Keeps the settings, progress and state of one wanted file, and passes its owner's orders to the
 * downloader. Reports come back through `UpdateState`, which stores the state and raises one
 * callback. A request outlasts its attempts: each queueing gives it a new id.
 */
#include "boot/content/download/download_request.h"

namespace Brask {
namespace {

/// Sizes come from the server and are summed, so they are kept far from overflowing.
constexpr int64_t LargestSize = int64_t{1} << 40;

}  // namespace

Ref<DownloadRequest> DownloadRequest::CreateRequest(IDownloader& downloader, String remoteUrl, Path localFile,
                                                    DownloadPriority priority) {
    return Make<DownloadRequest>(downloader, std::move(remoteUrl), std::move(localFile), priority);
}

DownloadRequest::DownloadRequest(IDownloader& downloader, String remoteUrl, Path localFile, DownloadPriority priority)
    : m_settings{std::move(remoteUrl), std::move(localFile), priority}, m_downloader(&downloader) {}

bool DownloadRequest::StartDownload() {
    return m_downloader->QueueDownload(this);
}

void DownloadRequest::SetPriority(DownloadPriority priority) {
    // The new priority is stored before the queue hears of it, because `UpdatePriority` reads it
    // to choose the list. Setting the same value again keeps the place in the queue.
    if (std::exchange(m_settings.Priority, priority) != priority) m_downloader->UpdatePriority(this);
}

void DownloadRequest::SetTotalBytes(int64_t bytes) {
    // A negative size, such as -1, becomes 0.
    m_stats.BytesTotal = std::clamp<int64_t>(bytes, 0, LargestSize);
}

void DownloadRequest::Cancel() {
    if (const auto downloader = m_downloader.Lock()) downloader->Cancel(this);
}

void DownloadRequest::RetryDownload() {
    const Ref self(this);
    // Must precede `StartDownload`, which overwrites the id by which the old attempt is found.
    Cancel();
    StartDownload();
}

bool DownloadRequest::CanBeRequeued() const {
    using enum DownloadState;
    return State() != Cancelled && State() != CancelledSilent && State() != DiskSpaceError;
}

void DownloadRequest::UpdateState(DownloadState state) {
    // Stored before the callbacks, since handlers read `State()` and may start a retry that
    // changes it again.
    m_status.State = state;
    switch (state) {
        case DownloadState::Success: return OnSuccess(this);
        case DownloadState::Failed:
        case DownloadState::Cancelled:
        case DownloadState::CancelledSilent:
        case DownloadState::FileError:
        case DownloadState::DiskSpaceError:
        case DownloadState::NetworkError:
        case DownloadState::TimedOut: return OnFailure(this);
        default: return OnStatusUpdate(this);
    }
}

}  // namespace Brask
