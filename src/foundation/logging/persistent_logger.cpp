/*
 * Writes log records to a file named after the start time and clears away the oldest earlier
 * files. The constructor lists and sorts the files it finds, opens the new one, subscribes to the
 * log and only then deletes what exceeds the limit. From then on `OnLogEvent` filters by level,
 * lets the conditioner make the text and writes it under the mutex. Disposal unsubscribes first
 * and then closes the stream.
 */
#include "foundation/logging/persistent_logger.h"

#include <sys/stat.h>

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/pattern.h"
#include "engine/platform/device.h"

namespace Brask {
namespace {

// Reads names in the form of `FILE_TIME_FORMAT`: "2019_03_05-14_03_09" becomes "2019-03-05
// 14:03:09". Other names, and digits that are no valid date, fall back to the modification time,
// made local because the names hold local time.
DateTime TimeStampOf(const Path& file) {
    static const Pattern stamped(R"(^(\d{4})_(\d\d)_(\d\d)-(\d\d)_(\d\d)_(\d\d)$)");
    if (const auto match = stamped.Find(file.stem().string())) {
        const auto& part = match->Groups;
        const auto time =
            DateTime::TryParse(fmt::format("{}-{}-{} {}:{}:{}", part[1], part[2], part[3], part[4], part[5], part[6]));
        if (time) return *time;
    }
    struct stat status{};
    return stat(file.c_str(), &status) == 0 ? DateTime::FromUnixSeconds(status.st_mtime).ToLocalTime() : DateTime();
}

}  // namespace

String DefaultPersistentLogConditioner::ConditionLogEvent(const LogEvent& logEvent) const {
    const String stack =
        logEvent.StackTrace ? String(LogEvent::StackTraceSeparator) + logEvent.StackTrace->ToString() : "";
    // The line break at the end and the `std::endl` in `OnLogEvent` together leave an empty line
    // between records.
    return Format("[{0}] [{1}/{2}] {3}{4}\n",
                  Clock::LocalNow().ToString(LOG_TIME_FORMAT, Engine::Device::CurrentCulture()),
                  EnumName(logEvent.LogLevel).Substring(0, 1), logEvent.LogGroup->Name(), logEvent.Message, stack);
}

// `TimeStampOf` reads the member, as the parameter has been moved from. `File` must therefore stay
// declared before `TimeStamp`.
PersistentLogger::LogFile::LogFile(Path file, PersistentLogger& logger)
    : File(std::move(file)), TimeStamp(TimeStampOf(File)), m_persistentLogger(&logger) {}

void PersistentLogger::LogFile::Delete() {
    // The list may hold the last reference, and removing it would destroy this object in the
    // middle of the call.
    const Ref self(this);
    std::error_code ignored;
    std::filesystem::remove(File, ignored);
    // The loops that delete files end only because each call shortens the list, even when the file
    // itself stays on disk.
    if (const auto logger = m_persistentLogger.Lock()) RemoveFirst(logger->m_logFiles, self);
}

PersistentLogger::PersistentLogger(Brask::LogLevel logLevel, int maxNumLogs)
    : MaxNumLogs(maxNumLogs), LogLevel(logLevel) {
    const Path folder = DataFolder() / LOGS_FOLDER;
    const Path current = folder / (Clock::LocalNow().ToString(FILE_TIME_FORMAT) + ".log").Str();
    CreateDirectories(folder);
    for (const Path& file : ListFiles(folder)) {
        // A second start within the same second finds its own file here. Listed, it could be
        // deleted while in use.
        if (file != current) m_logFiles.push_back(Make<LogFile>(file, *this));
    }
    // Newest first, so the loop below deletes from the back. With a limit of 3 and five older
    // files it stops at two, which makes three with the new one.
    StableSort(m_logFiles,
               [](const auto& left, const auto& right) { return Compare(right->TimeStamp, left->TimeStamp); });

    m_stream.open(current, std::ios::binary | std::ios::trunc);
    if (!m_stream) throw IoError("Cannot open " + current.string());
    // Subscribing after the stream is open means that the first record can be written, and that a
    // failed open leaves no subscription behind.
    m_subscriptions.Add(Log::DidReceiveLogEvent(), Bind(this, &PersistentLogger::OnLogEvent));
    while (NumLogs() > 0 && NumLogs() >= MaxNumLogs) m_logFiles.back()->Delete();
}

void PersistentLogger::DeleteAllLogs() {
    while (const auto file = LatestLogFile()) file->Delete();
}

Ref<IPersistentLogConditioner> PersistentLogger::LogConditioner() {
    std::scoped_lock lock(m_mutex);
    return m_conditioner;
}

void PersistentLogger::SetLogConditioner(Ref<IPersistentLogConditioner> conditioner) {
    if (!conditioner) throw ArgumentError("A persistent logger needs a conditioner");
    std::scoped_lock lock(m_mutex);
    m_conditioner = std::move(conditioner);
}

void PersistentLogger::OnDispose() {
    m_subscriptions.Clear();
    std::scoped_lock lock(m_mutex);
    m_stream.close();
}

void PersistentLogger::OnLogEvent(const LogEvent& logEvent) {
    // Less severe levels have higher numbers: with the limit at `Warning`, 3, an `Info` record, 4,
    // is dropped.
    if (logEvent.LogLevel > LogLevel) return;
    std::scoped_lock lock(m_mutex);
    // A record that was already on its way during disposal finds the stream closed and is dropped.
    // `std::endl` flushes each record, so it is not left in the buffer if the process dies.
    if (m_stream.is_open()) m_stream << m_conditioner->ConditionLogEvent(logEvent) << std::endl;
}

}  // namespace Brask
