/*
 * Declares the HTTP orders that launch a fleet and then send, rush, recall or redirect it by its
 * id. Launches take the destination in the path and the creation record as the JSON body. The V2
 * forms take the same arguments as their plain namesakes but answer with a result record.
 */
#pragma once

#include "components/messages/fleets.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Launches fleets and steers them.
struct FleetEndpoint {
    static constexpr Rest<RuntimeEntityRef(String, Ref<FleetCreateParamsData>)> LaunchFleet{
        Put, "/fleet/launch/{destinationNodeId}"};
    static constexpr Rest<void(String, String)> SendFleet{Put, "/fleet/send/{fleetId}/{destinationNodeId}"};
    static constexpr Rest<void(String)> RushFleet{Put, "/fleet/rush/{fleetId}"};
    static constexpr Rest<void(String)> RecallFleet{Put, "/fleet/recall/{fleetId}"};
    static constexpr Rest<void(String, String)> RedirectFleet{Put, "/fleet/redirect/{fleetId}/{destinationNodeId}"};
    static constexpr Rest<FleetOperationsResultData(String, Ref<FleetCreateParamsData>)> LaunchFleetV2{
        Put, "/fleet/v2/launch/{destinationNodeId}"};
    // A POST, while the plain form is a PUT; "f1" and "n2" give "/fleet/v2/send/f1/n2".
    static constexpr Rest<FleetOperationsResultData(String, String)> SendFleetV2{
        Post, "/fleet/v2/send/{fleetId}/{destinationNodeId}"};
    static constexpr Rest<FleetOperationsResultData(String, String)> RedirectFleetV2{
        Post, "/fleet/v2/redirect/{fleetId}/{destinationNodeId}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::FleetEndpoint;
}
