/*
 * Queues downloads and runs a limited number at once. A request either starts inside
 * `QueueDownload` or waits in one of two lists, which `OnUpdate` empties as slots come free. Each
 * attempt has its own id, and lists and callbacks go by it, so a late ending cannot disturb a
 * retry of the same request. Callbacks to owners may call back into the queue, so its lists are
 * brought up to date before they run.
 */
#include "boot/content/download/downloader.h"

#include "boot/content/download/download.h"
#include "boot/content/download/download_request.h"
#include "foundation/device/disk_space_utils.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {
namespace {

/// Takes the download with that id out of the list; null when it is not there.
Ref<Download> Extract(std::vector<Ref<Download>>& list, int64_t id) {
    const auto found = std::ranges::find(list, id, [](const Ref<Download>& each) { return each->Id(); });
    if (found == list.end()) return nullptr;
    Ref<Download> download = std::move(*found);
    list.erase(found);
    return download;
}

}  // namespace

Downloader::Downloader(IApplicationManager& application, Ref<IDownloadNetwork> network)
    : m_network(std::move(network)) {
    m_subscriptions.Add(application.OnQuit, Bind(this, &Downloader::Dispose));
    m_subscriptions.Add(application.OnUpdate, Bind(this, &Downloader::OnUpdate));
}

void Downloader::OnDispose() {
    CancelAllDownloads();
    m_subscriptions.Clear();
}

Ref<IDownloadRequest> Downloader::CreateRequest(String remoteUrl, Path localFile, DownloadPriority priority) {
    return DownloadRequest::CreateRequest(*this, std::move(remoteUrl), std::move(localFile), priority);
}

bool Downloader::QueueDownload(const Ref<IDownloadRequest>& request) {
    // A fresh id for each queueing, also for a retry of the same request.
    request->Id = ++m_nextID;
    const auto download = Make<Download>(request, request->Id);
    // A refused request enters no list; its failure callback runs before this method returns.
    if (!HasSpaceFor(*download)) {
        request->UpdateState(DownloadState::DiskSpaceError);
        return false;
    }

    request->UpdateState(DownloadState::Queued);
    download->OnDownloadComplete = Bind(this, &Downloader::OnDownloadComplete);
    // Starts at once if it can, without waiting for the next update.
    if (m_network->DownloadsAllowed() && HasFreeSlot() && m_network->RequestAllowed(download)) {
        Start(download);
    } else {
        WaitingList(request->Priority()).push_back(download);
    }
    return true;
}

// The request already carries its new priority, so the download is looked for in the opposite list
// and goes to the back of the right one. A running download is in neither and is left alone.
void Downloader::UpdatePriority(const Ref<IDownloadRequest>& request) {
    const bool isBackground = request->Priority() == DownloadPriority::Background;
    if (auto download = Extract(isBackground ? m_pendingDownloads : m_pendingBackgroundDownloads, request->Id)) {
        WaitingList(request->Priority()).push_back(std::move(download));
    }
}

// Only takes the download off the queue's books and reports no state. A waiting one never starts;
// a running one frees its slot, but keeps itself alive and transfers to its end.
void Downloader::Cancel(const Ref<IDownloadRequest>& request) {
    const int64_t id = request->Id;
    if (!m_activeDownloads.Remove(id) && !Extract(m_pendingDownloads, id)) Extract(m_pendingBackgroundDownloads, id);
}

void Downloader::CancelAllDownloads(bool silently) {
    // Emptied first, because the owners' callbacks may cancel and queue.
    Downloads all = m_activeDownloads.Values();
    m_activeDownloads.Clear();
    std::ranges::move(std::exchange(m_pendingDownloads, {}), std::back_inserter(all));
    std::ranges::move(std::exchange(m_pendingBackgroundDownloads, {}), std::back_inserter(all));
    ClearDownloadSizes();

    for (const auto& download : all) {
        // Without this, each cancelled download would be counted as completed, distorting the sums
        // of anything the owners queue meanwhile.
        download->OnDownloadComplete = nullptr;
        download->Cancel(silently);
    }
}

