/*
 * Declares the two replies to a governorship offer, each naming the offer by its governorship id.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_governorship_requests_service.h"

namespace Brask {

/// The `IGovernorshipRequestsService` of a live session, which asks the game server.
class GovernorshipRequestsService final : public IGovernorshipRequestsService {
public:
    explicit GovernorshipRequestsService(IServiceContext& services) : m_services(&services) {}

    void AcceptOffer(const String& governorshipId, AnswerCallback<GovernorshipReplyResultData> callback,
                     RequestCallback errorCallback) override;
    void DeclineOffer(const String& governorshipId, AnswerCallback<GovernorshipReplyResultData> callback,
                      RequestCallback errorCallback) override;

private:
    // Does not keep the context alive. Both replies lock it without a null test, so it must still
    // exist when they are called.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
