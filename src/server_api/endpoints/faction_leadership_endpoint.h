/*
 * Declares three HTTP reads of the leadership standings: two lists that start at a given index,
 * and one entry's breakdown by id.
 */
#pragma once

#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The standings of the contest for faction leadership.
struct FactionLeadershipEndpoint {
    static constexpr Rest<LeaderBoardAllianceViewData(int)> GetLeaderboard{
        Get, "/factionLeadership/leaderboard/{startIndex}"};
    // Takes an index like the list above but answers with a different record type, so the two need
    // separate callbacks.
    static constexpr Rest<LeaderboardPlayerViewData(int)> GetUnalignedLeaderboard{
        Get, "/factionLeadership/leaderboard/unaligned/{startIndex}"};
    static constexpr Rest<FactionLeadershipEntryBreakdownData(String)> GetBreakdown{
        Get, "/factionLeadership/leaderboard/breakdown/{id}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::FactionLeadershipEndpoint;
}
