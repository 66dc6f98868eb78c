/*
 * Turns events of the world into mails: each event method fills a new mail with named JSON
 * sections and hands it to the mailboxes. Resources sent between players take two steps:
 * `ResourcesSent` saves a record and announces it, and `DeliverArrivedResources` later removes
 * each due record and mails its amounts as gifts. The records live in the world's saved state, not
 * in this object, so a `WorldMails` made anew for each call still finds them.
 */
#include "devserver/game/world_mails.h"

#include "core/crypto.h"
#include "core/fields.h"
#include "core/numbers.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/battle_reports.h"
#include "devserver/game/commander_orders.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask::DevServer {
namespace {

/// Resources on their way to a player, saved with the world until they arrive.
struct SentResources {
    static void Describe(Fields<SentResources>& fields) {
        fields.Add("Sender", &SentResources::Sender)
            .Add("Recipient", &SentResources::Recipient)
            .Add("Arrival", &SentResources::Arrival)
            .Add("Items", &SentResources::Items)
            .Add("Amounts", &SentResources::Amounts);
    }

    String Sender;
    String Recipient;
    // In milliseconds of the world's time, as it is compared with `CurrentTime`.
    int64_t Arrival = 0;
    /// The items sent, and the amount of each, by index.
    std::vector<String> Items;
    std::vector<int64_t> Amounts;
};

// Sending and delivery must both come through here, as the extension's name is what leads them to
// the same records. The key is a fresh id for each sending, so two sendings between the same
// players stay apart.
Map<String, SentResources>& ResourcesUnderWay(LiveWorld& world) {
    return world.SavedExtension<Map<String, SentResources>>("resources_under_way");
}

// A fleet without a hold reports a capacity of 0, while one without a strength leaves the
// "strength" member out.
Json FleetReport(const FTUEFleet& fleet) {
    Json stacks = Json::array();
    for (const auto& stack : fleet.Units) {
        stacks.push_back({{"type", stack->Type},
                          {"active_count", stack->ActiveCount},
                          {"original_count", stack->OriginalCount},
                          {"current_health", stack->CurrentHealth},
                          {"max_health", stack->MaxHealth}});
    }
    Json report{{"cargo_capacity", fleet.Cargo ? fleet.Cargo->Capacity : 0}, {"stacks", stacks}};
    if (fleet.Strength) report["strength"] = BattleReports::StrengthReport(*fleet.Strength);
    return report;
}

}  // namespace

// Asking for the extension is what reads it, so the result is dropped.
void WorldMails::ReadSaved(LiveWorld& world) {
    ResourcesUnderWay(world);
}

Mail WorldMails::NewMail(const char* type) const {
    Mail mail;
    mail.Type = type;
    mail.CreatedAt = m_world.CurrentTime();
    // Created at 1000 with an expiry of 5000, a mail expires at 6000; a sum too large for 64 bits
    // wraps round.
    mail.ExpiresAt = WrappingAdd(mail.CreatedAt, m_expiryMillis);
    return mail;
}

void WorldMails::MiningStopped(const std::string& playerId, const FTUEFleet& fleet, const String& resource,
                               int64_t amount) {
    Mail mail = NewMail(MiningMailType);
    // Mining counts for no event, so it earns no contribution.
    mail.Content["MiningMail"] = {{"resource_type", resource},
                                  {"amount_mined", amount},
                                  {"xp_gained", CommanderOrders::MiningXpPaid(m_world, fleet.Id.Str())},
                                  {"contribution_earned", 0}};
    mail.Content["FleetMail"] = FleetReport(fleet);
    const auto player = m_world.FindPlayer(playerId);
    // An unknown player counts as one without the commander: the mail still goes out, without this
    // section.
    if (const auto commander = player ? player->GetCommanderWithId(fleet.CommanderId) : nullptr)
        mail.Content["CommanderMail"] = BattleReports::CommanderReport(*commander);
    if (const auto node = fleet.StationedLocation())
        mail.Content["SpaceNodeMail"] = {{"space_node_template", node->Template}, {"id", node->Id}};
    m_mailboxes.Send(playerId, std::move(mail));
}

