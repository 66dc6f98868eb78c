/*
 * Declares the detail subscription of a space node and two reads of its fleet power leaderboard.
 * Without a faction the answer is the map type, and with one it is a single view.
 */
#pragma once

#include "components/messages/leaderboards.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The detail view and the leaderboards of a space node.
struct SpaceNodeEndpoint {
    static constexpr Subscribe<String> SubscribeToSpaceNodeDetail{"SubscribeToSpaceNodeDetail",
                                                                  "/brask/spacenode/{id}"};
    static constexpr Unsubscribe UnsubscribeFromSpaceNodeDetail{"UnsubscribeFromSpaceNodeDetail"};
    static constexpr Rest<LeaderBoardFleetPowerViewMapData(String, int)> GetFleetPowerLeaderboards{
        Get, "/spacenode/{id}/fleetPowerLeaderboard/{startIndex}"};
    // The faction follows the start index here, while the sector leaderboards put it before.
    static constexpr Rest<LeaderBoardFleetPowerViewData(String, int, String)> GetFleetPowerLeaderboard{
        Get, "/spacenode/{id}/fleetPowerLeaderboard/{startIndex}/{faction}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::SpaceNodeEndpoint;
}
