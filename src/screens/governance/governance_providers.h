#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class ISharedModelService;
class PlayerAllianceChangeListener;
class SectorModel;

/// The HUD's governance badge: the planets of the sector that the player's alliance governs that still lack a
/// governor, whether the alliance has pending governorship offers, and their sum.
class GovernanceHudDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void OnPlayerAllianceChanged(const String& newAllianceId);
    void UpdateWithAlliance(const Ref<RuntimeEntity>& alliance);
    void UpdateWithSector(const Ref<RuntimeEntity>& sector);
    /// 1 when one offer is pending and not yet expired, else 0: the HUD shows that there are offers, not how many.
    static int GetValidOfferCount(const std::vector<Ref<GovernorshipPendingOfferData>>& offers);

    const String& SubscribedSectorId() const { return m_strSubscribedSectorId; }

protected:
    void OnDispose() override;

private:
    void SubscribeTo(const String& sectorId);
    void UpdateBadge();

    Ref<IntModel> m_totalAssignablePositionsModel;
    Ref<IntModel> m_totalUnacceptedOffers;
    Ref<IntModel> m_badgeValue;
    Ref<EntityCollectionProcessor> m_allianceProcessor;
    Ref<EntityCollectionProcessor> m_sectorProcessor;
    Ref<PlayerAllianceChangeListener> m_playerAllianceChangeListener;
    String m_strSubscribedSectorId;
};

/// The governance tab of the sector in view: its model, the planets that can get a governor, and whether the local
/// player governs the sector and so may assign them.
class SectorGovernanceDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    void Initialize(IServiceContext& services) override;

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    void WatchedEntityModified(const Ref<RuntimeEntity>& localPlayer) override;

protected:
    void OnDispose() override;

private:
    void PopulateGovernorshipModels();
    /// Whether the local player governs this sector, by their alliance's summary as it stands.
    void DecideWhetherGovernorsCanBeAssigned();

    Ref<ISharedModelService> m_sharedModelService;
    String m_strCurrentSectorId;
    String m_strSectorCapitalTemplateName;
    EntityId m_watchedPlayerId;
    Ref<ListModelCollection> m_governorshipsListModel;
    Ref<BoolModel> m_canAssignGovernorsModel;
    Ref<ProxyModel> m_localPlayerAllianceModel;
};

/// The governance menu's root: opens the sector list of the player's own faction or of the opposing one.
class GovernanceRootDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    void OnDispose() override;

private:
    void OnViewFriendlySectorsPressed(std::string_view action, const Values& actionParams);
    void OnViewOpposingSectorsPressed(std::string_view action, const Values& actionParams);
    void ShowFactionSectors(bool bPlayerFactionSelected);
};

/// The governance introduction: both factions' capital sectors, the titles of leaders and governors on either side,
/// and the size limits of alliances and coalitions.
class GovernanceLandingPageUIDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    /// 1 + V + V^2 + ... for T tiers of V vassals each.
    static int MaxCoalitionSize(int maxVassals, int maxTiers);

private:
    void UpdateCapitalSectors();

    Ref<ISharedModelService> m_sharedModelService;
    Ref<ProxyModel> m_dominionCapitalSector;
    Ref<ProxyModel> m_commonwealthCapitalSector;
    Ref<ProxyModel> m_playerFactionCapitalSector;
    Ref<ProxyModel> m_playerOpposingFactionCapitalSector;
    Ref<StringModel> m_playerFactionLeaderTitle = StringModel::Create("PlayerFactionLeaderTitle", "", true);
    Ref<StringModel> m_playerOpposingFactionLeaderTitle =
        StringModel::Create("PlayerOpposingFactionLeaderTitle", "", true);
    Ref<StringModel> m_playerFactionSectorGovernorTitle =
        StringModel::Create("PlayerFactionSectorGovernorTitle", "", true);
    Ref<StringModel> m_playerOpposingFactionSectorGovernorTitle =
        StringModel::Create("PlayerOpposingFactionSectorGovernorTitle", "", true);
    Ref<StringModel> m_playerFactionPlanetGovernorTitle =
        StringModel::Create("PlayerFactionPlanetGovernorTitle", "", true);
    Ref<StringModel> m_playerOpposingFactionPlanetGovernorTitle =
        StringModel::Create("PlayerOpposingFactionPlanetGovernorTitle", "", true);
    Ref<IntModel> m_maxAllianceMembers;
    Ref<IntModel> m_maxCoalitionSize;
};

}  // namespace Brask
