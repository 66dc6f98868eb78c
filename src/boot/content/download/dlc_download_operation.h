#pragma once

#include "boot/content/dlc_operation.h"
#include "contracts/boot/i_downloader.h"

namespace Brask {

/// Fetches named files into the content folder. It gives up after five failures in a row.
class DlcDownloadOperation final : public DlcOperation<DlcDownloadOperation> {
public:
    static Ref<DlcDownloadOperation> Create(IDownloader& downloader, const String& dlcLocation,
                                            const std::vector<String>& filesList);
    explicit DlcDownloadOperation(IDownloader& downloader) : m_downloader(&downloader) {}

    /// Throws `ArgumentError`, before anything is fetched, for a name that would leave the folder.
    void Initialize(const String& dlcLocation, const std::vector<String>& filesList);
    bool IsDownloadFinished() const { return m_downloadRequests.empty(); }

private:
    static constexpr int MaxRetryAttempts = 5;

    Ref<IDownloadRequest> Open(String remoteUrl, Path localFile);
    void OnDownloadSuccess(const Ref<IDownloadRequest>& request);
    void OnDownloadFailure(const Ref<IDownloadRequest>& request);
    void OnCleanUp() override;

    WeakRef<IDownloader> m_downloader;
    std::vector<Ref<IDownloadRequest>> m_downloadRequests;
    int m_failureCount = 0;
};

}  // namespace Brask
