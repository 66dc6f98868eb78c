/*
 * Asks the game server about other players and hands the answers to callbacks. Requests for
 * summaries are gathered by player id, and the frame update sends them together once enough frames
 * have passed. Lookups of players by persona id go through a cache and ask only for what it lacks,
 * while metrics and persona ids are requested directly. Failures end in the same callbacks as
 * answers, with null, empty or partial results, so a caller is not left waiting when a request
 * fails.
 */
#include "services/account/remote_player_info_service.h"

#include "core/engine_log.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "server_api/endpoints/player_endpoint.h"

namespace Brask {

void IRemotePlayerInfoService::RequestSummaries(const std::vector<String>& playerIds, const SummaryCallback& callback) {
    // Each id gets its own copy of the callback, which therefore runs once per id.
    for (const String& id : playerIds) RequestSummary(id, callback);
}

void IRemotePlayerInfoService::RequestSummaries(const std::vector<String>& playerIds,
                                                const SummariesCallback& callback) {
    if (!callback) return;
    // Must be answered here: with no ids no summary would ever arrive, and the count below would
    // never be reached.
    if (playerIds.empty()) return callback({}, {});
    // The lists are shared because each pending id holds a copy of the lambda, and all copies have
    // to fill the same ones.
    const auto ids = std::make_shared<std::vector<String>>();
    const auto summaries = std::make_shared<std::vector<Summary>>();
    RequestSummaries(playerIds, [=, wanted = playerIds.size()](const String& id, const Summary& summary) {
        ids->push_back(id);
        summaries->push_back(summary);
        // Counts arrivals, not distinct ids. For A, B, A the callback is stored twice under A and
        // once under B, which makes the three arrivals wanted.
        if (ids->size() == wanted) callback(*ids, *summaries);
    });
}

RemotePlayerInfoService::RemotePlayerInfoService(IServiceContext& services)
    : m_services(&services),
      m_minimumFramesToWait(
          BraskClientConfig::Instance().GetFeatureConfigInt(BraskClientConfig::FeaturePlayerRequestsBatchingFrames, 3)),
      m_lastCallFrame(Engine::Time::FrameNumber()) {
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate,
                        Bind(this, &RemotePlayerInfoService::OnUpdate));
}

void RemotePlayerInfoService::RequestSummary(const String& playerId, SummaryCallback callback) {
    // Requests for the same player share one entry: the server is asked for the id once, and every
    // stored callback gets the summary.
    m_pendingCalls.GetOrAdd(playerId).push_back(std::move(callback));
}

void RemotePlayerInfoService::OnUpdate() {
    // With a wait of 3 and the last mark at frame 100, frames 101 and 102 return here and frame
    // 103 goes on. The mark moves even when nothing is pending, so a new request may wait less
    // than the full span.
    if (Engine::Time::FrameNumber() - m_lastCallFrame < m_minimumFramesToWait) return;
    m_lastCallFrame = Engine::Time::FrameNumber();
    if (m_pendingCalls.Count() > 0) PerformPendingRequests();
}

void RemotePlayerInfoService::PerformPendingRequests() {
    const auto request = Make<GetPlayerSummariesRequestData>();
    for (const auto& [id, callbacks] : m_pendingCalls) request->PlayerIds.emplace_back(EntityId::FromString(id));

    // Takes the pending calls out of the member before the request is sent. A summary requested
    // meanwhile, even from one of these callbacks, starts the next batch and doesn't disturb the
    // loop. The ids were added in the map's own order, and the batch is walked in that order
    // again.
    const auto serve = [batch = std::exchange(m_pendingCalls, {})](const Ref<PlayerSummaryListData>& answer) {
        size_t index = 0;  // Summaries are matched to ids by position.
        for (const auto& [id, callbacks] : batch) {
            // A null answer, or a position past the end of the list, gives a null summary. With
            // three ids and two summaries the third id gets null.
            const bool isAnswered = answer && index < answer->PlayerSummaries.size();
            const Summary summary = isAnswered ? answer->PlayerSummaries[index++] : nullptr;
            for (const auto& callback : callbacks) callback(id, summary);
        }
    };
    const auto giveUp = [serve] { serve(nullptr); };
    PlayerEndpoint::GetPlayerSummariesV2(
        *m_services.Lock(), request, serve, [giveUp](const auto&) { giveUp(); }, OnUnanswered(giveUp));
}

