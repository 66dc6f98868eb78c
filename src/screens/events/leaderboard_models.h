#pragma once

#include <optional>

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/events/pagination_data_provider_helper.h"

namespace Brask {

namespace Engine {
class HttpRequest;
}
class SectorConflictPrizeTrackModel;
class SectorModel;

namespace Leaderboards {

/// A whole number shown for a contribution: nearest, halves to even; a figure the record leaves out shows 0.
int64_t RoundedContribution(double value);
/// Fills the list with one row per entry of the page, ranked from 1 on the whole board, reusing the rows it has.
template <class Entry>
void ShowAllianceRows(IServiceContext& services, ListModelCollection& rows, int32_t start,
                      const std::vector<Ref<Entry>>& entries, const String& sleSectorId = {});

}  // namespace Leaderboards

/// The paged board of alliances in the faction leadership event, with the local player's own contribution. It follows
/// the galaxy's faction leadership record and fetches its current page again whenever a new event begins.
class FLELeaderboardModel final : public NamedModelCollection, public IEntityListener {
public:
    using FetchedCallback = std::function<void(const Ref<LeaderBoardAllianceViewData>&)>;
    using ErrorCallback = std::function<void(const Ref<Engine::HttpRequest>&)>;

    FLELeaderboardModel(IServiceContext& services, String name);

    void Initialize();
    /// A failed page clears "IsLoading" before the error callback runs, so the screen does not wait for good.
    void FetchData(int32_t pageStartIndex, FetchedCallback onFetched = {}, ErrorCallback onError = {});
    void NextPage();
    void PrevPage();

    const PaginationDataProviderHelper& Pagination() const { return *m_pagination; }

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

protected:
    void OnDispose() override;

private:
    void OnGalaxyObtained(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& galaxy);
    void OnLeaderboardDataFetched(const LeaderBoardAllianceViewData& page);

    WeakRef<IServiceContext> m_services;
    Ref<ListModelCollection> m_entriesModel;
    Ref<LongModel> m_scoreModel;
    Ref<BoolModel> m_isLoadingModel;
    Ref<LongModel> m_leaderboardSizeModel;
    Ref<EntityCollectionProcessor> m_galaxyProcessor;
    Subscriptions m_subscriptions;
    EntityId m_galaxyId;
    int64_t m_lastKnownFLEEndTime = 0;
    std::optional<PaginationDataProviderHelper> m_pagination;
};

/// One faction's paged board of alliances in a sector event: the sector's conflict as a whole or its current phase,
/// or its leadership event.
class SectorLeaderboardModel final : public NamedModelCollection {
public:
    enum class SectorLeaderBoardType { ConflictTotal = 0, ConflictPhase = 1, Leadership = 2 };

    /// Asks for the first page at once.
    SectorLeaderboardModel(IServiceContext& services, String name, RuntimeEntityRef sector, SectorLeaderBoardType type);

    void RefreshLeaderboard(int32_t pageStartIndex);
    void NextPage() { RefreshLeaderboard(m_pagination.GetNextPageStartIndex()); }
    void PrevPage() { RefreshLeaderboard(m_pagination.GetPrevPageStartIndex()); }

    SectorLeaderBoardType Type() const { return m_type; }
    const PaginationDataProviderHelper& Pagination() const { return m_pagination; }

private:
    void UpdateLeaderboardModels(const SectorLeaderboardData& page);

    WeakRef<IServiceContext> m_services;
    String m_sectorId;
    SectorLeaderBoardType m_type;
    PaginationDataProviderHelper m_pagination{*this};
    Ref<LongModel> m_scoreModel;
    Ref<LongModel> m_allianceContributionModel;
    Ref<SectorModel> m_sectorModel;
    Ref<ListModelCollection> m_entriesModel;
};

/// The conflict event screen of the sector in "SectorEventsSector": the current phase's prize track, and the phase's
/// and the whole conflict's boards.
class SectorConflictEventLeaderboardDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<SectorConflictEventLeaderboardDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String CurrentSector;

protected:
    void OnDispose() override;

private:
    Ref<SectorConflictPrizeTrackModel> m_prizeTrack;
};

/// The full board of the leadership event of the sector in "SectorEventsSector", and whether the player has an alliance
/// whose points it could show ("PlayerIsInAlliance").
class SectorLeadershipEventLeaderboardDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<SectorLeadershipEventLeaderboardDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String CurrentSector;
};

}  // namespace Brask
