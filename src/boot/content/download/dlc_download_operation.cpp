/*
 * Downloads a set of files through the shared downloader and reports one result for the whole set.
 * Each open request sits in a list; a success takes it out, a failure swaps it for a new request
 * or ends the operation. The operation succeeds when the list runs empty.
 */
#include "boot/content/download/dlc_download_operation.h"

#include "boot/content/dlc_utility.h"
#include "boot/content/download/download_request.h"
#include "foundation/operation.h"

namespace Brask {

Ref<DlcDownloadOperation> DlcDownloadOperation::Create(IDownloader& downloader, const String& dlcLocation,
                                                       const std::vector<String>& filesList) {
    auto operation = Make<DlcDownloadOperation>(downloader);
    operation->Initialize(dlcLocation, filesList);
    return operation;
}

void DlcDownloadOperation::Initialize(const String& dlcLocation, const std::vector<String>& filesList) {
    // Resolving every target first lets a bad name throw before the first request is queued. The
    // map also merges repeated names, so a file listed twice is fetched once.
    Map<String, Path> targets;
    for (const String& name : filesList) targets.Set(name, DlcUtility::LocalFilePath(name));
    if (targets.IsEmpty()) return Success();

    const String folder = dlcLocation.EndsWith("/") ? dlcLocation : dlcLocation + "/";
    for (const auto& [name, target] : targets) {
        // A failure reported during this loop may already have ended the operation; nothing more
        // is queued then.
        if (!IsFinished()) m_downloader->QueueDownload(Open(folder + name, target));
    }
}

Ref<IDownloadRequest> DlcDownloadOperation::Open(String remoteUrl, Path localFile) {
    Ref<IDownloadRequest> request = DownloadRequest::CreateRequest(*m_downloader.Lock(), std::move(remoteUrl),
                                                                   std::move(localFile), DownloadPriority::Normal);
    request->OnSuccess = BindStrong(this, &DlcDownloadOperation::OnDownloadSuccess);
    request->OnFailure = BindStrong(this, &DlcDownloadOperation::OnDownloadFailure);
    // Listed before the caller queues it, so that the callbacks find it.
    m_downloadRequests.push_back(request);
    return request;
}

void DlcDownloadOperation::OnDownloadSuccess(const Ref<IDownloadRequest>& request) {
    RemoveFirst(m_downloadRequests, request);
    // The count is shared by all files, so any success clears it: four failures, one success and
    // four more failures do not give up.
    m_failureCount = 0;
    if (IsDownloadFinished()) Success();
}

void DlcDownloadOperation::OnDownloadFailure(const Ref<IDownloadRequest>& request) {
    // A request that has left the list, for instance through OnCleanUp, must not count as a
    // failure or be retried.
    if (!RemoveFirst(m_downloadRequests, request)) return;
    // Failures one to four in a row open a new request for the same file, and the fifth ends the
    // operation. A request that cannot be requeued ends it at once.
    if (++m_failureCount < MaxRetryAttempts && request->CanBeRequeued()) {
        m_downloader->QueueDownload(Open(request->RemoteURL(), request->LocalFile()));
        return;
    }
    for (const auto& open : m_downloadRequests) {
        if (open->State() == DownloadState::Pending || open->State() == DownloadState::InProgress) open->Cancel();
    }
    Failure(OperationErrorCode::Network, "DlcDownloadOperation failed to download files");
}

void DlcDownloadOperation::OnCleanUp() {
    // The requests hold strong callbacks to this operation while it holds them, so clearing the
    // list breaks the cycle.
    m_downloadRequests.clear();
}

}  // namespace Brask
