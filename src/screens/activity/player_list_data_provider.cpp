/*
 * Shows the fleet power leaderboard of the space node that was selected at start-up, one page at a
 * time, as two faction lists beside a shared rank column. Each request carries the current start
 * index. Its answer first sets the counts and page size, then the ranks, then both lists. The two
 * page actions move the start index by the size of the last answered page, clear the lists and
 * fetch again, while a refresh repeats the request for the same start index and leaves the rows in
 * place meanwhile. An answer counts only if no later request has been sent.
 */
#include "screens/activity/player_list_data_provider.h"

#include "components/definitions/faction.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/numbers.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"
#include "server_api/requests/i_space_node_requests_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

constexpr const char* RefreshAction = "PlayerListRefresh";
constexpr const char* NextPageAction = "PlayerListNextPage";
constexpr const char* PrevPageAction = "PlayerListPrevPage";

// Unset numbers in an answer count as 0, so the paging sums never work with the unset marker.
int Or0(int32_t value) {
    return IsSet(value) ? value : 0;
}

// Null means either that the map has no such faction or that it holds an empty view for it;
// callers treat both alike.
Ref<LeaderBoardFleetPowerViewData> ViewOf(const LeaderBoardFleetPowerViewMapData& data, const String& faction) {
    const auto* view = data.LeaderboardFleetPowerViews.Find(faction);
    return view ? *view : nullptr;
}

}  // namespace

// A line starts out loading, with the empty player proxy under "Player", so the node already
// exists before SetData points it at someone.
PlayerListEntryModel::PlayerListEntryModel(String modelName, IServiceContext& services)
    : ModelBase(std::move(modelName)), m_services(&services) {
    m_rank = Add<IntModel>("Rank", 0);
    m_score = Add<LongModel>("Score", 0);
    m_player = AddModel(services.GetProvider<ISharedModelService>()->GetEmptyPlayerModelProxy("Player"));
    m_isLoading = Add<BoolModel>("IsLoading", true);
}

// The score is rounded to a whole number with ties going to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4. An unset score gives 0. The line's own proxy is passed along with the summary,
// which may be null when the answer has none for this player.
void PlayerListEntryModel::SetData(int rank, const LeaderBoardEntryData& entry,
                                   const Ref<PlayerSummaryContentsData>& summary) {
    m_rank->SetValue(rank);
    m_score->SetValue(ToLong(RoundHalfEven(IsSet(entry.Score) ? entry.Score : 0.0)));
    if (const auto services = m_services.Lock()) {
        services->GetProvider<ISharedModelService>()->GetPlayerModelProxy(EntityId::FromString(entry.Id.View()),
                                                                          summary, m_player);
    }
    m_isLoading->SetValue(false);
}

RankModel::RankModel(String name) : ModelBase(std::move(name)) {
    m_index = Add<IntModel>("Index", 0);
}

void PlayerListDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The node is read once here, so all later pages and refreshes ask about this same node.
    m_node = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    m_list = Add<NamedModelCollection>("SpaceNodePlayerList");
    m_isLoading = m_list->Add<BoolModel>("IsLoading", false);
    m_isFirst = m_list->Add<BoolModel>("IsFirst", false);
    m_isLast = m_list->Add<BoolModel>("IsLast", false);
    m_nextPageStart = m_list->Add<IntModel>("NextPageStart", 0);
    m_nextPageEnd = m_list->Add<IntModel>("NextPageEnd", 0);
    m_prevPageStart = m_list->Add<IntModel>("PrevPageStart", 0);
    m_prevPageEnd = m_list->Add<IntModel>("PrevPageEnd", 0);
    m_ranks = m_list->Add<ListModelCollection>("PlayerListRanks");
    m_alliedCount = m_list->Add<IntModel>("AlliedPlayerCount", 0);
    m_enemyCount = m_list->Add<IntModel>("EnemyPlayerCount", 0);
    m_allied = m_list->Add<ListModelCollection>("AlliedPlayerList");
    m_enemy = m_list->Add<ListModelCollection>("EnemyPlayerList");

    const auto actions = services.GetProvider<IUIActionRegistry>();
    // The delegates are kept as members because OnDispose has to hand the same ones back to remove
    // them.
    m_refresh = Bind(this, &PlayerListDataProvider::OnRefresh);
    m_next = Bind(this, &PlayerListDataProvider::OnNextPage);
    m_prev = Bind(this, &PlayerListDataProvider::OnPrevPage);
    actions->AddActionListener(RefreshAction, m_refresh);
    actions->AddActionListener(NextPageAction, m_next);
    actions->AddActionListener(PrevPageAction, m_prev);
    // Comes last because fetching clears the lists and sets the loading flag, which must exist by
    // then.
    FetchFirstPage();
}

