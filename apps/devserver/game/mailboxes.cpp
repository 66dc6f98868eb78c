/*
 * Keeps each player's mails in memory, pushes every change to the player's mailbox view and writes
 * changed mailboxes to the store. The constructor loads all mailboxes. After that, sending,
 * changing and deleting work on the in-memory map, push the encoded records at once and note the
 * player in `m_changed`. Nothing reaches the store until `Save` runs, so changes made since the
 * last save live in memory alone. `RecordsOf` is the one place that turns a mail into client
 * records, shared by sending, changing and the snapshot for a new subscription.
 */
#include "devserver/game/mailboxes.h"

#include "core/crypto.h"
#include "devserver/game/push_broker.h"
#include "network/messages/message_types.h"

namespace Brask::DevServer {
namespace {

// The keys must match those that `MailFromJson` reads; a field added to one side alone is lost or
// stops the loading.
Json ToJson(const Mail& mail) {
    return {{"id", mail.Id},
            {"type", mail.Type},
            {"created_at", mail.CreatedAt},
            {"expires_at", mail.ExpiresAt},
            {"read", mail.Read},
            {"saved", mail.Saved},
            {"received_by_client", mail.ReceivedByClient},
            {"content", mail.Content},
            {"gifts", mail.Gifts},
            {"gifted_by", mail.GiftedBy}};
}

// A missing key or a wrong type throws a `Json::exception`, which the constructor reports as a
// spoiled record. Just `gifted_by` may be absent and is then empty.
Mail MailFromJson(const Json& saved) {
    Mail mail;
    mail.Id = saved.at("id").get<std::string>();
    mail.Type = saved.at("type").get<std::string>();
    mail.CreatedAt = saved.at("created_at").get<int64_t>();
    mail.ExpiresAt = saved.at("expires_at").get<int64_t>();
    mail.Read = saved.at("read").get<bool>();
    mail.Saved = saved.at("saved").get<bool>();
    mail.ReceivedByClient = saved.at("received_by_client").get<bool>();
    mail.Content = saved.at("content");
    mail.Gifts = saved.at("gifts").get<std::map<std::string, int64_t>>();
    mail.GiftedBy = saved.value("gifted_by", "");
    return mail;
}

}  // namespace

// Each player's mailbox is a document of its own, "mail/<player id>".
Mailboxes::Mailboxes(Store& store, const Path& legacyFile, Schema& schema, PushBroker& broker)
    : m_store(store), m_schema(schema), m_broker(broker), m_rollbacksSeen(store.Rollbacks()) {
    auto saved = m_store.All("mail/");
    // The old file is imported when the store holds no mail at all. It is renamed after the
    // commit, so a failed import leaves it in place for the next start.
    if (saved.empty() && std::filesystem::exists(legacyFile)) {
        const Json legacy = ParseJson(ReadTextFile(legacyFile));
        Store::Transaction transaction(m_store);
        for (const auto& [player, mails] : legacy.items()) m_store.Put("mail/" + player, mails);
        transaction.Commit();
        Path imported = legacyFile;
        imported += ".imported";
        std::filesystem::rename(legacyFile, imported);
        saved = m_store.All("mail/");
    }
    // A save that cannot be read stops the start, rather than losing everybody's mail.
    for (const auto& [name, mails] : saved) {
        const auto refuse = [&](const std::string& what) {
            throw StoreSpoiled(fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                           m_store.File().string(), name, what));
        };
        if (!mails.is_array()) refuse(fmt::format("it is {}, not a list of mails", mails.type_name()));
        // The record's name without its prefix is the player's id: "mail/p1" gives "p1".
        const std::string player = name.substr(std::string_view("mail/").size());
        for (const Json& mail : mails) {
            if (!mail.is_object()) refuse(fmt::format("it holds {} for a mail", mail.type_name()));
            try {
                m_mail[player].push_back(MailFromJson(mail));
            } catch (const Json::exception&) {
                refuse("a mail of it is not as the server wrote it");
            }
        }
    }
}

std::string Mailboxes::Send(const std::string& playerId, Mail mail) {
    if (mail.Id.empty()) mail.Id = NewGuid().Str();
    // Copied because the mail is moved into the mailbox below, before the id is returned.
    const std::string id = mail.Id;
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords(RecordsOf(mail)));
    m_mail[playerId].push_back(std::move(mail));
    m_changed.insert(playerId);
    return id;
}

// The pointer leads into a vector, so adding or deleting a mail of this mailbox may leave it
// dangling.
Mail* Mailboxes::Find(const std::string& playerId, const std::string& mailId) {
    const auto mailbox = m_mail.find(playerId);
    if (mailbox == m_mail.end()) return nullptr;
    const auto found = std::ranges::find(mailbox->second, mailId, &Mail::Id);
    return found == mailbox->second.end() ? nullptr : &*found;
}