void WorldMails::BuildingFinished(const std::string& playerId, const FTUEBuilding& building) {
    Mail mail = NewMail(BuildingMailType);
    mail.Content["BuildingMail"] = {{"name", building.Template}, {"level", building.Level}};
    m_mailboxes.Send(playerId, std::move(mail));
}

void WorldMails::OperationFinished(const std::string& playerId, const String& operation) {
    Mail mail = NewMail(OperationMailType);
    mail.Content["OperationMail"] = {{"name", operation}};
    m_mailboxes.Send(playerId, std::move(mail));
}

void WorldMails::BaseForcedToMove(const std::string& playerId, const FTUESpaceNodeContent& from,
                                  const FTUESpaceNodeContent& to) {
    // A node without a sector gives a default `String`, so the mail is sent all the same.
    const auto sectorOf = [](const FTUESpaceNodeContent& node) {
        const auto sector = node.Sector();
        return sector ? sector->Template : String();
    };
    Mail mail = NewMail(RelocationMailType);
    mail.Content["ForcedToRelocateMail"] = {{"from_space_node_template", from.Template},
                                            {"from_sector_template", sectorOf(from)},
                                            {"to_space_node_template", to.Template},
                                            {"to_sector_template", sectorOf(to)}};
    m_mailboxes.Send(playerId, std::move(mail));
}

// Takes nothing from the sender's stock; it records the sending and announces it. The announcement
// holds no gifts, so nothing can be claimed from it before the arrival.
void WorldMails::ResourcesSent(const std::string& senderId, const std::string& recipientId,
                               const AllianceRecord& alliance, const std::map<std::string, int64_t>& items,
                               int64_t eta) {
    const auto sender = m_world.FindPlayer(senderId);
    const auto leader = m_world.FindPlayer(alliance.Leader);
    SentResources sent;
    sent.Sender = String(senderId);
    sent.Recipient = String(recipientId);
    sent.Arrival = eta;
    // Both lists grow in the same pass to keep their indexes paired: 5 of "a" and 7 of "b" become
    // Items [a, b] and Amounts [5, 7].
    for (const auto& [item, amount] : items) {
        sent.Items.emplace_back(item);
        sent.Amounts.push_back(amount);
    }
    ResourcesUnderWay(m_world).Set(NewGuid().Str(), std::move(sent));

    Mail mail = NewMail(TransferMailType);
    mail.Content["ResourceTransferMail"] = {
        {"player_name", sender ? sender->DisplayName : String()}, {"eta", eta}, {"player_id", senderId}};
    mail.Content["AllianceMail"] = {
        {"name", alliance.Name}, {"leader", leader ? leader->DisplayName : String()}, {"id", alliance.Id}};
    m_mailboxes.Send(recipientId, std::move(mail));
}

void WorldMails::DeliverArrivedResources() {
    auto& underWay = ResourcesUnderWay(m_world);
    // The due ids are gathered first, because removing entries inside the loop over the map would
    // disturb it.
    std::vector<String> arrived;
    for (const auto& [id, sent] : underWay) {
        // A record due at 1000 goes out at the first call whose world time is 1000 or later.
        if (sent.Arrival <= m_world.CurrentTime()) arrived.push_back(id);
    }
    for (const String& id : arrived) {
        // A copy, since `Remove` ends the entry that `Find` points to.
        const SentResources sent = *underWay.Find(id);
        underWay.Remove(id);
        // The record is already removed here, so a sending whose recipient is not in the world is
        // dropped, not tried again.
        if (!m_world.FindPlayer(sent.Recipient.Str())) continue;
        Mail mail = NewMail(GiftMailType);
        mail.GiftedBy = sent.Sender.Str();
        // Stops at the shorter list, so an item without an amount is passed over. An item listed
        // twice, with 5 and 7, adds up to 12.
        for (size_t each = 0; each < sent.Items.size() && each < sent.Amounts.size(); ++each)
            mail.Gifts[sent.Items[each].Str()] += sent.Amounts[each];
        m_mailboxes.Send(sent.Recipient.Str(), std::move(mail));
    }
}

}  // namespace Brask::DevServer
