#include "devserver/game/mail_orders.h"

#include "devserver/game/conflict_orders.h"

#include "components/definitions/constants.h"
#include "core/numbers.h"

#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask::DevServer {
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

bool MailOrders::ParseFlag(const std::string& text) {
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
    throw RefusedOrder(fmt::format("\"{}\" is neither True nor False", text));
}

namespace {

/// The sectors whose conflict ran at the last step, by id.
struct RunningConflicts {
    std::set<std::string> SectorIds;
};

}  // namespace

void ConflictPhaseMails::Step() {
    auto& running = m_world.Extension<RunningConflicts>().SectorIds;
    for (const auto& sector : m_world.Galaxy()->Sectors) {
        if (!sector) continue;
        const std::string id = sector->Id.Str();
        const bool active = sector->Conflict && sector->Conflict->Active;
        if (active) {
            running.insert(id);
        } else if (running.erase(id) > 0 && sector->Conflict) {
            MailPhaseOf(*sector);
        }
    }
}

void ConflictPhaseMails::MailPhaseOf(const FTUESectorContent& sector) {
    const FTUEConflict& conflict = *sector.Conflict;
    const auto& summary = conflict.CurrentConflictPhaseSummary;
    if (!summary) return;
    const String attacker = Faction::GetOpposingFaction(conflict.Defender);
    const auto scoreOf = [&](const char* faction) -> int64_t {
        const int64_t kept = summary->FactionScores.GetOrDefault(faction, 0);
        return attacker == faction && summary->AttackerScore ? std::max(kept, summary->AttackerScore->AsLong()) : kept;
    };

    Json beachheads = Json::array();
    int planets = 0;
    for (const auto& poi : summary->PoiSummaries) {
        ++planets;
        if (poi->OwnerFaction == attacker) beachheads.push_back(poi->SpaceNode);
    }
    const auto& templates = TemplatesOf(m_world.Services());
    const auto sectorDefinition = templates.FindData<SectorDefinitionData>(sector.Template);
    const auto definition =
        sectorDefinition ? templates.FindData<ConflictDefinitionData>(sectorDefinition->Conflict) : nullptr;
    const auto rules = definition ? definition->Rules : nullptr;
    const std::optional<float> triggered = ConflictOrders(m_world).TriggeredShareToWin(sector.Id.Str());
    const float share = triggered ? *triggered
                        : rules && IsSet(rules->OccupationPointPercentToCapture)
                            ? std::clamp(rules->OccupationPointPercentToCapture, 0.0f, 1.0f)
                            : 0.5f;
    const int required = static_cast<int>(std::ceil(share * static_cast<float>(planets)));
    const bool attackersWon = planets > 0 && static_cast<int>(beachheads.size()) >= required;
    const String winner = attackersWon ? attacker : conflict.Defender;

    Json unlockOrder = Json::array(), thresholds = Json::array();
    const auto& schedule = conflict.ConflictSchedule;
    const int32_t index = conflict.CurrentPhaseIndex;
    if (schedule && index >= 0 && static_cast<size_t>(index) < schedule->PhaseSchedules.size()) {
        if (const auto& phase = schedule->PhaseSchedules[static_cast<size_t>(index)]) {
            for (const auto& planet : phase->BeachheadPlanetUnlockOrder) unlockOrder.push_back(planet);
            for (const int32_t threshold : phase->BeachheadPointThrehold) thresholds.push_back(threshold);
        }
    }
    const int32_t rounds = schedule ? schedule->MaximumPhases : index + 1;

    const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->MailSettings();
    const double expiry = settings && IsSet(settings->DefaultMailExpiryTimeSeconds)
                              ? settings->DefaultMailExpiryTimeSeconds
                              : 14 * 24 * 3600.0;
    const int64_t now = m_world.CurrentTime();
    const Json empty = {{"entries", Json::array()}};
    for (const auto& playerId : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(playerId);
        if (!player) continue;
        Mail mail;
        mail.Type = MailType;
        mail.CreatedAt = now;
        mail.ExpiresAt = WrappingAdd(now, ToLong(expiry * 1000));
        mail.Content["ConflictPhaseSummaryMail"] = {{"top_dominion_entries", empty},
                                                    {"top_commonwealth_entries", empty},
                                                    {"dominion_points", ToInt(scoreOf(Faction::Dominion))},
                                                    {"commonwealth_points", ToInt(scoreOf(Faction::Commonwealth))},
                                                    {"won", player->Faction == winner},
                                                    {"current_round", index + 1},
                                                    {"total_rounds", rounds},
                                                    {"beachhead_planets", unlockOrder},
                                                    {"beachhead_thresholds", thresholds},
                                                    {"total_beachheads", beachheads},
                                                    {"beachheads_required", required},
                                                    {"beachheads_percentage_required", share},
                                                    {"attacking_faction", attacker},
                                                    {"is_final_round", index + 1 >= rounds}};
        mail.Content["SectorMail"] = {{"sector_template", sector.Template}, {"id", sector.Id}};
        m_mailboxes.Send(playerId, std::move(mail));
    }
}

}  // namespace Brask::DevServer