bool Mailboxes::BelongsToAnother(const std::string& playerId, const std::string& mailId) const {
    return std::ranges::any_of(m_mail, [&](const auto& entry) {
        return entry.first != playerId && std::ranges::find(entry.second, mailId, &Mail::Id) != entry.second.end();
    });
}

size_t Mailboxes::Count() const {
    size_t count = 0;
    for (const auto& [player, mails] : m_mail) count += mails.size();
    return count;
}

std::vector<Mail> Mailboxes::Of(const std::string& playerId) const {
    const auto mailbox = m_mail.find(playerId);
    return mailbox == m_mail.end() ? std::vector<Mail>() : mailbox->second;
}

void Mailboxes::Changed(const std::string& playerId, const Mail& mail, bool giftsClaimed) {
    m_changed.insert(playerId);
    std::vector<Record> records = RecordsOf(mail);
    if (giftsClaimed) {
        // Once the gifts are empty, `RecordsOf` yields no item record, so its removal has to be
        // told explicitly. The type is chosen by the giver, by the same test that chose the table
        // when the items were sent.
        records.push_back(
            {"RemoveUpdateMessage",
             {{"entity_to_remove_from", mail.Id},
              {"message_type_to_delete",
               static_cast<int>(mail.GiftedBy.empty() ? MessageTypes::ItemListMail : MessageTypes::GiftMail)}}});
    }
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords(records));
}

// A mail that is not there is ignored, with no push and no save. The player's entry stays in the
// map even when its last mail goes, so the next save writes an empty list over the old one.
void Mailboxes::Delete(const std::string& playerId, const std::string& mailId) {
    const auto mailbox = m_mail.find(playerId);
    if (mailbox == m_mail.end()) return;
    if (std::erase_if(mailbox->second, [&](const Mail& mail) { return mail.Id == mailId; }) == 0) return;
    m_changed.insert(playerId);
    m_broker.PushTo(Destination(playerId), m_schema.EncodeRecords({{"DeleteMessage", {{"entity_to_delete", mailId}}}}));
}

void Mailboxes::DropExpired(int64_t now) {
    for (const auto& [player, mails] : m_mail) {
        // The ids are collected first because `Delete` erases from the very vector that the inner
        // loop walks.
        std::vector<std::string> expired;
        for (const Mail& mail : mails) {
            // A mail expires at the exact moment: with `ExpiresAt` 1000 it goes when `now` is
            // 1000. Unclaimed gifts do not hold it back.
            if (!mail.Saved && mail.ExpiresAt <= now) expired.push_back(mail.Id);
        }
        for (const auto& id : expired) Delete(player, id);
    }
}

std::optional<std::string> Mailboxes::Snapshot(const std::string& playerId, const std::string& destination) const {
    if (destination != Destination(playerId)) return std::nullopt;
    std::vector<Record> records;
    for (const Mail& mail : Of(playerId)) {
        for (auto& record : RecordsOf(mail)) records.push_back(std::move(record));
    }
    // An empty mailbox still gives an encoded list without records, which differs from the refusal
    // above.
    return m_schema.EncodeRecords(records);
}

std::vector<Record> Mailboxes::RecordsOf(const Mail& mail) const {
    const Json envelope{{"identifier", mail.Id}};
    std::vector<Record> records{{"Mail",
                                 {{"message_template", envelope},
                                  {"expires_at", mail.ExpiresAt},
                                  {"saved", mail.Saved},
                                  {"read", mail.Read},
                                  {"received_by_client", mail.ReceivedByClient},
                                  {"created_at", mail.CreatedAt},
                                  {"mail_type", mail.Type}}}};
    for (const auto& [table, content] : mail.Content.items()) {
        // Works on a copy, so the stored content stays without the template. The shared identifier
        // is what ties the content records to their mail.
        Json record = content;
        record["message_template"] = envelope;
        records.push_back({table, std::move(record)});
    }
    if (!mail.Gifts.empty()) {
        Json items = Json::array();
        for (const auto& [item, amount] : mail.Gifts) items.push_back({{"item", item}, {"amount", amount}});
        records.push_back(
            {mail.GiftedBy.empty() ? "ItemListMail" : "GiftMail", {{"message_template", envelope}, {"items", items}}});
    }
    return records;
}

void Mailboxes::Save() const {
    if (m_store.Rollbacks() != m_rollbacksSeen) {
        // Mailboxes emptied by `Delete` are still entries of the map, so they are offered again
        // too.
        for (const auto& [player, mails] : m_mail) m_changed.insert(player);
    }
    Store::Transaction transaction(m_store);
    for (const std::string& player : m_changed) {
        Json saved = Json::array();
        if (const auto mailbox = m_mail.find(player); mailbox != m_mail.end()) {
            for (const Mail& mail : mailbox->second) saved.push_back(ToJson(mail));
        }
        m_store.Put("mail/" + player, saved);
    }
    transaction.Commit();
    // Cleared after the commit, so if writing throws, the names remain and the next save tries
    // them again.
    m_changed.clear();
    m_rollbacksSeen = m_store.Rollbacks();
}

}  // namespace Brask::DevServer
