/*
 * Describes one file to fetch and reports on it through callbacks. Settings made with `Expect` and
 * `SetTotalBytes` belong before `StartDownload`, since a transfer may begin inside that call.
 */
#pragma once

#include "contracts/boot/i_downloader.h"

namespace Brask {

/// See `IDownloadRequest`.
class DownloadRequest final : public IDownloadRequest {
public:
    static Ref<DownloadRequest> CreateRequest(IDownloader& downloader, String remoteUrl, Path localFile,
                                              DownloadPriority priority);
    DownloadRequest(IDownloader& downloader, String remoteUrl, Path localFile, DownloadPriority priority);

    // False when the disk lacks space; `OnFailure` has then already run, inside this call.
    bool StartDownload();
    /// What the downloaded file must be before it replaces the local one.
    void Expect(int64_t size, std::optional<String> md5) {
        // A negative size becomes 0, which turns the size check off.
        m_settings.DeclaredSize = std::max<int64_t>(size, 0);
        m_settings.ExpectedMd5 = std::move(md5);
    }

    DownloadStatus Status() const override { return m_status; }
    const DownloadSettings& Settings() const override { return m_settings; }
    void SetPriority(DownloadPriority priority) override;
    Brask::DownloadStatistics DownloadStatistics() const override { return m_stats; }
    void SetBytesReceived(int64_t bytes) override { m_stats.BytesReceived = bytes; }
    void SetTotalBytes(int64_t bytes) override;
    void Cancel() override;
    void RetryDownload() override;
    bool CanBeRequeued() const override;
    void UpdateState(DownloadState state) override;

private:
    DownloadSettings m_settings;
    DownloadStatus m_status;
    Brask::DownloadStatistics m_stats;
    // Weak, because the queue holds downloads that hold their requests; a strong reference back
    // would form a cycle.
    WeakRef<IDownloader> m_downloader;
};

}  // namespace Brask
