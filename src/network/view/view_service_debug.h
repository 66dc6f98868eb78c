#pragma once

#include "core/delegate.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class UpdateMessage;

/// Where the record of the views tells of every subscription, unsubscription and message, for a developer's tools to
/// watch. Nothing watches it on a device, so it keeps nothing and raises nothing.
class ViewServiceDebug final : public Object {
public:
    static ViewServiceDebug& Instance();

    void OnSubscribe(const String& descriptor, const String& subscriptionId, const std::vector<String>& details) {}
    void OnUnsubscribe(const String& descriptor, const String& subscriptionId, const std::vector<String>& details) {}
    void OnMessageReceived(const String& descriptor, const String& subscriptionId, const UpdateMessage* message) {}
    void OnEntityMessageReceived(const String& descriptor, const String& subscriptionId, const UpdateMessage* message) {
    }

    /// Never raised.
    Event<const UpdateMessage&> EntityUpdated;
};

}  // namespace Brask
