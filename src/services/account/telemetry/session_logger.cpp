/*
 * Keeps rows of text in files, in one folder for each session key, with at most one file open for
 * writing. AppendLogForSession adds to the open file or starts another, ArchiveSession moves a
 * session into the map of finished ones, and DeleteSession removes both file and entry. At startup
 * the map is rebuilt from the folders on disk.
 */
#include "services/account/telemetry/session_logger.h"

#include "core/clock.h"
#include "core/engine_log.h"
#include "foundation/persistence/persistent_data.h"

namespace Brask {

void SessionLogger::InitializeWithRootFolder(std::string_view rootFolder) {
    EngineLog::Info("Initializing SessionLogger");
    m_rootFolder = PersistentData::CreateDirectory(rootFolder);
    for (const Path& directory : ListDirectories(m_rootFolder)) {
        auto files = ListFiles(directory);
        std::erase_if(files, [](const Path& file) { return file.extension() != ".json"; });
        if (files.empty()) DeleteDirectory(directory);
        for (const Path& file : files) ArchiveSession(Make<Session>(directory.filename().string(), file));
    }
}

void SessionLogger::AppendLogForSession(const String& sessionKey, std::string_view logData,
                                        const ISessionLoggerDelegate& headerProvider) {
    // The size is tested before the write, so a file can pass the limit by one row: at 50000 bytes
    // it still takes a row, at 50001 it is closed.
    const bool continues = m_currentSession && m_currentSession->SessionKey == sessionKey &&
                           FileExists(m_currentSession->GetFullPath()) &&
                           FileSize(m_currentSession->GetFullPath()) <= m_maxLogSize;
    String text;
    if (continues) {
        text = headerProvider.GetRowDelimiter();
    } else {
        ArchiveCurrentSession();
        m_currentSession = CreateNewSession(sessionKey);
        text = AsText(headerProvider.GetHeader());
    }
    AppendToFile(m_currentSession->GetFullPath(), text + logData);
}

void SessionLogger::ArchiveCurrentSession() {
    if (m_currentSession) ArchiveSession(m_currentSession);
}

// A session is listed once at most. Without a file it stays unarchived, which SendSession tests
// before it uploads.
void SessionLogger::ArchiveSession(Ref<Session> session) {
    if (!session->Archived && FileExists(session->GetFullPath())) {
        AddSession(session->SessionKey).push_back(session);
        session->Archived = true;
    }
    if (session == m_currentSession) m_currentSession = nullptr;
}

Ref<Session> SessionLogger::GetStoredSession() const {
    // Relies on each listed key having at least one session, which DeleteSession upholds by
    // removing a key with its last one.
    return m_currentSessions.Count() > 0 ? m_currentSessions.begin()->second.front() : m_currentSession;
}

void SessionLogger::DeleteSession(Ref<Session> session) {
    auto* sessions = m_currentSessions.Find(session->SessionKey);
    if (!sessions) return;
    DeleteFile(session->GetFullPath());
    std::erase(*sessions, session);
    if (sessions->empty()) m_currentSessions.Remove(session->SessionKey);
}

Ref<Session> SessionLogger::CreateNewSession(const String& key) const {
    const Path directory = JoinInside(m_rootFolder, key);
    // Two files may be begun within one millisecond.
    for (int64_t name = Clock::LocalNow().Ticks() / TimeSpan::TicksPerMillisecond;; ++name) {
        const Path file = directory / fmt::format("{}.json", name);
        if (!FileExists(file)) return Make<Session>(key, file);
    }
}

}  // namespace Brask
