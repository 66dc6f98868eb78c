/*
 * Builds by hand the one sector call whose argument travels in the query instead of in a path
 * placeholder.
 */
#include "server_api/endpoints/sector_endpoint.h"

namespace Generated::Endpoint {

void SectorEndpoint::DebugAddContribution(IServiceProvider& services, const String& sectorId, int amount,
                                          Action callback, RequestCallback errorCallback,
                                          RequestCallback failureCallback) {
    RestCall call{Post, Arguments(sectorId).HttpPath("/sector/{sectorId}/debug/contribute")};
    // An amount of 5 gives a request to /sector/{sectorId}/debug/contribute?amount=5, with the id
    // already filled in.
    call.UrlParams.emplace_back("amount", std::to_string(amount));
    call.Send(services, Finish(services, std::move(callback)), std::move(errorCallback), std::move(failureCallback));
}

}  // namespace Generated::Endpoint
