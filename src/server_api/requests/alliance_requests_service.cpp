/*
 * Sends the client's alliance and coalition requests and hands the answers to the callers.
 * Commands such as joining or promoting go straight to an endpoint. Summary and details lookups
 * are collected per alliance id and sent in batches from OnUpdate, while coalition trees and
 * leaderboards go through a cache that shares the request watch with this service. A pledge, a
 * withdrawal or the kick of an alliance also resets that cache, and successful pledges and
 * withdrawals are announced to listeners.
 */
#include "server_api/requests/alliance_requests_service.h"

#include "components/common.h"
#include "components/enums.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/inventory.h"
#include "components/messages/leaderboards.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/threading/action_utils.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "network/settings/brask_client_config.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/coalition_endpoint.h"
#include "server_api/requests/coalition_cache.h"
#include "tessel/entries.h"

namespace Brask {
namespace {

/// Runs the callback at the dispatcher's next pass, outside the HTTP handler.
template <class... Args>
Delegate<void(Args...)> Deferred(Delegate<void(Args...)> callback) {
    // Callback and arguments are captured by value, because the queued action runs after this call
    // has returned, when the handler's own arguments may be gone.
    return [callback](Args... args) { MainThreadDispatcher::QueueOnMainThread([=] { callback(args...); }); };
}

// Takes the list by value, so a listener may add or remove listeners while it is being told
// without upsetting the walk. Such a change counts from the next event on.
template <class Listener, class... Args>
void Tell(std::vector<Listener> listeners, const Args&... args) {
    ActionUtils::SafeVisit(listeners, &Listener::operator(), args...);
}

// A null result counts as no success, so callers need no test of their own before telling
// listeners.
bool IsSuccess(const Ref<AlliancePledgeResultData>& result) {
    return result && result->Status == AllianceOperationStatus::Success;
}

/// Asks for every pending alliance in one request. The entries of the answer are matched to the ids by position.
template <class List, class Entry>
void PerformPendingRequests(RequestWatch& watch,
                            const Generated::Endpoint::Rest<List(Ref<AllianceIdListData>)>& operation,
                            Map<String, Waiters<Entry>>& pending) {
    // Without lookups since the last pass, no request is sent.
    if (pending.IsEmpty()) return;
    // Moves the waiters out and leaves an empty map behind, so lookups made while this request is
    // under way go out with a later batch. The shared pointer keeps the moved waiters alive until
    // the answer or the failure arrives.
    const auto batch = std::make_shared<Map<String, Waiters<Entry>>>(std::exchange(pending, {}));
    const auto ids = Make<AllianceIdListData>();
    // The ids are taken from the same map that is walked when the answer comes, so the batch must
    // not gain or lose entries in between, or the positions would shift.
    ids->AllianceIds = batch->Keys();
    const auto onAnswer = [batch](const Ref<List>& list) {
        size_t index = 0;
        for (auto& [id, waiters] : *batch) {
            // With three ids and an answer of two entries, the first two ids are served and the
            // third fails. A null list fails all three.
            if (list && index < list->Entries.size()) {
                waiters.Serve(list->Entries[index++]);
            } else {
                waiters.Fail();
            }
        }
    };
    // A failed call runs the same handler with null, so the waiters of the whole batch are told
    // and none is left hanging.
    watch.Call(operation, onAnswer, [onAnswer] { onAnswer(nullptr); }, ids);
}

}  // namespace

// The coalition cache is built from m_watch, so m_watch has to be declared before m_coalitions in
// the class: members are initialised in the order of their declaration, not in that of this list.
AllianceRequestsService::AllianceRequestsService(IServiceContext& services)
    : m_minimumFramesToWait(BraskClientConfig::Instance().GetFeatureConfigInt("AllianceRequestsBatchingFrames", 3)),
      m_watch(Make<RequestWatch>(services)),
      m_coalitions(Make<CoalitionCache>(m_watch)),
      m_services(&services) {
    // Batches leave only from OnUpdate, so without this subscription the summary and details
    // lookups would never be sent.
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate,
                        Bind(this, &AllianceRequestsService::OnUpdate));
}

