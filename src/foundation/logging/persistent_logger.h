#pragma once

#include <fstream>
#include <mutex>

#include "core/files.h"
#include "foundation/logging/log.h"

namespace Brask {

/// Makes the text that is written for a record.
class IPersistentLogConditioner : public virtual Object {
public:
    virtual String ConditionLogEvent(const LogEvent& logEvent) const = 0;
};

/// "[2019/03/05 14:03:09] [W/Network] Socket closed", and the stack if there is one.
class DefaultPersistentLogConditioner final : public IPersistentLogConditioner {
public:
    static constexpr const char* LOG_TIME_FORMAT = "yyyy/MM/dd HH:mm:ss";

    String ConditionLogEvent(const LogEvent& logEvent) const override;
};

/// Writes the log's records to one new file, and keeps a bounded number of older ones. Records may come on any thread.
class PersistentLogger final : public Disposable {
public:
    static constexpr const char* LOGS_FOLDER = "BraskLogs";
    static constexpr const char* FILE_TIME_FORMAT = "yyyy_MM_dd-HH_mm_ss";
    static constexpr int DEFAULT_MAX_NUM_LOGS = 3;

    /// The file of an earlier run.
    class LogFile final : public Object {
    public:
        LogFile(Path file, PersistentLogger& logger);

        String Contents() const { return ReadTextFile(File); }
        /// Takes it off the logger's list even if the file cannot be deleted.
        void Delete();

        const Path File;
        /// From its name, or else from the file system.
        const DateTime TimeStamp;

    private:
        WeakRef<PersistentLogger> m_persistentLogger;
    };

    /// Writes records of that level and more severe ones. The limit counts the new file. Throws `IoError`.
    explicit PersistentLogger(Brask::LogLevel logLevel, int maxNumLogs = DEFAULT_MAX_NUM_LOGS);

    /// The older files, newest first.
    const std::vector<Ref<LogFile>>& LogFiles() const { return m_logFiles; }
    int NumLogs() const { return CountOf(m_logFiles); }
    /// Null outside the list.
    Ref<LogFile> GetLog(int index) const { return index >= 0 && index < NumLogs() ? m_logFiles[index] : nullptr; }
    Ref<LogFile> LatestLogFile() const { return GetLog(0); }
    void DeleteAllLogs();

    int MaxNumLogs;
    std::atomic<Brask::LogLevel> LogLevel;

    /// What makes each record's text; the default gives the standard line.
    Ref<IPersistentLogConditioner> LogConditioner();
    void SetLogConditioner(Ref<IPersistentLogConditioner> conditioner);

private:
    void OnDispose() override;
    void OnLogEvent(const LogEvent& logEvent);

    std::vector<Ref<LogFile>> m_logFiles;
    Subscriptions m_subscriptions;
    std::recursive_mutex m_mutex;  // Guards the two below. A conditioner may log.
    Ref<IPersistentLogConditioner> m_conditioner = Make<DefaultPersistentLogConditioner>();
    std::ofstream m_stream;
};

}  // namespace Brask
