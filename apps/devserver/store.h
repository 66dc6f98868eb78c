#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "core/files.h"
#include "core/json.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Brask::DevServer {

/// The store cannot be written (or read) now: its disk is full, its folder or file is read-only, the disk failed, or
/// another server holds it.
/// Nothing of the transaction that met it was kept, and the store serves as before once the cause is gone.
BRASK_ERROR(StoreUnavailable, IoError);
/// What the store holds cannot be what the server wrote: a damaged file, a record of the wrong type or not JSON, or an
/// empty store where one with data was expected. The server does not start on it, and overwrites none of it.
BRASK_ERROR(StoreSpoiled, IoError);

/// What the dev server keeps across restarts, in one SQLite file written ahead to a log (WAL), so that a change is on
/// disk once its transaction has committed, and a killed server loses only what it had not committed. Every query is a
/// prepared statement; names, keys and contents are bound, never put into the SQL.
///
/// It keeps rows in tables by what they are. The accounts and their sessions have tables of their own, with the
/// indexes their look-ups need, read and written by `Select` and `Change` (`Players`, and the platform's
/// `Platform::Accounts`). The world's parts, the mail
/// and the other state are records: JSON kept under a name, one row each, in the table of their kind (a fleet in
/// `fleets` under its id, a mailbox in `mailboxes`, ...), so that an order writes only the rows of what it changed.
///
///     Store store(folder / "store.db");
///     {
///         Store::Transaction transaction(store);
///         store.Put("world/fleet/" + id, fleet);
///         store.Change("UPDATE players SET content = ?2 WHERE id = ?1", {id, content});
///         transaction.Commit();
///     }
///     const std::optional<Json> fleet = store.Get("world/fleet/" + id);
///
/// The schema carries a version: a store written by a server before this one, which kept every record in one table
/// and the accounts as one record, or kept records whole whose entries are now rows, is carried over as it is opened.
///
/// The log's index is kept in the process's memory, so that a folder that turns read-only makes writes fail rather
/// than kill the server: the connections of this process share it, and other programs find the store busy while it is
/// open.
///
/// A write outside a transaction commits at once. It takes no locks: use it on one thread. A thread of its own copies
/// what the log holds into the file (a checkpoint) as commits fill it, so that the log starts over and stays small
/// however long the writer goes on.
class Store {
public:
    /// What the opener expects to find.
    enum class Expect {
        Anything,
        /// A store that holds what a server wrote: a missing or empty file is refused (`StoreSpoiled`), not made.
        Kept,
    };

    /// Opens the file, or makes it. Throws `StoreSpoiled` for a file that is not a store, one of a newer schema or
    /// one that does not hold what `expect` asks, `StoreUnavailable` at once when another server holds it, and
    /// `IoError` when it cannot be opened.
    explicit Store(const Path& file, Expect expect = Expect::Anything);
    ~Store();
    Store(const Store&) = delete;

    /// Reads a store's file without writing to it, for the checks that come before a store is opened: the rows that
    /// `sql` finds, each column as text, or nothing when the file is missing, empty or holds no tables. Throws
    /// `StoreSpoiled` for a file that is not a store, `StoreUnavailable` when another server holds it, and `IoError`
    /// when it cannot be read.
    static std::optional<std::vector<std::vector<std::string>>> Peek(const Path& file, std::string_view sql);
    /// Whether the store's file is missing (or else empty), for the refusal of one that should hold something.
    static std::string_view Absence(const Path& file);
    Store& operator=(const Store&) = delete;

