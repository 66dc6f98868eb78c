/*
 * Shares a fixed number of transfer slots among queued downloads and adds up their progress. Work
 * moves from two waiting lists into the active map, driven by the application's update event.
 * Disposal cancels what is left before unsubscribing.
 */
#pragma once

#include "contracts/boot/i_downloader.h"

namespace Brask {

class Download;
class IApplicationManager;
class IDownloadNetwork;

/// Runs a few transfers at a time, normal work before background work; see `IDownloader`.
class Downloader final : public IDownloader, public Disposable {
public:
    // Limits running transfers only; the waiting lists have no bound.
    static constexpr int DOWNLOADER_QUEUE_SIZE = 5;

    Downloader(IApplicationManager& application, Ref<IDownloadNetwork> network);

    Ref<IDownloadRequest> CreateRequest(String remoteUrl, Path localFile, DownloadPriority priority) override;
    bool QueueDownload(const Ref<IDownloadRequest>& request) override;
    void UpdatePriority(const Ref<IDownloadRequest>& request) override;
    void Cancel(const Ref<IDownloadRequest>& request) override;
    // Owners are told through their failure callbacks whether silent or not; only the reported
    // state differs.
    void CancelAllDownloads(bool silently = false) override;
    DownloaderStatus GetCurrentStatus() const override;

    bool HasQueuedDownloads() const { return !m_pendingDownloads.empty() || !m_pendingBackgroundDownloads.empty(); }
    bool HasDownloads() const { return !m_activeDownloads.empty() || HasQueuedDownloads(); }
    void ClearDownloadSizes();

private:
    using Downloads = std::vector<Ref<Download>>;

    void OnDispose() override;
    void OnUpdate();
    void StartWaitingDownloads();
    void ReportStatus();
    void Start(const Ref<Download>& download);
    void OnDownloadComplete(const Ref<Download>& download);
    // With four running there is room for one more, with five there is none.
    bool HasFreeSlot() const { return m_activeDownloads.Count() < DOWNLOADER_QUEUE_SIZE; }
    bool HasSpaceFor(const Download& download) const;
    Downloads& WaitingList(DownloadPriority priority);

    Ref<IDownloadNetwork> m_network;
    Subscriptions m_subscriptions;
    int64_t m_nextID = 0;
    // Keyed by the attempt's id, not by the request, which can have a newer one.
    Map<int64_t, Ref<Download>> m_activeDownloads;
    Downloads m_pendingDownloads;
    Downloads m_pendingBackgroundDownloads;
    // Counts failed attempts as well, and returns to 0 once nothing runs or waits.
    int64_t m_completedDownloadSize = 0;
    /// Disk space that running transfers are going to take.
    int64_t m_queuedDownloadSize = 0;
    /// The report that follows the last download is still owed.
    bool m_emptyUpdate = false;
};

}  // namespace Brask