// Waiting background work is summed apart, but a running background download counts with the rest.
// With 100 bytes completed, a transfer at 50 of 100 and 200 waiting, 150 of 400 bytes are done and
// progress is 0.375.
DownloaderStatus Downloader::GetCurrentStatus() const {
    DownloaderStatus status;
    status.DownloadedBytes = status.RequestedBytes = m_completedDownloadSize;
    for (const auto& [id, download] : m_activeDownloads) {
        status.Requests.push_back(download->Request());
        status.DownloadedBytes += download->Request()->DownloadStatistics().BytesReceived;
        status.RequestedBytes += download->BytesTotal();
    }
    for (const auto& download : m_pendingDownloads) {
        status.Requests.push_back(download->Request());
        status.RequestedBytes += download->BytesTotal();
    }
    for (const auto& download : m_pendingBackgroundDownloads) {
        status.BackgroundRequests.push_back(download->Request());
        status.BackgroundRequestedBytes += download->BytesTotal();
    }
    status.Count = CountOf(status.Requests);
    status.BackgroundQueueCount = CountOf(status.BackgroundRequests);
    if (status.RequestedBytes > 0) {
        status.Progress = static_cast<float>(status.DownloadedBytes) / static_cast<float>(status.RequestedBytes);
    }
    return status;
}

void Downloader::ClearDownloadSizes() {
    m_completedDownloadSize = 0;
    m_queuedDownloadSize = 0;
}

void Downloader::OnUpdate() {
    StartWaitingDownloads();
    ReportStatus();
}

void Downloader::StartWaitingDownloads() {
    // Nothing new starts while downloads are disallowed; the question is put again on each update.
    if (HasQueuedDownloads() && !m_network->DownloadsAllowed()) return m_network->AskForPermission(this);

    while (HasFreeSlot() && HasQueuedDownloads()) {
        // Background work gets a turn only when no normal download waits.
        Downloads& list = m_pendingDownloads.empty() ? m_pendingBackgroundDownloads : m_pendingDownloads;
        // A copy of the reference, because both the cancellation and the erasure below remove the
        // list's own.
        const Ref<Download> download = list.front();
        const bool isAllowed = m_network->RequestAllowed(download);
        if (!isAllowed || !HasSpaceFor(*download)) {
            // One refusal ends the whole queue, running transfers included. That reports a
            // cancellation to this request too, so the real cause is set afterwards.
            CancelAllDownloads();
            download->Request()->UpdateState(isAllowed ? DownloadState::DiskSpaceError : DownloadState::NetworkError);
            return;
        }
        // Removed before the start, whose callbacks may change the lists.
        list.erase(list.begin());
        m_queuedDownloadSize += download->BytesTotal();
        Start(download);
    }
}

void Downloader::ReportStatus() {
    // One more report follows after the queue empties: the update that still sees downloads sets
    // the flag, the next reports an empty status and clears it, and later ones stay silent.
    if (!OnStatusUpdate.HasListeners() || !(HasDownloads() || m_emptyUpdate)) return;
    OnStatusUpdate.Raise(GetCurrentStatus());
    m_emptyUpdate = HasDownloads();
}

void Downloader::Start(const Ref<Download>& download) {
    // Added first, because `Start` may end the download inside the call; the removal would
    // otherwise come before the addition and the slot would stay taken.
    m_activeDownloads.Add(download->Id(), download);
    download->Start(*m_network);
}

void Downloader::OnDownloadComplete(const Ref<Download>& download) {
    // By the attempt's id: the request has a new one if its failure callback has retried it.
    m_activeDownloads.Remove(download->Id());
    // With nothing left, the sums return to 0, so the next batch starts its progress afresh.
    if (!HasDownloads()) return ClearDownloadSizes();
    m_completedDownloadSize += download->BytesTotal();
    // The total may have changed during the transfer: taking 120 from 100 gives 0, not -20.
    m_queuedDownloadSize = std::max<int64_t>(0, m_queuedDownloadSize - download->BytesTotal());
}

bool Downloader::HasSpaceFor(const Download& download) const {
    return DiskSpaceUtils::HasSpaceForDownload(download.BytesTotal(), m_queuedDownloadSize);
}

Downloader::Downloads& Downloader::WaitingList(DownloadPriority priority) {
    return priority == DownloadPriority::Background ? m_pendingBackgroundDownloads : m_pendingDownloads;
}

}  // namespace Brask
