#pragma once

#include "contracts/services/i_local_player_service.h"
#include "core/delegate.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"

namespace Brask {

/// Tells when the local player's alliance or alliance applications change.
class PlayerAllianceChangeListener final : public IEntityListener {
public:
    /// Starts watching, and raises nothing. The player's entity and summary must exist.
    void Initialize(IServiceContext& services);
    void CleanUp();

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

    Event<const String&> AllianceChangedEvent;
    /// Raised with the alliances that were added, and then those that were dropped.
    Event<const std::vector<RuntimeEntityRef>&> AllianceApplicationsChangedEvent;

    // As last seen.
    String AllianceId;
    std::vector<RuntimeEntityRef> AllianceApplications;

private:
    void CheckApplications();

    WeakRef<IServiceContext> m_services;
    Ref<ILocalPlayerService> m_localPlayerService;
};

}  // namespace Brask
