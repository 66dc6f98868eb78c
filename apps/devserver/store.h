#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/files.h"
#include "core/json.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Brask::DevServer {

/// What the dev server keeps across restarts: named JSON documents in one SQLite file, written ahead to a log (WAL),
/// so that a change is on disk once its transaction has committed, and a killed server loses only what it had not
/// committed. Every query is a prepared statement; names and contents are bound, never put into the SQL.
///
///     Store store(folder / "store.db");
///     {
///         Store::Transaction transaction(store);
///         store.Put("players.json", players);
///         store.Put("world/player/" + id, player);
///         transaction.Commit();
///     }
///     const std::optional<Json> players = store.Get("players.json");
///
/// A `Put` outside a transaction commits at once. It takes no locks: use it on one thread. A thread of its own copies
/// what the log holds into the file now and then (a checkpoint), so that a commit does not wait for that.

class Store {
public:
    /// Opens the file, or makes it. Throws `IoError` when it cannot be opened or is not a store.
    explicit Store(const Path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// Groups the writes made while it lives into one transaction, which `Commit` ends; one that goes without it is
    /// rolled back. An inner one joins the outer one: the outer commit writes both, unless the inner one was rolled
    /// back, when it throws `IoError` and writes neither. A commit that fails throws `IoError`.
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

    std::optional<Json> Get(std::string_view name) const;
    /// The documents whose names start with `prefix`, by name.
    std::map<std::string, Json> All(std::string_view prefix) const;
    /// Writes the document unless it holds just what the last `Put` or `Get` of this name saw; true when it wrote.
    bool Put(std::string_view name, Json content);
    void Remove(std::string_view name);

    /// The document that `name` holds, or else what the JSON file `legacy` of an older server holds; that one is
    /// read once, stored under `name`, and renamed to "<file>.imported", so that it is not read again.
    std::optional<Json> GetOrImport(std::string_view name, const Path& legacy);

    /// How many documents were written, for tests and the load probe.
    int64_t Writes() const { return m_writes; }
    /// Told of every document offered to `Put`, and whether it was written, for tests and the load probe: what a save
    /// had to build and compare.
    std::function<void(std::string_view name, bool written)> Offered;

    /// How often the log is copied into the file.
    static constexpr std::chrono::milliseconds CheckpointEvery{250};
    /// How many pages the log may hold before a commit copies it itself, should the checkpoints fall behind.
    static constexpr int MaxLogPages = 16'000;

private:
    class Statement;
    class Checkpointer;

    void Close();
    void Execute(const char* sql);
    void Begin();
    void Finish(bool commit);

    sqlite3* m_database = nullptr;
    std::unique_ptr<Statement> m_get;
    std::unique_ptr<Statement> m_all;
    std::unique_ptr<Statement> m_put;
    std::unique_ptr<Statement> m_remove;
    std::unique_ptr<Statement> m_begin;
    std::unique_ptr<Statement> m_commit;
    std::unique_ptr<Statement> m_rollback;
    std::unique_ptr<Checkpointer> m_checkpointer;
    int m_depth = 0;
    bool m_isSpoiled = false;
    int64_t m_writes = 0;
    /// What each document last held, read or written, so that an unchanged one is not written again. Compared as
    /// values, so that one that did not change is not printed either.
    mutable std::map<std::string, Json, std::less<>> m_known;
    /// What the open transaction wrote: it is forgotten again when the transaction is rolled back.
    std::vector<std::string> m_pending;
};

}  // namespace Brask::DevServer
