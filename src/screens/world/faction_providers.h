#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class EntityCollectionProcessor;
class FLELeaderboardModel;
class FLEPrizeTrackModel;
class ISharedModelService;
class ProxyModel;

/// "Faction": the faction models of "Dominion", "Commonwealth" (the Insurgency's) and "None", so that a panel can show
/// faction art and names without an entity. It shows the models through proxies; the models belong to the faction
/// configurations and outlive every screen.
class GeneralFactionDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    Ref<NamedModelCollection> m_factionModelHolder;
};

/// The faction leadership screen: each faction's leader and contribution, the end of the current leadership event,
/// the local player's prize track and how many sectors each faction owns.
class FactionLeadershipDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    void Initialize(IServiceContext& services) override;

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

private:
    void ShowPrevPage();
    void ShowNextPage();
    /// On a leaderboard's row; on any other model it is not handled.
    ActionResult SetRowExpanded(const Ref<ModelBase>& model, bool expanded);
    ActionResult Expand(const DataAction& action) { return SetRowExpanded(action.Model, true); }
    ActionResult Collapse(const DataAction& action) { return SetRowExpanded(action.Model, false); }
    void InitializeWithGalaxy(const Ref<RuntimeEntity>& galaxy);
    void OnGalaxyObtained(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& galaxy);
    void OnSectorChanged(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    void OnSectorRemoved(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    /// Counts the sectors of the store but the one that is leaving it.
    void UpdateSectorOwnershipCount(const Ref<RuntimeEntity>& leaving = nullptr);
    bool IsDominionSide() const;
    void OnDispose() override;

    Ref<ISharedModelService> m_sharedModelService;
    RuntimeEntityRef m_lastKnownDominionLeader;
    RuntimeEntityRef m_lastKnownNewCommonwealthLeader;
    EntityId m_galaxyId;
    bool m_watchingGalaxy = false;
    Ref<EntityCollectionProcessor> m_waitForGalaxyProcessor;
    Ref<EntityCollectionProcessor> m_sectorProcessor;
    Ref<ProxyModel> m_dominionLeader;
    Ref<ProxyModel> m_commonwealthLeader;
    Ref<ProxyModel> m_playerFactionLeader;
    Ref<ProxyModel> m_opposingFactionLeader;
    Ref<StringModel> m_dominionContribution;
    Ref<StringModel> m_commonwealthContribution;
    Ref<StringModel> m_playerFactionContribution;
    Ref<StringModel> m_opposingFactionContribution;
    Ref<NamedModelCollection> m_leadershipEventModelContainer;
    Ref<LongModel> m_endTime;
    Ref<BoolModel> m_isLoading;
    Ref<FLEPrizeTrackModel> m_prizeTrack;
    Ref<FLELeaderboardModel> m_leaderboardModel;
    Ref<IntModel> m_dominionOwned = Make<IntModel>("DominionOwnedSectorCount", 0);
    Ref<IntModel> m_commonwealthOwned = Make<IntModel>("CommonwealthOwnedSectorCount", 0);
    Ref<IntModel> m_playerFactionOwned = Make<IntModel>("PlayerFactionOwnedSectorCount", 0);
    Ref<IntModel> m_opposingFactionOwned = Make<IntModel>("PlayerOpposingFactionOwnedSectorCount", 0);
    Ref<FloatModel> m_ownedRatio = Make<FloatModel>("OwnedSectorsRatio", 0.0f);
};

}  // namespace Brask
