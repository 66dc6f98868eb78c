/*
 * Builds the mails that tell players about changes to alliances and governorships, as named JSON
 * parts beside a text key. The public methods share one path: return early when there is nothing
 * to tell, let NewMail stamp the type and the times, add the parts, and pass the result to Send,
 * which hands it to the alliance book's callback. Nothing is stored here. Names are looked up in
 * the alliance book and the world during the call, so what a mail says depends on whether the
 * caller has already made its change there.
 */
#include "devserver/game/governance_mails.h"

#include "components/definitions/constants.h"
#include "core/numbers.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {

// Times are in milliseconds but the setting is in seconds, hence the factor of 1000. Without
// settings, or with the expiry unset, a mail lasts 14 days: 1,209,600 seconds, which is
// 1,209,600,000 added to CreatedAt.
Mail GovernanceMails::NewMail(const char* type, const char* body) const {
    const auto settings = m_world.Services().GetProvider<ISharedConstantsService>()->MailSettings();
    const double expiry = settings && IsSet(settings->DefaultMailExpiryTimeSeconds)
                              ? settings->DefaultMailExpiryTimeSeconds
                              : 14 * 24 * 3600.0;
    Mail mail;
    mail.Type = type;
    mail.CreatedAt = m_world.CurrentTime();
    mail.ExpiresAt = WrappingAdd(mail.CreatedAt, ToLong(expiry * 1000));
    // The body is a text key, not finished text, and is marked for localising. Callers add their
    // own parts to Content under other names, so this one stays beside them.
    mail.Content["SimpleMail"] = {{"body", body}, {"localize", true}};
    return mail;
}

// The mail is dropped without an error when no callback is set or the world has no such player, so
// callers need not check either. It is taken by value so that it can be moved on to the callback.
void GovernanceMails::Send(const std::string& playerId, Mail mail) const {
    if (m_alliances.SendMail && m_world.FindPlayer(playerId)) m_alliances.SendMail(playerId, std::move(mail));
}

// An empty or unknown id gives an empty name instead of an error, so a part can still be built
// when nobody holds the position.
std::string GovernanceMails::NameOf(const std::string& playerId) const {
    const auto player = playerId.empty() ? nullptr : m_world.FindPlayer(playerId);
    return player ? player->DisplayName.Str() : std::string();
}

Json GovernanceMails::AlliancePart(const AllianceRecord& alliance) const {
    return {{"name", alliance.Name}, {"leader", NameOf(alliance.Leader)}, {"id", alliance.Id}};
}

// An alliance that is its own root is named here as its own coalition, unlike in SuccessorPart,
// which leaves the coalition empty for an alliance that stands alone.
Json GovernanceMails::CoalitionPart(const AllianceRecord& member) const {
    const AllianceRecord& top = m_alliances.CoalitionRootOf(member);
    return {{"name", top.Name}, {"coalition_leader_name", NameOf(top.Leader)}};
}

// A player found in no alliance gets an empty alliance and coalition beside the name. The caller
// picks the name's field, so one part serves for a new governor, a new leader or the player who
// awarded a planet.
Json GovernanceMails::SuccessorPart(const char* nameField, const std::string& playerId) const {
    std::string alliance, coalition;
    // The alliances are searched rather than the player's own record, which may lag behind an order of this step.
    for (const auto& [id, each] : m_alliances.All()) {
        if (std::ranges::find(each.Members, playerId) == each.Members.end()) continue;
        alliance = each.Name;
        // An alliance that pledged to nobody and has no vassals is in no coalition.
        const AllianceRecord& top = m_alliances.CoalitionRootOf(each);
        // The addresses are compared, so the root has to be a reference to the same record that
        // All() walks over. A vassal has another alliance as its root and passes the first test; a
        // top alliance with one vassal is its own root, but its coalition counts 2 and passes the
        // second.
        if (&top != &each || m_alliances.CoalitionOf(each).size() > 1) coalition = top.Name;
    }
    return {{nameField, NameOf(playerId)}, {"alliance", alliance}, {"coalition", coalition}};
}

// The alliances

void GovernanceMails::LeftAlliance(const std::string& playerId, const AllianceRecord& alliance,
                                   const char* type) const {
    // The type is a plain character pointer, so it is compared as a string_view: comparing the
    // pointers would compare addresses, not text. A type other than the two tested here gets the
    // text for leaving.
    const char* body = type == std::string_view(RemovedFromAllianceType) ? "txt_mail_alliance_removed_body"
                       : type == std::string_view(AllianceDisbandedType) ? "txt_mail_alliance_disbanded_body"
                                                                         : "txt_mail_alliance_left_body";
    Mail mail = NewMail(type, body);
    // The name and the leader come from the record passed in, not from a search of the book, so
    // this also works for an alliance that the book no longer holds.
    mail.Content["PreviousAllianceMail"] = {{"name", alliance.Name}, {"leader", NameOf(alliance.Leader)}};
    Send(playerId, std::move(mail));
}

