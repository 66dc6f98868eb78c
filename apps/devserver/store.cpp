#include "devserver/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "core/engine_log.h"

namespace Brask::DevServer {
namespace {

// The records' tables: a record whose name starts with one of these prefixes is a row of that table, under the rest
// of its name; any other is a row of `documents`, under its whole name.
struct Kind {
    std::string_view Prefix;
    const char* Table;
};
constexpr Kind Kinds[] = {
    {"world/fleet/", "fleets"},
    {"world/node/", "nodes"},
    {"world/node_fleet/", "node_fleets"},
    {"world/sector/", "sectors"},
    {"world/player/", "player_worlds"},
    {"world/player_part/", "player_parts"},
    {"world/entry/", "rule_entries"},
    {"mail/", "mailboxes"},
    {"world/fleet_order/", "fleet_places"},
    {"alliance/", "alliances"},
    {"chat/channel/", "chat_channels"},
    {"chat/line/", "chat_lines"},
    {"doc/", "document_entries"},
};
constexpr Kind Documents{"", "documents"};

const Kind& KindOf(std::string_view name) {
    for (const Kind& kind : Kinds) {
        if (name.starts_with(kind.Prefix) && name.size() > kind.Prefix.size()) return kind;
    }
    return Documents;
}

/// What a failure of SQLite means, in the server's words.
std::string ReasonOf(int result) {
    switch (result & 0xFF) {
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_READONLY: return "its folder or file is read-only";
        case SQLITE_IOERR: return "the disk failed to read or write";
        case SQLITE_CANTOPEN: return "one of its files cannot be opened";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program holds it";
        case SQLITE_NOMEM: return "there is no memory left";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the file is damaged or is not a store";
        // What the server asks of its own tables fails only when one of them is gone or was changed.
        case SQLITE_ERROR: return "a table of it is missing or is not as the server made it";
        default: return fmt::format("it failed (code {})", result);
    }
}

bool IsDiskTrouble(int result) {
    switch (result & 0xFF) {
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM: return true;
        default: return false;
    }
}

/// How many `Store::Starting` live on this thread.
thread_local int Starts = 0;

/// Why the system refused this thread's last write to a store's file, as `errno` said at once; 0 once it is read.
thread_local int WriteRefusal = 0;

/// Whether the system refused a write because the file would pass the process's file-size limit.
bool IsPastSizeLimit(int result) {
    return (result & 0xFF) == SQLITE_IOERR && std::exchange(WriteRefusal, 0) == EFBIG;
}

[[noreturn]] void Fail(int result, const Path& file, bool isWrite, sqlite3* database) {
    // The library's own words go to the log only; an answer carries the server's.
    EngineLog::Warning(fmt::format("The store {} failed: {}", file.string(),
                                   database ? sqlite3_errmsg(database) : sqlite3_errstr(result)));
    const std::string reason =
        IsPastSizeLimit(result) ? "its file would pass the size that the system lets it grow to" : ReasonOf(result);
    if ((result & 0xFF) == SQLITE_CORRUPT || (result & 0xFF) == SQLITE_NOTADB || (result & 0xFF) == SQLITE_ERROR)
        throw StoreSpoiled(fmt::format("The store {} cannot be read: {}", file.string(), ReasonOf(result)));
    // A commit is a write, though its statement changes no rows itself.
    isWrite = isWrite || (result & 0xFF) == SQLITE_FULL || (result & 0xFF) == SQLITE_READONLY;
    if (IsDiskTrouble(result) && isWrite && Starts > 0) {
        throw StoreUnavailable(
            fmt::format("The server cannot start now: its store {} cannot be written, since {}. "
                        "Start it again once that is mended",
                        file.string(), reason));
    }
    if (IsDiskTrouble(result)) {
        throw StoreUnavailable(isWrite ? fmt::format("The server cannot save now: {}. Nothing of this change was kept; "
                                                     "it is taken again once that is mended",
                                                     reason)
                                       : fmt::format("The server cannot read its store now: {}", reason));
    }
    throw IoError(fmt::format("The store {} failed: {}", file.string(), reason));
}

// A layer over the platform's files by which tests make writes fail as on a full disk. Every file of every store is
// reached through it; while no failure is asked for it only passes calls on.
std::atomic<int64_t> WritesLeft{-1};

/// The index of a store's log (the "shared memory" of write-ahead logging), kept in the process's own memory rather
/// than in the mapped "-shm" file beside the store: a write to a mapped page that the file system refuses (a folder
/// turned read-only, a disk remounted so) arrives as a signal that kills the process, where a write to a file fails as
/// an error, which the store answers. Every connection of the process to the store shares it. Other programs, which
/// cannot see it, are kept out by a lock on the "-shm" file, which SQLite checks before it uses one: they find the
/// store busy while the server holds it.
struct LogIndex {
    /// The byte of the "-shm" file whose lock tells SQLite's own connections that the file is in use.
    static constexpr off_t InUseByte = (22 + SQLITE_SHM_NLOCK) * 4 + SQLITE_SHM_NLOCK;