void PlayerListDataProvider::ClearLists() {
    m_allied->Clear();
    m_enemy->Clear();
    m_ranks->Clear();
}

void PlayerListDataProvider::FetchFirstPage() {
    m_startIndex = 0;
    ClearLists();
    FetchData();
}

void PlayerListDataProvider::FetchData() {
    m_isLoading->SetValue(true);
    if (!m_node) return;
    // Both handlers capture this number and drop their answer if it is no longer the latest. If
    // page 2 is asked for and then page 3, a late answer for page 2 changes nothing. The captured
    // reference keeps the provider alive until the answer comes, hence the check for disposal too.
    const int request = ++m_requestNumber;
    const auto self = Ref(this);
    Services().GetProvider<ISpaceNodeRequestsService>()->GetFleetPowerLeaderboards(
        m_node->UniqueId().ToString(), m_startIndex,
        [self, request](const Ref<LeaderBoardFleetPowerViewMapData>& data) {
            if (self->IsDisposed() || request != self->m_requestNumber) return;
            self->OnLeaderboardDataFetched(data);
        },
        [self, request](const Ref<Engine::HttpRequest>&) {
            if (self->IsDisposed() || request != self->m_requestNumber) return;
            self->OnLeaderboardFetchError();
        });
}

void PlayerListDataProvider::NextPage() {
    // The larger of the two counts is the limit, so paging can go on through the longer list after
    // the shorter one has run out. The page size is 0 until a first answer has come, and the start
    // index then stays at 0.
    m_startIndex = std::min(std::max(m_alliedCount->Get(), m_enemyCount->Get()), m_startIndex + m_pageSize);
    ClearLists();
    FetchData();
}

void PlayerListDataProvider::PrevPage() {
    m_startIndex = std::max(0, m_startIndex - m_pageSize);
    ClearLists();
    FetchData();
}

void PlayerListDataProvider::OnLeaderboardFetchError() {
    // The lists keep what they held; the screen stops waiting, so that a refresh can be asked for.
    m_isLoading->SetValue(false);
}

// Both factions share one set of page numbers, so a single view has to supply them. Without a
// "Dominion" view the first non-null one in map order is taken; null means the answer holds no
// view at all.
Ref<LeaderBoardFleetPowerViewData> PlayerListDataProvider::PagingView(const LeaderBoardFleetPowerViewMapData& data) {
    if (auto dominion = ViewOf(data, String(Faction::Dominion))) return dominion;
    for (const auto& [faction, view] : data.LeaderboardFleetPowerViews) {
        if (view) return view;
    }
    return nullptr;
}

