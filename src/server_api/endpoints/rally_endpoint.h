/*
 * Describes the rally calls as typed REST constants that tie a verb and a path to argument and
 * result types. Creating and joining come in two forms: one names an existing fleet in the path,
 * the other passes the parameters of a new fleet as an object without a placeholder.
 */
#pragma once

#include "components/messages/fleets.h"
#include "components/messages/rallies.h"
#include "components/messages/unit_stacks.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// Rallies, which gather the fleets of several players under one leader.
struct RallyEndpoint {
    static constexpr Rest<RallyCreateResultData(String, String, String)> CreateRally{
        Put, "/rally/create/{fleetId}/{destinationNodeId}/{rallyType}"};
    static constexpr Rest<RallyCreateResultData(String, String, Ref<FleetCreateParamsData>)> CreateRallyWithNewFleet{
        Put, "/rally/createWithNewFleet/{destinationNodeId}/{rallyType}"};
    static constexpr Rest<RallyJoinResultData(String, String)> JoinRally{Put, "/rally/join/{rallyId}/{fleetId}"};
    static constexpr Rest<RallyJoinResultData(String, Ref<FleetCreateParamsData>)> JoinRallyWithNewFleet{
        Put, "/rally/join/{rallyId}"};

    static constexpr Rest<RallyLaunchResultData(String)> LaunchRally{Put, "/rally/launch/{rallyId}"};
    static constexpr Rest<RallyCancelResultData(String)> CancelRally{Put, "/rally/cancel/{rallyId}"};

    // Takes its parameters as an object instead of in the path, and uses Post where the ETA call
    // uses Get.
    static constexpr Rest<UnitStackListData(Ref<GetFleetUnitStacksParamData>)> GetRallyFleetDetails{
        Post, "/rally/getRallyFleetDetails"};
    // The speed is a whole number, so a fractional one has to be converted by the caller.
    static constexpr Rest<ETAToRallyResultData(String, String, int64_t)> GetRallyTravelETA{
        Get, "/rally/getEtaToRally/{startPoi}/{destinationPoi}/{fleetSpeed}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::RallyEndpoint;
}
