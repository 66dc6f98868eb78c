#pragma once

#include "core/containers.h"
#include "foundation/entity/entity_id.h"
#include "server_api/callbacks.h"

namespace Brask {

class IServiceContext;

/// Launches and steers fleets. A fleet that is sent, recalled or redirected carries an active request from the call
/// until the server reports it moving or a time-out passes; a refusal does not end that early.
class IFleetRequestsService : public virtual Object {
public:
    virtual void CreateFleet(IServiceContext& services, const EntityId& destNode, const EntityId& commander,
                             const Map<String, int64_t>& units, bool autoReturn,
                             AnswerCallback<FleetOperationsResultData> callback) = 0;
    /// Adds the active request "send_fleet".
    virtual void SendFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destNode,
                           AnswerCallback<FleetOperationsResultData> callback) = 0;
    /// Adds the active request "redirect_fleet".
    virtual void RedirectFleet(IServiceContext& services, const EntityId& fleetId, const EntityId& destinationNodeId,
                               AnswerCallback<FleetOperationsResultData> callback) = 0;
    /// Only marks the fleet, for a redirect that is bought with a consumable.
    virtual void AddRedirectFleetActiveRequest(IServiceContext& services, const EntityId& fleetId) = 0;
    /// Adds the active request "recall_fleet".
    virtual void RecallFleet(IServiceContext& services, const EntityId& fleetId, Action callback,
                             RequestCallback errorCallback, RequestCallback failureCallback) = 0;
    virtual void RushFleet(IServiceContext& services, const EntityId& fleetId) = 0;
    /// A developer's shortcut.
    virtual void DevRushFleet(IServiceContext& services, const EntityId& fleetId) = 0;
};

}  // namespace Brask
