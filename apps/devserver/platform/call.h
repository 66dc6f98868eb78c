#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "core/files.h"
#include "core/json.h"
#include "core/numbers.h"
#include "devserver/store.h"
#include "tessel/platform_protocol.h"

namespace Brask::DevServer::Platform {

using namespace Tessel::Platform;

using Personas = std::set<std::string>;

/// One request, from a caller whose token was checked. An argument that is missing or of another type throws a JSON
/// exception, which is answered with 400.
struct Call {
    std::string Text(const char* name) const { return Arguments.at(name).get<std::string>(); }
    /// A count or an index: never below zero.
    size_t Size(const char* name) const {
        return static_cast<size_t>(std::max(ToInt(Arguments.at(name).get<double>()), 0));
    }

    std::string Caller;  ///< A persona id.
    const Json& Arguments;
};

/// Ends a request with a 4xx answer.
class Refusal : public Error {
public:
    Refusal(int status, std::string reason) : Error(std::move(reason)), Status(status) {}
    Refusal(AccountError code, std::string reason) : Error(std::move(reason)), Status(400), Code(code) {}

    int Status;
    std::optional<AccountError> Code;
};

/// A JSON object that is kept in the store under the name of the file that older servers kept it in; such a file is
/// imported on first use. What it holds has the members of `initial`, of their types: one that lacks a member gets
/// the initial one, and one of another type stops the server with `StoreSpoiled`, which names the record.
///
/// The members named in `byEntry` (objects, such as one entry a player) are kept one row an entry, under
/// "doc/<name>/<member>/<key>", so that a change to one entry writes that entry alone; the record keeps the rest. In
/// memory they are kept by key (`Entries`), apart from the record, so that a look-up finds its entry at once, a start
/// reads them in one pass and a save copies none of the others.
class Document {
public:
    /// The entries of a member kept by entry, by key.
    using Entries = std::map<std::string, Json, std::less<>>;

