/*
 * Sends the player's reply to a governorship offer, with one endpoint operation for accepting and
 * another for declining.
 */
#include "server_api/requests/governorship_requests_service.h"

#include "server_api/endpoints/governorship_endpoint.h"

namespace Brask {

// Nothing is recorded here about a reply already given, so a second call sends a second request.
void GovernorshipRequestsService::AcceptOffer(const String& governorshipId,
                                              AnswerCallback<GovernorshipReplyResultData> callback,
                                              RequestCallback errorCallback) {
    GovernorshipEndpoint::Accept(*m_services.Lock(), governorshipId, callback, errorCallback);
}

// Answers with the same result type as AcceptOffer, so both can share a callback.
void GovernorshipRequestsService::DeclineOffer(const String& governorshipId,
                                               AnswerCallback<GovernorshipReplyResultData> callback,
                                               RequestCallback errorCallback) {
    GovernorshipEndpoint::Decline(*m_services.Lock(), governorshipId, callback, errorCallback);
}

}  // namespace Brask
