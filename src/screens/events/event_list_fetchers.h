#pragma once

#include "core/enum.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/i_entity_manager.h"
#include "screens/shared/tasks/event_summaries_fetcher.h"

namespace Brask {

class SectorModel;
class SectorConflictPrizeTrackModel;
class FLELeaderboardModel;

/// One sector with a running or scheduled conflict in the tasks hub: the shared sector model, how long the journey
/// from home takes, and the player's prize track in the conflict. "ViewDetails" opens the sector's conflict boards.
class SectorConflictEventCardModel final : public NamedModelCollection {
public:
    static constexpr const char* VIEW_DETAILS_ACTION = "ViewDetails";

    SectorConflictEventCardModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sector);

    /// Null once the shared models were reset.
    Ref<SectorModel> Sector() const;
    const Ref<RuntimeEntity>& SectorEntity() const { return m_sectorEntity; }
    /// From the player's home sector; 0 from the home sector itself, or when there is no home.
    int64_t GetDistanceInSeconds() const;
    Ref<RuntimeEntity> GetHomeSector() const;
    int64_t GetCurrentUniverseTime() const;

private:
    void ViewDetails();
    WeakRef<IServiceContext> m_services;
    Ref<RuntimeEntity> m_sectorEntity;
    Ref<ProxyModel> m_sectorProxy;
    Ref<SectorConflictPrizeTrackModel> m_prizeTrack;
};

/// The sectors of the galaxy whose conflict runs or is scheduled, grouped by who owns them and sortable by end time or
/// by distance.
class ConflictEventSummariesFetcher final : public EventSummariesFetcherBase, public IEntityListener {
public:
    static constexpr const char* CONFLICT_START_COUNTDOWN_TITLE = "txt_event_startin_label";
    static constexpr const char* CONFLICT_END_COUNTDOWN_TITLE = "txt_event_endin_label";
    static constexpr const char* SORT_FILTER_ENDTIME = "txt_event_startend_timer_filter_label";
    static constexpr const char* SORT_FILTER_PROXIMITY = "txt_event_proximity_filter_label";
    static constexpr const char* HOME_SECTOR_CATEGORY = "txt_conflict_category_home_sector";
    static constexpr const char* FRIENDLY_SECTOR_CATEGORY = "txt_conflict_category_owned_sector";
    /// The same text as the friendly one: the faction's name tells them apart.
    static constexpr const char* ENEMY_SECTOR_CATEGORY = "txt_conflict_category_owned_sector";
    static constexpr const char* NEUTRAL_SECTOR_CATEGORY = "txt_conflict_category_neutral_sector";
    BRASK_NESTED_ENUM(Categories, HomeSector, FriendlySectors, EnemySectors, NeutralSectors);
    BRASK_NESTED_ENUM(ConflictEvent_SortModes, EndTime, Proximity);

    void Initialize(IServiceContext& services) override;
    void Cleanup() override;
    String Title() const override { return "txt_tasksandops_conflict_list_title"; }
    bool UsesCategorySeparators() const override { return true; }
    int TotalEventsCount() const override { return CountOf(m_conflictContainerModels); }
    int ActiveEventsCount() const override;
    Ref<ModelBase> GetEvent(int index, int) override { return At(m_conflictContainerModels, index); }
    int GetEventCategory(const Ref<ModelBase>& eventModel) const override;
    String GetCategoryTitle(int category) const override;
    std::pair<int64_t, String> GetCountdown() const override;
    int FilteringModesCount() const override { return 2; }
    String GetFilteringModeLabel(int index) const override;
    void OnFilteringModeChanged(int mode) override;
    int GetVisibleEventsCount(int mode) const override;

    void WatchedEntityModified(const Ref<RuntimeEntity>& sector) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    static int EndingSoonerConflictEventComparer(const Ref<ModelBase>& left, const Ref<ModelBase>& right);
    static int ClosestConflictEventComparer(const Ref<ModelBase>& left, const Ref<ModelBase>& right);

private:
    void OnSectorAdded(const Ref<RuntimeEntity>& sector);
    void OnSectorRemoved(const Ref<RuntimeEntity>& sector);
    bool IsInConflict(const Ref<RuntimeEntity>& sector) const;
    void AddCard(const Ref<RuntimeEntity>& sector);
    void RemoveCard(const String& sectorId);
    void Sort(int (*comparer)(const Ref<ModelBase>&, const Ref<ModelBase>&));

    Map<String, Ref<SectorConflictEventCardModel>> m_conflictEventsBySector;
    std::vector<Ref<ModelBase>> m_conflictContainerModels;
    Ref<EntityCollectionProcessor> m_conflictSummaryProcessor;
    Subscriptions m_subscriptions;
};

/// The end of one sector's leadership event, for the tasks hub.
class SectorLeadershipEventSummaryModel final : public NamedModelCollection {
public:
    explicit SectorLeadershipEventSummaryModel(const Ref<RuntimeEntity>& sector);

    void Update(const Ref<RuntimeEntity>& sector);

    EntityId SectorId;

private:
    Ref<LongModel> m_endTime;
};

/// The faction leadership event and the leadership event of the player's home sector (the alliance's home, for a
/// player in an alliance).
class LeadershipEventSummariesFetcher final : public EventSummariesFetcherBase {
public:
    static constexpr int MISSING_SLE_INDEX = -1;

    void Initialize(IServiceContext& services) override;
    void Cleanup() override;
    String Title() const override { return "txt_tasksandops_leadership_list_title"; }
    bool UsesCategorySeparators() const override { return false; }
    int TotalEventsCount() const override { return CountOf(m_eventContainerModels); }
    int ActiveEventsCount() const override { return CountOf(m_eventContainerModels); }
    Ref<ModelBase> GetEvent(int index, int) override { return At(m_eventContainerModels, index); }
    int GetEventCategory(const Ref<ModelBase>&) const override { return 0; }
    String GetCategoryTitle(int) const override { return {}; }
    /// Sorts the list, soonest end first.
    std::pair<int64_t, String> GetCountdown() const override;
    int GetVisibleEventsCount(int) const override { return CountOf(m_eventContainerModels); }

private:
    bool ShouldAddSLECard(const Ref<RuntimeEntity>& sector) const;
    void OnSectorAdded(const Ref<RuntimeEntity>& sector);
    void OnSectorModified(const Ref<RuntimeEntity>& sector);
    void OnSectorRemoved(const Ref<RuntimeEntity>& sector);
    void OnAllianceModified(const Ref<RuntimeEntity>& alliance);
    void AddSLECard(const Ref<RuntimeEntity>& sector);
    void RemoveSLECard(const EntityId& sectorId);
    Ref<RuntimeEntity> GalaxyEntity() const;

    Ref<NamedModelCollection> m_factionLeadershipEventModel;
    Map<EntityId, Ref<SectorLeadershipEventSummaryModel>> m_sleEventsBySector;
    /// Sorted by `GetCountdown`.
    mutable std::vector<Ref<ModelBase>> m_eventContainerModels;
    Ref<EntityCollectionProcessor> m_sectorProcessor;
    Ref<EntityCollectionProcessor> m_allianceProcessor;
    EntityId m_allianceSLESectorId;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
