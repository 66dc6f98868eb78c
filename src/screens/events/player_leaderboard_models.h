#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/events/pagination_data_provider_helper.h"

namespace Brask {

class ModelBase;

/// One row of a board of players: the player's shared model, rank and score, fixed when the row is made.
class PlayerEntryModel final : public ModelBase {
public:
    PlayerEntryModel(IServiceContext& services, const EntityId& playerId, int rank, int64_t score);

    int Rank() const { return m_rankModel->Get(); }
    int64_t Score() const { return m_scoreModel->Get(); }
    const Ref<ProxyModel>& Player() const { return m_playerModel; }

private:
    Ref<ProxyModel> m_playerModel;
    Ref<IntModel> m_rankModel;
    Ref<LongModel> m_scoreModel;
};

namespace Leaderboards {

/// Replaces the rows with those of the page, ranked from 1 on the whole board.
void ShowPlayerRows(IServiceContext& services, ListModelCollection& rows, const LeaderboardPlayerViewData& page);

}  // namespace Leaderboards

/// The paged board of the players who contributed to a special project, with the local player's own score and the
/// project's card.
class SpecialProjectLeaderboardModel final : public NamedModelCollection {
public:
    /// Asks for the first page at once.
    SpecialProjectLeaderboardModel(IServiceContext& services, String name, const RuntimeEntityRef& project);

    void RefreshLeaderboard(int32_t pageStartIndex);

    const PaginationDataProviderHelper& Pagination() const { return m_pagination; }

private:
    void PrevPage() { RefreshLeaderboard(m_pagination.GetPrevPageStartIndex()); }
    void NextPage() { RefreshLeaderboard(m_pagination.GetNextPageStartIndex()); }
    void OnPageFetched(const LeaderboardPlayerViewData& page);

    WeakRef<IServiceContext> m_services;
    String m_projectId;
    PaginationDataProviderHelper m_pagination{*this};
    Ref<LongModel> m_scoreModel;
    Ref<ListModelCollection> m_entriesModel;
};

/// The board of the special project in "SpecialProject".
class SpecialProjectLeaderboardDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<SpecialProjectLeaderboardDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String CurrentProject;
};

/// The faction leadership board of the players who belong to no alliance.
class UnalignedPlayersLeaderboardDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
    /// A failed page clears "IsLoading", so the screen does not wait for good.
    void RefreshLeaderboard(int32_t pageStartIndex);

    const PaginationDataProviderHelper& Pagination() const { return *m_pagination; }

private:
    void ShowPrevPage();
    void ShowNextPage();
    void OnPageFetched(const LeaderboardPlayerViewData& page);

    Ref<NamedModelCollection> m_boardModel;
    std::optional<PaginationDataProviderHelper> m_pagination;
    Ref<ListModelCollection> m_entriesModel;
    Ref<BoolModel> m_isLoadingModel;
};

}  // namespace Brask
