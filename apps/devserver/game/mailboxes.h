#pragma once

#include <set>

#include "core/files.h"
#include "core/json.h"
#include "devserver/game/schema.h"
#include "devserver/game/views.h"
#include "devserver/store.h"
#include "server_api/endpoints/player_mail_endpoint.h"

namespace Brask::DevServer {

class PushBroker;

/// One mail of a player, as the server keeps it.
struct Mail {
    std::string Id;
    /// Selects the mail's layout on the client.
    std::string Type;
    int64_t CreatedAt = 0;
    int64_t ExpiresAt = 0;
    bool Read = false;
    bool Saved = false;
    bool ReceivedByClient = false;
    /// The mail's content records, by table name, under the schema's field names and without their message template.
    Json Content = Json::object();
    /// What claiming the mail grants, by item; empty once claimed. The client sees it as the mail's item list, or as
    /// a gift when another player gave it.
    std::map<std::string, int64_t> Gifts;
    /// The player who gave the gifts; empty when the game grants them.
    std::string GiftedBy;
};

/// The players' mailboxes: each player's mail, pushed on the player's "/brask/mailbox/<id>" view as entities of their
/// own, and kept in a file of the data folder.
///
/// It takes no locks: use it on the server's thread.
class Mailboxes {
public:
    /// Mail is kept in `file`, and read back from it when it exists.
    Mailboxes(Store& store, const Path& legacyFile, Schema& schema, PushBroker& broker);

    static std::string Destination(const std::string& playerId) {
        return ViewOf(PlayerMailEndpoint::SubscribeToPlayerMail, playerId);
    }

    /// Adds a mail to the player's mailbox and pushes it. Returns its id.
    std::string Send(const std::string& playerId, Mail mail);
    /// Null when the player has no such mail.
    Mail* Find(const std::string& playerId, const std::string& mailId);
    /// Whether the mail is in some other player's mailbox.
    bool BelongsToAnother(const std::string& playerId, const std::string& mailId) const;
    /// How many mails all players have.
    size_t Count() const;
    /// The player's mail, oldest first.
    std::vector<Mail> Of(const std::string& playerId) const;

    /// Pushes the mail as it is now, and keeps it at the next `Save`: a mail changed through `Find` is told here. A
    /// mail whose gifts were claimed loses its item list on the client too.
    void Changed(const std::string& playerId, const Mail& mail, bool giftsClaimed = false);
    void Delete(const std::string& playerId, const std::string& mailId);
    /// Deletes what expired and was not saved.
    void DropExpired(int64_t now);

    /// What a new subscription of the player to its mailbox starts with; nothing for another player's mailbox.
    std::optional<std::string> Snapshot(const std::string& playerId, const std::string& destination) const;

    /// Writes the mailboxes that changed since the last save (a mail sent, changed or deleted), in one transaction.
    void Save() const;

private:
    std::vector<Record> RecordsOf(const Mail& mail) const;

    Store& m_store;
    Schema& m_schema;
    PushBroker& m_broker;
    std::map<std::string, std::vector<Mail>> m_mail;
    /// The players whose mailboxes changed since they were last written.
    mutable std::set<std::string> m_changed;
    /// The store's count of rollbacks at the last save: once a transaction was rolled back since, what it held of the
    /// mailboxes may be lost, and every mailbox is offered again (the store writes those it does not hold as they are).
    mutable uint64_t m_rollbacksSeen = 0;
};

}  // namespace Brask::DevServer
