#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_faction_switch_requests_service.h"

namespace Brask {

/// The `IFactionSwitchRequestsService` of a live session, which asks the game server.
class FactionSwitchRequestsService final : public IFactionSwitchRequestsService {
public:
    explicit FactionSwitchRequestsService(IServiceContext& services) : m_services(&services) {}

    void RequestFactionSwitch() override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
