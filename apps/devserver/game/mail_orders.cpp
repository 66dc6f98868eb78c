/*
 * Carries out a player's orders on its own mails and composes the mails that conflicts, leadership
 * events and special projects leave behind. An order resolves its mail through `Own`, which throws
 * unless the player has it; an edit is then made in place and reported with `Mailboxes::Changed`,
 * which pushes it and marks the mailbox for the next save. The composing side builds one `Mail`
 * per recipient, with content records keyed by table name, and hands it to `Mailboxes::Send`.
 * Conflict mails depend on state kept between calls of `Step`, which has to see a sector active
 * before it can notice the end.
 */
#include "devserver/game/mail_orders.h"

#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"

#include "components/common.h"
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
// Keeps references to the mailboxes and the world, so both must outlive this object. The player is
// fixed here, and each order acts for that player alone.
MailOrders::MailOrders(Mailboxes& mailboxes, LiveWorld& world, std::string playerId)
    : m_mailboxes(mailboxes), m_world(world), m_playerId(std::move(playerId)) {}

// The reference points into the mailbox's vector, so it holds until a mail is added to or deleted
// from that mailbox. The player's own mailbox is searched first; the others are searched just to
// choose between the two refusals.
Mail& MailOrders::Own(const std::string& mailId) {
    if (Mail* mail = m_mailboxes.Find(m_playerId, mailId)) return *mail;
    if (m_mailboxes.BelongsToAnother(m_playerId, mailId)) {
        throw ForeignEntityOrder(fmt::format("The mail \"{}\" is not yours", mailId));
    }
    throw RefusedOrder(fmt::format("There is no mail \"{}\"", mailId));
}

void MailOrders::Delete(const std::string& mailId) {
    // Called for its exceptions: `Mailboxes::Delete` returns silently when the mail is missing, so
    // without this line an order for an unknown or foreign mail would seem to succeed.
    Own(mailId);
    m_mailboxes.Delete(m_playerId, mailId);
}

void MailOrders::MarkRead(const std::string& mailId, bool read) {
    Mail& mail = Own(mailId);
    mail.Read = read;
    // The flag was written straight into the stored mail, which neither the client nor the next
    // save would learn of without this call.
    m_mailboxes.Changed(m_playerId, mail);
}

