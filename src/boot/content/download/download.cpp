/*
 * Streams one HTTP body into a temporary file, checks it, and moves it to its target. `Start`
 * hands the HTTP request to the network, whose callbacks then drive the rest through `OnStream`
 * and `Store`. Each ending, whether success, error or cancellation, goes through `Finished`, which
 * cleans up first, then tells the request, and last the queue. `m_isFinished` guards the
 * callbacks, so anything that arrives after the end is ignored.
 */
#include "boot/content/download/download.h"

#include "core/date_time.h"
#include "core/engine_log.h"
#include "foundation/persistence/md5_checksum.h"
#include "network/settings/brask_client_config.h"
#include "server_api/endpoints/operation.h"

namespace Brask {
namespace {

using Engine::HttpRequestState;

// Keeps small files from getting a uselessly short limit: 1,000,000 bytes at 100,000 bytes a
// second would be 10 seconds, and becomes 60.
constexpr double MinimumTimeoutSeconds = 60;

/// However long the transfer may take at the slowest speed allowed, without an upper bound; a span too long to hold
/// saturates.
TimeSpan TimeoutFor(int64_t bytes) {
    // Without a loaded config the speed is 0, which the next line raises to 1 to avoid dividing by
    // zero; each byte then allows one second.
    const int64_t speed = BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().MinimumDownloadSpeed() : 0;
    const double seconds = static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(1, speed));
    return TimeSpan::FromSeconds(std::max(seconds, MinimumTimeoutSeconds));
}

bool HasTimedOut(HttpRequestState state) {
    return state == HttpRequestState::TimedOut || state == HttpRequestState::ConnectionTimedOut;
}

}  // namespace

// `m_tmpFile` is built from `m_request`, not from the moved-out parameter, so `m_request` must
// stay declared before it.
Download::Download(Ref<IDownloadRequest> request, int64_t id)
    : m_request(std::move(request)), m_id(id), m_tmpFile(m_request->LocalFile().string() + TemporarySuffix) {}

void Download::Start(IDownloadNetwork& network) {
    // The strong binding keeps this download alive while the HTTP request holds the callback, even
    // after the queue has dropped it.
    const auto http = Make<Engine::HttpRequest>(m_request->RemoteURL(), Engine::HttpMethod::Get,
                                                BindStrong(this, &Download::OnStream));
    http->StreamFragmentSize = BUFFER_STREAM_SIZE;
    // A package or bundle is held to the size that its manifest declares; one without a size to no bound.
    const int64_t declared = m_request->Settings().DeclaredSize;
    http->MaxBodySize = declared > 0 ? declared : -1;
    // Uses the total in the request's statistics, not the declared size, so that total has to be
    // set before queueing; a total of 0 gives the minimum timeout.
    http->Timeout = TimeoutFor(BytesTotal());
    http->OnProgress = Bind(this, &Download::OnProgress);
    m_httpWebRequest = http;

    // Listeners run inside this call and may cancel the download. The HTTP request is stored
    // beforehand so that `CleanUp` can find it, and the check below keeps a cancelled one from
    // being sent.
    m_request->UpdateState(DownloadState::Pending);
    if (m_isFinished) return;
    CatchAndLog("Download", [&] { network.Send(http); });
    // A request that was not sent would never call back.
    if (http->State() == HttpRequestState::Initial) Finished(DownloadState::NetworkError);
}

void Download::Cancel(bool silently) {
    Finished(silently ? DownloadState::CancelledSilent : DownloadState::Cancelled);
}

// The total reported here replaces the one set before the start, so `BytesTotal` can change while
// a transfer runs.
void Download::OnProgress(const Ref<Engine::HttpRequest>&, int64_t received, int64_t total) {
    if (m_isFinished) return;
    m_request->SetBytesReceived(received);
    m_request->SetTotalBytes(total);
}

