/*
 * Declares leaderboard queries that keep no results between calls: the only state is a weak link
 * to the service context.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"

namespace Brask {

/// The `IFactionLeadershipRequestsService` of a live session, which asks the game server.
class FactionLeadershipRequestsService final : public IFactionLeadershipRequestsService {
public:
    explicit FactionLeadershipRequestsService(IServiceContext& services) : m_services(&services) {}

    void GetLeaderboard(int startIndex, AnswerCallback<LeaderBoardAllianceViewData> callback,
                        RequestCallback errorCallback) override;
    void GetBreakdown(const String& id, AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                      RequestCallback errorCallback) override;
    // Its entries are players, where GetLeaderboard's are alliances, so the two callbacks are not
    // interchangeable.
    void GetUnalignedLeaderboard(int startIndex, AnswerCallback<LeaderboardPlayerViewData> callback,
                                 RequestCallback errorCallback) override;

private:
    // Weak, so that this object does not prolong the context's life. It is locked without a null
    // test, so the context must outlive the calls.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
