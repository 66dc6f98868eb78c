#pragma once

#include "components/forward.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class FactionModel;
class IServiceContext;
class RuntimeEntity;

/// A card of the governance and event hubs: a layout named by "TemplateType", a recommendation priority and, for
/// events, the times it is sorted by. The hub decides which cards exist; a card never adds or removes itself.
class GovernanceHubCardModel : public NamedModelCollection {
public:
    /// Lower values are recommended first.
    enum class RecommendationPriority : int32_t {
        PendingOffers = 0,
        AssignLeaders = 1,
        MyGovernance = 2,
        ListOfLeaders = 3,
        Event = 4
    };

    explicit GovernanceHubCardModel(String templateType);

    /// Universe time in milliseconds; 0 for a card without one.
    virtual int64_t GetEndTime() const { return 0; }
    virtual int64_t GetStartTime() const { return 0; }
    virtual RecommendationPriority GetRecommendationPriority() const = 0;

protected:
    IServiceContext& Services() const { return *m_services.Lock(); }
    /// Sets the three properties of the governance sectors list and opens it.
    void OpenGovernanceSectors(const String& selectedSector, const String& faction) const;

    WeakRef<IServiceContext> m_services;
};

/// One faction on the list-of-leaders card: its model, its capital sector and how many governorships it holds.
class ListOfLeadersCardFactionModel final : public NamedModelCollection {
public:
    ListOfLeadersCardFactionModel(IServiceContext& services, String name, const Ref<FactionModel>& faction,
                                  const Ref<ProxyModel>& capitalSector);

    void UpdateGovernorshipCount(int count) { m_numAssignedGovernorshipsModel->SetValue(count); }

private:
    Ref<IntModel> m_numAssignedGovernorshipsModel;
};

class ListOfLeadersCardModel final : public GovernanceHubCardModel {
public:
    explicit ListOfLeadersCardModel(IServiceContext& services);

    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::ListOfLeaders; }
    /// Recounts the governorships that each faction holds.
    void UpdateModels();
    void OnSectorModified() { UpdateModels(); }

private:
    /// The sectors that the player's own faction governs, or those that the other one does.
    void ViewSectors(bool friendly);

    Ref<ListOfLeadersCardFactionModel> m_dominionModel;
    Ref<ListOfLeadersCardFactionModel> m_commonwealthModel;
};

class MyGovernanceCardModel final : public GovernanceHubCardModel {
public:
    MyGovernanceCardModel(IServiceContext& services, const std::vector<Ref<GovernorshipData>>& governorships);

    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::MyGovernance; }
    /// The leadership buff sets of the strongest title: faction leader, then sector governor, then planet governor.
    static std::vector<String> BuffSetsOf(IServiceContext& services,
                                          const std::vector<Ref<GovernorshipData>>& governorships);

private:
    void ViewMyLeaders();

    EntityId m_governedSectorId;
};

class PendingOffersCardModel final : public GovernanceHubCardModel {
public:
    explicit PendingOffersCardModel(IServiceContext& services);

    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::PendingOffers; }
    /// The earliest expiry of all offers, whatever their status; 0 for none.
    static int64_t EarliestExpiry(const std::vector<Ref<GovernorshipPendingOfferData>>& offers);

private:
    void ViewOffers();
};

class AssignLeadersCardModel final : public GovernanceHubCardModel {
public:
    explicit AssignLeadersCardModel(IServiceContext& services);

    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::AssignLeaders; }
    /// Planets without a governor and without an offer made to a player.
    static int OpenPositions(const Ref<SectorGovernanceSummaryData>& summary);

private:
    void AssignLeaders();
};

class FactionLeadershipEventCardModel final : public GovernanceHubCardModel {
public:
    explicit FactionLeadershipEventCardModel(IServiceContext& services);

    int64_t GetEndTime() const override { return m_endTime; }
    int64_t GetStartTime() const override { return m_endTime; }
    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::Event; }

private:
    int64_t m_endTime = 0;
};

class SectorLeadershipEventCardModel final : public GovernanceHubCardModel {
public:
    SectorLeadershipEventCardModel(IServiceContext& services, const Ref<RuntimeEntity>& sector);

    int64_t GetEndTime() const override { return m_endTime; }
    int64_t GetStartTime() const override { return m_endTime; }
    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::Event; }

private:
    void OpenSectorEventsMenu();

    int64_t m_endTime = 0;
    EntityId m_sectorId;
};

class ConflictEventCardModel final : public GovernanceHubCardModel {
public:
    ConflictEventCardModel(IServiceContext& services, const Ref<RuntimeEntity>& sector);

    int64_t GetEndTime() const override;
    int64_t GetStartTime() const override;
    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::Event; }
    /// Takes the sector's conflict schedule, when it has one.
    void OnModified(const Ref<RuntimeEntity>& sector);

private:
    String SectorId() const;
    void ViewDetails();
    void GoTo();

    Ref<ProxyModel> m_sector;
    Ref<ProxyModel> m_conflict;
    Ref<ScheduledIntervalData> m_Schedule;
};

}  // namespace Brask