void MailOrders::MarkSaved(const std::string& mailId, bool saved) {
    Mail& mail = Own(mailId);
    // The limit is checked when a mail turns from unsaved to saved. Saving a mail again or
    // clearing the flag skips it, so a player at the limit can still do both.
    if (saved && !mail.Saved) {
        const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->MailSettings();
        const auto mails = m_mailboxes.Of(m_playerId);
        const auto count = std::ranges::count_if(mails, [](const Mail& each) { return each.Saved; });
        // The mail at hand is not yet among those counted, hence `>=`: with a limit of 50, the
        // 50th save finds 49 and passes, and the 51st finds 50 and is refused. Without settings or
        // a set limit, nothing is refused.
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

// All refusals come before the gifts are touched, so a refused claim leaves them on the mail.
void MailOrders::ClaimGifts(const std::string& mailId) {
    Mail& mail = Own(mailId);
    if (mail.Gifts.empty()) throw RefusedOrder("The mail holds nothing to claim");
    const auto player = m_world.FindPlayer(m_playerId);
    const auto host = m_world.HostOf(m_playerId);
    if (!player || !host) throw RefusedOrder("The player has no place in the galaxy");
    // `std::exchange` empties the stored gifts before the first item is added, so a second claim
    // finds none and is refused above. The loop runs over the old map that it returns.
    for (const auto& [item, amount] : std::exchange(mail.Gifts, {})) {
        player->Inventory->AddItemForPlayer(String(item), amount, *host);
    }
    // The last argument asks for the client's item record to be removed. With the gifts now empty,
    // the pushed records no longer mention the items, and their absence alone removes nothing.
    m_mailboxes.Changed(m_playerId, mail, true);
}

// Just these four spellings pass. "TRUE", "1" or an empty text are refused rather than read as
// false.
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

/// The alliances of one faction that contributed to a sector's conflict, by alliance id, the highest first, each
/// with what its members contributed.
using ConflictBoard = std::vector<std::pair<std::string, int64_t>>;

// Adds up the contributions of an alliance's members, counting players who belong to the given
// faction and to an alliance now, at the time of the call. Players with no points are skipped
// before the map is touched, so an alliance appears when at least one member scored.
ConflictBoard BoardOf(LiveWorld& world, const std::string& sectorId, const String& faction) {
    std::map<std::string, int64_t> scores;
    for (const auto& playerId : world.PlayerIds()) {
        const auto player = world.FindPlayer(playerId);
        if (!player || player->Faction != faction || player->Alliance.IsNullOrEmpty()) continue;
        const int64_t points = DebugOrders::ContributionOf(world, playerId, sectorId);
        if (points <= 0) continue;
        auto& score = scores[player->Alliance.Str()];
        score = WrappingAdd(score, points);
    }
    ConflictBoard board(scores.begin(), scores.end());
    // Equal scores are ordered by alliance id, which makes the places the same for each recipient:
    // a with 5, b with 9 and c with 5 come out as b, a, c.
    std::ranges::sort(board, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return board;
}

/// The board as a player reads it: the top of it, and the place of the player's own alliance, -1 when it is not on
/// it, with what the player contributed.
Json BoardView(const ConflictBoard& board, const std::string& allianceId, int64_t contribution) {
    Json entries = Json::array();
    int32_t rank = -1;
    // The loop runs past the listed entries so that a lower place is still found. For the twelfth
    // of 14 alliances it gives rank 11, size 14 and ten entries, with an end index of 9. An empty
    // board gives an end index of -1.
    for (size_t i = 0; i < board.size(); ++i) {
        if (board[i].first == allianceId) rank = static_cast<int32_t>(i);
        if (i < ConflictPhaseMails::TopEntries)
            entries.push_back({{"id", board[i].first}, {"score", static_cast<double>(board[i].second)}});
    }
    return {{"player_score", static_cast<double>(contribution)},      {"player_rank", rank},
            {"leaderboard_size", static_cast<int32_t>(board.size())}, {"start_index", 0},
            {"end_index", static_cast<int32_t>(entries.size()) - 1},  {"entries", entries}};
}

}  // namespace

// Detects the change from active to inactive by comparing each sector with the set kept in the
// world's extension. A sector first seen inactive therefore sends nothing.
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

// Expects a sector whose conflict is set. What is common to all recipients is worked out once,
// before the loop over the players; a phase without a summary is not mailed.
void ConflictPhaseMails::MailPhaseOf(const FTUESectorContent& sector) {
    const FTUEConflict& conflict = *sector.Conflict;
    const auto& summary = conflict.CurrentConflictPhaseSummary;
    if (!summary) return;
    const String attacker = Faction::GetOpposingFaction(conflict.Defender);
    // The attackers' score may stand in the faction scores, in the summary's own attacker score,
    // or in both, and the larger counts: 300 and 450 give 450. The defenders have just the faction
    // score, 0 when there is none.
    const auto scoreOf = [&](const char* faction) -> int64_t {
        const int64_t kept = summary->FactionScores.GetOrDefault(faction, 0);
        return attacker == faction && summary->AttackerScore ? std::max(kept, summary->AttackerScore->AsLong()) : kept;
    };

    Json beachheads = Json::array();
    int planets = 0;
    // Each summary counts as one planet, whoever owns it, and those the attackers own are
    // collected as beachheads. The win is decided from these two counts.
    for (const auto& poi : summary->PoiSummaries) {
        ++planets;
        if (poi->OwnerFaction == attacker) beachheads.push_back(poi->SpaceNode);
    }
    const auto& templates = TemplatesOf(m_world.Services());
    const auto sectorDefinition = templates.FindData<SectorDefinitionData>(sector.Template);
    const auto definition =
        sectorDefinition ? templates.FindData<ConflictDefinitionData>(sectorDefinition->Conflict) : nullptr;
    const auto rules = definition ? definition->Rules : nullptr;
    // A share given by the conflict orders goes before the one in the definition's rules, which is
    // clamped to between 0 and 1. One half is used when neither is there.
    const std::optional<float> triggered = ConflictOrders(m_world).TriggeredShareToWin(sector.Id.Str());
    const float share = triggered ? *triggered
                        : rules && IsSet(rules->OccupationPointPercentToCapture)
                            ? std::clamp(rules->OccupationPointPercentToCapture, 0.0f, 1.0f)
                            : 0.5f;
    // Rounded up, so a part of a planet counts as a whole one: a share of 0.5 of 5 planets is 2.5
    // and requires 3.
    const int required = static_cast<int>(std::ceil(share * static_cast<float>(planets)));
    // Without the test for planets, a summary that lists none would require 0 beachheads, and the
    // attackers would win with 0. As it is, the defenders win then.
    const bool attackersWon = planets > 0 && static_cast<int>(beachheads.size()) >= required;
    const String winner = attackersWon ? attacker : conflict.Defender;

    Json unlockOrder = Json::array(), thresholds = Json::array();
    const auto& schedule = conflict.ConflictSchedule;
    const int32_t index = conflict.CurrentPhaseIndex;
    // The index is checked for a negative value before the cast, which would turn it into a huge
    // unsigned number. Outside the schedule, both lists stay empty and the mail is still sent.
    if (schedule && index >= 0 && static_cast<size_t>(index) < schedule->PhaseSchedules.size()) {
        if (const auto& phase = schedule->PhaseSchedules[static_cast<size_t>(index)]) {
            for (const auto& planet : phase->BeachheadPlanetUnlockOrder) unlockOrder.push_back(planet);
            for (const int32_t threshold : phase->BeachheadPointThrehold) thresholds.push_back(threshold);
        }
    }
    // Without a schedule the current round is taken as the last one. Rounds are counted from 1 in
    // the mail, so an index of 2 is round 3, and it is final when the total is 3 or less.
    const int32_t rounds = schedule ? schedule->MaximumPhases : index + 1;

    const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->MailSettings();
    const double expiry = settings && IsSet(settings->DefaultMailExpiryTimeSeconds)
                              ? settings->DefaultMailExpiryTimeSeconds
                              : 14 * 24 * 3600.0;
    // Times are in milliseconds, while the expiry setting is in seconds: the default of 14 days is
    // 1,209,600 seconds, added below as 1,209,600,000.
    const int64_t now = m_world.CurrentTime();
    const std::string sectorId = sector.Id.Str();
    const ConflictBoard dominion = BoardOf(m_world, sectorId, Faction::Dominion);
    const ConflictBoard commonwealth = BoardOf(m_world, sectorId, Faction::Commonwealth);
    for (const auto& playerId : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(playerId);
        if (!player) continue;
        const int64_t contribution = DebugOrders::ContributionOf(m_world, playerId, sectorId);
        const std::string alliance = player->Alliance.Str();
        // The player's place and contribution go on its own faction's board; the other board
        // carries a score of 0. A player without an alliance gets rank -1 on its own board but
        // still sees what it contributed.
        const auto viewOf = [&](const ConflictBoard& board, const char* faction) {
            return player->Faction == faction ? BoardView(board, alliance, contribution) : BoardView(board, "", 0);
        };
        Mail mail;
        mail.Type = MailType;
        mail.CreatedAt = now;
        mail.ExpiresAt = WrappingAdd(now, ToLong(expiry * 1000));
        mail.Content["ConflictPhaseSummaryMail"] = {
            {"top_dominion_entries", viewOf(dominion, Faction::Dominion)},
            {"top_commonwealth_entries", viewOf(commonwealth, Faction::Commonwealth)},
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

namespace {

/// A standings view for the player at `place` among `ranked`, counted from 0, with the top of the standings.
Json StandingsFor(const std::vector<std::pair<std::string, int64_t>>& ranked, size_t place) {
    Json entries = Json::array();
    for (size_t i = 0; i < ranked.size() && i < EventMails::TopEntries; ++i) {
        entries.push_back({{"id", ranked[i].first}, {"score", static_cast<double>(ranked[i].second)}});
    }
    return {
        {"player_score", static_cast<double>(ranked.at(place).second)}, {"player_rank", static_cast<int32_t>(place)},
        {"leaderboard_size", static_cast<int32_t>(ranked.size())},      {"start_index", 0},
        {"end_index", static_cast<int32_t>(entries.size()) - 1},        {"entries", entries}};
}

/// The prize track tiers reached, as the mail lists them.
Json RewardsOf(const std::vector<Ref<ContributionPrizetrackDefinitionData>>& tiers) {
    Json rewards = Json::array();
    for (const auto& tier : tiers) {
        rewards.push_back({{"reward", tier->Reward},
                           {"min_contribution_point", tier->MinContributionPoint},
                           {"label", tier->Label},
                           {"icon", tier->Icon}});
    }
    return {{"rewards", rewards},
            {"cached_dynamic_rules_keys", Json::array()},
            {"cached_dynamic_rules_values", Json::array()}};
}

// The points here are the project's total; a player's own points go into the completion or
// standings record beside it.
Json ProjectOf(LiveWorld& world, const ProjectResult& project) {
    return {{"id", project.ProjectId},
            {"name", ProjectOrders::NameIdOf(world, project.Template, project.Faction)},
            {"scope", "txt_specialprojects_scope_faction"},
            {"special_project_points", project.Points}};
}

}  // namespace

// Leaves the id empty, so that `Mailboxes::Send` makes a new one for each recipient.
Mail EventMails::NewMail(const char* type) const {
    const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->MailSettings();
    const double expiry = settings && IsSet(settings->DefaultMailExpiryTimeSeconds)
                              ? settings->DefaultMailExpiryTimeSeconds
                              : 14 * 24 * 3600.0;
    Mail mail;
    mail.Type = type;
    mail.CreatedAt = m_world.CurrentTime();
    mail.ExpiresAt = WrappingAdd(mail.CreatedAt, ToLong(expiry * 1000));
    return mail;
}

void EventMails::LeadershipEventsEnded(const std::vector<EndedLeadershipEvent>& ended) {
    for (const auto& event : ended) {
        for (size_t place = 0; place < event.Contributions.size(); ++place) {
            const auto& [playerId, points] = event.Contributions[place];
            // A contributor the world no longer finds gets no mail but keeps its place in the
            // standings, so the others' ranks do not move up.
            if (!m_world.FindPlayer(playerId)) continue;
            Mail mail = NewMail(LeadershipEventType);
            mail.Content["SectorLeadershipMail"] = {{"top_entries", StandingsFor(event.Contributions, place)}};
            mail.Content["SectorMail"] = {{"sector_template", event.SectorTemplate}, {"id", event.SectorId}};
            const auto tiers = SectorLeadershipEvents(m_world).ReachedTiers(event.EventTemplate, points);
            // The tiers are listed as content and `Gifts` stays empty, so `ClaimGifts` refuses
            // such a mail. The record is left out when no tier was reached.
            if (!tiers.empty()) mail.Content["ContributionRewardsMail"] = RewardsOf(tiers);
            m_mailboxes.Send(playerId, std::move(mail));
        }
    }
}

void EventMails::FactionLeadershipEventsEnded(const std::vector<EndedFactionLeadershipEvent>& ended) {
    for (const auto& event : ended) {
        // The board of alliances, each entry named by the alliance's leader; then the players of no alliance, who
        // have places but are not listed.
        std::vector<std::pair<std::string, int64_t>> board;
        // Maps an alliance to its index in `board`, needed because the entries there carry the
        // leader's id and not the alliance's.
        std::map<std::string, size_t> placeOfAlliance;
        for (const auto& [allianceId, score] : event.Alliances) {
            placeOfAlliance[allianceId] = board.size();
            board.emplace_back(event.AllianceLeaders.at(allianceId), score);
        }
        // Marks where the alliances end. With 3 alliances and 2 players of none, the players take
        // places 3 and 4, and `listed` stays 3.
        const size_t listed = board.size();
        std::map<std::string, size_t> placeOfPlayer;
        for (const auto& [playerId, points] : event.Contributions) {
            const auto player = m_world.FindPlayer(playerId);
            if (player && player->Alliance.IsNullOrEmpty()) {
                placeOfPlayer[playerId] = board.size();
                board.emplace_back(playerId, points);
            }
        }
        for (const auto& [playerId, points] : event.Contributions) {
            const auto player = m_world.FindPlayer(playerId);
            if (!player) continue;
            const auto alliance = placeOfAlliance.find(player->Alliance.Str());
            const auto alone = placeOfPlayer.find(playerId);
            // Skips a contributor who is now in an alliance that is not among the event's
            // alliances, since it has no place on the board.
            if (alliance == placeOfAlliance.end() && alone == placeOfPlayer.end()) continue;
            Json standings = StandingsFor(board, alliance != placeOfAlliance.end() ? alliance->second : alone->second);
            // `StandingsFor` put in the score found at the place, which for a member is the whole
            // alliance's; the player's own points replace it.
            standings["player_score"] = static_cast<double>(points);
            // Only the alliances are listed.
            Json& entries = standings["entries"];
            while (entries.size() > std::min(listed, TopEntries)) entries.erase(entries.size() - 1);
            // Has to follow the trimming: with 3 alliances and 2 players of none, five entries
            // shrink to three and the end index becomes 2. The leaderboard size still counts all
            // five places.
            standings["end_index"] = static_cast<int32_t>(entries.size()) - 1;
            Mail mail = NewMail(FactionLeadershipEventType);
            mail.Content["FactionLeadershipMail"] = {{"top_entries", standings}};
            mail.Content["FactionMail"] = {{"faction", event.Faction}};
            const auto tiers = FactionLeadershipEvent(m_world).ReachedTiers(event.Faction, points);
            if (!tiers.empty()) mail.Content["ContributionRewardsMail"] = RewardsOf(tiers);
            m_mailboxes.Send(playerId, std::move(mail));
        }
    }
}

// Each found participant gets the same project figures with its own points. The number of
// participants also includes those who get no mail because the world does not find them.
void EventMails::ProjectsCompleted(const std::vector<ProjectResult>& completed) {
    for (const auto& project : completed) {
        for (const auto& [playerId, points] : project.Participants) {
            if (!m_world.FindPlayer(playerId)) continue;
            Mail mail = NewMail(ProjectCompletedType);
            mail.Content["SpecialProjectMail"] = ProjectOf(m_world, project);
            mail.Content["SpecialProjectCompletionMail"] = {
                {"allotted_time", project.AllottedMillis},
                {"completion_time", project.TakenMillis},
                {"player_score", static_cast<double>(points)},
                {"num_participants", static_cast<int32_t>(project.Participants.size())}};
            mail.Content["FactionMail"] = {{"faction", project.Faction}};
            m_mailboxes.Send(playerId, std::move(mail));
        }
    }
}

void EventMails::ProjectsEnded(const std::vector<ProjectResult>& ended) {
    for (const auto& project : ended) {
        // The index in the participants is the player's place, so their order decides the ranks,
        // and a participant who is not found still takes one up.
        for (size_t place = 0; place < project.Participants.size(); ++place) {
            const auto& [playerId, points] = project.Participants[place];
            if (!m_world.FindPlayer(playerId)) continue;
            Mail mail = NewMail(ProjectEndedType);
            mail.Content["SpecialProjectMail"] = ProjectOf(m_world, project);
            mail.Content["SpecialProjectEndedMail"] = {{"top_entries", StandingsFor(project.Participants, place)}};
            mail.Content["FactionMail"] = {{"faction", project.Faction}};
            const auto tiers = ProjectOrders::ReachedTiers(m_world, project.Template, project.Faction, points);
            if (!tiers.empty()) mail.Content["ContributionRewardsMail"] = RewardsOf(tiers);
            m_mailboxes.Send(playerId, std::move(mail));
        }
    }
}

}  // namespace Brask::DevServer
