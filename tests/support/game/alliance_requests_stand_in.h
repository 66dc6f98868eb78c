/*
 * Implements the alliance request interface with empty bodies, so that a test can override just
 * the requests it cares about. Callbacks are dropped, neither called nor kept: a caller hears of
 * no success and no failure, and whatever waits for an answer keeps waiting until an override
 * gives one. A pure virtual method added to the interface needs an empty body here too, or the
 * derived test classes can no longer be instantiated.
 */
#pragma once

#include "server_api/requests/i_alliance_requests_service.h"

namespace Brask {

/// Sends nothing and answers nothing. A test derives from it and overrides the requests that it records or answers.
class AllianceRequestsStandIn : public IAllianceRequestsService {
public:
    using IAllianceRequestsService::GetCoalitionDetailsSupportTree, IAllianceRequestsService::GetCoalitionSupportTree;

    void GetRecommendedAlliances(int, AnswerCallback<RecommendedAlliancesListData>, RequestCallback) override {}
    void CreateAlliance(const Ref<CreateAllianceRequestData>&, AnswerCallback<AllianceCreationResultData>,
                        RequestCallback) override {}
    void JoinAlliance(const String&, AnswerCallback<AllianceJoinResultData>, RequestCallback) override {}
    void LeaveAlliance(AnswerCallback<AllianceLeaveResultData>, RequestCallback) override {}
    void DisbandAlliance(AnswerCallback<AllianceDisbandResultData>, RequestCallback) override {}
    void KickMember(const String&, AnswerCallback<AllianceKickResultData>, RequestCallback) override {}
    void PromoteMember(const String&, AnswerCallback<AlliancePromoteResultData>, RequestCallback) override {}
    void GetAllianceDetails(const String&, AnswerCallback<AllianceDetailsData>, Action) override {}
    // An override hides the base's other overloads of its name, which the using-declaration above
    // brings back. A test class that overrides this name hides them again and needs a
    // using-declaration of its own to call them.
    void GetCoalitionDetailsSupportTree(const String&, AnswerCallback<CoalitionTreeNodeData>, Action, bool) override {}
    void GetCoalitionSupportTree(const String&, AnswerCallback<CoalitionTreeNodeData>, Action, bool) override {}
    void SendGift(const String&, const std::vector<Ref<ItemWithAmountData>>&,
                  AnswerCallback<ResourceGiftSendResultData>, RequestCallback) override {}
    void GetGiftETA(const String&, AnswerCallback<ResourceGiftETAResultData>, RequestCallback) override {}
    void GetCoalitionSLEContribution(const String&, const String&, AnswerCallback<CoalitionSLEContributionResponseData>,
                                     Action) override {}
    // Takes no second callback, unlike most requests here, so an override can reply only through
    // the answer.
    void GetAllianceSummary(const String&, AnswerCallback<AllianceSummaryData>) override {}
    // Has the same parameters as the SCE request below. Swapping the two names in a test would
    // still compile, and the request meant would stay unanswered.
    void GetCoalitionSLELeaderBoard(const String&, const String&, AnswerCallback<CoalitionLeaderBoardViewData>, Action,
                                    bool) override {}
    void GetCoalitionSCELeaderBoard(const String&, const String&, AnswerCallback<CoalitionLeaderBoardViewData>, Action,
                                    bool) override {}
    void UpdateAlliance(const String&, const Ref<UpdateAllianceRequestData>&, AnswerCallback<UpdateAllianceResultData>,
                        RequestCallback) override {}
    // Supporting an alliance, leaving a coalition and kicking an alliance share one answer type,
    // so a single prepared result can serve all three in an override.
    void SupportAlliance(const String&, AnswerCallback<AlliancePledgeResultData>, Action) override {}
    // The delegate is not stored, so nothing is raised when a coalition is joined. A test that
    // needs the notification keeps the delegate in its override and calls it itself.
    void AddJoinCoalitionListener(const Delegate<void(const String&)>&) override {}
    // Has nothing to remove as long as adding keeps nothing; a test that overrides one of the pair
    // usually needs the other as well.
    void RemoveJoinCoalitionListener(const Delegate<void(const String&)>&) override {}
    void LeaveCoalition(AnswerCallback<AlliancePledgeResultData>) override {}
    // Dropped like the join listener, but it is a plain Action, so a leave notification carries no
    // string.
    void AddLeaveCoalitionListener(const Action&) override {}
    void RemoveLeaveCoalitionListener(const Action&) override {}
    void KickAlliance(const String&, AnswerCallback<AlliancePledgeResultData>, Action) override {}
    // Approving and declining take the same parameters and answer type. A test that records both
    // has to note which was called, since the arguments don't tell.
    void ApprovePledgeApplication(const String&, AnswerCallback<CoalitionApplicationReviewResultData>,
                                  RequestCallback) override {}
    void DeclinePledgeApplication(const String&, AnswerCallback<CoalitionApplicationReviewResultData>,
                                  RequestCallback) override {}
    void SubmitVassalApplication(const String&, AnswerCallback<SubmitCoalitionApplicationResultData>,
                                 RequestCallback) override {}
    void GetVassalApplications(const String&, AnswerCallback<CoalitionApplicationsViewData>, Action) override {}
    void SubmitMembershipApplication(const String&, AnswerCallback<SubmitAllianceApplicationResultData>,
                                     RequestCallback) override {}
    void GetAllianceMembershipApplications(const String&, AnswerCallback<AllianceMembershipApplicationsViewData>,
                                           Action) override {}
    // The membership pair answers with another type than the pledge pair above, so their callbacks
    // can't be exchanged.
    void ApproveMembershipApplication(const String&, AnswerCallback<AllianceApplicationReviewResultData>,
                                      RequestCallback) override {}
    void DeclineMembershipApplication(const String&, AnswerCallback<AllianceApplicationReviewResultData>,
                                      RequestCallback) override {}
    // Data comes in here rather than being asked for, and there is no callback. It is discarded,
    // so later requests don't reflect it unless an override keeps it.
    void OnReceivedAllianceViewData(const std::vector<Ref<AllianceSummaryData>>&,
                                    const std::vector<Ref<CoalitionTreeResponseData>>&) override {}
};

}  // namespace Brask
