#pragma once

#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/inventory.h"
#include "components/messages/leaderboards.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Alliances and their members. A path that names no alliance acts on the player's own.
struct AllianceEndpoint {
    // Views.
    static constexpr Subscribe<String> SubscribeToAlliance{"SubscribeToAlliance", "/brask/alliance/{allianceId}"};
    static constexpr Unsubscribe UnsubscribeFromAlliance{"UnsubscribeFromAlliance"};
    static constexpr Subscribe<String> SubscribeToAllianceV2{"SubscribeToAllianceV2",
                                                             "/brask/alliance/v2/{allianceId}"};
    static constexpr Unsubscribe UnsubscribeFromAllianceV2{"UnsubscribeFromAllianceV2"};

    // Membership.
    static constexpr Rest<AllianceCreationResultData(Ref<CreateAllianceRequestData>)> CreateAlliance{
        Put, "/alliance/create"};
    static constexpr Rest<AllianceCreationResultData(Ref<CreateAllianceRequestData>)> CreateAllianceV2{
        Put, "/alliance/v2/create"};
    static constexpr Rest<AllianceJoinResultData(String)> JoinAlliance{Put, "/alliance/join/{allianceId}"};
    static constexpr Send<> LeaveAlliance{"LeaveAlliance", "/brask/alliance/leave"};
    static constexpr Rest<AllianceLeaveResultData()> LeaveAllianceV2{Put, "/alliance/v2/leave"};
    /// Takes the alliance and the player, but its frame carries neither.
    static constexpr Send<String, String> KickFromAlliance{"KickFromAlliance", "/brask/alliance/kick"};
    static constexpr Rest<AllianceKickResultData(String)> KickFromAllianceV2{Put, "/alliance/v2/kick/{targetPlayerId}"};
    static constexpr Rest<AlliancePromoteResultData(String)> Promote{Put, "/alliance/promote/{targetPlayerId}"};
    static constexpr Send<> DisbandAlliance{"DisbandAlliance", "/brask/alliance/disband"};
    static constexpr Rest<AllianceDisbandResultData()> DisbandAllianceV2{Put, "/alliance/v2/disband"};
    /// The server wants this as a GET, body and all.
    static constexpr Rest<UpdateAllianceResultData(String, Ref<UpdateAllianceRequestData>)> UpdateAlliance{
        Get, "/alliance/updateAlliance/{allianceId}"};

    // Reading. The lists answer with one entry for each id, in the order asked.
    static constexpr Rest<AllianceDetailsData(String)> GetAllianceDetails{Get, "/alliance/details/{allianceId}"};
    static constexpr Rest<AllianceDetailsListData(Ref<AllianceIdListData>)> GetAllianceDetailsList{
        Get, "/alliance/detailsList"};
    static constexpr Rest<AllianceSummaryData(String)> GetAllianceSummary{Get, "/alliance/summary/{allianceId}"};
    static constexpr Rest<AllianceSummaryListData(Ref<AllianceIdListData>)> GetAllianceSummaryList{
        Get, "/alliance/summaryList"};
    static constexpr Rest<RecommendedAlliancesListData(int)> GetRecommendedAlliancesList{
        Get, "/alliance/recommended/{startIndex}"};

    // Gifts to fellow members.
    static constexpr Rest<ResourceGiftSendResultData(String, Ref<SendResourceGiftRequestData>)> SendResourceGift{
        Put, "/alliance/gift/send/{targetPlayerId}"};
    static constexpr Rest<ResourceGiftETAResultData(String)> GetResourceGiftETA{Get,
                                                                                "/alliance/gift/eta/{targetPlayerId}"};

    // Applications.
    static constexpr Rest<SubmitAllianceApplicationResultData(String)> SubmitAllianceApplication{
        Put, "/alliance/applications/{allianceId}/submit/"};
    static constexpr Rest<AllianceApplicationReviewResultData()> ApproveAllAllianceApplications{
        Put, "/alliance/applications/approve"};
    static constexpr Rest<AllianceApplicationReviewResultData()> DeclineAllAllianceApplications{
        Put, "/alliance/applications/decline"};
    static constexpr Rest<AllianceApplicationReviewResultData(String)> ApproveAllianceApplication{
        Put, "/alliance/applications/approve/{targetPlayerId}"};
    static constexpr Rest<AllianceApplicationReviewResultData(String)> DeclineAllianceApplication{
        Put, "/alliance/applications/decline/{targetPlayerId}"};
    static constexpr Rest<AllianceMembershipApplicationsViewData(String, int)> GetAllianceApplications{
        Get, "/alliance/applications/{allianceId}/{startIndex}"};

    // Development.
    static constexpr Rest<AllianceChangeMembershipStatusResultData(String, String)> DebugChangeMembershipStatus{
        Put, "/alliance/debug/playerId/{playerId}/membershipStatus/{membershipStatus}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::AllianceEndpoint;
}
