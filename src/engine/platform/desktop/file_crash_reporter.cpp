#include <deque>

#include "engine/platform/desktop/desktop_services.h"

namespace Brask::Engine {
namespace {

constexpr size_t MaxBreadcrumbs = 256;
constexpr size_t MaxJournalBytes = 256 * 1024;

/// Appends every key and line to a journal as it comes, so that a crash loses none. The journal of the run before is
/// kept beside it, with ".previous" appended.
class FileCrashReporter final : public ICrashReporter {
public:
    explicit FileCrashReporter(Path file) : m_file(std::move(file)) {}

    void Start() override {
        std::scoped_lock lock(m_mutex);
        if (m_isStarted.exchange(true)) return;
        std::error_code ignored;
        std::filesystem::rename(m_file, m_file.string() + ".previous", ignored);
    }

    bool IsStarted() const override { return m_isStarted; }

    void SetKeyValue(std::string_view key, std::string_view value) override {
        std::scoped_lock lock(m_mutex);
        if (!m_isStarted) return;
        if (const String* known = m_keys.Find(key); known && *known == value) return;
        m_keys.Set(key, value);
        Record(KeyLine(key, value));
    }

    void Log(std::string_view line) override {
        std::scoped_lock lock(m_mutex);
        if (!m_isStarted) return;
        m_breadcrumbs.emplace_back(line);
        if (m_breadcrumbs.size() > MaxBreadcrumbs) m_breadcrumbs.pop_front();
        Record(LogLine(line));
    }

    Map<String, String> Keys() const override {
        std::scoped_lock lock(m_mutex);
        return m_keys;
    }

    std::vector<String> Breadcrumbs() const override {
        std::scoped_lock lock(m_mutex);
        return {m_breadcrumbs.begin(), m_breadcrumbs.end()};
    }

private:
    static std::string KeyLine(std::string_view key, std::string_view value) {
        return fmt::format("key {} = {}\n", key, value);
    }
    static std::string LogLine(std::string_view line) { return fmt::format("log {}\n", line); }

    void Record(const std::string& line) {
        try {
            if (m_appendedBytes < MaxJournalBytes) {
                AppendToFile(m_file, line);
                m_appendedBytes += line.size();
            } else {
                Compact();
            }
        } catch (const IoError&) {
            // Not logged: log lines may lead back here. What is in memory stays readable.
        }
    }

    /// Rewrites the journal with only what is still kept.
    void Compact() {
        std::string journal;
        for (const auto& [key, value] : m_keys) journal += KeyLine(key, value);
        for (const String& line : m_breadcrumbs) journal += LogLine(line);
        WriteFile(m_file, journal, FileAccess::OwnerOnly);
        m_appendedBytes = 0;
    }

    mutable std::mutex m_mutex;
    Path m_file;
    std::atomic<bool> m_isStarted = false;
    Map<String, String> m_keys;
    std::deque<String> m_breadcrumbs;
    size_t m_appendedBytes = MaxJournalBytes;  // So that the first record makes the file, for its owner only.
};

}  // namespace

Ref<ICrashReporter> MakeFileCrashReporter(Path file) {
    return Make<FileCrashReporter>(std::move(file));
}

}  // namespace Brask::Engine