// Unsubscribes first, so that no further update can send a batch from the maps that are being
// cleared.
void AllianceRequestsService::OnDispose() {
    m_subscriptions.Clear();
    m_pendingAllianceSummaryCalls.Clear();
    m_pendingAllianceDetailsCalls.Clear();
    m_watch->Clear();
}

void AllianceRequestsService::OnUpdate() {
    // Comes before the frame count, so dropped requests are dealt with on every update and do not
    // wait for the next batch.
    m_watch->FailDroppedRequests();
    // With a wait of 3, the counter goes to 1 and 2 and returns, and the third update resets it
    // and sends. It also runs while nothing is pending, so a lookup may wait for three updates or
    // for just one, depending on when it was made. A wait of 1 or less sends on every update.
    if (++m_framesSinceLastCall < m_minimumFramesToWait) return;
    m_framesSinceLastCall = 0;
    PerformPendingRequests(*m_watch, AllianceEndpoint::GetAllianceSummaryList, m_pendingAllianceSummaryCalls);
    PerformPendingRequests(*m_watch, AllianceEndpoint::GetAllianceDetailsList, m_pendingAllianceDetailsCalls);
}

void AllianceRequestsService::ResetCoalitionRequestCaching() {
    m_coalitions->Reset();
}

void AllianceRequestsService::GetRecommendedAlliances(int pageStartIndex,
                                                      AnswerCallback<RecommendedAlliancesListData> callback,
                                                      RequestCallback errorCallback) {
    // The handler holds a reference to the service, which keeps it alive until the answer has been
    // dealt with.
    const AnswerCallback<RecommendedAlliancesListData> onAnswer =
        [self = Ref(this), callback](const Ref<RecommendedAlliancesListData>& page) {
            // The models and the coalition cache are filled before the caller's callback runs, so
            // it can already rely on them. A null page fills nothing but still reaches the
            // callback.
            if (page) self->OnReceivedAllianceViewData(page->AllianceSummaries, page->CoalitionTreeResponses);
            callback(page);
        };
    // One deferred callback serves both errors and, through ReportFailure, failures, so the caller
    // hears of either from the dispatcher's queue.
    const auto onError = Deferred(errorCallback);
    AllianceEndpoint::GetRecommendedAlliancesList(*m_services.Lock(), pageStartIndex, Deferred(onAnswer), onError,
                                                  ReportFailure(*m_services.Lock(), onError));
}

