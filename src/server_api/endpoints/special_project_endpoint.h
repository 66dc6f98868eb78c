/*
 * Pairs the subscription to a special project's view with its unsubscription, and adds a
 * leaderboard read in parts over REST.
 */
#pragma once

#include "components/messages/leaderboards.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The view and the leaderboard of a special project.
struct SpecialProjectEndpoint {
    static constexpr Subscribe<String> SubscribeToSpecialProject{"SubscribeToSpecialProject",
                                                                 "/brask/specialproject/{specialProjectId}"};
    static constexpr Unsubscribe UnsubscribeFromSpecialProject{"UnsubscribeFromSpecialProject"};
    // Unlike the subscription's path, this one has no /brask prefix, and its leaderboard segment
    // is written with capitals.
    static constexpr Rest<LeaderboardPlayerViewData(String, int)> FetchSpecialProjectLeaderboard{
        Get, "/specialproject/{specialProjectId}/SpecialProjectLeaderboard/{startIndex}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::SpecialProjectEndpoint;
}
