#include "devserver/store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Brask::DevServer {

/// One prepared statement, reset after each use.
class Store::Statement {
public:
    Statement(sqlite3* database, const char* sql) : m_database(database) {
        if (sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            throw IoError(fmt::format("The store cannot prepare \"{}\": {}", sql, sqlite3_errmsg(database)));
    }
    ~Statement() { sqlite3_finalize(m_statement); }

    Statement& Bind(int index, std::string_view text) {
        Check(sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    /// True while there is a row to read.
    bool Step() {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) return true;
        if (result != SQLITE_DONE) Check(result);
        return false;
    }
    std::string_view Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(m_statement, column))) : "";
    }
    /// Makes it ready for the next use, whatever happened to this one.
    void Reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    void Check(int result) const {
        if (result != SQLITE_OK) throw IoError(fmt::format("The store failed: {}", sqlite3_errmsg(m_database)));
    }

    sqlite3* m_database;
    sqlite3_stmt* m_statement = nullptr;
};

/// Copies the log into the file every `CheckpointEvery`, over a connection of its own, without blocking the writer: a
/// passive checkpoint copies what no reader still needs and leaves the rest to the next one.
class Store::Checkpointer {
public:
    explicit Checkpointer(const Path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const std::string reason = m_database ? sqlite3_errmsg(m_database) : "out of memory";
            sqlite3_close(m_database);
            throw IoError(fmt::format("The store {} cannot be opened for its checkpoints: {}", file.string(), reason));
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~Checkpointer() {
        {
            const std::lock_guard lock(m_mutex);
            m_isStopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        sqlite3_close(m_database);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

private:
    void Run() {
        // A connection learns that the file keeps a log once it has read the file.
        sqlite3_exec(m_database, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, CheckpointEvery, [this] { return m_isStopping; })) {
            lock.unlock();
            // A busy log is copied next time.
            sqlite3_wal_checkpoint_v2(m_database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* m_database = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_isStopping = false;
    std::thread m_thread;
};

namespace {

/// Resets a statement when the use that it was taken for ends, also by an exception.
template <class T>
struct InUse {
    T& Statement;
    ~InUse() { Statement.Reset(); }
};

}  // namespace

Store::Store(const Path& file) {
    std::filesystem::create_directories(file.parent_path());
    if (sqlite3_open_v2(file.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string reason = m_database ? sqlite3_errmsg(m_database) : "out of memory";
        sqlite3_close(m_database);
        throw IoError(fmt::format("The store {} cannot be opened: {}", file.string(), reason));
    }
    try {
        // Other programs may read it while the server writes; a commit survives the server being killed.
        sqlite3_busy_timeout(m_database, 2000);
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
        Execute(fmt::format("PRAGMA wal_autocheckpoint={}", MaxLogPages).c_str());
        Execute("CREATE TABLE IF NOT EXISTS documents (name TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL)");
        m_get = std::make_unique<Statement>(m_database, "SELECT content FROM documents WHERE name = ?1");
        m_all = std::make_unique<Statement>(
            m_database, "SELECT name, content FROM documents WHERE substr(name, 1, length(?1)) = ?1 ORDER BY name");
        m_put = std::make_unique<Statement>(
            m_database,
            "INSERT INTO documents (name, content) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET content = ?2");
        m_remove = std::make_unique<Statement>(m_database, "DELETE FROM documents WHERE name = ?1");
        m_begin = std::make_unique<Statement>(m_database, "BEGIN IMMEDIATE");
        m_commit = std::make_unique<Statement>(m_database, "COMMIT");
        m_rollback = std::make_unique<Statement>(m_database, "ROLLBACK");
        m_checkpointer = std::make_unique<Checkpointer>(file);
    } catch (...) {
        Close();
        throw;
    }
}

Store::~Store() {
    Close();
}

void Store::Close() {
    // The statements go first: the database closes only once none is left.
    m_checkpointer.reset();
    m_get.reset();
    m_all.reset();
    m_put.reset();
    m_remove.reset();
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    sqlite3_close(m_database);
}

void Store::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_database, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string reason = error ? error : sqlite3_errmsg(m_database);
        sqlite3_free(error);
        throw IoError(fmt::format("The store failed at \"{}\": {}", sql, reason));
    }
}

std::optional<Json> Store::Get(std::string_view name) const {
    InUse<Statement> use{*m_get};
    if (!m_get->Bind(1, name).Step()) return std::nullopt;
    Json content = ParseJson(m_get->Text(0));
    m_known.insert_or_assign(std::string(name), content);
    return content;
}

std::map<std::string, Json> Store::All(std::string_view prefix) const {
    InUse<Statement> use{*m_all};
    m_all->Bind(1, prefix);
    std::map<std::string, Json> documents;
    while (m_all->Step()) {
        std::string name(m_all->Text(0));
        Json content = ParseJson(m_all->Text(1));
        m_known.insert_or_assign(name, content);
        documents.emplace(std::move(name), std::move(content));
    }
    return documents;
}

bool Store::Put(std::string_view name, Json content) {
    if (const auto known = m_known.find(name); known != m_known.end() && known->second == content) {
        if (Offered) Offered(name, false);
        return false;
    }
    const std::string text = PrintJson(content).Str();
    Transaction transaction(*this);
    {
        InUse<Statement> use{*m_put};
        m_put->Bind(1, name).Bind(2, text).Step();
    }
    ++m_writes;
    m_pending.emplace_back(name);
    m_known.insert_or_assign(std::string(name), std::move(content));
    transaction.Commit();
    if (Offered) Offered(name, true);
    return true;
}

void Store::Remove(std::string_view name) {
    Transaction transaction(*this);
    {
        InUse<Statement> use{*m_remove};
        m_remove->Bind(1, name).Step();
    }
    m_pending.emplace_back(name);
    if (const auto known = m_known.find(name); known != m_known.end()) m_known.erase(known);
    transaction.Commit();
}

std::optional<Json> Store::GetOrImport(std::string_view name, const Path& legacy) {
    if (auto content = Get(name)) return content;
    if (!std::filesystem::exists(legacy)) return std::nullopt;
    Json content = ParseJson(ReadTextFile(legacy));
    Put(name, content);
    Path imported = legacy;
    imported += ".imported";
    std::filesystem::rename(legacy, imported);
    return content;
}

void Store::Begin() {
    if (m_depth++ > 0) return;
    InUse<Statement> use{*m_begin};
    try {
        m_begin->Step();
    } catch (...) {
        m_depth = 0;
        throw;
    }
    m_pending.clear();
}

void Store::Finish(bool commit) {
    if (--m_depth > 0) {
        // The outer transaction then commits nothing of what the inner one began.
        if (!commit) m_isSpoiled = true;
        return;
    }
    const bool isSpoiled = std::exchange(m_isSpoiled, false);
    std::exception_ptr failure;
    if (commit && !isSpoiled) {
        InUse<Statement> use{*m_commit};
        try {
            m_commit->Step();
            m_pending.clear();
            return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    {
        InUse<Statement> use{*m_rollback};
        try {
            m_rollback->Step();
        } catch (...) {
            // A failed commit may have rolled back already.
        }
    }
    // What the rolled-back writes held is not on disk: the next `Put` of those names writes again.
    for (const std::string& name : m_pending) m_known.erase(name);
    m_pending.clear();
    if (failure) std::rethrow_exception(failure);
    if (commit) throw IoError("The store rolled back a transaction that an inner one gave up");
}

Store::Transaction::Transaction(Store& store) : m_store(store) {
    m_store.Begin();
}

Store::Transaction::~Transaction() {
    if (!m_isDone) m_store.Finish(false);
}

void Store::Transaction::Commit() {
    m_isDone = true;
    m_store.Finish(true);
}

}  // namespace Brask::DevServer
