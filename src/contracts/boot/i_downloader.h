#pragma once

#include "core/delegate.h"
#include "core/enum.h"
#include "core/files.h"

namespace Brask {

/// `TimedOut`: the server sent too little for too long, as a stalled link does.
BRASK_ENUM(DownloadState, Unknown, Queued, Failed, Cancelled, CancelledSilent, Pending, InProgress, Success, FileError,
           DiskSpaceError, NetworkError, TimedOut);
BRASK_ENUM(DownloadPriority, Normal, Background);

struct DownloadSettings {
    String RemoteURL;
    Path LocalFile;
    DownloadPriority Priority = DownloadPriority::Normal;
    /// What the manifest says of the file; 0 and none when it says nothing. A download that differs never replaces
    /// the local file.
    int64_t DeclaredSize = 0;
    std::optional<String> ExpectedMd5;
};

struct DownloadStatus {
    DownloadState State = DownloadState::Unknown;
    int HttpErrorStatus = 0;
};

struct DownloadStatistics {
    int64_t BytesReceived = 0;
    /// The expected size, until the server announces one.
    int64_t BytesTotal = 0;
};

/// One file to fetch. It may be queued again after it has ended, and then gets a new id.
class IDownloadRequest : public virtual Object {
public:
    using Callback = Delegate<void(const Ref<IDownloadRequest>&)>;

    virtual DownloadStatus Status() const = 0;
    DownloadState State() const { return Status().State; }
    virtual const DownloadSettings& Settings() const = 0;
    const String& RemoteURL() const { return Settings().RemoteURL; }
    const Path& LocalFile() const { return Settings().LocalFile; }
    DownloadPriority Priority() const { return Settings().Priority; }
    virtual void SetPriority(DownloadPriority priority) = 0;

    virtual Brask::DownloadStatistics DownloadStatistics() const = 0;
    virtual void SetBytesReceived(int64_t bytes) = 0;
    virtual void SetTotalBytes(int64_t bytes) = 0;

    /// See `IDownloader::Cancel`.
    virtual void Cancel() = 0;
    virtual void RetryDownload() = 0;
    /// False once it was cancelled or found the disk full.
    virtual bool CanBeRequeued() const = 0;
    /// Calls the one callback that fits the state.
    virtual void UpdateState(DownloadState state) = 0;

    /// Given by the queue.
    int64_t Id = 0;
    Callback OnSuccess;
    Callback OnFailure;
    /// For the states that end nothing.
    Callback OnStatusUpdate;
};

/// The progress of the current batch of downloads. Waiting background work is counted apart.
struct DownloaderStatus {
    int Count = 0;
    int BackgroundQueueCount = 0;
    int64_t DownloadedBytes = 0;
    int64_t RequestedBytes = 0;
    int64_t BackgroundRequestedBytes = 0;
    /// From 0 to 1.
    float Progress = 0;
    /// The running ones, then those that wait at normal priority.
    std::vector<Ref<IDownloadRequest>> Requests;
    std::vector<Ref<IDownloadRequest>> BackgroundRequests;
};

/// The queue through which every content file reaches the disk. A file appears under its name only when it is whole.
/// The queue never retries. Main thread only.
class IDownloader : public virtual Object {
public:
    /// A request for this downloader, not queued yet.
    virtual Ref<IDownloadRequest> CreateRequest(String remoteUrl, Path localFile, DownloadPriority priority) = 0;
    /// False, after the request's `OnFailure`, when the disk has no room for it.
    virtual bool QueueDownload(const Ref<IDownloadRequest>& request) = 0;
    /// Moves a waiting request to the end of the list for its priority.
    virtual void UpdatePriority(const Ref<IDownloadRequest>& request) = 0;
    /// A waiting request is dropped without a callback. A running one gives up its slot, but goes on and reports.
    virtual void Cancel(const Ref<IDownloadRequest>& request) = 0;
    /// Aborts everything; each request ends `Cancelled`, or `CancelledSilent`.
    virtual void CancelAllDownloads(bool silently = false) = 0;
    virtual DownloaderStatus GetCurrentStatus() const = 0;

    /// Once a frame while there is work, and once more after it.
    Event<const DownloaderStatus&> OnStatusUpdate;
};

}  // namespace Brask
