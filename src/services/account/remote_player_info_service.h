#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "server_api/callbacks.h"

namespace Brask {

/// What the game server knows of other players. A callback is also called when the server refuses or does not answer:
/// with a null record, or with the ids that were known already.
class IRemotePlayerInfoService : public virtual Object {
public:
    using Summary = Ref<PlayerSummaryContentsData>;
    using SummaryCallback = Delegate<void(const String& playerId, const Summary&)>;
    using SummariesCallback = Delegate<void(const std::vector<String>& playerIds, const std::vector<Summary>&)>;
    using PlayersCallback = Delegate<void(const std::vector<RuntimeEntityRef>&)>;
    using PlayersByPersonaCallback = Delegate<void(const Map<String, RuntimeEntityRef>&)>;
    using MetricsCallback = Delegate<void(const String& playerId, const Ref<PlayerMetricsSummaryData>&)>;

    /// The requests of a few frames go out as one.
    virtual void RequestSummary(const String& playerId, SummaryCallback callback) = 0;
    void RequestSummaries(const std::vector<String>& playerIds, const SummaryCallback& callback);
    /// Calls back once, with both lists in order of arrival.
    void RequestSummaries(const std::vector<String>& playerIds, const SummariesCallback& callback);
    /// In the order asked for, without the personas that have no player.
    virtual void GetBraskIdsFromPersonaIds(const std::vector<String>& personaIds, PlayersCallback callback) = 0;
    /// The players of those personas that have one, by persona id.
    virtual void GetBraskIdsByPersonaIds(const std::vector<String>& personaIds, PlayersByPersonaCallback callback) = 0;
    virtual void RequestMetricsSummary(const String& playerId, MetricsCallback callback) = 0;
    virtual void RequestPersonaIdFromPlayerId(const String& playerId, Delegate<void(const String&)> callback) = 0;
};

class RemotePlayerInfoService : public IRemotePlayerInfoService, public virtual IDisposable {
public:
    explicit RemotePlayerInfoService(IServiceContext& services);
    void Dispose() override { m_subscriptions.Clear(); }

    void RequestSummary(const String& playerId, SummaryCallback callback) override;
    void GetBraskIdsFromPersonaIds(const std::vector<String>& personaIds, PlayersCallback callback) override;
    void GetBraskIdsByPersonaIds(const std::vector<String>& personaIds, PlayersByPersonaCallback callback) override;
    void RequestMetricsSummary(const String& playerId, MetricsCallback callback) override;
    void RequestPersonaIdFromPlayerId(const String& playerId, Delegate<void(const String&)> callback) override;

private:
    void OnUpdate();
    void PerformPendingRequests();
    /// Asks the server for the personas that are not cached yet, then runs `then`, answered or not.
    void ResolvePersonaIds(const std::vector<String>& personaIds, Action then);
    // The handlers of a refusal and of a missing answer: each runs `giveUp`, and reports the failure.
    RequestCallback OnRefused(Action giveUp) const;
    RequestCallback OnUnanswered(Action giveUp) const;

    WeakRef<IServiceContext> m_services;
    int m_minimumFramesToWait;
    int m_lastCallFrame;
    Map<String, std::vector<SummaryCallback>> m_pendingCalls;
    Map<String, RuntimeEntityRef> m_BraskPersonaIdCache;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