    std::mutex Mutex;
    std::vector<std::unique_ptr<char[]>> Regions;
    /// How many connections hold each lock shared, and which one holds it alone.
    std::array<int, SQLITE_SHM_NLOCK> Shared{};
    std::array<const void*, SQLITE_SHM_NLOCK> Exclusive{};
    int Users = 0;
    /// The "-shm" file that carries the lock; none where it cannot be made (a folder that was read-only already).
    int LockFile = -1;
    std::string LockPath;
};

/// The index of each open store, by the store's file name. The name is the whole path, as SQLite passes it.
std::mutex IndexesMutex;
std::map<std::string, std::shared_ptr<LogIndex>, std::less<>>& Indexes() {
    static std::map<std::string, std::shared_ptr<LogIndex>, std::less<>> indexes;
    return indexes;
}

struct FaultyFile {
    sqlite3_file Base;
    sqlite3_file* Real;
    /// The file's name, as long as the file is open; that of a store for its index.
    const char* Name;
    /// The index that this connection uses, and the locks of it that it holds, by bit.
    std::shared_ptr<LogIndex>* Index;
    uint32_t SharedLocks;
    uint32_t ExclusiveLocks;
};

sqlite3_file* RealOf(sqlite3_file* file) {
    return reinterpret_cast<FaultyFile*>(file)->Real;
}

/// Opens the index of the store for a connection; SQLITE_BUSY while another program holds the store.
int AttachIndex(FaultyFile& file) {
    if (file.Index) return SQLITE_OK;
    if (!file.Name) return SQLITE_IOERR_SHMOPEN;
    const std::lock_guard lock(IndexesMutex);
    std::shared_ptr<LogIndex>& index = Indexes()[file.Name];
    if (!index) {
        auto made = std::make_shared<LogIndex>();
        made->LockPath = std::string(file.Name) + "-shm";
        made->LockFile = open(made->LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (made->LockFile >= 0) {
            struct flock inUse{};
            inUse.l_type = F_WRLCK;
            inUse.l_whence = SEEK_SET;
            inUse.l_start = LogIndex::InUseByte;
            inUse.l_len = 1;
            if (fcntl(made->LockFile, F_OFD_SETLK, &inUse) != 0) {
                close(made->LockFile);
                Indexes().erase(file.Name);
                return SQLITE_BUSY;
            }
        }
        index = std::move(made);
    }
    ++index->Users;
    file.Index = new std::shared_ptr<LogIndex>(index);
    file.SharedLocks = file.ExclusiveLocks = 0;
    return SQLITE_OK;
}

void DetachIndex(FaultyFile& file, bool deleteIt) {
    if (!file.Index) return;
    const std::shared_ptr<LogIndex> index = *file.Index;
    delete file.Index;
    file.Index = nullptr;
    {
        const std::lock_guard lock(index->Mutex);
        for (int slot = 0; slot < SQLITE_SHM_NLOCK; ++slot) {
            if (file.SharedLocks & (1u << slot)) --index->Shared[slot];
            if (file.ExclusiveLocks & (1u << slot)) index->Exclusive[slot] = nullptr;
        }
    }
    const std::lock_guard lock(IndexesMutex);
    if (--index->Users > 0) return;
    Indexes().erase(file.Name);
    if (index->LockFile >= 0) {
        if (deleteIt) unlink(index->LockPath.c_str());
        close(index->LockFile);
    }
}

bool TakeWrite() {
    int64_t left = WritesLeft.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (WritesLeft.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

int FaultyClose(sqlite3_file* file) {
    DetachIndex(*reinterpret_cast<FaultyFile*>(file), false);
    sqlite3_file* real = RealOf(file);
    const int result = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    return result;
}
int FaultyRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return RealOf(file)->pMethods->xRead(RealOf(file), buffer, amount, offset);
}
int FaultyWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (!TakeWrite()) return SQLITE_FULL;
    errno = 0;
    const int result = RealOf(file)->pMethods->xWrite(RealOf(file), buffer, amount, offset);
    WriteRefusal = result == SQLITE_OK ? 0 : errno;
    return result;
}
int FaultyTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return RealOf(file)->pMethods->xTruncate(RealOf(file), size);
}
int FaultySync(sqlite3_file* file, int flags) {
    return RealOf(file)->pMethods->xSync(RealOf(file), flags);
}
int FaultyFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RealOf(file)->pMethods->xFileSize(RealOf(file), size);
}
int FaultyLock(sqlite3_file* file, int lock) {
    return RealOf(file)->pMethods->xLock(RealOf(file), lock);
}
int FaultyUnlock(sqlite3_file* file, int lock) {
    return RealOf(file)->pMethods->xUnlock(RealOf(file), lock);
}
int FaultyCheckReservedLock(sqlite3_file* file, int* isReserved) {
    return RealOf(file)->pMethods->xCheckReservedLock(RealOf(file), isReserved);
}
int FaultyFileControl(sqlite3_file* file, int operation, void* argument) {
    return RealOf(file)->pMethods->xFileControl(RealOf(file), operation, argument);
}
int FaultySectorSize(sqlite3_file* file) {
    return RealOf(file)->pMethods->xSectorSize(RealOf(file));
}
int FaultyDeviceCharacteristics(sqlite3_file* file) {
    return RealOf(file)->pMethods->xDeviceCharacteristics(RealOf(file));
}
// The log's index is the process's own memory (`LogIndex`).
int FaultyShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
    auto& faulty = *reinterpret_cast<FaultyFile*>(file);
    *mapped = nullptr;
    if (const int result = AttachIndex(faulty); result != SQLITE_OK) return result;
    LogIndex& index = **faulty.Index;
    const std::lock_guard lock(index.Mutex);
    const auto wanted = static_cast<size_t>(region) + 1;
    if (index.Regions.size() < wanted) {
        if (!extend) return SQLITE_OK;
        while (index.Regions.size() < wanted) {
            index.Regions.push_back(std::make_unique<char[]>(static_cast<size_t>(size)));  // zeroed
        }
    }
    *mapped = index.Regions[static_cast<size_t>(region)].get();
    return SQLITE_OK;
}
int FaultyShmLock(sqlite3_file* file, int offset, int count, int flags) {
    auto& faulty = *reinterpret_cast<FaultyFile*>(file);
    if (!faulty.Index) return SQLITE_IOERR_SHMLOCK;
    LogIndex& index = **faulty.Index;
    const std::lock_guard lock(index.Mutex);
    const uint32_t mask = ((1u << count) - 1) << offset;
    const bool isShared = (flags & SQLITE_SHM_SHARED) != 0;
    if (flags & SQLITE_SHM_UNLOCK) {
        for (int slot = offset; slot < offset + count; ++slot) {
            if (isShared && (faulty.SharedLocks & (1u << slot))) --index.Shared[slot];
            if (!isShared && (faulty.ExclusiveLocks & (1u << slot))) index.Exclusive[slot] = nullptr;
        }
        (isShared ? faulty.SharedLocks : faulty.ExclusiveLocks) &= ~mask;
        return SQLITE_OK;
    }
    for (int slot = offset; slot < offset + count; ++slot) {
        const bool heldByOther = index.Exclusive[slot] && index.Exclusive[slot] != &faulty;
        const int othersShared = index.Shared[slot] - ((faulty.SharedLocks >> slot) & 1);
        if (heldByOther || (!isShared && othersShared > 0)) return SQLITE_BUSY;
    }
    for (int slot = offset; slot < offset + count; ++slot) {
        if (isShared && !(faulty.SharedLocks & (1u << slot))) ++index.Shared[slot];
        if (!isShared) index.Exclusive[slot] = &faulty;
    }
    (isShared ? faulty.SharedLocks : faulty.ExclusiveLocks) |= mask;
    return SQLITE_OK;
}
void FaultyShmBarrier(sqlite3_file* file) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    auto& faulty = *reinterpret_cast<FaultyFile*>(file);
    if (faulty.Index) {
        const std::lock_guard lock((*faulty.Index)->Mutex);
    }
}
int FaultyShmUnmap(sqlite3_file* file, int deleteIt) {
    DetachIndex(*reinterpret_cast<FaultyFile*>(file), deleteIt != 0);
    return SQLITE_OK;
}
int FaultyFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    return RealOf(file)->pMethods->xFetch(RealOf(file), offset, amount, pointer);
}
int FaultyUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return RealOf(file)->pMethods->xUnfetch(RealOf(file), offset, pointer);
}

