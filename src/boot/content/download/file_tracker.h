#pragma once

#include "contracts/boot/i_downloader.h"

namespace Brask {

BRASK_ENUM(FileStatus, NotDownloaded, Downloading, Downloaded, DownloadFailed);

/// Knows whether one content file is on the device, and fetches it.
class IFileTracker : public virtual Object {
public:
    /// The name under the remote folder.
    virtual const String& FileName() const = 0;
    virtual const Path& LocalPath() const = 0;
    virtual FileStatus Status() const = 0;
    bool IsDownloading() const { return Status() == FileStatus::Downloading; }
    /// How the last failed download ended.
    virtual Brask::DownloadStatus DownloadStatus() const = 0;
    virtual DownloadPriority Priority() const = 0;
    virtual void SetPriority(DownloadPriority priority) = 0;

    /// `remoteUrl` is the folder, with its closing slash.
    virtual void Download(IDownloader& downloader, const String& remoteUrl, DownloadPriority priority) = 0;
    /// A download that still waits goes back to `NotDownloaded`; one that runs goes on, but is not retried.
    virtual void CancelDownload() = 0;
    virtual void Delete() = 0;
};

/// Tries each download a few times before it reports `DownloadFailed`; a try that times out on a stalled link reports
/// it at once.
class FileTracker final : public IFileTracker {
public:
    /// With an `md5`, a download that arrives with another digest is a failed attempt.
    FileTracker(Path localPath, String fileName, int64_t size = 0, std::optional<String> md5 = std::nullopt);

    const String& FileName() const override { return m_fileName; }
    const Path& LocalPath() const override { return m_localPath; }
    FileStatus Status() const override { return m_status; }
    Brask::DownloadStatus DownloadStatus() const override { return m_downloadStatus; }
    DownloadPriority Priority() const override;
    void SetPriority(DownloadPriority priority) override;
    int64_t Size() const { return m_size; }
    int DownloadAttempts() const { return m_downloadAttempts; }
    /// True when no digest is expected. Throws `IoError` for a file that cannot be read.
    bool HasExpectedDigest() const;

    void Download(IDownloader& downloader, const String& remoteUrl, DownloadPriority priority) override;
    void CancelDownload() override;
    void Delete() override;

private:
    void OnDownloadSuccess(const Ref<IDownloadRequest>& request);
    void OnDownloadFailure(const Ref<IDownloadRequest>& request);

    Path m_localPath;
    String m_fileName;
    int64_t m_size;
    std::optional<String> m_md5;
    FileStatus m_status = FileStatus::NotDownloaded;
    Brask::DownloadStatus m_downloadStatus;
    Ref<IDownloadRequest> m_request;
    int m_downloadAttempts = 1;
};

/// A file that needs no download.
class UnbundledFileTracker final : public IFileTracker {
public:
    explicit UnbundledFileTracker(Path path) : m_localPath(std::move(path)), m_fileName(m_localPath.filename()) {}

    const String& FileName() const override { return m_fileName; }
    const Path& LocalPath() const override { return m_localPath; }
    FileStatus Status() const override { return FileStatus::Downloaded; }
    Brask::DownloadStatus DownloadStatus() const override { return {}; }
    DownloadPriority Priority() const override { return m_priority; }
    void SetPriority(DownloadPriority priority) override { m_priority = priority; }
    void Download(IDownloader&, const String&, DownloadPriority) override {}
    void CancelDownload() override {}
    void Delete() override {}

private:
    Path m_localPath;
    String m_fileName;
    DownloadPriority m_priority = DownloadPriority::Normal;
};

}  // namespace Brask