    /// Groups the writes made while it lives into one transaction, which `Commit` ends; one that goes without it is
    /// rolled back. An inner one joins the outer one: the outer commit writes both, unless the inner one was rolled
    /// back, when it throws `IoError` and writes neither. A commit that fails throws `IoError` (`StoreUnavailable`
    /// when the disk is the cause).
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        Store& m_store;
        bool m_isDone = false;
    };

    /// Calls `ended` once the outermost transaction that is open ends, with whether it committed: what a writer keeps
    /// in memory of what the store holds follows the transaction that really commits, not an inner one that only
    /// joins it. They hear it in the reverse order of their asking, as undoing goes. Throws `IoError` outside a
    /// transaction.
    void WhenEnded(std::function<void(bool committed)> ended);

    const Path& File() const { return m_file; }
    /// How many transactions were rolled back since the store was opened: what a reader holds of rows read before
    /// may be older or newer than the store then.
    uint64_t Rollbacks() const { return m_rollbacks; }

    // Records.

    /// Throws `StoreSpoiled`, naming the record, for one that is not JSON.
    std::optional<Json> Get(std::string_view name) const;
    /// The records whose names start with `prefix`, by name.
    std::map<std::string, Json> All(std::string_view prefix) const;
    /// Writes the record unless it holds just what the last `Put` or `Get` of this name saw; true when it wrote.
    bool Put(std::string_view name, Json content);
    void Remove(std::string_view name);

    /// The record that `name` holds, or else what the JSON file `legacy` of an older server holds; that one is read
    /// once, stored under `name`, and renamed to "<file>.imported", so that it is not read again.
    std::optional<Json> GetOrImport(std::string_view name, const Path& legacy);

    // Rows of the tables of their own.

    using Argument = std::variant<std::string_view, int64_t>;
    /// The rows that a query finds, each column as text (a number as its digits, null as "").
    std::vector<std::vector<std::string>> Select(std::string_view sql, std::initializer_list<Argument> arguments) const;
    /// Runs a statement that changes rows, in the open transaction or one of its own.
    void Change(std::string_view sql, std::initializer_list<Argument> arguments);

    /// Puts the accounts of an older server's record (players, their index by secret and persona, their sessions) into
    /// the tables of the accounts, in the open transaction. `source` names where they come from, for the refusal of
    /// one that is spoiled.
    void CarryOverPlayers(const Json& document, std::string_view source);

    /// Takes out of a record that is an object its members that are objects or lists, which change apart from the rest
    /// and are kept as records of their own (a player's world keeps its inventory, buildings, commanders, ... so), by
    /// member; what is left stays in `record`.
    static std::map<std::string, Json> TakeParts(Json& record);

    /// Lists of texts by where they lie in a record: "<index>/<name>" for a list in the `index`th object of `member`,
    /// "<index>/<name>.<inner name>" for one in an object that such an object holds.
    using Lists = std::map<std::string, std::vector<std::string>>;
    /// Takes out of a record (a node, whose `member` "FleetsByFaction" lists its fleets and their owners for each
    /// faction) the lists of texts that its `member`'s objects hold, which grow with the fleets and are kept a row an
    /// entry (a text that a list names more than once is one entry, at each of its places), leaving each empty.
    static Lists TakeLists(Json& record, std::string_view member);
    /// Puts back what `TakeLists` took, as it was.
    static void PutBackLists(Json& record, std::string_view member, const Lists& lists);
    /// What the row of a list's entry holds: the text's place in its list, or its places in order where the list names
    /// it more than once.
    static Json EntryOf(const std::vector<int64_t>& places);
    /// The places that the row of a list's entry holds, in order, or nothing when it holds none.
    static std::optional<std::vector<int64_t>> PlacesOf(const Json& entry);

    /// How many pages the log held after the last commit, for tests.
    int LogPages() const { return m_logPages; }
    /// How many records and rows were written, for tests and the load probe.
    int64_t Writes() const { return m_writes; }
    /// Told of every record offered to `Put`, and whether it was written, for tests and the load probe: what a save
    /// had to build and compare.
    std::function<void(std::string_view name, bool written)> Offered;

    /// The version of the schema that this server writes: 1 kept every record in one table of documents, 2 kept some
    /// records whole whose entries are now records of their own (such as each player's parts in the special projects),
    /// 3 still kept the governorships whole, each player's world in one row (now its parts are rows of their own) and
    /// each node with the lists of its fleets (now a row each entry of them), 4 kept whole in its node a list that
    /// names a fleet more than once (such as one sent to the node again before it got there).
    static constexpr int SchemaVersion = 5;
    /// The size of the pages of a new store. The log holds a whole page for each page that a commit changed, and most
    /// rows are far smaller than a page and changed one by one (a fleet, an entry of a node's list), so a step's commit
    /// writes about this much to the log for each row it changed.
    static constexpr int PageBytes = 2048;
    /// How often the log is copied into the file when commits leave little in it.
    static constexpr std::chrono::milliseconds CheckpointEvery{100};
    /// How many pages a commit may leave in the log before it is copied at once.
    static constexpr int CheckpointAtPages = 64;
    /// How many pages the log may hold before a commit copies it itself, should the checkpoints fall behind.
    static constexpr int MaxLogPages = 2'000;
    /// How many pages the log may hold as a transaction begins before that one waits (at most `RestartWait`) for the
    /// copy under way, and copies the rest itself, so that it starts the log over: a transaction adds to a log that is
    /// not all copied, and the world's steps commit hundreds of pages each.
    static constexpr int RestartAtPages = 512;
    static constexpr std::chrono::milliseconds RestartWait{50};
    /// How large the log's file may stay: each time the log starts over, the file is cut back to this.
    static constexpr int64_t LogLimitBytes = 4 << 20;

    /// While one lives on a thread, a write of a store that fails there is refused as a start's, not as an order's:
    /// the server that starts keeps nothing of what it began, and is started again once the cause is gone.
    class Starting {
    public:
        Starting();
        ~Starting();
        Starting(const Starting&) = delete;
        Starting& operator=(const Starting&) = delete;
    };

    /// For tests: a disk that fails. While it is set to a count, that many more writes of any store of the process
    /// succeed, and every one after them fails as on a full disk, until it is set to none again.
    static void FailWritesAfter(std::optional<int64_t> writes);

