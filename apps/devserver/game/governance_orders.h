#pragma once

#include <map>
#include <optional>

#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/views.h"
#include "server_api/endpoints/sector_endpoint.h"

namespace Brask::DevServer {

class AllianceBook;

/// Who governs the galaxy: each sector's governor, the governors of its planets and the offers of planetary
/// governorships that a sector's governor has made to the leaders of alliances. It is saved with the world it governs.
struct Governorships {
    struct Offer {
        std::string ReceivingPlayerId;
        std::string OfferingPlayerId;
        std::string SectorId;
        int64_t ExpiresAt = 0;
        GovernorshipOfferStatus Status = GovernorshipOfferStatus::Pending;
    };

    /// Sector id to the player who governs it.
    std::map<std::string, std::string> SectorGovernors;
    /// Planet id to the player who governs it.
    std::map<std::string, std::string> PlanetGovernors;
    /// Planet id to the open offer of its governorship.
    std::map<std::string, Offer> Offers;
};

/// Governorships are saved with the world, a row each: "sector/<id>" and "planet/<id>" hold the governor's id,
/// "offer/<planet id>" the offer. `ReadJson` reads an object of those entries, or the whole record that older servers
/// kept, of the three maps.
void ReadJson(const Json& json, Governorships& value);
void WriteJson(Json& json, const Governorships& value);
std::vector<std::string> SavedEntries(const Governorships& value);
std::optional<Json> SavedEntry(const Governorships& value, const std::string& key);

/// The governance orders, carried out on the world's `Governorships`. Each checks everything before it changes
/// anything; what a refused order's outcome names changes nothing. What changes is pushed on the sector's governance
/// view by the caller, with `Summary`.
class GovernanceOrders {
public:
    /// How long an offer of a planet's governorship stays open.
    static constexpr int64_t OfferLifetimeMillis = 24LL * 3600 * 1000;
    /// The lines of one page of candidate alliances.
    static constexpr int32_t CandidatePageSize = 10;

    /// With the alliances, an offer, an accepted offer and a removed governor are told by mail to the player that
    /// each concerns (`GovernanceMails`), and the mail names the players' alliances and coalitions.
    explicit GovernanceOrders(LiveWorld& world, const AllianceBook* alliances = nullptr);

    static std::string SummaryDestination(const std::string& sectorId) {
        return ViewOf(SectorEndpoint::SubscribeToSectorGovernanceSummary, sectorId);
    }
    /// The sector of a governance view's destination; nothing for another destination.
    static std::optional<std::string> SectorOfDestination(const std::string& destination);

    /// What the sector's governance view shows: each planet with its governor, residents and open offer. Throws
    /// `RefusedOrder` for a sector that the galaxy lacks.
    Bytes Summary(const std::string& sectorId) const;
    /// What a new subscriber to a governance view starts with; nothing for a sector that the galaxy lacks.
    std::optional<Bytes> Snapshot(const std::string& destination) const;

    /// Who governs the sector or the planet; empty for nobody.
    std::string SectorGovernorOf(const std::string& sectorId) const;
    std::string PlanetGovernorOf(const std::string& planetId) const;
    /// The offer of the planet's governorship, open or not; null for none.
    const Governorships::Offer* OfferOf(const std::string& planetId) const;

    /// Makes the player the sector's governor, in place of any other.
    void AppointSectorGovernor(const std::string& sectorId, const std::string& playerId);
    Ref<AppointPlanetaryGovernorResultData> AppointPlanetaryGovernor(const std::string& playerId,
                                                                     const std::string& sectorId,
                                                                     const std::string& planetId,
                                                                     const std::string& receivingPlayerId);
    /// The sector of the planet whose governor was removed, for the caller to push.
    Ref<KickPlanetaryGovernorResultData> KickPlanetaryGovernor(const std::string& playerId, const std::string& planetId,
                                                               std::string& sectorId);
    /// The player's answer to an offer of the planet's governorship; the planet's sector goes to `sectorId`.
    Ref<GovernorshipReplyResultData> Reply(const std::string& playerId, const std::string& planetId, bool accept,
                                           std::string& sectorId);

    /// One page of the alliances of the sector's faction that can be offered its planets, ranked by their members,
    /// with 0-based indices and an inclusive end.
    Ref<LeaderBoardAllianceViewData> Candidates(const std::string& sectorId, int32_t startIndex) const;

    /// What an alliance summary holds of the governance of these players: their governorships, and the offers made to
    /// them.
    std::vector<Ref<GovernorshipData>> GovernorshipsOf(const std::vector<std::string>& playerIds) const;
    std::vector<Ref<GovernorshipPendingOfferData>> OffersTo(const std::vector<std::string>& playerIds) const;

private:
    Ref<FTUESectorContent> Sector(const std::string& sectorId) const;
    std::string SectorOfPlanet(const std::string& planetId) const;

    LiveWorld& m_world;
    Governorships& m_state;
    const AllianceBook* m_alliances;
};

}  // namespace Brask::DevServer