const sqlite3_io_methods FaultyMethods = {
    3,
    FaultyClose,
    FaultyRead,
    FaultyWrite,
    FaultyTruncate,
    FaultySync,
    FaultyFileSize,
    FaultyLock,
    FaultyUnlock,
    FaultyCheckReservedLock,
    FaultyFileControl,
    FaultySectorSize,
    FaultyDeviceCharacteristics,
    FaultyShmMap,
    FaultyShmLock,
    FaultyShmBarrier,
    FaultyShmUnmap,
    FaultyFetch,
    FaultyUnfetch,
};

sqlite3_vfs* RealVfs() {
    static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    return real;
}

int FaultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* faulty = reinterpret_cast<FaultyFile*>(file);
    faulty->Base.pMethods = nullptr;
    faulty->Real = reinterpret_cast<sqlite3_file*>(faulty + 1);
    faulty->Name = name;
    faulty->Index = nullptr;
    faulty->SharedLocks = faulty->ExclusiveLocks = 0;
    const int result = RealVfs()->xOpen(RealVfs(), name, faulty->Real, flags, outFlags);
    // A file that did not open is not closed: it keeps no methods then.
    if (faulty->Real->pMethods) faulty->Base.pMethods = &FaultyMethods;
    return result;
}

constexpr const char* FaultyVfsName = "brask-store";

/// Registers the layer once, beside the platform's default, which it stays behind.
const char* FaultyVfs() {
    static const char* name = [] {
        static sqlite3_vfs vfs = *RealVfs();
        vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + RealVfs()->szOsFile;
        vfs.zName = FaultyVfsName;
        vfs.pNext = nullptr;
        vfs.xOpen = FaultyOpen;
        // The rest (delete, access, names, randomness, time) pass on to the platform's, whose app data it keeps.
        sqlite3_vfs_register(&vfs, 0);
        return FaultyVfsName;
    }();
    return name;
}

/// Refuses at once a store that another server holds (`LogIndex`): SQLite would find it busy, try again for some
/// seconds and then give up without saying why. A store that this process holds is shared by its connections.
void RefuseIfHeldElsewhere(const Path& file) {
    // The index is known by the name that SQLite passes for the file.
    std::string name(static_cast<size_t>(RealVfs()->mxPathname) + 1, '\0');
    if (RealVfs()->xFullPathname(RealVfs(), file.c_str(), static_cast<int>(name.size()), name.data()) != SQLITE_OK)
        return;
    name.resize(std::char_traits<char>::length(name.c_str()));
    const std::lock_guard lock(IndexesMutex);
    if (Indexes().contains(name)) return;
    const int lockFile = open((name + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFile < 0) return;
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = LogIndex::InUseByte;
    probe.l_len = 1;
    const bool isHeld = fcntl(lockFile, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(lockFile);
    if (isHeld) {
        throw StoreUnavailable(
            fmt::format("Another server holds the store {}: stop it, or start this one on a data "
                        "folder of its own",
                        file.string()));
    }
}

/// Resets a statement when the use that it was taken for ends, also by an exception.
template <class T>
struct InUse {
    T& Statement;
    ~InUse() { Statement.Reset(); }
};

}  // namespace

Store::Starting::Starting() {
    ++Starts;
}

Store::Starting::~Starting() {
    --Starts;
}

void Store::FailWritesAfter(std::optional<int64_t> writes) {
    WritesLeft = writes ? std::max<int64_t>(*writes, 0) : -1;
}

/// One prepared statement, reset after each use.
class Store::Statement {
public:
    Statement(sqlite3* database, const Path& file, std::string_view sql) : m_database(database), m_file(file) {
        const int result = sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()),
                                              SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
        if (result != SQLITE_OK) Fail(result, m_file, false, m_database);
        // SQLite counts a transaction's BEGIN and COMMIT as reading nothing and writing nothing; here a transaction
        // is begun to write, and its commit is where its writes reach the disk.
        m_isWrite = !sqlite3_stmt_readonly(m_statement) || sql.starts_with("BEGIN") || sql.starts_with("COMMIT");
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text) {
        Check(sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, int64_t number) {
        Check(sqlite3_bind_int64(m_statement, index, number));
        return *this;
    }
    Statement& Bind(int index, const Argument& argument) {
        std::visit([&](const auto& value) { Bind(index, value); }, argument);
        return *this;
    }
    /// True while there is a row to read.
    bool Step() {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) return true;
        if (result != SQLITE_DONE) Check(result);
        return false;
    }
    int Columns() const { return sqlite3_column_count(m_statement); }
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
        if (result != SQLITE_OK) Fail(result, m_file, m_isWrite, m_database);
    }

    sqlite3* m_database;
    const Path& m_file;
    sqlite3_stmt* m_statement = nullptr;
    bool m_isWrite = false;
};

