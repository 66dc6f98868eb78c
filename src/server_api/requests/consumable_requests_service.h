#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_consumable_requests_service.h"

namespace Brask {

class IEntityTemplate;
class ILocalizationService;

/// Checks consumables against their definitions, and asks the game server to use them.
class ConsumableRequestsService final : public IConsumableRequestsService, public IDeferredConsumableRequestService {
public:
    explicit ConsumableRequestsService(IServiceContext& services);

    /// The first item template with that function, or null.
    static Ref<IEntityTemplate> GetConsumableByFunction(IServiceContext& services, FunctionalConsumableType function);
    /// A localization id; empty for the player.
    static String GetNameForEntityType(ConsumableTargetEntityType targetType);

    bool CanUseConsumable(const Ref<ConsumableData>& consumable, ConsumableTargetEntityType targetType,
                          const EntityId& targetEntity, const Map<String, String>& parameters,
                          String& reason) const override;
    void UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                       const String& targetEntityId, const Map<String, String>& parameters, int quantity,
                       Action successCallback, Delegate<void(const String&)> errorCallback) override;
    /// Hands over the server's answer as it is.
    void UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                       const String& targetEntityId, const Map<String, String>& parameters, int quantity,
                       AnswerCallback<UseConsumableResultData> callback, RequestCallback errorCallback);

private:
    WeakRef<IServiceContext> m_services;
    Ref<ILocalizationService> m_localizationService;
};

}  // namespace Brask
