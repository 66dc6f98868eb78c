#pragma once

#include <fstream>

#include "contracts/boot/i_downloader.h"
#include "engine/net/http.h"

namespace Brask {

class Download;

/// What the download queue needs of the network.
class IDownloadNetwork : public virtual Object {
public:
    virtual bool DownloadsAllowed() const = 0;
    virtual bool RequestAllowed(const Ref<Download>& download) const = 0;
    /// Asks the player whether mobile data may be used, unless that question is open already.
    virtual void AskForPermission(const Ref<IDownloader>& downloader) = 0;
    /// Leaves the request unsent while there is no network.
    virtual void Send(const Ref<Engine::HttpRequest>& request) = 0;
};

/// One attempt at one request: streams the body into a file beside the target, and moves that into place when it is
/// whole. It ends once, and holds itself from `Start` until then.
class Download final : public Object {
public:
    static constexpr size_t BUFFER_STREAM_SIZE = 1 << 20;
    static constexpr const char* TemporarySuffix = ".tmp";

    Download(Ref<IDownloadRequest> request, int64_t id);

    const Ref<IDownloadRequest>& Request() const { return m_request; }
    /// The id that the request had for this attempt.
    int64_t Id() const { return m_id; }
    int64_t BytesTotal() const { return m_request->DownloadStatistics().BytesTotal; }

    void Start(IDownloadNetwork& network);
    void Cancel(bool silently = false);

    Delegate<void(const Ref<Download>&)> OnDownloadComplete;

private:
    void OnProgress(const Ref<Engine::HttpRequest>&, int64_t received, int64_t total);
    void OnStream(const Ref<Engine::HttpRequest>& http, const Ref<Engine::HttpResponse>& response);
    /// The final state, or nothing while more is to come. Throws when the disk fails.
    std::optional<DownloadState> Store(Engine::HttpResponse& response);
    void Finished(DownloadState state);
    /// Whether the finished temporary file has the size and checksum that the manifest declares.
    bool IsWhatTheManifestSays() const;
    void CleanUp(DownloadState state);

    Ref<IDownloadRequest> m_request;
    int64_t m_id;
    Path m_tmpFile;
    Ref<Engine::HttpRequest> m_httpWebRequest;
    std::ofstream m_fileStream;
    bool m_isFinished = false;
};

}  // namespace Brask
