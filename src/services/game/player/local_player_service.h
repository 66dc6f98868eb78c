/*
 * Offers the local player's identity, faction, bases and alliance through one object that stores
 * the id and reads the rest from entities on demand. Two classes share most getters and differ
 * mainly in Find, which the base answers from the entity manager and the derived class with blank
 * entities. In the base class an id must be set before the getters have a player to read.
 */
#pragma once

#include "components/enums.h"
#include "contracts/services/i_local_player_service.h"

namespace Brask {

class IServiceContext;

class LocalPlayerService : public ILocalPlayerService {
public:
    explicit LocalPlayerService(IServiceContext& services);

    EntityId LocalPlayerId() const override { return m_localPlayerId; }
    void SetLocalPlayerId(const EntityId& id) override;
    // EntityId::Empty marks that no player is set.
    bool LocalPlayerIsSet() const override { return !m_localPlayerId.IsEmpty(); }
    Ref<RuntimeEntity> LocalPlayerEntity() const override { return Find(m_localPlayerId); }
    using ILocalPlayerService::IsLocalPlayer;
    // The inherited overloads for references and entities end up here, so overriding this one
    // changes them too. Until a player is set, EntityId::Empty matches.
    bool IsLocalPlayer(const EntityId& playerId) const override { return playerId == m_localPlayerId; }

    String PlayerName() const override;
    EntityId InventoryId() const override;
    std::vector<Ref<BuildingSlotLockStatusData>> BuildingLockStatus() const override;

    String PlayerFaction() const override;
    bool PlayerIsDominionFaction() const override;
    bool PlayerIsNewCommonwealthFaction() const override;
    Ref<IFactionConfig> PlayerFactionConfig() const override;
    Ref<IFactionConfig> OpposingFactionConfig() const override;

    String PlayerHomePlanet() const override;
    RuntimeEntityRef BaseSpaceNodeEntityRef() const override;
    Ref<RuntimeEntity> BaseSpaceNodeEntity() const override;
    // This is not an override, so it is reachable only through this class and not through the
    // interface.
    RuntimeEntityRef RemoteDeploymentSpaceNodeEntityRef() const;
    Ref<RuntimeEntity> RemoteDeploymentSpaceNodeEntity() const override;

    EntityId PlayerAllianceId() const override;
    bool IsLocalPlayerAllianceLeader() const override;
    std::vector<RuntimeEntityRef> AllianceApplicationRefs() const override;
    bool HasAppliedToCoalition(const EntityId& targetAlliance) const override;
    bool IsLocalPlayerAtMaxMembershipApplications() const override;

protected:
    // Does not keep the context alive. The methods use it without a test, so it must still exist
    // when they are called.
    WeakRef<IServiceContext> m_services;
    EntityId m_localPlayerId = EntityId::Empty;

private:
    // The lookup behind LocalPlayerEntity and the node getters. Being virtual, it lets a derived
    // class change what they all read.
    virtual Ref<RuntimeEntity> Find(const EntityId& id) const;
    template <class T>
    Ref<T> Current() const;
    Ref<PlayerSummaryContentsData> Summary() const;
};

/// A player without data, for screens that are shown with no session: every entity is a new blank one, and every
/// player counts as the local one.
class LocalPlayerServiceDummy final : public LocalPlayerService {
public:
    using LocalPlayerService::LocalPlayerService;

    // Only stores the id: unlike the base version, it writes no log key and raises no
    // LocalPlayerIdSet.
    void SetLocalPlayerId(const EntityId& id) override { m_localPlayerId = id; }
    bool LocalPlayerIsSet() const override { return true; }
    using LocalPlayerService::IsLocalPlayer;
    // A null entity is still refused, because that overload tests for null before it calls this
    // one.
    bool IsLocalPlayer(const EntityId&) const override { return true; }
    // Empty until SetPlayerFaction is called. OpposingFaction follows this value, but the two
    // faction checks below are fixed.
    String PlayerFaction() const override { return m_playerFaction; }
    void SetPlayerFaction(String faction) { m_playerFaction = std::move(faction); }
    bool PlayerIsDominionFaction() const override { return false; }
    bool PlayerIsNewCommonwealthFaction() const override { return true; }
    // Null here and for the opposing side, so screens that use this class must test the
    // configuration first.
    Ref<IFactionConfig> PlayerFactionConfig() const override { return nullptr; }
    Ref<IFactionConfig> OpposingFactionConfig() const override { return nullptr; }
    // The inherited rule reports the limit as reached when player data is missing, which would be
    // the case for a blank entity.
    bool IsLocalPlayerAtMaxMembershipApplications() const override { return false; }
    /// A player with no rates of progress.
    std::vector<Ref<ProgressPointsRateData>> ProgressPointsRates() const { return {}; }
    Ref<ProgressPointsRateData> GetProgressPointsRate(ProgressType) const { return nullptr; }

private:
    Ref<RuntimeEntity> Find(const EntityId& id) const override;

    String m_playerFaction;
};

}  // namespace Brask