private:
    class Statement;
    class Checkpointer;

    void Close();
    void Execute(const char* sql);
    /// The library's word after each commit, with the pages the log holds.
    static int OnCommitted(void* store, sqlite3* database, const char* name, int pages);
    /// Brings an older schema to this one, or makes it in a new file.
    void Migrate(Expect expect);
    /// Makes records of their own of the entries of the records that the second schema kept whole.
    void SplitRecords();
    /// Makes rows of their own of the parts of each player's world (`TakeParts`).
    void SplitPlayerWorlds();
    /// Makes rows of their own of the entries of the lists of each node's fleets (`TakeLists`).
    void SplitNodeLists();
    Statement& Prepared(std::string_view sql) const;
    void Begin();
    void Finish(bool commit);
    /// Tells those who asked (`WhenEnded`) how the outermost transaction ended.
    void Ended(bool committed);

    Path m_file;
    sqlite3* m_database = nullptr;
    mutable std::map<std::string, std::unique_ptr<Statement>, std::less<>> m_statements;
    /// A prepared statement serves one use at a time: a test that asks from a thread of its own waits its turn.
    mutable std::recursive_mutex m_using;
    std::unique_ptr<Checkpointer> m_checkpointer;
    int m_depth = 0;
    /// How many pages the log held after the last commit.
    int m_logPages = 0;
    uint64_t m_rollbacks = 0;
    bool m_isSpoiled = false;
    int64_t m_writes = 0;
    /// What each record last held, read or written, so that an unchanged one is not written again. Compared as
    /// values, so that one that did not change is not printed either.
    mutable std::map<std::string, Json, std::less<>> m_known;
    /// What the open transaction wrote: it is forgotten again when the transaction is rolled back.
    std::vector<std::string> m_pending;
    /// Who hears how the open transaction ends (`WhenEnded`).
    std::vector<std::function<void(bool committed)>> m_ended;
};

}  // namespace Brask::DevServer
