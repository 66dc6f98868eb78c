#pragma once

#include "devserver/game/fleet_orders.h"
#include "devserver/game/mailboxes.h"

namespace Brask::DevServer {

/// The player's mailbox orders. Each refuses a mail that the player does not have, with `ForeignEntityOrder` when it
/// is another player's, and changes nothing then.
class MailOrders {
public:
    MailOrders(Mailboxes& mailboxes, LiveWorld& world, std::string playerId);

    void Delete(const std::string& mailId);
    void MarkRead(const std::string& mailId, bool read);
    /// Refuses to save more mails than the mail settings allow.
    void MarkSaved(const std::string& mailId, bool saved);
    void MarkReceived(const std::string& mailId, bool received);
    /// Puts the mail's gifts in the player's inventory, once.
    void ClaimGifts(const std::string& mailId);

    /// Carries out a SEND to "/brask/mailbox/...": delete, read, saved or received. False for a destination that is
    /// not one of these.
    bool OnSend(const std::string& destination);

private:
    Mail& Own(const std::string& mailId);

    Mailboxes& m_mailboxes;
    LiveWorld& m_world;
    std::string m_playerId;
};

}  // namespace Brask::DevServer
