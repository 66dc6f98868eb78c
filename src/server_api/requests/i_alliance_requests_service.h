#pragma once

#include "server_api/callbacks.h"

namespace Brask {

/// Reads and changes alliances and coalitions.
///
/// Every call has an outcome: a request that gets no answer tells the player that the network is down, and then runs
/// the error callback. An operation without one passes null to its callback instead.
///
/// Coalition trees and leaderboards are kept for 30 seconds, during which a callback runs inside the call. All callers
/// share the same records, and a tree is null for an alliance without a coalition.
class IAllianceRequestsService : public virtual Object {
public:
    /// In place of an alliance id: the coalition of the player's own alliance.
    static constexpr const char* FULLCOALITIONTREE = "FULLCOALITIONTREE";

    /// Also feeds the page to `OnReceivedAllianceViewData`, before the callback runs.
    virtual void GetRecommendedAlliances(int pageStartIndex, AnswerCallback<RecommendedAlliancesListData> callback,
                                         RequestCallback errorCallback) = 0;
    virtual void CreateAlliance(const Ref<CreateAllianceRequestData>& requestData,
                                AnswerCallback<AllianceCreationResultData> callback, RequestCallback errorCallback) = 0;
    virtual void JoinAlliance(const String& allianceId, AnswerCallback<AllianceJoinResultData> callback,
                              RequestCallback errorCallback) = 0;
    virtual void LeaveAlliance(AnswerCallback<AllianceLeaveResultData> callback, RequestCallback errorCallback) = 0;
    virtual void DisbandAlliance(AnswerCallback<AllianceDisbandResultData> callback, RequestCallback errorCallback) = 0;
    virtual void KickMember(const String& targetPlayerId, AnswerCallback<AllianceKickResultData> callback,
                            RequestCallback errorCallback) = 0;
    virtual void PromoteMember(const String& targetPlayerId, AnswerCallback<AlliancePromoteResultData> callback,
                               RequestCallback errorCallback) = 0;
    /// The calls of a few frames go out as one request.
    virtual void GetAllianceDetails(const String& allianceId, AnswerCallback<AllianceDetailsData> callback,
                                    Action errorCallback) = 0;
    virtual void GetCoalitionSupportTree(const String& allianceId, AnswerCallback<CoalitionTreeNodeData> callback,
                                         Action errorCallback, bool forceFetch) = 0;
    /// The tree with its contribution figures.
    virtual void GetCoalitionDetailsSupportTree(const String& allianceId,
                                                AnswerCallback<CoalitionTreeNodeData> callback, Action errorCallback,
                                                bool forceFetch) = 0;
    virtual void SendGift(const String& targetPlayerId, const std::vector<Ref<ItemWithAmountData>>& resourcesToSend,
                          AnswerCallback<ResourceGiftSendResultData> callback, RequestCallback errorCallback) = 0;
    virtual void GetGiftETA(const String& targetPlayerId, AnswerCallback<ResourceGiftETAResultData> callback,
                            RequestCallback errorCallback) = 0;
    virtual void GetCoalitionSLEContribution(const String& allianceId, const String& sectorId,
                                             AnswerCallback<CoalitionSLEContributionResponseData> callback,
                                             Action errorCallback) = 0;
    /// The calls of a few frames go out as one request.
    virtual void GetAllianceSummary(const String& allianceId, AnswerCallback<AllianceSummaryData> callback) = 0;
    virtual void GetCoalitionSLELeaderBoard(const String& allianceId, const String& sectorId,
                                            AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                            bool forceFetch) = 0;
    virtual void GetCoalitionSCELeaderBoard(const String& allianceId, const String& sectorId,
                                            AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                            bool forceFetch) = 0;
    virtual void UpdateAlliance(const String& allianceId, const Ref<UpdateAllianceRequestData>& requestData,
                                AnswerCallback<UpdateAllianceResultData> callback, RequestCallback errorCallback) = 0;
    /// Pledges the player's alliance to another.
    virtual void SupportAlliance(const String& targetAllianceId, AnswerCallback<AlliancePledgeResultData> callback,
                                 Action errorCallback) = 0;
    /// The listener is told the new patron's id once the server has accepted a pledge.
    virtual void AddJoinCoalitionListener(const Delegate<void(const String&)>& listener) = 0;
    virtual void RemoveJoinCoalitionListener(const Delegate<void(const String&)>& listener) = 0;
    virtual void LeaveCoalition(AnswerCallback<AlliancePledgeResultData> callback) = 0;
    /// The listener is told once the server has accepted a withdrawal.
    virtual void AddLeaveCoalitionListener(const Action& listener) = 0;
    virtual void RemoveLeaveCoalitionListener(const Action& listener) = 0;
    virtual void KickAlliance(const String& allianceId, AnswerCallback<AlliancePledgeResultData> callback,
                              Action errorCallback) = 0;
    virtual void ApprovePledgeApplication(const String& allianceId,
                                          AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                          RequestCallback errorCallback) = 0;
    virtual void DeclinePledgeApplication(const String& allianceId,
                                          AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                          RequestCallback errorCallback) = 0;
    virtual void SubmitVassalApplication(const String& coalitionId,
                                         AnswerCallback<SubmitCoalitionApplicationResultData> callback,
                                         RequestCallback errorCallback) = 0;
    virtual void GetVassalApplications(const String& allianceId, AnswerCallback<CoalitionApplicationsViewData> callback,
                                       Action errorCallback) = 0;
    virtual void SubmitMembershipApplication(const String& allianceId,
                                             AnswerCallback<SubmitAllianceApplicationResultData> callback,
                                             RequestCallback errorCallback) = 0;
    virtual void GetAllianceMembershipApplications(const String& allianceId,
                                                   AnswerCallback<AllianceMembershipApplicationsViewData> callback,
                                                   Action errorCallback) = 0;
    virtual void ApproveMembershipApplication(const String& targetPlayerId,
                                              AnswerCallback<AllianceApplicationReviewResultData> callback,
                                              RequestCallback errorCallback) = 0;
    virtual void DeclineMembershipApplication(const String& targetPlayerId,
                                              AnswerCallback<AllianceApplicationReviewResultData> callback,
                                              RequestCallback errorCallback) = 0;
    /// Takes in what another answer carried along: refreshes the shared alliance models and fills the tree cache.
    virtual void OnReceivedAllianceViewData(const std::vector<Ref<AllianceSummaryData>>& allianceSummaries,
                                            const std::vector<Ref<CoalitionTreeResponseData>>& coalitionTrees) = 0;

    void GetCoalitionSupportTree(const String& allianceId, AnswerCallback<CoalitionTreeNodeData> callback,
                                 Action errorCallback) {
        GetCoalitionSupportTree(allianceId, callback, errorCallback, false);
    }
    void GetCoalitionSupportTree(AnswerCallback<CoalitionTreeNodeData> callback, Action errorCallback,
                                 bool forceFetch = false) {
        GetCoalitionSupportTree(FULLCOALITIONTREE, callback, errorCallback, forceFetch);
    }
    void GetCoalitionDetailsSupportTree(AnswerCallback<CoalitionTreeNodeData> callback, Action errorCallback,
                                        bool forceFetch) {
        GetCoalitionDetailsSupportTree(FULLCOALITIONTREE, callback, errorCallback, forceFetch);
    }
};

}  // namespace Brask
