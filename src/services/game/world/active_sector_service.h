#pragma once

#include "contracts/navigation/game_view_state_types.h"
#include "core/delegate.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

/// The sector and the space node in focus on the maps. Both outlast a change of map.
class IActiveSectorService : public virtual Object {
public:
    virtual const EntityId& SectorId() const = 0;
    virtual const EntityId& SpaceNodeId() const = 0;
    virtual void SetSpaceNodeId(EntityId id) = 0;

    virtual void EnterSectorMap(const EntityId& sectorId) = 0;
    /// On the galaxy map the sector follows the selection.
    virtual void EnterGalaxyMap() = 0;
    virtual void LeaveSectorMap() = 0;
    virtual void LeaveGalaxyMap() = 0;
    virtual bool IsAtGalaxyMap() const = 0;

    /// Null when the local player's fleets start from another sector.
    virtual Ref<RuntimeEntity> GetFleetTerminalSpaceNodeIfInSector() const = 0;
    virtual Ref<RuntimeEntity> GetCapitalSpaceNode() const = 0;

    // These steer the next entry into the sector map.
    GameViewStateDataUtil::SectorFocus InitialSectorFocus = GameViewStateDataUtil::SectorFocus::Overview;
    String InitialSelectedEntityId;

    Event<const EntityId&> ActiveSectorChanged;
};

/// Needs the entity selection service when it is made.
class ActiveSectorService final : public IActiveSectorService {
public:
    explicit ActiveSectorService(IServiceContext& services);

    const EntityId& SectorId() const override { return m_sectorId; }
    /// Raises nothing.
    void SetSectorId(EntityId id) { m_sectorId = std::move(id); }
    const EntityId& SpaceNodeId() const override { return m_spaceNodeId; }
    void SetSpaceNodeId(EntityId id) override { m_spaceNodeId = std::move(id); }

    void EnterSectorMap(const EntityId& sectorId) override { ChangeSector(sectorId); }
    void EnterGalaxyMap() override { m_inGalaxyMap = true; }
    void LeaveSectorMap() override {}
    void LeaveGalaxyMap() override { m_inGalaxyMap = false; }
    bool IsAtGalaxyMap() const override { return m_inGalaxyMap; }

    Ref<RuntimeEntity> GetFleetTerminalSpaceNodeIfInSector() const override;
    Ref<RuntimeEntity> GetCapitalSpaceNode() const override;

private:
    void ChangeSector(const EntityId& sectorId);
    void OnSelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& current);

    WeakRef<IServiceContext> m_services;
    EntityId m_sectorId;
    EntityId m_spaceNodeId;
    bool m_inGalaxyMap = false;
};

}  // namespace Brask
