/*
 * Lets callers act on alliances and coalitions by passing callbacks: the methods return nothing,
 * and a result comes back through the callback. State shared between calls lives in the private
 * members: callers waiting under a string key, two listener lists, a request watch and a cache of
 * coalition data. The cache and the watch are held by strong references, the service context by a
 * weak one. Because the class is also a Disposable, its life ends through OnDispose as well as
 * through its destructor.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "server_api/requests/outcomes.h"

namespace Brask {

// The forward declaration is enough to declare the Ref member below. Source that calls into the
// cache has to include coalition_cache.h itself.
class CoalitionCache;

/// The `IAllianceRequestsService` of a live session, which asks the game server.
class AllianceRequestsService final : public IAllianceRequestsService, public Disposable {
public:
    explicit AllianceRequestsService(IServiceContext& services);

    // Error callbacks come in two shapes in this class. A RequestCallback is handed the HTTP
    // request that failed, while an Action takes no argument and tells the caller no more than
    // that the call failed.
    void GetRecommendedAlliances(int pageStartIndex, AnswerCallback<RecommendedAlliancesListData> callback,
                                 RequestCallback errorCallback) override;
    void CreateAlliance(const Ref<CreateAllianceRequestData>& requestData,
                        AnswerCallback<AllianceCreationResultData> callback, RequestCallback errorCallback) override;
    void JoinAlliance(const String& allianceId, AnswerCallback<AllianceJoinResultData> callback,
                      RequestCallback errorCallback) override;
    void LeaveAlliance(AnswerCallback<AllianceLeaveResultData> callback, RequestCallback errorCallback) override;
    void DisbandAlliance(AnswerCallback<AllianceDisbandResultData> callback, RequestCallback errorCallback) override;
    void KickMember(const String& targetPlayerId, AnswerCallback<AllianceKickResultData> callback,
                    RequestCallback errorCallback) override;
    void PromoteMember(const String& targetPlayerId, AnswerCallback<AlliancePromoteResultData> callback,
                       RequestCallback errorCallback) override;
    void GetAllianceDetails(const String& allianceId, AnswerCallback<AllianceDetailsData> callback,
                            Action errorCallback) override;
    // The using-declarations further down bring back any other overloads of this name from the
    // base class, which this override would otherwise hide from callers who hold the concrete
    // type.
    void GetCoalitionSupportTree(const String& allianceId, AnswerCallback<CoalitionTreeNodeData> callback,
                                 Action errorCallback, bool forceFetch) override;
    // CoalitionCache tells plain trees from trees with contribution figures and keeps separate
    // waiting lists for them, so a caller that needs the figures must not be switched to the plain
    // kind.
    void GetCoalitionDetailsSupportTree(const String& allianceId, AnswerCallback<CoalitionTreeNodeData> callback,
                                        Action errorCallback, bool forceFetch) override;
    void SendGift(const String& targetPlayerId, const std::vector<Ref<ItemWithAmountData>>& resourcesToSend,
                  AnswerCallback<ResourceGiftSendResultData> callback, RequestCallback errorCallback) override;
    void GetGiftETA(const String& targetPlayerId, AnswerCallback<ResourceGiftETAResultData> callback,
                    RequestCallback errorCallback) override;
    void GetCoalitionSLEContribution(const String& allianceId, const String& sectorId,
                                     AnswerCallback<CoalitionSLEContributionResponseData> callback,
                                     Action errorCallback) override;
    // There is no error callback here, so the signature gives a caller no way to hear of a
    // failure. Code that shows a waiting state must not rely on being called back.
    void GetAllianceSummary(const String& allianceId, AnswerCallback<AllianceSummaryData> callback) override;
    // CoalitionCache keys a leaderboard by alliance, sector and event type. The same alliance and
    // sector asked for under two event types therefore fill two entries, and a fresh one does not
    // answer for the other.
    void GetCoalitionSLELeaderBoard(const String& allianceId, const String& sectorId,
                                    AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                    bool forceFetch) override;
    void GetCoalitionSCELeaderBoard(const String& allianceId, const String& sectorId,
                                    AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                    bool forceFetch) override;
    void UpdateAlliance(const String& allianceId, const Ref<UpdateAllianceRequestData>& requestData,
                        AnswerCallback<UpdateAllianceResultData> callback, RequestCallback errorCallback) override;
    void SupportAlliance(const String& targetAllianceId, AnswerCallback<AlliancePledgeResultData> callback,
                         Action errorCallback) override;
    // Adding returns no token, so the delegate is the sole handle for removal. A listener that
    // wants to be removed later must keep the delegate it passed in.
    void AddJoinCoalitionListener(const Delegate<void(const String&)>& listener) override;
    void RemoveJoinCoalitionListener(const Delegate<void(const String&)>& listener) override;
    void LeaveCoalition(AnswerCallback<AlliancePledgeResultData> callback) override;
    void AddLeaveCoalitionListener(const Action& listener) override;
    void RemoveLeaveCoalitionListener(const Action& listener) override;
    void KickAlliance(const String& allianceId, AnswerCallback<AlliancePledgeResultData> callback,
                      Action errorCallback) override;
    void ApprovePledgeApplication(const String& allianceId,
                                  AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                  RequestCallback errorCallback) override;
    void DeclinePledgeApplication(const String& allianceId,
                                  AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                  RequestCallback errorCallback) override;
    void SubmitVassalApplication(const String& coalitionId,
                                 AnswerCallback<SubmitCoalitionApplicationResultData> callback,
                                 RequestCallback errorCallback) override;
    void GetVassalApplications(const String& allianceId, AnswerCallback<CoalitionApplicationsViewData> callback,
                               Action errorCallback) override;
    void SubmitMembershipApplication(const String& allianceId,
                                     AnswerCallback<SubmitAllianceApplicationResultData> callback,
                                     RequestCallback errorCallback) override;
    void GetAllianceMembershipApplications(const String& allianceId,
                                           AnswerCallback<AllianceMembershipApplicationsViewData> callback,
                                           Action errorCallback) override;
    void ApproveMembershipApplication(const String& targetPlayerId,
                                      AnswerCallback<AllianceApplicationReviewResultData> callback,
                                      RequestCallback errorCallback) override;
    void DeclineMembershipApplication(const String& targetPlayerId,
                                      AnswerCallback<AllianceApplicationReviewResultData> callback,
                                      RequestCallback errorCallback) override;
    // The data arrives here as lists, not as the answer to a callback given to this method. For
    // trees the cache offers AddTree, which stores one root under each alliance in it, so a tree
    // of three alliances fills three entries.
    void OnReceivedAllianceViewData(const std::vector<Ref<AllianceSummaryData>>& allianceSummaries,
                                    const std::vector<Ref<CoalitionTreeResponseData>>& coalitionTrees) override;

    using IAllianceRequestsService::GetCoalitionDetailsSupportTree;
    using IAllianceRequestsService::GetCoalitionSupportTree;

    // Not part of the interface, so a caller needs the concrete type to reach it. The cache's own
    // Reset forgets data and expiry times but keeps its waiting callers.
    void ResetCoalitionRequestCaching();

private:
    void OnDispose() override;
    void OnUpdate();

    // Const and without a default, so the constructor has to set it in its initializer list, and
    // it stays fixed for the life of the service.
    const int m_minimumFramesToWait;
    int m_framesSinceLastCall = 0;
    // Waiters can hold several callers under one key, so calls for the same alliance can share one
    // answer.
    Map<String, Waiters<AllianceSummaryData>> m_pendingAllianceSummaryCalls;
    Map<String, Waiters<AllianceDetailsData>> m_pendingAllianceDetailsCalls;
    std::vector<Delegate<void(const String&)>> m_joinCoalitionListeners;
    std::vector<Action> m_leaveCoalitionListeners;
    Ref<RequestWatch> m_watch;
    // Members are destroyed in reverse order, so the subscriptions go before the cache, and the
    // cache reference before the watch. The cache's pending handlers hold references to it, so it
    // can outlive this service.
    Ref<CoalitionCache> m_coalitions;
    Subscriptions m_subscriptions;
    // Weak, so this service does not keep the context alive. It has to be locked before each use.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