/// Copies the log into the file over a connection of its own: as soon as a commit has left `CheckpointAtPages` in it,
/// and every `CheckpointEvery` otherwise. A passive checkpoint copies what no reader still needs without waiting for
/// the writer, and one taken just after a commit most often ends before the next transaction begins: that one then
/// starts the log over from its beginning, and the library cuts the file back to `LogLimitBytes`. So the log holds
/// about what is committed while one copy runs, however long the writer goes on; and a transaction that begins while
/// much of it is still to copy waits a moment for this copy and copies the rest (`RestartAtPages`), so that a copy that
/// runs late does not let the log grow by every commit that comes meanwhile. A checkpoint that waited for the
/// writer, to cut the log back itself, would hold back every order of the server meanwhile, and let the log grow while
/// it waited; none does.
class Store::Checkpointer {
public:
    explicit Checkpointer(const Path& file) {
        if (const int result = sqlite3_open_v2(file.c_str(), &m_database, SQLITE_OPEN_READWRITE, FaultyVfs());
            result != SQLITE_OK) {
            sqlite3_close(m_database);
            throw IoError(
                fmt::format("The store {} cannot be opened for its checkpoints: {}", file.string(), ReasonOf(result)));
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

    /// Copies on the writer's connection what the log still holds once no copy runs here, waiting at most `wait` for
    /// one that does, so that the writer's next transaction starts the log over. False when a copy still runs, or
    /// this one could not copy all.
    bool CopyAll(sqlite3* writer, std::chrono::milliseconds wait) {
        std::unique_lock lock(m_mutex);
        if (!m_copied.wait_for(lock, wait, [this] { return !m_isCopying; })) return false;
        // The lock keeps this thread from starting a copy of its own meanwhile.
        int log = 0, copied = 0;
        return sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK &&
               copied == log;
    }

    /// Told by the writer after each commit how many pages the log holds.
    void Committed(int pages) {
        if (pages < CheckpointAtPages) return;
        {
            const std::lock_guard lock(m_mutex);
            m_isAsked = true;
        }
        m_wake.notify_one();
    }

private:
    void Run() {
        // A connection learns that the file keeps a log once it has read the file.
        sqlite3_exec(m_database, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait_for(lock, CheckpointEvery, [this] { return m_isStopping || m_isAsked; });
            if (m_isStopping) return;
            m_isAsked = false;
            m_isCopying = true;
            lock.unlock();
            // A checkpoint that cannot run now (a full disk, the writer's own copy running) runs next time.
            sqlite3_wal_checkpoint_v2(m_database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            m_isCopying = false;
            m_copied.notify_all();
        }
    }

    sqlite3* m_database = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    /// Told when a copy ends.
    std::condition_variable m_copied;
    bool m_isStopping = false;
    bool m_isAsked = false;
    bool m_isCopying = false;
    std::thread m_thread;
};

int Store::OnCommitted(void* store, sqlite3* database, const char*, int pages) {
    auto& self = *static_cast<Store*>(store);
    self.m_logPages = pages;
    if (pages >= MaxLogPages || !self.m_checkpointer) {
        // Should the copies fall behind (or before they run, as the store is opened), the writer copies it itself.
        if (pages >= MaxLogPages)
            sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    self.m_checkpointer->Committed(pages);
    return SQLITE_OK;
}

namespace {

/// Refuses a store whose file is a folder, which SQLite would take for a disk that fails.
void RefuseFolder(const Path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw StoreSpoiled(
            fmt::format("The store {} is a folder, not a store's file: move it aside, or start the "
                        "server on a data folder of its own; nothing was changed",
                        file.string()));
    }
}

}  // namespace

Store::Store(const Path& file, Expect expect) : m_file(file) {
    RefuseFolder(file);
    // A write past the process's file-size limit is a failed write, which the store answers as it answers a full
    // disk, not a signal that kills the server.
    static const bool ignoresSizeSignal = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)ignoresSizeSignal;
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    if (expect == Expect::Kept && !exists) {
        throw StoreSpoiled(fmt::format("The store {} is missing, though the server kept one there", file.string()));
    }
    if (expect == Expect::Kept && std::filesystem::file_size(file, error) == 0 && !error) {
        throw StoreSpoiled(fmt::format("The store {} is empty, though the server kept one there", file.string()));
    }
    std::filesystem::create_directories(file.parent_path());
    RefuseIfHeldElsewhere(file);
    if (const int result =
            sqlite3_open_v2(file.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, FaultyVfs());
        result != SQLITE_OK) {
        sqlite3_close(m_database);
        throw IoError(fmt::format("The store {} cannot be opened: {}", file.string(), ReasonOf(result)));
    }
    try {
        // The server's own connections read while it writes; a commit survives the server being killed. Other programs
        // find it busy while it is open (`LogIndex`).
        sqlite3_busy_timeout(m_database, 2000);
        // Taken only by a store that is still empty: one kept already keeps the pages it was made with.
        Execute(fmt::format("PRAGMA page_size={}", PageBytes).c_str());
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
        // The log is copied as commits fill it (`Checkpointer`), in place of the library's own copy after a commit.
        sqlite3_wal_hook(m_database, &Store::OnCommitted, this);
        // The log is cut back to this whenever a writer starts it over.
        Execute(fmt::format("PRAGMA journal_size_limit={}", LogLimitBytes).c_str());
        // A log left large by a server that was stopped on a full disk is copied and cut back now, which frees its
        // room; where that cannot be done yet the store still reads, and its writes are refused until there is room.
        sqlite3_wal_checkpoint_v2(m_database, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        Migrate(expect);
        // What carrying over wrote is not what the server wrote.
        m_writes = 0;
        m_checkpointer = std::make_unique<Checkpointer>(file);
    } catch (...) {
        Close();
        throw;
    }
}

Store::~Store() {
    Close();
}

std::optional<std::vector<std::vector<std::string>>> Store::Peek(const Path& file, std::string_view sql) {
    RefuseFolder(file);
    std::error_code error;
    if (!std::filesystem::exists(file, error) || std::filesystem::file_size(file, error) == 0) return std::nullopt;
    RefuseIfHeldElsewhere(file);
    sqlite3* database = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, FaultyVfs());
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(database, sqlite3_close);
    if (opened != SQLITE_OK) Fail(opened, file, false, database);
    sqlite3_busy_timeout(database, 2000);
    const auto query = [&](std::string_view text) {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(database, text.data(), static_cast<int>(text.size()), &statement, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalizing(statement, sqlite3_finalize);
        if (result != SQLITE_OK) Fail(result, file, false, database);
        std::vector<std::vector<std::string>> rows;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                row.emplace_back(text ? text : "");
            }
        }
        if (result != SQLITE_DONE) Fail(result, file, false, database);
        return rows;
    };
    if (query("SELECT count(*) FROM sqlite_master WHERE type = 'table'").at(0).at(0) == "0") return std::nullopt;
    return query(sql);
}

std::string_view Store::Absence(const Path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error) ? "empty" : "missing";
}

