#include "devserver/game/mail_orders.h"

#include "components/definitions/constants.h"
#include "core/numbers.h"

#include "first_session/content/ftue_inventory.h"
#include "first_session/content/ftue_player_content.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask::DevServer {
namespace {

/// "True" or "False", as the client writes a flag into a destination.
bool ParseFlag(const std::string& text) {
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
    throw RefusedOrder(fmt::format("\"{}\" is neither True nor False", text));
}

}  // namespace

MailOrders::MailOrders(Mailboxes& mailboxes, LiveWorld& world, std::string playerId)
    : m_mailboxes(mailboxes), m_world(world), m_playerId(std::move(playerId)) {}

Mail& MailOrders::Own(const std::string& mailId) {
    if (Mail* mail = m_mailboxes.Find(m_playerId, mailId)) return *mail;
    if (m_mailboxes.BelongsToAnother(m_playerId, mailId)) {
        throw ForeignEntityOrder(fmt::format("The mail \"{}\" is not yours", mailId));
    }
    throw RefusedOrder(fmt::format("There is no mail \"{}\"", mailId));
}

void MailOrders::Delete(const std::string& mailId) {
    Own(mailId);
    m_mailboxes.Delete(m_playerId, mailId);
}

void MailOrders::MarkRead(const std::string& mailId, bool read) {
    Mail& mail = Own(mailId);
    mail.Read = read;
    m_mailboxes.Changed(m_playerId, mail);
}

void MailOrders::MarkSaved(const std::string& mailId, bool saved) {
    Mail& mail = Own(mailId);
    if (saved && !mail.Saved) {
        const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->MailSettings();
        const auto mails = m_mailboxes.Of(m_playerId);
        const auto count = std::ranges::count_if(mails, [](const Mail& each) { return each.Saved; });
        if (settings && IsSet(settings->SavedMailLimit) && count >= settings->SavedMailLimit) {
            throw RefusedOrder(fmt::format("At most {} mails can be saved", settings->SavedMailLimit));
        }
    }
    mail.Saved = saved;
    m_mailboxes.Changed(m_playerId, mail);
}

void MailOrders::MarkReceived(const std::string& mailId, bool received) {
    Mail& mail = Own(mailId);
    mail.ReceivedByClient = received;
    m_mailboxes.Changed(m_playerId, mail);
}

void MailOrders::ClaimGifts(const std::string& mailId) {
    Mail& mail = Own(mailId);
    if (mail.Gifts.empty()) throw RefusedOrder("The mail holds nothing to claim");
    const auto player = m_world.FindPlayer(m_playerId);
    const auto host = m_world.HostOf(m_playerId);
    if (!player || !host) throw RefusedOrder("The player has no place in the galaxy");
    for (const auto& [item, amount] : std::exchange(mail.Gifts, {})) {
        player->Inventory->AddItemForPlayer(String(item), amount, *host);
    }
    m_mailboxes.Changed(m_playerId, mail, true);
}

bool MailOrders::OnSend(const std::string& destination) {
    constexpr std::string_view Start = "/brask/mailbox/";
    if (!destination.starts_with(Start)) return false;
    const std::string rest = destination.substr(Start.size());
    const auto slash = rest.find('/');
    if (slash == rest.npos) return false;
    const std::string action = rest.substr(0, slash);
    std::string mailId = rest.substr(slash + 1);
    if (action == "delete") {
        Delete(mailId);
        return true;
    }
    const auto flagAt = mailId.rfind('/');
    if (flagAt == mailId.npos) return false;
    const bool flag = ParseFlag(mailId.substr(flagAt + 1));
    mailId.resize(flagAt);
    if (action == "read") {
        MarkRead(mailId, flag);
    } else if (action == "saved") {
        MarkSaved(mailId, flag);
    } else if (action == "received") {
        MarkReceived(mailId, flag);
    } else {
        return false;
    }
    return true;
}

}  // namespace Brask::DevServer
