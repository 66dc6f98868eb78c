#pragma once

#include "components/enums.h"
#include "core/containers.h"
#include "foundation/entity/entity_id.h"
#include "server_api/callbacks.h"

namespace Brask {

/// Spends inventory items on a target. It is registered under the two interfaces below.
class IConsumableRequests : public virtual Object {
public:
    /// Checks on the device. `reason` becomes the translated refusal, or empty.
    virtual bool CanUseConsumable(const Ref<ConsumableData>& consumable, ConsumableTargetEntityType targetType,
                                  const EntityId& targetEntity, const Map<String, String>& parameters,
                                  String& reason) const = 0;
    /// `errorCallback` gets a localization id, or the server's message as it was sent.
    virtual void UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                               const String& targetEntityId, const Map<String, String>& parameters, int quantity,
                               Action successCallback, Delegate<void(const String&)> errorCallback) = 0;
};

/// Lives as long as the game session.
class IConsumableRequestsService : public virtual IConsumableRequests {};

/// Lives as long as the application, for items that are spent between two sessions.
class IDeferredConsumableRequestService : public virtual IConsumableRequests {};

}  // namespace Brask
