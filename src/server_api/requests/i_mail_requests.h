#pragma once

#include "server_api/callbacks.h"

namespace Brask {

class IServiceContext;

/// Marks, deletes and claims mail. The changes come back on the mailbox view.
class IMailRequests : public virtual Object {
public:
    virtual void DeleteMessage(IServiceContext& services, const String& messageId) = 0;
    virtual void SetReadMessage(IServiceContext& services, const String& messageId, bool read) = 0;
    virtual void SetSaveMessage(IServiceContext& services, const String& messageId, bool saved) = 0;
    virtual void SetReceivedByClient(IServiceContext& services, const String& messageId, bool received) = 0;
    virtual void ClaimGifts(IServiceContext& services, const String& messageId) = 0;
};

}  // namespace Brask