void GovernanceMails::SupportPledged(const AllianceRecord& vassal, int64_t contribution) const {
    // The patron is found through the vassal's own record, so the pledge must be written there
    // before this call; otherwise no patron is found and no mail goes out.
    const AllianceRecord* patron = m_alliances.Find(vassal.Patron);
    if (!patron) return;
    for (const auto& member : patron->Members) {
        // Send moves the mail away, so a new one is built for each member.
        Mail mail = NewMail(SupportPledgedType, "txt_mail_support_pledged_body");
        mail.Content["AllianceMail"] = AlliancePart(vassal);
        mail.Content["ContributionMail"] = {{"contribution_points", static_cast<double>(contribution)}};
        mail.Content["CoalitionMail"] = CoalitionPart(*patron);
        Send(member, std::move(mail));
    }
}

// The former patron is passed in because the vassal's record no longer leads to it. The coalition
// is worked out from that patron, so the mail names the coalition that was left and not one the
// vassal may have joined since.
void GovernanceMails::SupportWithdrawn(const AllianceRecord& vassal, const AllianceRecord& formerPatron,
                                       int64_t contribution, int32_t vassalCount) const {
    for (const auto& member : formerPatron.Members) {
        Mail mail = NewMail(SupportWithdrawnType, "txt_mail_support_withdrawn_body");
        mail.Content["AllianceWithdrawingSupportMail"] = {
            {"moved_contribution_points", static_cast<double>(contribution)},
            {"withdrawing_alliance_member_count", static_cast<int32_t>(vassal.Members.size())},
            {"withdrawing_alliance_vassal_count", vassalCount}};
        mail.Content["AllianceMail"] = AlliancePart(vassal);
        mail.Content["CoalitionMail"] = CoalitionPart(formerPatron);
        Send(member, std::move(mail));
    }
}

// The governorships

void GovernanceMails::GovernorshipOffered(const std::string& playerId, const std::string& planetId,
                                          int64_t expiresAt) const {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
    if (!node) return;
    Mail mail = NewMail(GovernorshipOfferType, "txt_mail_governorship_offer_body");
    // The offer's mail lasts as long as the offer.
    mail.ExpiresAt = expiresAt;
    mail.Content["GovernorshipOfferMail"] = {{"id", planetId},
                                             {"type", "SpaceNode"},
                                             {"faction", node->Faction},
                                             {"expiry_time", expiresAt},
                                             {"governed_entity_template", node->Template}};
    mail.Content["SpaceNodeMail"] = {{"space_node_template", node->Template}, {"id", planetId}};
    Send(playerId, std::move(mail));
}

void GovernanceMails::PlanetGovernorshipReceived(const std::string& playerId, const std::string& planetId,
                                                 const std::string& awardingPlayerId) const {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
    if (!node) return;
    Mail mail = NewMail(PlanetGovernorshipReceivedType, "txt_mail_planet_governorship_received_body");
    mail.Content["ReceivingPlanetGovernorshipMail"] = SuccessorPart("player_awarding", awardingPlayerId);
    mail.Content["SpaceNodeMail"] = {{"space_node_template", node->Template}, {"id", planetId}};
    Send(playerId, std::move(mail));
}

void GovernanceMails::PlanetGovernorshipLost(const std::string& playerId, const std::string& planetId) const {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(planetId));
    if (!node) return;
    Mail mail = NewMail(PlanetGovernorshipLostType, "txt_mail_planet_governorship_lost_body");
    // The planet waits for its next governor: the mail names none.
    mail.Content["LostPlanetGovernorshipMail"] = SuccessorPart("new_governor", "");
    mail.Content["SpaceNodeMail"] = {{"space_node_template", node->Template}, {"id", planetId}};
    Send(playerId, std::move(mail));
}

void GovernanceMails::SectorGovernorshipLost(const std::string& previousGovernor, const std::string& sectorId,
                                             const std::string& newGovernor) const {
    const auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    // Nobody is told when the sector had no governor before or when the same player keeps it.
    if (!sector || previousGovernor.empty() || previousGovernor == newGovernor) return;
    Mail mail = NewMail(SectorGovernorshipLostType, "txt_mail_sector_governorship_lost_body");
    mail.Content["LostSectorGovernorshipMail"] = SuccessorPart("new_governor", newGovernor);
    mail.Content["SectorMail"] = {{"sector_template", sector->Template}, {"id", sectorId}};
    Send(previousGovernor, std::move(mail));
}

void GovernanceMails::FactionLeadershipLost(const std::string& previousLeader, const String& faction,
                                            const std::string& newLeader) const {
    if (previousLeader.empty() || previousLeader == newLeader) return;
    if (newLeader.empty()) {
        // No alliance scored, so nobody took the leadership over: the faction has no leader until the next event.
        Mail mail = NewMail(FactionLeadershipVacatedType, "txt_mail_faction_leadership_vacated_body");
        mail.Content["FactionMail"] = {{"faction", faction}};
        Send(previousLeader, std::move(mail));
        return;
    }
    Mail mail = NewMail(FactionLeadershipLostType, "txt_mail_faction_leadership_lost_body");
    mail.Content["LostFactionLeadershipMail"] = SuccessorPart("new_leader", newLeader);
    mail.Content["FactionMail"] = {{"faction", faction}};
    Send(previousLeader, std::move(mail));
}

}  // namespace Brask::DevServer
