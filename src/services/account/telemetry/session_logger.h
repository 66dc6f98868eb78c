#pragma once

#include "core/containers.h"
#include "core/files.h"
#include "core/object.h"

namespace Brask {

/// The framing of a queue's files.
class ISessionLoggerDelegate : public virtual Object {
public:
    /// Starts each file.
    virtual Bytes GetHeader() const = 0;
    /// Stands between two rows.
    virtual std::string_view GetRowDelimiter() const { return ",\r\n"; }
};

/// One file of a queue.
class Session final : public Object {
public:
    Session(String sessionKey, Path fullPath) : SessionKey(std::move(sessionKey)), m_fullPath(std::move(fullPath)) {}

    const Path& GetFullPath() const { return m_fullPath; }
    /// The folder of its key, which holds the key's other files too.
    Path GetDirectory() const { return m_fullPath.parent_path(); }

    const String SessionKey;
    /// Closed for writing, and waiting for its upload.
    bool Archived = false;

private:
    Path m_fullPath;
};

/// An append-only queue of text rows that outlives the run: "<root>/<session key>/<time>.json". File-system failures
/// throw `IoError`. Main thread only.
class SessionLogger final : public Object {
public:
    using Archive = Map<String, std::vector<Ref<Session>>>;

    /// A folder of the persistent data. What earlier runs left there is archived.
    void InitializeWithRootFolder(std::string_view rootFolder);

    /// Another key, or a file that is over the limit, starts a new file.
    void AppendLogForSession(const String& sessionKey, std::string_view logData,
                             const ISessionLoggerDelegate& headerProvider);
    void ArchiveCurrentSession();
    /// A session without a file is forgotten.
    void ArchiveSession(Ref<Session> session);
    /// The oldest archived session, or else the open one, or else null.
    Ref<Session> GetStoredSession() const;
    Archive GetCopyOfAllSessions() const { return m_currentSessions; }
    /// Takes an archived session.
    void DeleteSession(Ref<Session> session);

    const Ref<Session>& CurrentSession() const { return m_currentSession; }
    /// The absolute path of the queue's folder.
    const Path& RootFolder() const { return m_rootFolder; }
    /// A new, open session of the key, named by the clock.
    Ref<Session> CreateNewSession(const String& key) const;
    /// The archived sessions of a key, oldest first; made empty when there are none.
    std::vector<Ref<Session>>& AddSession(const String& key) { return m_currentSessions.GetOrAdd(key); }
    /// In bytes.
    int GetMaxLogSize() const { return m_maxLogSize; }
    void SetMaxLogSize(int bytes) { m_maxLogSize = bytes; }

private:
    Path m_rootFolder;
    Ref<Session> m_currentSession;
    Archive m_currentSessions;
    int m_maxLogSize = 50000;
};

}  // namespace Brask