void Download::OnStream(const Ref<Engine::HttpRequest>& http, const Ref<Engine::HttpResponse>& response) {
    if (m_isFinished) return;
    if (http->State() == HttpRequestState::Aborted) return Finished(DownloadState::Cancelled);
    // Time-outs are kept apart from other network errors because `FileTracker` does not retry
    // them.
    if (!response) return Finished(HasTimedOut(http->State()) ? DownloadState::TimedOut : DownloadState::NetworkError);

    // Preset for the case where `Store` throws: the assignment is then skipped and the attempt
    // ends as a file error. An empty value means that more fragments are to come.
    std::optional<DownloadState> outcome = DownloadState::FileError;
    CatchAndLog(m_tmpFile.string(), [&] { outcome = Store(*response); });
    if (outcome) Finished(*outcome);
}

std::optional<DownloadState> Download::Store(Engine::HttpResponse& response) {
    if (!m_fileStream.is_open()) {
        CreateDirectories(m_tmpFile.parent_path());
        // Switched on before opening, so that a failed open, write or close throws and reaches
        // `OnStream` as a file error.
        m_fileStream.exceptions(std::ios::failbit | std::ios::badbit);
        m_fileStream.open(m_tmpFile, std::ios::binary | std::ios::trunc);
    }
    // Fragments are written before the response's success is known, so the body of an error reply
    // also lands in the temporary file, which `CleanUp` removes.
    for (const Bytes& fragment : response.TakeStreamedFragments()) m_fileStream << AsText(fragment);

    if (!response.IsStreamingFinished) return std::nullopt;
    if (!response.IsSuccess()) return DownloadState::Failed;
    // Closing flushes what is still buffered; the size and checksum below would otherwise be taken
    // from an incomplete file.
    m_fileStream.close();
    if (!IsWhatTheManifestSays()) return DownloadState::Failed;
    MoveFile(m_tmpFile, m_request->LocalFile());
    return DownloadState::Success;
}

bool Download::IsWhatTheManifestSays() const {
    const DownloadSettings& settings = m_request->Settings();
    const auto size = static_cast<int64_t>(std::filesystem::file_size(m_tmpFile));
    // The cheap comparison comes first: 990 bytes where 1000 are declared are rejected without
    // hashing. A declared size of 0 skips it.
    if (settings.DeclaredSize > 0 && size != settings.DeclaredSize) {
        EngineLog::Warning(fmt::format("{} has {} bytes where the manifest says {}; it is not kept",
                                       m_request->RemoteURL(), size, settings.DeclaredSize));
        return false;
    }
    if (settings.ExpectedMd5 && !MD5Checksum::CheckMD5(m_tmpFile, *settings.ExpectedMd5)) {
        EngineLog::Warning(
            fmt::format("{} is not what the manifest's checksum says; it is not kept", m_request->RemoteURL()));
        return false;
    }
    return true;
}

void Download::Finished(DownloadState state) {
    // The first final state wins; a later cancellation or callback changes nothing.
    if (std::exchange(m_isFinished, true)) return;
    // `CleanUp` and the callbacks can drop the last other reference to this object while the
    // method still runs.
    const Ref self(this);
    // Before the owner hears of it: the owner may start the next attempt, on the same two files.
    CleanUp(state);
    // An exception from the owner's callback is caught here, so the queue is still told and frees
    // the slot.
    CatchAndLog("Download", [&] { m_request->UpdateState(state); });
    OnDownloadComplete(self);
}

void Download::CleanUp(DownloadState state) {
    // Taking the request out of the member also breaks the cycle between it and this download. One
    // that was never sent has nothing to abort, so only its callbacks are dropped.
    if (const auto http = std::exchange(m_httpWebRequest, nullptr)) {
        if (http->State() == HttpRequestState::Initial) {
            http->Callbacks.Clear();
        } else {
            http->Abort();
        }
    }
    // Closing a stream that is not open sets `failbit`, which would throw if exceptions were still
    // on. Waiting downloads that are cancelled get here without a file.
    m_fileStream.exceptions(std::ios::goodbit);
    m_fileStream.close();

    std::error_code ignored;
    std::filesystem::remove(m_tmpFile, ignored);
    // Any outcome but success also removes the target, including a file that was there before the
    // attempt.
    if (state != DownloadState::Success) std::filesystem::remove(m_request->LocalFile(), ignored);
}

}  // namespace Brask
