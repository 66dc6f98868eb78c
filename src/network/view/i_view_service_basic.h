#pragma once

#include "core/object.h"

namespace Brask {

/// The three STOMP operations through which the endpoints reach the socket. `identifier` is the name of the calling
/// operation, for failure reports.
class IViewServiceBasic : public virtual Object {
public:
    virtual void Subscribe(const String& subscriptionId, const String& path, const String& identifier) = 0;
    virtual void Unsubscribe(const String& subscriptionId, const String& identifier) = 0;
    /// `body` is null for a frame without one. While the socket is down the frame is held.
    virtual void StompSend(const String& path, const String& body, const String& identifier) = 0;
};

}  // namespace Brask