void RemotePlayerInfoService::GetBraskIdsFromPersonaIds(const std::vector<String>& personaIds,
                                                        PlayersCallback callback) {
    // The ids and the callback are captured by value and the service by reference count, since the
    // lambda may run long after this call has returned.
    ResolvePersonaIds(personaIds, [=, self = Ref(this)] {
        std::vector<RuntimeEntityRef> players;
        for (const String& id : personaIds) {
            // Reads the cache in the order asked for. An id given twice yields its player twice,
            // and one without a player is left out.
            if (const auto* player = self->m_BraskPersonaIdCache.Find(id)) players.push_back(*player);
        }
        callback(players);
    });
}

void RemotePlayerInfoService::GetBraskIdsByPersonaIds(const std::vector<String>& personaIds,
                                                      PlayersByPersonaCallback callback) {
    ResolvePersonaIds(personaIds, [=, self = Ref(this)] {
        Map<String, RuntimeEntityRef> players;
        for (const String& id : personaIds) {
            // Same lookup as above, but keyed by persona, so a repeated id ends in a single entry.
            if (const auto* player = self->m_BraskPersonaIdCache.Find(id)) players.Set(id, *player);
        }
        callback(players);
    });
}

void RemotePlayerInfoService::ResolvePersonaIds(const std::vector<String>& personaIds, Action then) {
    const auto request = Make<GetIdsFromPersonaIdsRequestData>();
    for (const String& id : personaIds) {
        // Skips cached ids and repeats. For a, b, b with a already cached, only b is requested.
        if (!m_BraskPersonaIdCache.Find(id) && !Contains(request->PersonaIds, id)) request->PersonaIds.push_back(id);
    }
    // With everything cached, `then` runs before this method returns, so callers must be ready for
    // an immediate callback.
    if (request->PersonaIds.empty()) return then();

    const auto onAnswer = [=, self = Ref(this)](const Ref<GetIdsFromPersonaIdsResultData>& answer) {
        for (const auto& ids : answer ? answer->PlayerIds : decltype(answer->PlayerIds)()) {
            // Personas without a player are not cached, and are asked for again the next time.
            if (ids && !ids->PlayerId.EntityId().IsEmpty())
                self->m_BraskPersonaIdCache.Set(ids->PersonaId, ids->PlayerId);
        }
        // Runs after the cache is filled, because `then` takes its results from there. A null
        // answer adds nothing but still gets here.
        then();
    };
    // A refusal is only written to the log, unlike those handled by OnRefused, which go to the
    // error service.
    const auto onRefused = [=](const auto&) {
        EngineLog::Error("Error getting ids from persona ids");
        then();
    };
    PlayerEndpoint::GetIdsFromPersonaIds(*m_services.Lock(), request, onAnswer, onRefused, OnUnanswered(then));
}

void RemotePlayerInfoService::RequestMetricsSummary(const String& playerId, MetricsCallback callback) {
    // Without a callback nobody could receive the result, so no request is made.
    if (!callback) return;
    const auto onAnswer = [=](const Ref<PlayerMetricsSummaryData>& answer) { callback(playerId, answer); };
    const auto giveUp = [=] { onAnswer(nullptr); };
    PlayerEndpoint::GetPlayerMetricsSummary(*m_services.Lock(), playerId, onAnswer, OnRefused(giveUp),
                                            OnUnanswered(giveUp));
}

void RemotePlayerInfoService::RequestPersonaIdFromPlayerId(const String& playerId,
                                                           Delegate<void(const String&)> callback) {
    if (!callback) return;
    const auto onAnswer = [=](const Ref<GetPersonaIdFromPlayerIdResponseData>& answer) {
        // Every failure arrives as an empty string, so the caller can't tell it from an answer
        // with an empty persona id.
        callback(answer ? answer->PersonaId : String());
    };
    const auto giveUp = [=] { onAnswer(nullptr); };
    PlayerEndpoint::GetPersonaIdFromPlayerId(*m_services.Lock(), playerId, onAnswer, OnRefused(giveUp),
                                             OnUnanswered(giveUp));
}

RequestCallback RemotePlayerInfoService::OnRefused(Action giveUp) const {
    // Captures the service context and not this object, so a pending request does not keep the
    // service alive through this handler.
    return [giveUp, services = m_services](const Ref<Engine::HttpRequest>& request) {
        services->GetProvider<IErrorHandlerService>()->HandleError(
            Make<RestErrorInfo>(RestInfoErrorType::ServerError, request));
        // The failure is reported first, and then the caller's callback is released through
        // `giveUp`.
        giveUp();
    };
}

RequestCallback RemotePlayerInfoService::OnUnanswered(Action giveUp) const {
    return [giveUp, services = m_services](const Ref<Engine::HttpRequest>& request) {
        // A request without an answer is left to the common handler of the HTTP service; only the
        // callback is taken care of here.
        services->GetProvider<IHTTPRequestService>()->DefaultRequestFailedHandler(request);
        giveUp();
    };
}

}  // namespace Brask
