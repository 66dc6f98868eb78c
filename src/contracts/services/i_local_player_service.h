#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class IFactionConfig;
class RuntimeEntity;

/// Who the local player is. Everything but the id is read from the player's entity at each call, and is empty or null
/// until the server has pushed it.
class ILocalPlayerService : public virtual Object {
public:
    virtual EntityId LocalPlayerId() const = 0;
    /// Raises `LocalPlayerIdSet`.
    virtual void SetLocalPlayerId(const EntityId& id) = 0;
    /// Whoever must know who plays (telemetry, for its player id) hears it here.
    Event<const EntityId&> LocalPlayerIdSet;
    virtual bool LocalPlayerIsSet() const = 0;
    virtual Ref<RuntimeEntity> LocalPlayerEntity() const = 0;
    virtual bool IsLocalPlayer(const EntityId& playerId) const = 0;
    bool IsLocalPlayer(const RuntimeEntityRef& playerEntityRef) const;
    bool IsLocalPlayer(const Ref<RuntimeEntity>& playerEntity) const;

    virtual String PlayerName() const = 0;
    virtual EntityId InventoryId() const = 0;
    virtual std::vector<Ref<BuildingSlotLockStatusData>> BuildingLockStatus() const = 0;

    /// "Dominion", "Insurgency" or "None".
    virtual String PlayerFaction() const = 0;
    String OpposingFaction() const;
    virtual bool PlayerIsDominionFaction() const = 0;
    virtual bool PlayerIsNewCommonwealthFaction() const = 0;
    virtual Ref<IFactionConfig> PlayerFactionConfig() const = 0;
    virtual Ref<IFactionConfig> OpposingFactionConfig() const = 0;

    /// The template name of the home space node.
    virtual String PlayerHomePlanet() const = 0;
    virtual RuntimeEntityRef BaseSpaceNodeEntityRef() const = 0;
    virtual Ref<RuntimeEntity> BaseSpaceNodeEntity() const = 0;
    virtual Ref<RuntimeEntity> RemoteDeploymentSpaceNodeEntity() const = 0;
    /// Where fleets start from: the remote deployment's space node, or else the home base's.
    Ref<RuntimeEntity> FleetTerminalSpaceNodeEntity() const;

    virtual EntityId PlayerAllianceId() const = 0;
    bool IsInAlliance() const { return !PlayerAllianceId().IsEmpty(); }
    virtual bool IsLocalPlayerAllianceLeader() const = 0;
    /// The alliances that the player has applied to.
    virtual std::vector<RuntimeEntityRef> AllianceApplicationRefs() const = 0;
    bool HasAppliedToAlliance(const EntityId& targetAlliance) const;
    /// Whether the player's alliance has applied to that one's coalition.
    virtual bool HasAppliedToCoalition(const EntityId& targetAlliance) const = 0;
    virtual bool IsLocalPlayerAtMaxMembershipApplications() const = 0;
};

}  // namespace Brask
