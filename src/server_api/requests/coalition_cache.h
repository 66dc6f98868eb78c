#pragma once

#include <map>

#include "components/enums.h"
#include "core/date_time.h"
#include "server_api/requests/outcomes.h"

namespace Brask {

/// Coalition trees and sector leaderboards, kept for 30 seconds of server time and, unless forced, fetched at most
/// once at a time. A tree's key is an alliance id or `IAllianceRequestsService::FULLCOALITIONTREE`.
///
/// A tree with contribution figures answers both kinds of call; a plain one answers only plain calls.
class CoalitionCache final : public Object {
public:
    static constexpr int FETCHED_DATA_VALIDITY_SECONDS = 30;

    explicit CoalitionCache(WeakRef<RequestWatch> watch) : m_watch(std::move(watch)) {}

    void GetTree(const String& key, AnswerCallback<CoalitionTreeNodeData> callback, Action errorCallback,
                 bool forceFetch);
    void GetContributionTree(const String& key, AnswerCallback<CoalitionTreeNodeData> callback, Action errorCallback,
                             bool forceFetch);
    void GetCoalitionSectorLeaderBoard(const String& allianceId, const String& sectorId,
                                       EventContributionType eventType,
                                       AnswerCallback<CoalitionLeaderBoardViewData> callback, Action errorCallback,
                                       bool forceFetch);

    /// Caches the whole tree under each of its alliances.
    void AddTree(const Ref<CoalitionTreeNodeData>& root);
    void AddAllianceWithoutCoalition(const String& allianceId);
    /// Makes the next calls ask the server again. Whoever waits is still served by the request in flight.
    void Reset();

private:
    enum class TreeKind { Plain, Contribution };

    template <class Record>
    struct Entry {
        bool IsFresh() const;
        void Store(const Ref<Record>& data);
        void Forget();

        Ref<Record> Data;
        std::optional<DateTime> ExpiryTime;
        int RequestsInFlight = 0;
        Waiters<Record> Waiting;
    };

    struct TreeEntry : Entry<CoalitionTreeNodeData> {
        void Receive(const Ref<CoalitionTreeNodeData>& root, TreeKind askedFor);
        void Fail(TreeKind askedFor);

        /// These also count among `RequestsInFlight`.
        int ContributionRequestsInFlight = 0;
        Waiters<CoalitionTreeNodeData> WaitingForContribution;
        /// A contribution request overtook a plain one, whose answer must not overwrite or answer anything.
        bool IgnorePartialData = false;
    };

    using LeaderboardKey = std::tuple<String, String, EventContributionType>;

    void RequestTree(const String& key, TreeKind kind);
    void OnTreeAnswer(const String& key, TreeKind kind, const Ref<CoalitionTreeResponseData>& response);
    void AddCoalitionTreeNodeToCache(const CoalitionTreeNodeData& node, const Ref<CoalitionTreeNodeData>& root);
    void OnLeaderBoardAnswer(const LeaderboardKey& key, const Ref<CoalitionLeaderBoardViewData>& data);

    WeakRef<RequestWatch> m_watch;
    // Entries are never removed or moved, so one stays valid while its callers ask for more.
    std::map<String, TreeEntry> m_trees;
    std::map<LeaderboardKey, Entry<CoalitionLeaderBoardViewData>> m_leaderboards;
};

}  // namespace Brask