void Store::Close() {
    // The statements go first: the database closes only once none is left.
    if (m_database) sqlite3_wal_hook(m_database, nullptr, nullptr);
    m_checkpointer.reset();
    m_statements.clear();
    sqlite3_close(m_database);
    m_database = nullptr;
}

void Store::Execute(const char* sql) {
    if (const int result = sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr); result != SQLITE_OK)
        Fail(result, m_file, true, m_database);
}

namespace {

/// The record's JSON, or `StoreSpoiled` naming it.
Json ReadRecord(const Path& file, std::string_view name, std::string_view text) {
    auto content = TryParseJson(text);
    if (!content) {
        throw StoreSpoiled(
            fmt::format("The store {} holds a spoiled record \"{}\": it is not JSON", file.string(), name));
    }
    return std::move(*content);
}

std::string KeyOf(const Kind& kind, std::string_view name) {
    return std::string(name.substr(kind.Prefix.size()));
}

constexpr const char* CurrentSchema = R"(
    CREATE TABLE IF NOT EXISTS documents (name TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS fleets (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS nodes (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS node_fleets (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS sectors (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS player_worlds (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS player_parts (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS rule_entries (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS mailboxes (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS fleet_places (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS alliances (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS chat_channels (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS chat_lines (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS document_entries (key TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS players (
        id TEXT PRIMARY KEY NOT NULL,
        name_key TEXT NOT NULL,
        secret TEXT,
        persona TEXT,
        content TEXT NOT NULL);
    CREATE INDEX IF NOT EXISTS players_by_name ON players (name_key);
    CREATE INDEX IF NOT EXISTS players_by_secret ON players (secret);
    CREATE INDEX IF NOT EXISTS players_by_persona ON players (persona);
    CREATE TABLE IF NOT EXISTS sessions (
        digest TEXT PRIMARY KEY NOT NULL,
        player TEXT NOT NULL,
        opened INTEGER NOT NULL);
    CREATE INDEX IF NOT EXISTS sessions_by_player ON sessions (player, opened);
    CREATE INDEX IF NOT EXISTS sessions_by_opened ON sessions (opened);
    CREATE TABLE IF NOT EXISTS platform_emails (email TEXT PRIMARY KEY NOT NULL, persona TEXT NOT NULL);
    CREATE INDEX IF NOT EXISTS platform_emails_by_persona ON platform_emails (persona);
    CREATE TABLE IF NOT EXISTS platform_tokens (digest TEXT PRIMARY KEY NOT NULL, persona TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS platform_names (persona TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL);
)";

/// The record in which the first schema kept the accounts.
constexpr std::string_view PlayersRecord = "players.json";

/// A record that the second schema kept whole, whose `Member` (an object, or the whole record where it is empty)
/// holds entries that are now records of their own, each under `Prefix` and its key. A record that is a list of keys
/// becomes a record of each key, which holds the key's place in the list; a list of objects, a record of each object
/// under the member that is its key.
struct SplitRecord {
    std::string_view Name;
    std::string_view Member;
    std::string_view Prefix;
    /// For a member that is a list of objects: the member of each that is its key.
    std::string_view Key = {};
    /// A list in each entry whose objects are records of their own too, each under `LinePrefix`, the entry's key and
    /// its `LineKey` (a number, written in twelve digits so that the names come in its order).
    std::string_view Lines = {};
    std::string_view LinePrefix = {};
    std::string_view LineKey = {};
};
constexpr SplitRecord WholeRecords[] = {
    // Each player's parts in the special projects.
    {"world/rule/special_projects", "Parts", "world/entry/special_project_parts/"},
    // The fleets' order.
    {"world/fleets", "", "world/fleet_order/"},
    // The alliances.
    {"alliances.json", "alliances", "alliance/", "id"},
    // The platform's chat channels and their lines.
    {"chat.json", "channels", "chat/channel/", {}, "messages", "chat/line/", "number"},
    // The game's chat rooms, and whom each player muted.
    {"chat_rooms.json", "rooms", "doc/chat_rooms.json/rooms/"},
    {"chat_rooms.json", "groups", "doc/chat_rooms.json/groups/"},
    {"chat.json", "muted", "doc/chat.json/muted/"},
    // The governorships: each sector's governor, each planet's and each open offer.
    {"world/rule/governorships", "SectorGovernors", "world/entry/governorships/sector/"},
    {"world/rule/governorships", "PlanetGovernors", "world/entry/governorships/planet/"},
    {"world/rule/governorships", "Offers", "world/entry/governorships/offer/"},
};

}  // namespace

void Store::Migrate(Expect expect) {
    const auto number = [&](const char* sql) {
        const auto rows = Select(sql, {});
        return rows.empty() ? int64_t{0} : std::stoll(rows.front().front());
    };
    const int64_t version = number("PRAGMA user_version");
    const int64_t tables = number("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    if (version > SchemaVersion) {
        throw StoreSpoiled(
            fmt::format("The store {} was written by a newer server (its schema is {}, this server's {})",
                        m_file.string(), version, SchemaVersion));
    }
    if (version == SchemaVersion) return;
    if (version >= 2) {
        Transaction transaction(*this);
        if (version < 4) {
            SplitRecords();
            SplitPlayerWorlds();
        }
        SplitNodeLists();
        Execute(fmt::format("PRAGMA user_version = {}", SchemaVersion).c_str());
        transaction.Commit();
        return;
    }
    if (tables == 0 && expect == Expect::Kept) {
        throw StoreSpoiled(
            fmt::format("The store {} holds nothing, though the server kept one there", m_file.string()));
    }
    if (tables > 0 && number("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'documents'") == 0) {
        throw StoreSpoiled(fmt::format("The store {} is a database of some other program", m_file.string()));
    }
    // Version 1 (which wrote no version) kept every record in `documents`, the accounts as one of them.
    Transaction transaction(*this);
    Execute(CurrentSchema);
    for (const Kind& kind : Kinds) {
        const std::string from = "substr(name, 1, length(?1)) = ?1 AND length(name) > length(?1)";
        Change(fmt::format("INSERT INTO {} (key, content) SELECT substr(name, length(?1) + 1), content FROM documents "
                           "WHERE {}",
                           kind.Table, from),
               {kind.Prefix});
        Change(fmt::format("DELETE FROM documents WHERE {}", from), {kind.Prefix});
    }
    if (const auto players = Select("SELECT content FROM documents WHERE name = ?1", {PlayersRecord});
        !players.empty()) {
        const auto document = TryParseJson(players.front().front());
        if (!document) {
            throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": it is not JSON",
                                           m_file.string(), PlayersRecord));
        }
        CarryOverPlayers(*document, fmt::format("The store {}'s record \"{}\"", m_file.string(), PlayersRecord));
        Change("DELETE FROM documents WHERE name = ?1", {PlayersRecord});
    }
    SplitRecords();
    SplitPlayerWorlds();
    SplitNodeLists();
    Execute(fmt::format("PRAGMA user_version = {}", SchemaVersion).c_str());
    transaction.Commit();
}

std::map<std::string, Json> Store::TakeParts(Json& record) {
    std::map<std::string, Json> parts;
    if (!record.is_object()) return parts;
    for (auto member = record.begin(); member != record.end();) {
        if (member->is_object() || member->is_array()) {
            parts.emplace(member.key(), std::move(*member));
            member = record.erase(member);
        } else {
            ++member;
        }
    }
    return parts;
}

namespace {

/// Whether `value` is a list of texts.
bool IsListOfTexts(const Json& value) {
    return value.is_array() && !value.empty() &&
           std::ranges::all_of(value, [](const Json& text) { return text.is_string(); });
}

}  // namespace

Store::Lists Store::TakeLists(Json& record, std::string_view member) {
    Lists lists;
    const auto found = record.is_object() ? record.find(member) : record.end();
    if (found == record.end() || !found->is_array()) return lists;
    const auto take = [&](Json& list, const std::string& path) {
        auto& texts = lists[path];
        for (const Json& text : list) texts.push_back(text.get<std::string>());
        list = Json::array();
    };
    for (size_t index = 0; index < found->size(); ++index) {
        Json& entry = (*found)[index];
        if (!entry.is_object()) continue;
        for (auto& [name, value] : entry.items()) {
            if (IsListOfTexts(value)) take(value, fmt::format("{}/{}", index, name));
            if (!value.is_object()) continue;
            for (auto& [inner, list] : value.items()) {
                if (IsListOfTexts(list)) take(list, fmt::format("{}/{}.{}", index, name, inner));
            }
        }
    }
    return lists;
}

void Store::PutBackLists(Json& record, std::string_view member, const Lists& lists) {
    const auto found = record.is_object() ? record.find(member) : record.end();
    for (const auto& [path, texts] : lists) {
        const size_t slash = path.find('/'), dot = path.find('.', slash);
        size_t index = 0;
        const auto parsed = std::from_chars(path.data(), path.data() + slash, index);
        if (found == record.end() || !found->is_array() || slash == std::string::npos || parsed.ec != std::errc() ||
            index >= found->size() || !(*found)[index].is_object())
            throw JsonError(fmt::format("The list \"{}\" has no place in \"{}\"", path, member));
        Json* list = &(*found)[index][path.substr(slash + 1, dot - slash - 1)];
        if (dot != std::string::npos) {
            if (!list->is_object())
                throw JsonError(fmt::format("The list \"{}\" has no place in \"{}\"", path, member));
            list = &(*list)[path.substr(dot + 1)];
        }
        *list = texts;
    }
}

Json Store::EntryOf(const std::vector<int64_t>& places) {
    return places.size() == 1 ? Json(places.front()) : Json(places);
}

std::optional<std::vector<int64_t>> Store::PlacesOf(const Json& entry) {
    if (entry.is_number_integer()) return std::vector{entry.get<int64_t>()};
    if (!entry.is_array() || entry.empty()) return std::nullopt;
    std::vector<int64_t> places;
    for (const Json& place : entry) {
        if (!place.is_number_integer()) return std::nullopt;
        places.push_back(place.get<int64_t>());
    }
    return places;
}

void Store::SplitNodeLists() {
    for (const auto& row : Select("SELECT key, content FROM nodes", {})) {
        const std::string& id = row[0];
        Json node = ReadRecord(m_file, "world/node/" + id, row[1]);
        const Lists lists = TakeLists(node, "FleetsByFaction");
        if (lists.empty()) continue;
        for (const auto& [path, texts] : lists) {
            std::map<std::string_view, std::vector<int64_t>> places;
            for (size_t place = 0; place < texts.size(); ++place)
                places[texts[place]].push_back(static_cast<int64_t>(place));
            for (const auto& [text, at] : places) {
                Change("INSERT OR REPLACE INTO node_fleets (key, content) VALUES (?1, ?2)",
                       {fmt::format("{}/{}/{}", id, path, text), PrintJson(EntryOf(at)).Str()});
            }
        }
        Change("UPDATE nodes SET content = ?2 WHERE key = ?1", {id, PrintJson(node).Str()});
    }
}

void Store::SplitPlayerWorlds() {
    for (const auto& row : Select("SELECT key, content FROM player_worlds", {})) {
        const std::string& id = row[0];
        Json world = ReadRecord(m_file, "world/player/" + id, row[1]);
        for (const auto& [member, part] : TakeParts(world)) {
            Change("INSERT OR REPLACE INTO player_parts (key, content) VALUES (?1, ?2)",
                   {id + "/" + member, PrintJson(part).Str()});
        }
        Change("UPDATE player_worlds SET content = ?2 WHERE key = ?1", {id, PrintJson(world).Str()});
    }
}

void Store::SplitRecords() {
    // The tables that the records now go to are made where they are new.
    Execute(CurrentSchema);
    for (const SplitRecord& split : WholeRecords) {
        const auto rows = Select("SELECT content FROM documents WHERE name = ?1", {split.Name});
        if (rows.empty()) continue;
        Json document = ReadRecord(m_file, split.Name, rows.front().front());
        const auto refuse = [&](std::string_view what) {
            throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                           m_file.string(), split.Name, what));
        };
        const auto write = [&](const std::string& name, const Json& content) {
            const Kind& kind = KindOf(name);
            Change(fmt::format("INSERT OR REPLACE INTO {} ({}, content) VALUES (?1, ?2)", kind.Table,
                               kind.Prefix.empty() ? "name" : "key"),
                   {KeyOf(kind, name), PrintJson(content).Str()});
        };
        const auto put = [&](const std::string& key, Json entry) {
            if (!split.Lines.empty() && entry.is_object() && entry.contains(split.Lines)) {
                for (const Json& line : entry.at(split.Lines)) {
                    const auto number = line.is_object() ? line.find(split.LineKey) : line.end();
                    if (number == line.end() || !number->is_number_integer())
                        refuse(fmt::format("a line of \"{}\" has no \"{}\"", key, split.LineKey));
                    write(fmt::format("{}{}/{:012}", split.LinePrefix, key, number->get<int64_t>()), line);
                }
                entry.erase(split.Lines);
            }
            write(std::string(split.Prefix) + key, entry);
        };
        if (split.Member.empty() && document.is_array()) {
            for (size_t place = 0; place < document.size(); ++place) {
                if (!document[place].is_string())
                    refuse(fmt::format("its entry {} is {}, not a name", place, document[place].type_name()));
                put(document[place].get<std::string>(), static_cast<int64_t>(place));
            }
            Change("DELETE FROM documents WHERE name = ?1", {split.Name});
            continue;
        }
        if (!document.is_object()) refuse(fmt::format("it is {}, not an object", document.type_name()));
        const auto member = split.Member.empty() ? document.end() : document.find(split.Member);
        if (!split.Member.empty() && member == document.end()) continue;
        const Json& entries = split.Member.empty() ? document : *member;
        if (!split.Key.empty()) {
            if (!entries.is_array())
                refuse(fmt::format("its \"{}\" is {}, not a list", split.Member, entries.type_name()));
            for (const Json& entry : entries) {
                const auto key = entry.is_object() ? entry.find(split.Key) : entry.end();
                if (key == entry.end() || !key->is_string())
                    refuse(fmt::format("an entry of its \"{}\" has no \"{}\"", split.Member, split.Key));
                put(key->get<std::string>(), entry);
            }
        } else {
            if (!entries.is_object())
                refuse(fmt::format("its \"{}\" is {}, not an object", split.Member, entries.type_name()));
            for (const auto& [key, entry] : entries.items()) put(key, entry);
        }
        if (split.Member.empty()) {
            Change("DELETE FROM documents WHERE name = ?1", {split.Name});
        } else {
            document.erase(member);
            Change("UPDATE documents SET content = ?2 WHERE name = ?1", {split.Name, PrintJson(document).Str()});
        }
    }
}

void Store::CarryOverPlayers(const Json& document, std::string_view source) {
    const auto refuse = [&](std::string_view what) {
        throw StoreSpoiled(fmt::format("{} is spoiled: {}; nothing was changed", source, what));
    };
    if (!document.is_object()) refuse(fmt::format("it is {}, not an object of accounts", document.type_name()));
    for (const char* index : {"players", "bySecret", "byPersona", "sessions"}) {
        const auto found = document.find(index);
        if (found != document.end() && !found->is_object())
            refuse(fmt::format("its \"{}\" is {}, not an object", index, found->type_name()));
    }
    const Json none = Json::object();
    const Json& players = document.contains("players") ? document["players"] : none;
    std::map<std::string, std::string> secrets, personas;  // by player
    for (const char* index : {"bySecret", "byPersona"}) {
        if (!document.contains(index)) continue;
        for (const auto& [key, player] : document[index].items()) {
            if (!player.is_string()) refuse(fmt::format("its \"{}\" names a player by {}", index, player.type_name()));
            (std::string_view(index) == "bySecret" ? secrets : personas)[player.get<std::string>()] = key;
        }
    }
    for (const auto& [id, player] : players.items()) {
        if (!player.is_object()) refuse(fmt::format("the player \"{}\" is {}, not an object", id, player.type_name()));
        const Json name = player.value("Name", Json(""));
        if (!name.is_string()) refuse(fmt::format("the player \"{}\" has a name that is not text", id));
        // The index says which player a persona signs in as; a player's own record may still name one it gave up.
        const std::string persona = personas.contains(id) ? personas[id] : "";
        Change("INSERT OR REPLACE INTO players (id, name_key, secret, persona, content) VALUES (?1, ?2, ?3, ?4, ?5)",
               {id, ToLower(name.get<std::string>()).Str(), secrets.contains(id) ? secrets[id] : "", persona,
                PrintJson(player).Str()});
    }
    if (!document.contains("sessions")) return;
    for (const auto& [digest, session] : document["sessions"].items()) {
        // Servers before the sessions' time kept only the player's id: such a session has ended.
        if (!session.is_object() || !session.value("player", Json()).is_string() ||
            !session.value("opened", Json()).is_number_integer())
            continue;
        Change("INSERT OR REPLACE INTO sessions (digest, player, opened) VALUES (?1, ?2, ?3)",
               {digest, session["player"].get<std::string>(), session["opened"].get<int64_t>()});
    }
}

Store::Statement& Store::Prepared(std::string_view sql) const {
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(std::string(sql), std::make_unique<Statement>(m_database, m_file, sql)).first;
    return *found->second;
}

std::vector<std::vector<std::string>> Store::Select(std::string_view sql,
                                                    std::initializer_list<Argument> arguments) const {
    const std::lock_guard lock(m_using);
    Statement& statement = Prepared(sql);
    InUse<Statement> use{statement};
    int index = 0;
    for (const Argument& argument : arguments) statement.Bind(++index, argument);
    std::vector<std::vector<std::string>> rows;
    while (statement.Step()) {
        auto& row = rows.emplace_back();
        for (int column = 0; column < statement.Columns(); ++column) row.emplace_back(statement.Text(column));
    }
    return rows;
}

void Store::Change(std::string_view sql, std::initializer_list<Argument> arguments) {
    const std::lock_guard lock(m_using);
    Transaction transaction(*this);
    {
        Statement& statement = Prepared(sql);
        InUse<Statement> use{statement};
        int index = 0;
        for (const Argument& argument : arguments) statement.Bind(++index, argument);
        statement.Step();
    }
    ++m_writes;
    transaction.Commit();
}

std::optional<Json> Store::Get(std::string_view name) const {
    const Kind& kind = KindOf(name);
    const auto rows =
        Select(fmt::format("SELECT content FROM {} WHERE {} = ?1", kind.Table, kind.Prefix.empty() ? "name" : "key"),
               {KeyOf(kind, name)});
    if (rows.empty()) return std::nullopt;
    Json content = ReadRecord(m_file, name, rows.front().front());
    m_known.insert_or_assign(std::string(name), content);
    return content;
}

std::map<std::string, Json> Store::All(std::string_view prefix) const {
    std::map<std::string, Json> records;
    const auto take = [&](const Kind& kind, std::string_view keyStart) {
        const char* column = kind.Prefix.empty() ? "name" : "key";
        const auto rows = Select(
            fmt::format("SELECT {0}, content FROM {1} WHERE substr({0}, 1, length(?1)) = ?1", column, kind.Table),
            {keyStart});
        for (const auto& row : rows) {
            std::string name = std::string(kind.Prefix) + row[0];
            Json content = ReadRecord(m_file, name, row[1]);
            m_known.insert_or_assign(name, content);
            records.emplace(std::move(name), std::move(content));
        }
    };
    for (const Kind& kind : Kinds) {
        if (kind.Prefix.starts_with(prefix)) {
            take(kind, "");
        } else if (prefix.starts_with(kind.Prefix)) {
            take(kind, prefix.substr(kind.Prefix.size()));
        }
    }
    // A name that only starts like a kind (such as "world/fleets") is a document.
    take(Documents, prefix);
    return records;
}

bool Store::Put(std::string_view name, Json content) {
    if (const auto known = m_known.find(name); known != m_known.end() && known->second == content) {
        if (Offered) Offered(name, false);
        return false;
    }
    const std::string text = PrintJson(content).Str();
    const Kind& kind = KindOf(name);
    Transaction transaction(*this);
    Change(fmt::format("INSERT INTO {0} ({1}, content) VALUES (?1, ?2) ON CONFLICT ({1}) DO UPDATE SET content = ?2",
                       kind.Table, kind.Prefix.empty() ? "name" : "key"),
           {KeyOf(kind, name), text});
    m_pending.emplace_back(name);
    m_known.insert_or_assign(std::string(name), std::move(content));
    transaction.Commit();
    if (Offered) Offered(name, true);
    return true;
}

void Store::Remove(std::string_view name) {
    const Kind& kind = KindOf(name);
    Transaction transaction(*this);
    Change(fmt::format("DELETE FROM {} WHERE {} = ?1", kind.Table, kind.Prefix.empty() ? "name" : "key"),
           {KeyOf(kind, name)});
    m_pending.emplace_back(name);
    if (const auto known = m_known.find(name); known != m_known.end()) m_known.erase(known);
    transaction.Commit();
}

std::optional<Json> Store::GetOrImport(std::string_view name, const Path& legacy) {
    if (auto content = Get(name)) return content;
    if (!std::filesystem::exists(legacy)) return std::nullopt;
    const auto content = TryParseJson(ReadTextFile(legacy));
    if (!content) throw StoreSpoiled(fmt::format("The older server's file {} is not JSON", legacy.string()));
    Put(name, *content);
    Path imported = legacy;
    imported += ".imported";
    std::filesystem::rename(legacy, imported);
    return content;
}

void Store::Begin() {
    const std::lock_guard lock(m_using);
    if (m_depth++ > 0) return;
    // The log starts over with a transaction that begins once all of it is copied. Where the copy that the last commit
    // asked for has not got that far yet, this one waits a moment for it and copies the rest, rather than adding to a
    // log that is large already.
    if (m_checkpointer && m_logPages >= RestartAtPages) {
        m_checkpointer->CopyAll(m_database, RestartWait);
        m_logPages = 0;
    }
    Statement& begin = Prepared("BEGIN IMMEDIATE");
    InUse<Statement> use{begin};
    try {
        begin.Step();
    } catch (...) {
        m_depth = 0;
        throw;
    }
    m_pending.clear();
}

void Store::Finish(bool commit) {
    const std::lock_guard lock(m_using);
    if (--m_depth > 0) {
        // The outer transaction then commits nothing of what the inner one began.
        if (!commit) m_isSpoiled = true;
        return;
    }
    const bool isSpoiled = std::exchange(m_isSpoiled, false);
    std::exception_ptr failure;
    if (commit && !isSpoiled) {
        Statement& statement = Prepared("COMMIT");
        InUse<Statement> use{statement};
        try {
            statement.Step();
            m_pending.clear();
            Ended(true);
            return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!sqlite3_get_autocommit(m_database)) {
        // A failed commit may have rolled back already; a rollback fails only where nothing is left to undo.
        sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ++m_rollbacks;
    // What the rolled-back writes held is not on disk: the next `Put` of those names writes again.
    for (const std::string& name : m_pending) m_known.erase(name);
    m_pending.clear();
    Ended(false);
    if (failure) std::rethrow_exception(failure);
    if (commit) throw IoError("The store rolled back a transaction that an inner one gave up");
}

void Store::WhenEnded(std::function<void(bool committed)> ended) {
    const std::lock_guard lock(m_using);
    if (m_depth == 0) throw IoError("The store heard of the end of a transaction outside one");
    m_ended.push_back(std::move(ended));
}

void Store::Ended(bool committed) {
    const auto ended = std::exchange(m_ended, {});
    for (auto each = ended.rbegin(); each != ended.rend(); ++each) (*each)(committed);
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
