/*
 * Declares a mail service without fields: each call carries its own service context, so one
 * instance can serve different contexts and its methods need no set order.
 */
#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_mail_requests.h"

namespace Brask {

/// The `IMailRequests` of a live session, which asks the game server.
class MailRequests final : public IMailRequests {
public:
    void DeleteMessage(IServiceContext& services, const String& messageId) override;
    void SetReadMessage(IServiceContext& services, const String& messageId, bool read) override;
    void SetSaveMessage(IServiceContext& services, const String& messageId, bool saved) override;
    void SetReceivedByClient(IServiceContext& services, const String& messageId, bool received) override;
    void ClaimGifts(IServiceContext& services, const String& messageId) override;
};

}  // namespace Brask
