#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

class ProxyModel;
class RuntimeEntity;

/// One line of the player list: the player's rank, fleet power and model.
class PlayerListEntryModel final : public ModelBase {
public:
    PlayerListEntryModel(String modelName, IServiceContext& services);

    void SetData(int rank, const LeaderBoardEntryData& entry, const Ref<PlayerSummaryContentsData>& summary);

    int Rank() const { return m_rank->Get(); }
    int64_t Score() const { return m_score->Get(); }

private:
    WeakRef<IServiceContext> m_services;
    Ref<IntModel> m_rank;
    Ref<LongModel> m_score;
    Ref<ProxyModel> m_player;
    Ref<BoolModel> m_isLoading;
};

/// One rank number of the shared column.
class RankModel final : public ModelBase {
public:
    explicit RankModel(String name);

    void SetIndex(int index) { m_index->SetValue(index); }
    int Index() const { return m_index->Get(); }

private:
    Ref<IntModel> m_index;
};

/// The players at a space node ranked by fleet power, a page at a time: the local player's faction and the opposing
/// one side by side, with a shared column of ranks.
class PlayerListDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void FetchFirstPage();
    void FetchData();
    void NextPage();
    void PrevPage();
    void OnLeaderboardDataFetched(const Ref<LeaderBoardFleetPowerViewMapData>& data);
    void OnLeaderboardFetchError();
    void UpdatePaginationModels(const LeaderBoardFleetPowerViewMapData& data);
    void UpdatePlayerListRankModels(const LeaderBoardFleetPowerViewMapData& data);

    int StartIndex() const { return m_startIndex; }
    int PageSize() const { return m_pageSize; }
    const Ref<NamedModelCollection>& PlayerList() const { return m_list; }

protected:
    void OnDispose() override;

private:
    void OnRefresh(std::string_view, const Values&) { FetchData(); }
    void OnNextPage(std::string_view, const Values&) { NextPage(); }
    void OnPrevPage(std::string_view, const Values&) { PrevPage(); }
    void ClearLists();
    /// The view that paging follows: the "Dominion" one, or else any that the answer holds.
    static Ref<LeaderBoardFleetPowerViewData> PagingView(const LeaderBoardFleetPowerViewMapData& data);
    void FillLines(ListModelCollection& list, const Ref<LeaderBoardFleetPowerViewData>& view);

    Ref<RuntimeEntity> m_node;
    int m_startIndex = 0;
    int m_pageSize = 0;
    /// Answers of an earlier request are not applied over a later page.
    int m_requestNumber = 0;
    Ref<NamedModelCollection> m_list;
    Ref<BoolModel> m_isLoading;
    Ref<BoolModel> m_isFirst;
    Ref<BoolModel> m_isLast;
    Ref<IntModel> m_nextPageStart;
    Ref<IntModel> m_nextPageEnd;
    Ref<IntModel> m_prevPageStart;
    Ref<IntModel> m_prevPageEnd;
    Ref<ListModelCollection> m_ranks;
    Ref<IntModel> m_alliedCount;
    Ref<IntModel> m_enemyCount;
    Ref<ListModelCollection> m_allied;
    Ref<ListModelCollection> m_enemy;
    UIActionDelegate m_refresh;
    UIActionDelegate m_next;
    UIActionDelegate m_prev;
};

}  // namespace Brask
