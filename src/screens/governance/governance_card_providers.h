#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/i_entity_manager.h"
#include "screens/governance/governance_hub_cards.h"

namespace Brask {

/// A hub of cards, sorted and kept current from the local player's alliance and the galaxy's sectors. The concrete
/// hubs differ only in their title and the kinds of card they show.
class GovernanceCardDataProviderBase : public BraskUIDataProviderBase, public IEntityListener {
public:
    enum class CardTypes : int32_t {
        ListOfLeaders = 0,
        MyGovernance = 1,
        PendingOffers = 2,
        AssignLeaders = 3,
        FLE = 4,
        SLE = 5,
        Conflict = 6
    };
    enum class SortModes : int32_t { EndingSoon = 0, StartingSoon = 1, Recommended = 2 };
    static constexpr int DEFAULT_SORT_MODE = 2;
    static constexpr SortModes SORT_MODES[] = {SortModes::EndingSoon, SortModes::StartingSoon, SortModes::Recommended};

    struct SectorCards {
        Ref<SectorLeadershipEventCardModel> SLECard;
        Ref<ConflictEventCardModel> ConflictCard;
    };

    void Initialize(IServiceContext& services) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& sector) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& sector) override;

    /// Negative when `lhs` is shown first.
    static int Compare(SortModes mode, const GovernanceHubCardModel& lhs, const GovernanceHubCardModel& rhs);
    static String SortModeToString(SortModes mode);
    /// The cards as shown.
    const Ref<ListModelCollection>& Cards() const { return m_cardList; }

protected:
    virtual void OnInitialize() = 0;
    void OnDispose() override;
    void SetupCards(const String& title, bool sortAvailable, const std::vector<CardTypes>& cardTypes);

private:
    void AddCard(const Ref<GovernanceHubCardModel>& card);
    void RemoveCard(const Ref<GovernanceHubCardModel>& card);
    void RefreshCardList();
    void SortCards();
    void OnSortChanged(const Ref<SelectionListModel>& model, int selectedIndex);

    void AddListOfLeadersCard();
    void AddMyGovernanceCard();
    void AddPendingOffersCard();
    void UpdatePendingOffersCard();
    void AddAssignLeadersCard();
    void AddFLECard();
    /// The alliance summary, when the local player leads the alliance.
    Ref<AllianceSummaryData> LedAllianceSummary() const;
    static bool IsSectorGov(const std::vector<Ref<GovernorshipData>>& governorships);
    static bool IsFactionLeader(const std::vector<Ref<GovernorshipData>>& governorships);

    void AddSectorListener();
    void OnSectorAdded(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    void OnSectorRemoved(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    bool ShouldAddSLECard(const Ref<RuntimeEntity>& sector) const;
    bool ShouldAddConflictCard(const Ref<RuntimeEntity>& sector) const;
    void RemoveSectorCards(const Ref<RuntimeEntity>& sector);
    void OnAllianceModified(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& alliance);
    void OnAllianceModifiedInternal(const Ref<RuntimeEntity>& alliance);
    void RemoveSLECard(const EntityId& sectorId);
    /// Builds the sector's leadership card; one on the alliance's home is the card that moves with the home.
    void AddSLECard(SectorCards& cards, const Ref<RuntimeEntity>& sector);
    template <class Card>
    void DropCard(Ref<Card>& card);

    Ref<SelectionListModel> m_filteringModes;
    Ref<ListModelCollection> m_cardList;
    bool m_cardListDirty = false;
    std::vector<Ref<GovernanceHubCardModel>> m_sortedCards;
    Map<EntityId, SectorCards> m_sectorCards;
    Ref<ListOfLeadersCardModel> m_listOfLeadersCard;
    /// Shown while the led alliance has an offer waiting; follows the alliance while the hub is open.
    Ref<PendingOffersCardModel> m_pendingOffersCard;
    bool m_bShowPendingOffers = false;
    Ref<EntityCollectionProcessor> m_sectorProcessor;
    Ref<EntityCollectionProcessor> m_allianceProcessor;
    int m_selectedSortIndex = DEFAULT_SORT_MODE;
    bool m_bInitializing = false;
    bool m_bShowSLECards = false;
    bool m_bShowConflictCards = false;
    EntityId m_allianceSLESectorId;
};

/// The governance of the local player's alliance.
class GovernanceHubDataProvider final : public GovernanceCardDataProviderBase {
protected:
    void OnInitialize() override;
};

/// The faction and sector leadership events.
class LeadershipEventsHubDataProvider final : public GovernanceCardDataProviderBase {
protected:
    void OnInitialize() override;
};

/// The sector conflicts.
class ConflictEventsHubDataProvider final : public GovernanceCardDataProviderBase {
protected:
    void OnInitialize() override;
};

}  // namespace Brask