    Document(Store& store, const Path& file, Json initial, std::vector<std::string> byEntry = {})
        : m_store(store),
          m_name(file.filename().string()),
          m_content(store.GetOrImport(m_name, file).value_or(initial)),
          m_byEntry(std::move(byEntry)) {
        const auto refuse = [&](const std::string& what) {
            throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                           store.File().string(), m_name, what));
        };
        if (!m_content.is_object()) refuse(fmt::format("it is {}, not an object", m_content.type_name()));
        for (auto& [member, value] : initial.items()) {
            const auto found = m_content.find(member);
            if (found == m_content.end()) {
                m_content[member] = std::move(value);
            } else if (found->type() != value.type()) {
                refuse(fmt::format("its \"{}\" is {}, not {}", member, found->type_name(), value.type_name()));
            }
        }
        for (const std::string& member : m_byEntry) {
            Entries& entries = m_entries[member];
            // What the record itself still holds (an older server's file) is written as rows by the first save.
            for (auto& [key, entry] : m_content.at(member).items()) entries.insert_or_assign(key, std::move(entry));
            m_isKeptWhole = m_isKeptWhole || !entries.empty();
            m_content.erase(member);
            // The rows come by name, so each goes in at the end.
            const std::string prefix = EntryPrefix(member);
            auto& stored = m_stored[member];
            for (auto& [name, entry] : store.All(prefix)) {
                std::string key = name.substr(prefix.size());
                stored.insert(stored.end(), key);
                entries.insert_or_assign(entries.end(), std::move(key), std::move(entry));
            }
        }
    }

    /// A member of the record; not one kept by entry.
    Json& operator[](const char* name) { return m_content.at(name); }
    const Json& operator[](const char* name) const { return m_content.at(name); }
    /// The entries of a member kept by entry.
    Entries& EntriesOf(const std::string& member) { return m_entries.at(member); }
    const Entries& EntriesOf(const std::string& member) const { return m_entries.at(member); }

    /// Writes what changed: the record, and each entry kept by entry that changed or is gone.
    void Save() const {
        Store::Transaction transaction(m_store);
        const Rows rows = FollowCommit();
        for (const std::string& member : m_byEntry) {
            const Entries& entries = m_entries.at(member);
            auto& stored = m_stored[member];
            for (const auto& [key, entry] : entries) {
                m_store.Put(EntryPrefix(member) + key, entry);
                if (stored.insert(key).second) rows->emplace_back(member, key, true);
            }
            for (auto key = stored.begin(); key != stored.end();) {
                if (entries.contains(*key)) {
                    ++key;
                    continue;
                }
                m_store.Remove(EntryPrefix(member) + *key);
                rows->emplace_back(member, *key, false);
                key = stored.erase(key);
            }
        }
        SaveRecord();
        transaction.Commit();
    }
    /// Writes one entry of a member kept by entry, or removes its row once it is gone, and the rest of the record.
    void Save(const std::string& member, const std::string& key) const { Save({{member, key}}); }
    /// Writes the entries named as (member, key), or removes the rows of those gone, and the rest of the record, at
    /// once.
    void Save(const std::vector<std::pair<std::string, std::string>>& changed) const {
        if (m_isKeptWhole) return Save();
        Store::Transaction transaction(m_store);
        const Rows rows = FollowCommit();
        for (const auto& [member, key] : changed) {
            const Entries& entries = m_entries.at(member);
            if (const auto entry = entries.find(key); entry != entries.end()) {
                m_store.Put(EntryPrefix(member) + key, entry->second);
                if (m_stored[member].insert(key).second) rows->emplace_back(member, key, true);
            } else if (m_stored[member].erase(key)) {
                m_store.Remove(EntryPrefix(member) + key);
                rows->emplace_back(member, key, false);
            }
        }
        SaveRecord();
        transaction.Commit();
    }
    /// Makes `entry` the entry `key` of a member kept by entry, or takes the entry away when it is null, and writes it
    /// with the rest of the record: should the write fail, or the outer transaction that it joins be rolled back, the
    /// entry is again what the store holds, so that a refused change is not kept.
    void Keep(const std::string& member, const std::string& key, Json entry) {
        Store::Transaction transaction(m_store);
        Entries& entries = m_entries.at(member);
        std::optional<Json> before;
        if (const auto found = entries.find(key); found != entries.end()) before = std::move(found->second);
        m_store.WhenEnded([this, member, key, before = std::move(before)](bool committed) {
            if (committed) return;
            Entries& kept = m_entries.at(member);
            if (before) {
                kept.insert_or_assign(key, *before);
            } else {
                kept.erase(key);
            }
        });
        if (entry.is_null()) {
            entries.erase(key);
        } else {
            entries.insert_or_assign(key, std::move(entry));
        }
        Save(member, key);
        transaction.Commit();
    }

private:
    /// The rows that a save began or stopped keeping, as (member, key, whether it began).
    using Rows = std::shared_ptr<std::vector<std::tuple<std::string, std::string, bool>>>;

    std::string EntryPrefix(const std::string& member) const { return "doc/" + m_name + "/" + member + "/"; }
    /// What the open transaction does to the rows: should it be rolled back, the rows are as they were, and so is what
    /// is known of them, so that the next save writes again what it wrote and removes again what it removed.
    Rows FollowCommit() const {
        auto rows = std::make_shared<Rows::element_type>();
        m_store.WhenEnded([this, rows, wasKeptWhole = m_isKeptWhole](bool committed) {
            if (committed) return;
            for (const auto& [member, key, began] : *rows) {
                if (began) {
                    m_stored[member].erase(key);
                } else {
                    m_stored[member].insert(key);
                }
            }
            m_isKeptWhole = wasKeptWhole;
        });
        return rows;
    }
    /// Writes the record, which holds the members kept by entry as empty objects, as older servers wrote it.
    void SaveRecord() const {
        Json record = m_content;
        for (const std::string& member : m_byEntry) record[member] = Json::object();
        m_store.Put(m_name, std::move(record));
        m_isKeptWhole = false;
    }

    Store& m_store;
    std::string m_name;
    /// The record, without the members kept by entry.
    Json m_content;
    std::vector<std::string> m_byEntry;
    /// By member kept by entry, its entries.
    std::map<std::string, Entries> m_entries;
    /// By member kept by entry, the keys that have a row.
    mutable std::map<std::string, std::set<std::string>> m_stored;
    mutable bool m_isKeptWhole = false;
};

}  // namespace Brask::DevServer::Platform
