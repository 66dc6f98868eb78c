#pragma once

#include "components/enums.h"
#include "server_api/callbacks.h"

namespace Brask {

/// Creates, joins and leads rallies.
class IRallyRequestsService : public virtual Object {
public:
    virtual void CreateRally(const String& fleetId, const String& destinationNodeId, RallyType type,
                             AnswerCallback<RallyCreateResultData> callback) = 0;
    virtual void JoinRally(const String& rallyId, const String& fleetId,
                           AnswerCallback<RallyJoinResultData> callback) = 0;
    virtual void JoinRallyWithNewFleet(const String& rallyId, const Ref<FleetCreateParamsData>& fleetCreateParams,
                                       AnswerCallback<RallyJoinResultData> callback, RequestCallback errorCallback) = 0;
    virtual void CreateRallyWithNewFleet(const String& destinationNodeId, RallyType type,
                                         const Ref<FleetCreateParamsData>& fleetCreateParams,
                                         AnswerCallback<RallyCreateResultData> callback,
                                         RequestCallback errorCallback) = 0;
    virtual void CancelRally(const String& rallyId) = 0;
    virtual void LaunchRally(const String& rallyId) = 0;
    virtual void GetETAToPoi(const String& startPoi, const String& destinationPoi, int64_t speed,
                             AnswerCallback<ETAToRallyResultData> callback) = 0;
    /// The ships of the fleets of a rally, which the client holds no records of for other players' fleets. Ends in
    /// one of the two callbacks.
    virtual void GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>& fleets,
                                      AnswerCallback<UnitStackListData> callback, RequestCallback errorCallback) = 0;
};

}  // namespace Brask
