/*
 * Shows boards of players page by page, one for a special project and one for players outside
 * alliances. In both, RefreshLeaderboard sends the request and OnPageFetched passes the answer to
 * the paging helper and to ShowPlayerRows, which rebuilds the list. The previous and next actions
 * work out their start from the last answered page. The project board loads its first page from
 * its constructor, the other from Initialize.
 */
#include "screens/events/player_leaderboard_models.h"

#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/special_project_models.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "server_api/requests/i_special_project_service.h"

namespace Brask {
namespace {

constexpr const char* PREV_ACTION = "Prev";
constexpr const char* NEXT_ACTION = "Next";

}  // namespace

PlayerEntryModel::PlayerEntryModel(IServiceContext& services, const EntityId& playerId, int rank, int64_t score)
    : ModelBase("") {
    // The player is looked up by id through the shared model service, so the row itself stores
    // only rank and score.
    m_playerModel = AddModel(services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", playerId));
    m_rankModel = Add<IntModel>("Rank", rank);
    m_scoreModel = Add<LongModel>("Score", score);
}

// Rows are rebuilt for each page, since a PlayerEntryModel has no way to take new data once made.
void Leaderboards::ShowPlayerRows(IServiceContext& services, ListModelCollection& rows,
                                  const LeaderboardPlayerViewData& page) {
    rows.Clear();
    int position = 0;
    for (const auto& entry : page.Entries) {
        // The position advances before the null check, so a missing entry uses up its rank: with a
        // page start of 20 and the second entry null, the rows shown are ranked 21 and 23.
        const int rank = ToInt(WrappingAdd(WrappingAdd(page.StartIndex, position++), 1));
        if (!entry) continue;
        rows.Add(Make<PlayerEntryModel>(services, EntityId(entry->Id), rank, RoundedContribution(entry->Score)));
    }
}

// SpecialProjectLeaderboardModel

SpecialProjectLeaderboardModel::SpecialProjectLeaderboardModel(IServiceContext& services, String name,
                                                               const RuntimeEntityRef& project)
    : NamedModelCollection(std::move(name)), m_services(&services), m_projectId(project.EntityId().Id()) {
    HandleAction("Prev", Bind(this, &SpecialProjectLeaderboardModel::PrevPage));
    HandleAction("Next", Bind(this, &SpecialProjectLeaderboardModel::NextPage));
    m_scoreModel = Add<LongModel>("Score", 0);
    AddModel(
        Make<SpecialProjectCardModel>("Project", services, services.EntityManager()->GetEntity(project.EntityId())));
    m_entriesModel = Add<ListModelCollection>("LeaderboardEntries", true);
    // Last, because the answer fills the score and the list created above.
    RefreshLeaderboard(0);
}

// The callback keeps the model alive until the answer, so it has to check for disposal as well as
// for a null page.
void SpecialProjectLeaderboardModel::RefreshLeaderboard(int32_t pageStartIndex) {
    m_services.Lock()->GetProvider<ISpecialProjectService>()->FetchSpecialProjectLeaderboard(
        m_projectId, pageStartIndex, [self = Ref(this)](const Ref<LeaderboardPlayerViewData>& page) {
            if (page && !self->IsDisposed()) self->OnPageFetched(*page);
        });
}

void SpecialProjectLeaderboardModel::OnPageFetched(const LeaderboardPlayerViewData& page) {
    // This is what moves the board on: after entries 0 to 19 of 45 the helper holds start 0 and
    // size 20, so the next action asks for 20.
    m_pagination.UpdatePaginationModels(page.StartIndex, page.EndIndex, page.LeaderboardSize);
    m_scoreModel->SetValue(Leaderboards::RoundedContribution(page.PlayerScore));
    Leaderboards::ShowPlayerRows(*m_services.Lock(), *m_entriesModel, page);
}

// The providers

void SpecialProjectLeaderboardDataProvider::Describe(Fields<SpecialProjectLeaderboardDataProvider>& fields) {
    fields.Inject("SpecialProject", &SpecialProjectLeaderboardDataProvider::CurrentProject, Injection::Required);
}

void SpecialProjectLeaderboardDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The project board sends its first request while being made, so CurrentProject must be
    // injected before this runs.
    AddModel(Make<SpecialProjectLeaderboardModel>(services, "SpecialProjectLeaderboard",
                                                  RuntimeEntityRef(EntityId(CurrentProject))));
}

void UnalignedPlayersLeaderboardDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(PREV_ACTION, Bind(this, &UnalignedPlayersLeaderboardDataProvider::ShowPrevPage));
    HandleAction(NEXT_ACTION, Bind(this, &UnalignedPlayersLeaderboardDataProvider::ShowNextPage));
    m_boardModel = Add<NamedModelCollection>("UnalignedPlayersLeaderboard");
    // The paging models belong to the board model, not to this provider, so the helper can be made
    // only once that exists. Until then Pagination() has nothing to return.
    m_pagination.emplace(*m_boardModel);
    m_entriesModel = m_boardModel->Add<ListModelCollection>("LeaderboardEntries", true);
    // Starts as true because the first request follows at once.
    m_isLoadingModel = m_boardModel->Add<BoolModel>("IsLoading", true);
    RefreshLeaderboard(0);
}

// The old rows stay on show while the flag is set. A page clears the flag through OnPageFetched, a
// failure through the second callback.
void UnalignedPlayersLeaderboardDataProvider::RefreshLeaderboard(int32_t pageStartIndex) {
    m_isLoadingModel->SetValue(true);
    Services().GetProvider<IFactionLeadershipRequestsService>()->GetUnalignedLeaderboard(
        pageStartIndex,
        [self = Ref(this)](const Ref<LeaderboardPlayerViewData>& page) {
            if (page && !self->IsDisposed()) self->OnPageFetched(*page);
        },
        [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->m_isLoadingModel->SetValue(false); });
}

void UnalignedPlayersLeaderboardDataProvider::OnPageFetched(const LeaderboardPlayerViewData& page) {
    m_pagination->UpdatePaginationModels(page.StartIndex, page.EndIndex, page.LeaderboardSize);
    Leaderboards::ShowPlayerRows(Services(), *m_entriesModel, page);
    // Cleared after the rows are in place, so the screen does not leave its loading state with the
    // old page still listed.
    m_isLoadingModel->SetValue(false);
}

// The helper stops at 0, so on the first page this loads the same page again. A failed request
// leaves the paging as it was, and pressing again repeats the same request.
void UnalignedPlayersLeaderboardDataProvider::ShowPrevPage() {
    RefreshLeaderboard(m_pagination->GetPrevPageStartIndex());
}

void UnalignedPlayersLeaderboardDataProvider::ShowNextPage() {
    RefreshLeaderboard(m_pagination->GetNextPageStartIndex());
}

}  // namespace Brask
