/*
 * Keeps the sector in focus and announces each change of it, whether it comes from entering a
 * sector map or from a selection on the galaxy map. The node queries look the entities up afresh
 * on each call, so they follow the current sector.
 */
#include "services/game/world/active_sector_service.h"

#include "components/messages/sectors.h"
#include "components/runtime/sector_data.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {

ActiveSectorService::ActiveSectorService(IServiceContext& services) : m_services(&services) {
    services.GetProvider<IEntitySelectionService>()->EntitySelectionChanged.Add(
        Bind(this, &ActiveSectorService::OnSelectionChanged));
}

Ref<RuntimeEntity> ActiveSectorService::GetFleetTerminalSpaceNodeIfInSector() const {
    const auto node = m_services->GetProvider<ILocalPlayerService>()->FleetTerminalSpaceNodeEntity();
    const auto summary = node ? node->Current<SpaceNodeSummaryData>() : nullptr;
    // The fleets' start node counts only if its summary names the sector in focus; a node without
    // a summary gives null too.
    return summary && summary->Sector.EntityId() == m_sectorId ? node : nullptr;
}

Ref<RuntimeEntity> ActiveSectorService::GetCapitalSpaceNode() const {
    const auto sector = m_services->EntityManager()->GetEntity(m_sectorId);
    const auto nodes = sector ? sector->Current<SectorSpaceNodeData>() : nullptr;
    return nodes ? nodes->Capital : nullptr;
}

void ActiveSectorService::ChangeSector(const EntityId& sectorId) {
    // Stored before the event, so a handler that reads `SectorId` sees the new sector. Setting the
    // same id again still raises it.
    m_sectorId = sectorId;
    ActiveSectorChanged.Raise(sectorId);
}

void ActiveSectorService::OnSelectionChanged(const Ref<RuntimeEntity>&, const Ref<RuntimeEntity>& current) {
    // Selections off the galaxy map leave the sector alone. Clearing the selection on it announces
    // the empty id.
    if (m_inGalaxyMap) ChangeSector(current ? current->UniqueId() : EntityId::Empty);
}

}  // namespace Brask
