/*
 * Implements the rally interface with a weak reference to the services as its only state. Each
 * call stands alone: the object does not remember which rally was created or joined, so callers
 * keep the rally id themselves and hand it to the later cancel or launch.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_rally_requests_service.h"

namespace Brask {

/// The `IRallyRequestsService` of a live session, which asks the game server.
class RallyRequestsService final : public IRallyRequestsService {
public:
    // Keeps only a weak reference, so the services passed in must be owned elsewhere for as long
    // as calls are made.
    explicit RallyRequestsService(IServiceContext& services) : m_services(&services) {}

    void CreateRally(const String& fleetId, const String& destinationNodeId, RallyType type,
                     AnswerCallback<RallyCreateResultData> callback) override;
    void JoinRally(const String& rallyId, const String& fleetId, AnswerCallback<RallyJoinResultData> callback) override;
    void JoinRallyWithNewFleet(const String& rallyId, const Ref<FleetCreateParamsData>& fleetCreateParams,
                               AnswerCallback<RallyJoinResultData> callback, RequestCallback errorCallback) override;
    void CreateRallyWithNewFleet(const String& destinationNodeId, RallyType type,
                                 const Ref<FleetCreateParamsData>& fleetCreateParams,
                                 AnswerCallback<RallyCreateResultData> callback,
                                 RequestCallback errorCallback) override;
    // Neither cancel nor launch takes a callback, so the caller gets no direct answer from them.
    void CancelRally(const String& rallyId) override;
    void LaunchRally(const String& rallyId) override;
    void GetETAToPoi(const String& startPoi, const String& destinationPoi, int64_t speed,
                     AnswerCallback<ETAToRallyResultData> callback) override;
    void GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>& fleets,
                              AnswerCallback<UnitStackListData> callback, RequestCallback errorCallback) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
