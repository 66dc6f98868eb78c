/*
 * Answers calls for coalition trees and leaderboards from stored entries, and otherwise puts the
 * caller on a waiting list, starting a request if needed. An answer comes back through the watch
 * to OnTreeAnswer or OnLeaderBoardAnswer, which update the entry and serve the callers. Trees that
 * are handed in by AddTree pass through the same Receive step as fetched ones. The counts of
 * requests in flight decide whether a new request starts, so a path that ends a request must also
 * take its mark.
 */
#include "server_api/requests/coalition_cache.h"

#include "components/instances/coalition_tree_node_data.h"
#include "core/error.h"
#include "foundation/time/server_time_util.h"
#include "server_api/endpoints/coalition_endpoint.h"
#include "server_api/requests/i_alliance_requests_service.h"

namespace Brask {
namespace {

// Looks at the root alone; figures on vassals do not count.
bool HasContribution(const Ref<CoalitionTreeNodeData>& root) {
    return root && root->ContributionSummary;
}

/// A reset, or a tree that came with another answer, may have taken the mark already.
void TakeMark(int& requestsInFlight) {
    // Without the floor, a reset followed by a late answer would leave -1. The next request would
    // raise that to 0 and look as if it were not running.
    if (requestsInFlight > 0) --requestsInFlight;
}

}  // namespace

template <class Record>
bool CoalitionCache::Entry<Record>::IsFresh() const {
    // An entry that was never stored has no expiry time and is not fresh. The bound is inclusive:
    // data stored at 12:00:00 is fresh up to and including 12:00:30. Null data can be fresh too.
    return ExpiryTime && *ExpiryTime >= ServerTimeUtil::Instance().ServerTime();
}

template <class Record>
void CoalitionCache::Entry<Record>::Store(const Ref<Record>& data) {
    Data = data;
    ExpiryTime = ServerTimeUtil::Instance().ServerTime() + TimeSpan::FromSeconds(FETCHED_DATA_VALIDITY_SECONDS);
}

template <class Record>
void CoalitionCache::Entry<Record>::Forget() {
    Data = nullptr;
    ExpiryTime.reset();
    RequestsInFlight = 0;
}

void CoalitionCache::TreeEntry::Receive(const Ref<CoalitionTreeNodeData>& root, TreeKind askedFor) {
    // An alliance without a coalition has no figures, yet that is the whole answer to a request for them.
    const bool isComplete = askedFor == TreeKind::Contribution || HasContribution(root);
    TakeMark(RequestsInFlight);
    // Say a plain request is running when a contribution request starts, giving counts of 2 and 1.
    // The plain answer lowers the first to 1 and stops here. Plain callers stay on their list, and
    // the contribution answer then serves both lists.
    if (!isComplete && IgnorePartialData && ContributionRequestsInFlight > 0) return;
    IgnorePartialData = false;
    // Data is stored and marks are taken before anyone is served, so a callback that asks again at
    // once sees the new state.
    Store(root);
    if (isComplete) TakeMark(ContributionRequestsInFlight);
    Waiting.Serve(root);
    if (isComplete) WaitingForContribution.Serve(root);
}

void CoalitionCache::TreeEntry::Fail(TreeKind askedFor) {
    TakeMark(RequestsInFlight);
    // Taken first, so that a caller who tries again at once is not failed a second time.
    auto plainWaiters = std::exchange(Waiting, {});
    // A failed contribution request fails both lists, since plain callers may have joined it. A
    // failed plain request leaves those who wait for figures alone.
    if (askedFor == TreeKind::Contribution) {
        TakeMark(ContributionRequestsInFlight);
        WaitingForContribution.Fail();
    }
    plainWaiters.Fail();
}

void CoalitionCache::GetTree(const String& key, AnswerCallback<CoalitionTreeNodeData> callback, Action errorCallback,
                             bool forceFetch) {
    TreeEntry& entry = m_trees[key];
    // A contribution request counts as well, because its answer also serves plain callers.
    const bool isInFlight = entry.RequestsInFlight > 0 || entry.ContributionRequestsInFlight > 0;
    // The callback gets its own reference, so the tree survives even if the callback resets the
    // cache.
    if (!forceFetch && !isInFlight && entry.IsFresh()) return callback(Ref(entry.Data));
    if (forceFetch || !isInFlight) RequestTree(key, TreeKind::Plain);
    entry.Waiting.Add(callback, errorCallback);
}

void CoalitionCache::GetContributionTree(const String& key, AnswerCallback<CoalitionTreeNodeData> callback,
                                         Action errorCallback, bool forceFetch) {
    TreeEntry& entry = m_trees[key];
    // Plain requests are left out here, since their answer may lack the figures.
    const bool isInFlight = entry.ContributionRequestsInFlight > 0;
    if (entry.RequestsInFlight > 0) entry.IgnorePartialData = true;
    if (!forceFetch && !isInFlight && entry.IsFresh() && HasContribution(entry.Data)) return callback(Ref(entry.Data));
    if (forceFetch || !isInFlight) RequestTree(key, TreeKind::Contribution);
    entry.WaitingForContribution.Add(callback, errorCallback);
}

void CoalitionCache::RequestTree(const String& key, TreeKind kind) {
    // Holding a reference to itself keeps the cache alive until the answer or error arrives.
    const auto onAnswer = [self = Ref(this), key, kind](const Ref<CoalitionTreeResponseData>& response) {
        self->OnTreeAnswer(key, kind, response);
    };
    const auto onError = [self = Ref(this), key, kind] { self->m_trees[key].Fail(kind); };
    const bool isPlain = kind == TreeKind::Plain;
    if (key == IAllianceRequestsService::FULLCOALITIONTREE) {
        m_watch->Call(isPlain ? CoalitionEndpoint::GetCoalition : CoalitionEndpoint::GetCoalitionDetails, onAnswer,
                      onError);
    } else {
        m_watch->Call(
            isPlain ? CoalitionEndpoint::GetAllianceCoalition : CoalitionEndpoint::GetAllianceCoalitionDetails,
            onAnswer, onError, key);
    }
    TreeEntry& entry = m_trees[key];
    ++entry.RequestsInFlight;
    // A contribution request raises both counts, and Receive and Fail lower both again.
    if (!isPlain) ++entry.ContributionRequestsInFlight;
}

void CoalitionCache::OnTreeAnswer(const String& key, TreeKind kind, const Ref<CoalitionTreeResponseData>& response) {
    TreeEntry& entry = m_trees[key];
    try {
        // A null root is a valid answer and skips linking. If linking throws, the callers are
        // failed before the error goes on; otherwise the mark would stay and later unforced calls
        // would wait on a request that has ended.
        if (response->Root) response->Root->LinkPatrons();
    } catch (const Error&) {
        entry.Fail(kind);
        throw;
    }
    entry.Receive(response->Root, kind);
}

void CoalitionCache::AddTree(const Ref<CoalitionTreeNodeData>& root) {
    if (!root) return;
    root->LinkPatrons();
    AddCoalitionTreeNodeToCache(*root, root);
}

void CoalitionCache::AddCoalitionTreeNodeToCache(const CoalitionTreeNodeData& node,
                                                 const Ref<CoalitionTreeNodeData>& root) {
    // The walk moves from node to node but stores the same root, so one patron with two vassals
    // gives three entries that share a tree.
    m_trees[node.AllianceId].Receive(root, TreeKind::Plain);
    for (const auto& vassal : node.Vassals) {
        if (vassal) AddCoalitionTreeNodeToCache(*vassal, root);
    }
}

void CoalitionCache::AddAllianceWithoutCoalition(const String& allianceId) {
    // Stores null as a fresh answer, so plain calls get null for 30 seconds without a request.
    m_trees[allianceId].Receive(nullptr, TreeKind::Plain);
}

void CoalitionCache::GetCoalitionSectorLeaderBoard(const String& allianceId, const String& sectorId,
                                                   EventContributionType eventType,
                                                   AnswerCallback<CoalitionLeaderBoardViewData> callback,
                                                   Action errorCallback, bool forceFetch) {
    const LeaderboardKey key{allianceId, sectorId, eventType};
    auto& entry = m_leaderboards[key];
    const bool isInFlight = entry.RequestsInFlight > 0;
    if (!forceFetch && !isInFlight && entry.IsFresh()) return callback(Ref(entry.Data));
    if (forceFetch || !isInFlight) {
        const auto onAnswer = [self = Ref(this), key](const Ref<CoalitionLeaderBoardViewData>& data) {
            self->OnLeaderBoardAnswer(key, data);
        };
        // A failed request is passed on as null data, so both cases end in the same place.
        m_watch->Call(
            CoalitionEndpoint::GetAlliancesCoalitionSectorLeaderBoard, onAnswer, [onAnswer] { onAnswer(nullptr); },
            allianceId, sectorId, EnumName(eventType));
        ++entry.RequestsInFlight;
    }
    entry.Waiting.Add(callback, errorCallback);
}

void CoalitionCache::OnLeaderBoardAnswer(const LeaderboardKey& key, const Ref<CoalitionLeaderBoardViewData>& data) {
    auto& entry = m_leaderboards[key];
    TakeMark(entry.RequestsInFlight);
    // A failure leaves earlier data and its expiry time untouched, so a failed forced fetch does
    // not discard a board that is still fresh.
    if (!data) return entry.Waiting.Fail();
    entry.Store(data);
    entry.Waiting.Serve(data);
}

void CoalitionCache::Reset() {
    for (auto& [key, entry] : m_trees) {
        entry.Forget();
        // The counts drop to zero even while requests run, so the next call starts a new one. The
        // waiting lists are kept for the late answer.
        entry.ContributionRequestsInFlight = 0;
        entry.IgnorePartialData = false;
    }
    for (auto& [key, entry] : m_leaderboards) entry.Forget();
}

}  // namespace Brask