void PlayerListDataProvider::UpdatePaginationModels(const LeaderBoardFleetPowerViewMapData& data) {
    const auto local = Services().GetProvider<ILocalPlayerService>();
    const auto allied = ViewOf(data, local->PlayerFaction());
    const auto enemy = ViewOf(data, local->OpposingFaction());
    m_alliedCount->SetValue(allied ? Or0(allied->LeaderboardSize) : 0);
    m_enemyCount->SetValue(enemy ? Or0(enemy->LeaderboardSize) : 0);
    const auto paging = PagingView(data);
    // Without a view the counts are already 0, but the page size and page bounds keep their
    // earlier values.
    if (!paging) return;
    const int start = Or0(paging->StartIndex), end = Or0(paging->EndIndex);
    // Indexes are zero-based and the end is inclusive, while the published bounds are one-based.
    // With start 50, end 99 and 120 players in the longer list, the page size is 50, the previous
    // page reads 1 to 50 and the next 101 to 120. It is not the last page, as 100 is below 120.
    m_pageSize = end - start + 1;
    const int most = std::max(m_alliedCount->Get(), m_enemyCount->Get());
    m_isFirst->SetValue(start == 0);
    m_isLast->SetValue(end + 1 >= most);
    m_prevPageStart->SetValue(start - m_pageSize + 1);
    m_prevPageEnd->SetValue(start);
    m_nextPageStart->SetValue(end + 2);
    m_nextPageEnd->SetValue(std::min(end + m_pageSize + 1, most));
}

void PlayerListDataProvider::UpdatePlayerListRankModels(const LeaderBoardFleetPowerViewMapData& data) {
    // The column needs as many ranks as the longer of the two lists has rows on this page. With a
    // start index of 50, the third row (i = 2) gets rank 53.
    int count = 0;
    for (const char* faction : {Faction::Dominion, Faction::Commonwealth}) {
        if (const auto view = ViewOf(data, String(faction))) count = std::max(count, CountOf(view->Entries));
    }
    const auto paging = PagingView(data);
    const int start = paging ? Or0(paging->StartIndex) : 0;
    m_ranks->SetRange<RankModel>(
        count, [&](const Ref<RankModel>& rank, int i) { rank->SetIndex(start + i + 1); },
        [&](int i) {
            auto rank = Make<RankModel>(String(""));
            rank->SetIndex(start + i + 1);
            return rank;
        });
}

// Ranks come from this view's own start index, so they match the shared column as long as both
// views start at the same place. A faction without a view gets an empty list.
void PlayerListDataProvider::FillLines(ListModelCollection& list, const Ref<LeaderBoardFleetPowerViewData>& view) {
    if (!view) return list.Clear();
    const int start = Or0(view->StartIndex);
    const auto fill = [&](const Ref<PlayerListEntryModel>& line, int i) {
        const auto& entry = view->Entries[static_cast<size_t>(i)];
        if (!entry) return;
        const auto* summary = view->PlayerSummaries.Find(RuntimeEntityRef(EntityId::FromString(entry->Id.View())));
        line->SetData(start + i + 1, *entry, summary ? *summary : nullptr);
    };
    // A line made here is filled at once, while lines already in the list go through the same fill
    // and are reused.
    list.SetRange<PlayerListEntryModel>(CountOf(view->Entries), fill, [&](int i) {
        auto line = Make<PlayerListEntryModel>(String(""), Services());
        fill(line, i);
        return line;
    });
}

// A null answer is handled like a failed request. The loading flag drops only after counts, ranks
// and lists are all updated.
void PlayerListDataProvider::OnLeaderboardDataFetched(const Ref<LeaderBoardFleetPowerViewMapData>& data) {
    if (!data) return OnLeaderboardFetchError();
    UpdatePaginationModels(*data);
    UpdatePlayerListRankModels(*data);
    const auto local = Services().GetProvider<ILocalPlayerService>();
    FillLines(*m_allied, ViewOf(*data, local->PlayerFaction()));
    FillLines(*m_enemy, ViewOf(*data, local->OpposingFaction()));
    m_isLoading->SetValue(false);
}

void PlayerListDataProvider::OnDispose() {
    // The service context is held weakly and may be gone by now; the listeners are removed only
    // while it can still be reached.
    if (const auto services = m_services.Lock()) {
        const auto actions = services->GetProvider<IUIActionRegistry>();
        actions->RemoveActionListener(RefreshAction, m_refresh);
        actions->RemoveActionListener(NextPageAction, m_next);
        actions->RemoveActionListener(PrevPageAction, m_prev);
    }
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
