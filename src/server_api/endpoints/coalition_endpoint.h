/*
 * Declares the HTTP calls that change, review and read coalition ties between alliances. The
 * constants hold only a verb and a path pattern; calling one fills the placeholders by position,
 * not by name, so several text arguments must be passed in path order. Results come back through
 * the callbacks.
 */
#pragma once

#include "components/messages/alliance_requests.h"
#include "components/messages/coalitions.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Coalitions: trees of alliances, each a vassal pledged to a patron.
struct CoalitionEndpoint {
    // Membership.
    static constexpr Rest<AlliancePledgeResultData(String)> Pledge{Post, "/coalition/pledge/{allianceId}"};
    // Sends no alliance id, unlike the pledge and the kick, so the server must tell by itself
    // which alliance leaves.
    static constexpr Rest<AlliancePledgeResultData()> Withdraw{Post, "/coalition/withdraw"};
    static constexpr Rest<AlliancePledgeResultData(String)> KickFromCoalition{Post, "/coalition/kick/{allianceId}"};

    // Applications.
    static constexpr Rest<SubmitCoalitionApplicationResultData(String)> SubmitPledgeApplication{
        Put, "/coalition/applications/{allianceId}/submit/"};
    static constexpr Rest<CoalitionApplicationReviewResultData(String)> ApprovePledgeApplication{
        Put, "/coalition/applications/approve/{allianceId}"};
    static constexpr Rest<CoalitionApplicationReviewResultData(String)> DeclinePledgeApplication{
        Put, "/coalition/applications/decline/{allianceId}"};
    // The number is written in decimal after the id: "a1" and 20 request
    // "/coalition/applications/a1/20".
    static constexpr Rest<CoalitionApplicationsViewData(String, int)> GetPledgeApplications{
        Get, "/coalition/applications/{allianceId}/{startIndex}"};

    // Trees. The "details" forms add the contribution figures.
    static constexpr Rest<CoalitionTreeResponseData()> GetCoalition{Get, "/coalition/player"};
    static constexpr Rest<CoalitionTreeResponseData(String)> GetAllianceCoalition{Get,
                                                                                  "/coalition/alliance/{allianceId}"};
    // Shares its answer type with the plain form, so one callback can serve both.
    static constexpr Rest<CoalitionTreeResponseData()> GetCoalitionDetails{Get, "/coalition/player/details"};
    static constexpr Rest<CoalitionTreeResponseData(String)> GetAllianceCoalitionDetails{
        Get, "/coalition/alliance/{allianceId}/details"};

    // Contributions.
    static constexpr Rest<CoalitionSLEContributionResponseData(String, String)> GetSLEContribution{
        Get, "/coalition/slecontribution/{allianceId}/{sectorId}"};
    // Only the braced parts are replaced; the first "allianceId" is literal. "a1", "s2" and "e3"
    // give "/coalition/allianceId/a1/sector/s2/event/e3".
    static constexpr Rest<CoalitionLeaderBoardViewData(String, String, String)> GetAlliancesCoalitionSectorLeaderBoard{
        Get, "/coalition/allianceId/{allianceId}/sector/{sectorId}/event/{eventType}"};

    // Development.
    static constexpr Rest<CoalitionChangeMembershipStatusResultData(String, String)> DebugChangeMembershipStatus{
        Put, "/coalition/debug/playerId/{playerId}/membershipStatus/{membershipStatus}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::CoalitionEndpoint;
}
