#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_space_node_requests_service.h"

namespace Brask {

/// The `ISpaceNodeRequestsService` of a live session, which asks the game server.
class SpaceNodeRequestsService final : public ISpaceNodeRequestsService {
public:
    explicit SpaceNodeRequestsService(IServiceContext& services) : m_services(&services) {}

    void GetFleetPowerLeaderboards(const String& id, int startIndex,
                                   AnswerCallback<LeaderBoardFleetPowerViewMapData> callback,
                                   RequestCallback errorCallback) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
