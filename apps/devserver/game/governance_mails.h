#pragma once

#include "devserver/game/alliance_orders.h"
#include "devserver/game/mailboxes.h"

namespace Brask::DevServer {

/// The mail that tells players of their alliances, coalitions and governorships as they change. Each mail carries the
/// parts that name what changed (the alliance, the coalition, the planet or the sector, and who took over) beside a
/// text of its own, and goes to the players it concerns:
///
/// - a player who leaves an alliance, is removed from it, or whose alliance its leader disbands hears which alliance
///   that was and who led it;
/// - when an alliance pledges its support to another, the members of the alliance it pledged to hear which alliance
///   that is, who leads it, what it brings of the faction leadership event's contribution and the coalition it joined;
///   when it withdraws its support, they hear the same of the coalition it left, with the contribution that moved away
///   with it, its members and its vassal alliances;
/// - a player offered a planet's governorship hears what is offered, of which faction and until when; a player who
///   accepts one hears who awarded it, of which alliance and coalition; a planet's governor whom the sector's governor
///   removes hears which planet it was;
/// - a sector's governor whose sector's leadership event makes another player its governor, and a faction's leader
///   whose faction's leadership event makes another player its leader, hear who took over, of which alliance and
///   coalition; a faction's leader whose faction's event ends with no alliance scoring hears that the faction has no
///   leader now.
///
/// The mail goes out through the alliances' `SendMail`; while that is unset, none is sent.
class GovernanceMails {
public:
    static constexpr const char* LeftAllianceType = "allianceLeft";
    static constexpr const char* RemovedFromAllianceType = "allianceRemoved";
    static constexpr const char* AllianceDisbandedType = "allianceDisbanded";
    static constexpr const char* SupportPledgedType = "allianceSupportPledged";
    static constexpr const char* SupportWithdrawnType = "allianceSupportWithdrawn";
    static constexpr const char* GovernorshipOfferType = "governorshipOfferPlanet";
    static constexpr const char* PlanetGovernorshipReceivedType = "receivingPlanetGovernorship";
    static constexpr const char* PlanetGovernorshipLostType = "lostPlanetGovernorship";
    static constexpr const char* SectorGovernorshipLostType = "lostSectorGovernorship";
    /// The client shows the faction's capital sector with a mail of this type.
    static constexpr const char* FactionLeadershipLostType = "lostFactionLeadership";
    static constexpr const char* FactionLeadershipVacatedType = "factionLeadershipVacated";

    GovernanceMails(const AllianceBook& alliances, LiveWorld& world) : m_alliances(alliances), m_world(world) {}

    /// The player is no longer in the alliance: it left (`LeftAllianceType`), was removed (`RemovedFromAllianceType`)
    /// or the alliance was disbanded (`AllianceDisbandedType`). The alliance is as it was before.
    void LeftAlliance(const std::string& playerId, const AllianceRecord& alliance, const char* type) const;
    /// The vassal pledged its support to its patron, which is its patron now; `contribution` is what the vassal
    /// brings, its own and its vassals'.
    void SupportPledged(const AllianceRecord& vassal, int64_t contribution) const;
    /// The vassal withdrew its support from `formerPatron`; `contribution` moved away with it.
    void SupportWithdrawn(const AllianceRecord& vassal, const AllianceRecord& formerPatron, int64_t contribution,
                          int32_t vassalCount) const;

    /// The sector's governor offered the player the planet's governorship, open until `expiresAt`.
    void GovernorshipOffered(const std::string& playerId, const std::string& planetId, int64_t expiresAt) const;
    /// The player accepted the planet's governorship that `awardingPlayerId` offered.
    void PlanetGovernorshipReceived(const std::string& playerId, const std::string& planetId,
                                    const std::string& awardingPlayerId) const;
    /// The sector's governor removed the player as the planet's governor, which nobody governs now.
    void PlanetGovernorshipLost(const std::string& playerId, const std::string& planetId) const;
    /// The sector's governorship passed from `previousGovernor` to `newGovernor`.
    void SectorGovernorshipLost(const std::string& previousGovernor, const std::string& sectorId,
                                const std::string& newGovernor) const;
    /// The faction's leadership passed from `previousLeader` to `newLeader`, or to nobody when that is empty.
    void FactionLeadershipLost(const std::string& previousLeader, const String& faction,
                               const std::string& newLeader) const;

private:
    Mail NewMail(const char* type, const char* body) const;
    void Send(const std::string& playerId, Mail mail) const;
    std::string NameOf(const std::string& playerId) const;
    /// The alliance part of a mail.
    Json AlliancePart(const AllianceRecord& alliance) const;
    /// The coalition part of a mail: its top alliance's name and that alliance's leader.
    Json CoalitionPart(const AllianceRecord& member) const;
    /// Who took over, with the names of the alliance and the coalition that the player is in, empty for none.
    Json SuccessorPart(const char* nameField, const std::string& playerId) const;

    const AllianceBook& m_alliances;
    LiveWorld& m_world;
};

}  // namespace Brask::DevServer