// This command and the ones down to PromoteMember pass the callback on as it is, without Deferred,
// so it runs wherever the endpoint invokes it. A callback that needs the dispatcher's pass has to
// queue itself.
void AllianceRequestsService::CreateAlliance(const Ref<CreateAllianceRequestData>& requestData,
                                             AnswerCallback<AllianceCreationResultData> callback,
                                             RequestCallback errorCallback) {
    AllianceEndpoint::CreateAllianceV2(*m_services.Lock(), requestData, callback, errorCallback,
                                       ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::JoinAlliance(const String& allianceId, AnswerCallback<AllianceJoinResultData> callback,
                                           RequestCallback errorCallback) {
    AllianceEndpoint::JoinAlliance(*m_services.Lock(), allianceId, callback, errorCallback,
                                   ReportFailure(*m_services.Lock(), errorCallback));
}

// Sends no alliance id. The coalition cache is left as it is, so a caller that wants it emptied
// has to call ResetCoalitionRequestCaching.
void AllianceRequestsService::LeaveAlliance(AnswerCallback<AllianceLeaveResultData> callback,
                                            RequestCallback errorCallback) {
    AllianceEndpoint::LeaveAllianceV2(*m_services.Lock(), callback, errorCallback,
                                      ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::DisbandAlliance(AnswerCallback<AllianceDisbandResultData> callback,
                                              RequestCallback errorCallback) {
    AllianceEndpoint::DisbandAllianceV2(*m_services.Lock(), callback, errorCallback,
                                        ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::KickMember(const String& targetPlayerId, AnswerCallback<AllianceKickResultData> callback,
                                         RequestCallback errorCallback) {
    AllianceEndpoint::KickFromAllianceV2(*m_services.Lock(), targetPlayerId, callback, errorCallback,
                                         ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::PromoteMember(const String& targetPlayerId,
                                            AnswerCallback<AlliancePromoteResultData> callback,
                                            RequestCallback errorCallback) {
    AllianceEndpoint::Promote(*m_services.Lock(), targetPlayerId, callback, errorCallback,
                              ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::GetAllianceDetails(const String& allianceId, AnswerCallback<AllianceDetailsData> callback,
                                                 Action errorCallback) {
    // Only queues the lookup. Two calls for the same alliance before the next batch share one map
    // entry, so its id is sent once.
    m_pendingAllianceDetailsCalls.GetOrAdd(allianceId).Add(callback, errorCallback);
}

void AllianceRequestsService::GetCoalitionSupportTree(const String& allianceId,
                                                      AnswerCallback<CoalitionTreeNodeData> callback,
                                                      Action errorCallback, bool forceFetch) {
    // Reads from the same cache that OnReceivedAllianceViewData fills with the trees that come
    // along with recommended alliances.
    m_coalitions->GetTree(allianceId, callback, errorCallback, forceFetch);
}

void AllianceRequestsService::GetCoalitionDetailsSupportTree(const String& allianceId,
                                                             AnswerCallback<CoalitionTreeNodeData> callback,
                                                             Action errorCallback, bool forceFetch) {
    // Asks for the contribution tree, which the cache offers through a method of its own next to
    // the plain tree.
    m_coalitions->GetContributionTree(allianceId, callback, errorCallback, forceFetch);
}

void AllianceRequestsService::SendGift(const String& targetPlayerId,
                                       const std::vector<Ref<ItemWithAmountData>>& resourcesToSend,
                                       AnswerCallback<ResourceGiftSendResultData> callback,
                                       RequestCallback errorCallback) {
    const auto request = Make<SendResourceGiftRequestData>();
    // Copies the list but not the items, which the request shares with the caller by reference.
    // They should not be altered before the request has been sent.
    request->ResourcesToSend = resourcesToSend;
    AllianceEndpoint::SendResourceGift(*m_services.Lock(), targetPlayerId, request, callback, errorCallback,
                                       ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::GetGiftETA(const String& targetPlayerId,
                                         AnswerCallback<ResourceGiftETAResultData> callback,
                                         RequestCallback errorCallback) {
    AllianceEndpoint::GetResourceGiftETA(*m_services.Lock(), targetPlayerId, callback, errorCallback,
                                         ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::GetCoalitionSLEContribution(const String& allianceId, const String& sectorId,
                                                          AnswerCallback<CoalitionSLEContributionResponseData> callback,
                                                          Action errorCallback) {
    // Goes through the watch instead of straight to the endpoint, so the check for dropped
    // requests in OnUpdate covers it. Both callbacks are deferred and run outside the HTTP
    // handler.
    m_watch->Call(CoalitionEndpoint::GetSLEContribution, Deferred(callback), Deferred(errorCallback), allianceId,
                  sectorId);
}

void AllianceRequestsService::GetAllianceSummary(const String& allianceId,
                                                 AnswerCallback<AllianceSummaryData> callback) {
    // There is no separate error callback: a failed lookup arrives as a null summary, which the
    // callback must be ready for. Like the details, the lookup waits for the next batch.
    m_pendingAllianceSummaryCalls.GetOrAdd(allianceId).Add(callback, [callback] { callback(nullptr); });
}

void AllianceRequestsService::GetCoalitionSLELeaderBoard(const String& allianceId, const String& sectorId,
                                                         AnswerCallback<CoalitionLeaderBoardViewData> callback,
                                                         Action errorCallback, bool forceFetch) {
    m_coalitions->GetCoalitionSectorLeaderBoard(allianceId, sectorId, EventContributionType::SLE, callback,
                                                errorCallback, forceFetch);
}

void AllianceRequestsService::GetCoalitionSCELeaderBoard(const String& allianceId, const String& sectorId,
                                                         AnswerCallback<CoalitionLeaderBoardViewData> callback,
                                                         Action errorCallback, bool forceFetch) {
    // The same cache call as for SLE. The contribution type alone keeps apart the two boards of
    // one alliance and sector.
    m_coalitions->GetCoalitionSectorLeaderBoard(allianceId, sectorId, EventContributionType::SCETotal, callback,
                                                errorCallback, forceFetch);
}

void AllianceRequestsService::UpdateAlliance(const String& allianceId,
                                             const Ref<UpdateAllianceRequestData>& requestData,
                                             AnswerCallback<UpdateAllianceResultData> callback,
                                             RequestCallback errorCallback) {
    AllianceEndpoint::UpdateAlliance(*m_services.Lock(), allianceId, requestData, callback, errorCallback,
                                     ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::SupportAlliance(const String& targetAllianceId,
                                              AnswerCallback<AlliancePledgeResultData> callback, Action errorCallback) {
    const auto onAnswer = [self = Ref(this), targetAllianceId, callback](const Ref<AlliancePledgeResultData>& result) {
        // Runs on any answer, even a refusal, and before the callback, so a caller that asks for
        // the tree from its callback does not get the one cached before the pledge.
        self->ResetCoalitionRequestCaching();
        callback(result);
        // Listeners hear of the pledge after the caller, and only on Success. With any other
        // status the callback runs but no listener is told.
        if (IsSuccess(result)) Tell(self->m_joinCoalitionListeners, targetAllianceId);
    };
    // On an error only errorCallback runs: the cache is kept and no listener is told.
    m_watch->Call(CoalitionEndpoint::Pledge, onAnswer, errorCallback, targetAllianceId);
}

void AllianceRequestsService::AddJoinCoalitionListener(const Delegate<void(const String&)>& listener) {
    // Duplicates are not checked, so a listener added twice is listed twice and needs two
    // removals.
    m_joinCoalitionListeners.push_back(listener);
}

void AllianceRequestsService::RemoveJoinCoalitionListener(const Delegate<void(const String&)>& listener) {
    RemoveFirst(m_joinCoalitionListeners, listener);
}

void AllianceRequestsService::LeaveCoalition(AnswerCallback<AlliancePledgeResultData> callback) {
    // Reset when the request is sent, not when it is answered as for a pledge or a kick, so the
    // cache is emptied even if the withdrawal then fails.
    ResetCoalitionRequestCaching();
    const auto onAnswer = [self = Ref(this), callback](const Ref<AlliancePledgeResultData>& result) {
        callback(result);
        if (IsSuccess(result)) Tell(self->m_leaveCoalitionListeners);
    };
    // An error reaches the caller as a null result through the one callback, and the listeners are
    // not told.
    m_watch->Call(CoalitionEndpoint::Withdraw, onAnswer, [callback] { callback(nullptr); });
}

void AllianceRequestsService::AddLeaveCoalitionListener(const Action& listener) {
    m_leaveCoalitionListeners.push_back(listener);
}

void AllianceRequestsService::RemoveLeaveCoalitionListener(const Action& listener) {
    RemoveFirst(m_leaveCoalitionListeners, listener);
}

void AllianceRequestsService::KickAlliance(const String& allianceId, AnswerCallback<AlliancePledgeResultData> callback,
                                           Action errorCallback) {
    // Resets the cache before the callback, as a pledge does, but tells no listeners whatever the
    // status.
    const auto onAnswer = [self = Ref(this), callback](const Ref<AlliancePledgeResultData>& result) {
        self->ResetCoalitionRequestCaching();
        callback(result);
    };
    m_watch->Call(CoalitionEndpoint::KickFromCoalition, onAnswer, errorCallback, allianceId);
}

// Identifies the application by the alliance that made it, not by an id of its own. The result
// goes to the caller alone, and the coalition cache is not reset here.
void AllianceRequestsService::ApprovePledgeApplication(const String& allianceId,
                                                       AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                                       RequestCallback errorCallback) {
    CoalitionEndpoint::ApprovePledgeApplication(*m_services.Lock(), allianceId, callback, errorCallback,
                                                ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::DeclinePledgeApplication(const String& allianceId,
                                                       AnswerCallback<CoalitionApplicationReviewResultData> callback,
                                                       RequestCallback errorCallback) {
    CoalitionEndpoint::DeclinePledgeApplication(*m_services.Lock(), allianceId, callback, errorCallback,
                                                ReportFailure(*m_services.Lock(), errorCallback));
}

// What is called a vassal application here is a pledge application at the endpoint. It is
// addressed by coalition id, while the approving and declining calls take an alliance id.
void AllianceRequestsService::SubmitVassalApplication(const String& coalitionId,
                                                      AnswerCallback<SubmitCoalitionApplicationResultData> callback,
                                                      RequestCallback errorCallback) {
    CoalitionEndpoint::SubmitPledgeApplication(*m_services.Lock(), coalitionId, callback, errorCallback,
                                               ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::GetVassalApplications(const String& allianceId,
                                                    AnswerCallback<CoalitionApplicationsViewData> callback,
                                                    Action errorCallback) {
    // A read, so it goes through the watch with both callbacks deferred, whereas approving and
    // declining hand theirs straight to the endpoint.
    m_watch->Call(CoalitionEndpoint::GetPledgeApplications, Deferred(callback), Deferred(errorCallback), allianceId, 0);
}

void AllianceRequestsService::SubmitMembershipApplication(const String& allianceId,
                                                          AnswerCallback<SubmitAllianceApplicationResultData> callback,
                                                          RequestCallback errorCallback) {
    AllianceEndpoint::SubmitAllianceApplication(*m_services.Lock(), allianceId, callback, errorCallback,
                                                ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::GetAllianceMembershipApplications(
    const String& allianceId, AnswerCallback<AllianceMembershipApplicationsViewData> callback, Action errorCallback) {
    // Follows the same route as the vassal applications: watched, with the answer and the error
    // both queued for the dispatcher.
    m_watch->Call(AllianceEndpoint::GetAllianceApplications, Deferred(callback), Deferred(errorCallback), allianceId,
                  0);
}

// A membership application is identified by the player who made it, so the id to pass is the
// applicant's and not the alliance's.
void AllianceRequestsService::ApproveMembershipApplication(const String& targetPlayerId,
                                                           AnswerCallback<AllianceApplicationReviewResultData> callback,
                                                           RequestCallback errorCallback) {
    AllianceEndpoint::ApproveAllianceApplication(*m_services.Lock(), targetPlayerId, callback, errorCallback,
                                                 ReportFailure(*m_services.Lock(), errorCallback));
}

void AllianceRequestsService::DeclineMembershipApplication(const String& targetPlayerId,
                                                           AnswerCallback<AllianceApplicationReviewResultData> callback,
                                                           RequestCallback errorCallback) {
    AllianceEndpoint::DeclineAllianceApplication(*m_services.Lock(), targetPlayerId, callback, errorCallback,
                                                 ReportFailure(*m_services.Lock(), errorCallback));
}

// Stores alliance data that came along with another answer, so that later readers of the shared
// models and of the coalition cache can use it.
void AllianceRequestsService::OnReceivedAllianceViewData(
    const std::vector<Ref<AllianceSummaryData>>& allianceSummaries,
    const std::vector<Ref<CoalitionTreeResponseData>>& coalitionTrees) {
    const auto services = m_services.Lock();
    // The service context may be gone when a late answer arrives, or may have no model service. In
    // both cases shared is null and only the coalition cache is filled.
    const auto shared = services ? services->TryGetServiceProvider<ISharedModelService>() : nullptr;
    for (const auto& summary : allianceSummaries) {
        if (!summary) continue;
        // The shared model of each alliance takes the summary, or is made from it.
        if (shared) shared->GetAllianceModelProxy("Alliance", summary)->Dispose();
        // An empty coalition id means that the alliance belongs to no coalition. That is recorded
        // too, as a fact of its own next to the trees.
        if (summary->CoalitionId.EntityId().IsEmpty())
            m_coalitions->AddAllianceWithoutCoalition(summary->Id.EntityId().Id());
    }
    // Hands over only the root, the node from which the rest of the tree is reached.
    for (const auto& tree : coalitionTrees) m_coalitions->AddTree(tree->Root);
}

}  // namespace Brask
