/*
 * Tests the player list's data provider against a request service that stores each leaderboard
 * request with its callbacks. The constructor registers that service and selects an entity before
 * Initialize, so the provider's first request is already stored when a test body starts. A test
 * then answers or fails stored requests by hand and reads the resulting models back as text
 * through data keys. Since nothing is answered by itself, the tests can look at the state between
 * a request and its answer, and at answers that come late.
 */
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "screens/activity/activity_fixture.h"
#include "screens/activity/player_list_data_provider.h"
#include "server_api/requests/i_space_node_requests_service.h"

namespace Brask {
namespace {

/// Keeps each page request, to be answered by the test.
class SpaceNodeRequestsStandIn final : public ISpaceNodeRequestsService {
public:
    struct Request {
        String Node;
        int Start;
        AnswerCallback<LeaderBoardFleetPowerViewMapData> Answer;
        RequestCallback Fail;
    };
    void GetFleetPowerLeaderboards(const String& id, int startIndex,
                                   AnswerCallback<LeaderBoardFleetPowerViewMapData> callback,
                                   RequestCallback errorCallback) override {
        Requests.push_back({id, startIndex, std::move(callback), std::move(errorCallback)});
    }
    std::vector<Request> Requests;
};

class PlayerList : public ActivityFixture {
protected:
    PlayerList() {
        m_services->Register<ISpaceNodeRequestsService>(m_requests);
        m_services->GetProvider<IEntitySelectionService>()->SetSelectedEntity(
            AddEntity("node", "pln_castellan", {NodeIn("sec_velmora")}));
        m_provider->Initialize(*m_services);
    }
    ~PlayerList() override { m_provider->Dispose(); }

    /// A page of each faction's board: entries from `start` on, with these scores.
    static Ref<LeaderBoardFleetPowerViewMapData> Page(int start, int end, int dominion, int insurgency,
                                                      std::vector<double> insurgentScores = {}) {
        auto data = Make<LeaderBoardFleetPowerViewMapData>();
        for (const auto& [faction, size] : {std::pair{"Dominion", dominion}, std::pair{"Insurgency", insurgency}}) {
            auto view = Make<LeaderBoardFleetPowerViewData>();
            view->LeaderboardSize = size;
            view->StartIndex = start;
            view->EndIndex = end;
            // EndIndex is inclusive and may lie past the board, so it is held to size - 1.
            // Page(10, 19, 25, 12) gives the Insurgency min(19, 11) - 10 + 1 = 2 entries; a start
            // of 20 on that board gives -8, raised to 0.
            const int count = std::max(0, std::min(end, size - 1) - start + 1);
            for (int i = 0; i < count; ++i) {
                auto entry = view->Entries.emplace_back(Make<LeaderBoardEntryData>());
                entry->Id = String(fmt::format("{}_{}", faction, start + i));
                // The faction is a plain character pointer here, so it goes through a string_view
                // to compare text, not addresses.
                entry->Score = std::string_view(faction) == "Insurgency" && i < CountOf(insurgentScores)
                                   ? insurgentScores[static_cast<size_t>(i)]
                                   : 100.0 - i;
            }
            data->LeaderboardFleetPowerViews.Set(String(faction), view);
        }
        return data;
    }
    String At(std::string_view key) const {
        const auto model = m_provider->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key));
        return model ? model->AsString() : String("<none>");
    }
    String Paging() const {
        return At("SpaceNodePlayerList.IsFirst") + " " + At("SpaceNodePlayerList.IsLast") + " " +
               At("SpaceNodePlayerList.PrevPageStart") + " " + At("SpaceNodePlayerList.PrevPageEnd") + " " +
               At("SpaceNodePlayerList.NextPageStart") + " " + At("SpaceNodePlayerList.NextPageEnd");
    }
    // Answers the newest request and leaves it in the list, so that a test can answer it again
    // later.
    void Answer(const Ref<LeaderBoardFleetPowerViewMapData>& data) { m_requests->Requests.back().Answer(data); }

    Ref<SpaceNodeRequestsStandIn> m_requests = Make<SpaceNodeRequestsStandIn>();
    Ref<PlayerListDataProvider> m_provider = Make<PlayerListDataProvider>();
};

TEST_F(PlayerList, PagesFollowTheDominionBoardAndTheLongerList) {
    ASSERT_EQ(m_requests->Requests.size(), 1u);
    EXPECT_EQ(m_requests->Requests[0].Node, String("node"));
    EXPECT_EQ(m_requests->Requests[0].Start, 0);
    EXPECT_EQ(At("SpaceNodePlayerList.IsLoading"), String("True"));

    Answer(Page(0, 9, 25, 12));
    EXPECT_EQ(At("SpaceNodePlayerList.IsLoading"), String("False"));
    // Positions are counted from 1: entries 0 to 9 are players 1 to 10, so the page before would
    // run from -9 to 0 and the next from 11 to 20.
    EXPECT_EQ(Paging(), String("True False -9 0 11 20"));
    EXPECT_EQ(At("SpaceNodePlayerList.AlliedPlayerCount") + At("SpaceNodePlayerList.EnemyPlayerCount"), String("1225"))
        << "an Insurgent's own faction is the allied one";
    EXPECT_EQ(At("SpaceNodePlayerList.PlayerListRanks.Count") + At("SpaceNodePlayerList.PlayerListRanks[9].Index"),
              String("1010"));
    EXPECT_EQ(At("SpaceNodePlayerList.AlliedPlayerList[0].Rank"), String("1"));

    m_provider->NextPage();
    EXPECT_EQ(m_requests->Requests.back().Start, 10);
    EXPECT_EQ(At("SpaceNodePlayerList.AlliedPlayerList.Count"), String("0")) << "a page move empties the lists";
    Answer(Page(10, 19, 25, 12));
    m_provider->NextPage();
    EXPECT_EQ(m_requests->Requests.back().Start, 20);
    Answer(Page(20, 29, 25, 12));
    // The start of the next page runs on to 31, while its end is held at the longer board's 25.
    EXPECT_EQ(Paging(), String("False True 11 20 31 25"));
    m_provider->NextPage();
    // The last page started at 20, and 20 + 10 = 30 is past the 25 players, so the start is held
    // at 25.
    EXPECT_EQ(m_requests->Requests.back().Start, 25) << "no page starts past the longer list";
}

TEST_F(PlayerList, PagingAtTheEdgesAndBeforeAnyAnswerStaysPut) {
    m_provider->NextPage();
    EXPECT_EQ(m_requests->Requests.back().Start, 0) << "no page size yet";
    m_provider->PrevPage();
    EXPECT_EQ(m_requests->Requests.back().Start, 0);
    // Scores round to the even neighbour.
    Answer(Page(0, 1, 2, 2, {12.5, 13.5}));
    // 12.5 goes down to 12 and 13.5 up to 14. Rounding halves up would give 13 first, and dropping
    // the fraction would give 13 last, so the pair rules out both.
    EXPECT_EQ(
        At("SpaceNodePlayerList.AlliedPlayerList[0].Score") + " " + At("SpaceNodePlayerList.AlliedPlayerList[1].Score"),
        String("12 14"));
}

TEST_F(PlayerList, AFailedOrLateAnswerLeavesTheListUsable) {
    Answer(Page(0, 9, 25, 12));
    m_provider->FetchData();
    // Copied, because NextPage appends to the vector: a reference could dangle, and back() would
    // then mean the newer request.
    const auto refresh = m_requests->Requests.back();
    m_provider->NextPage();
    // The refresh's answer comes after the next page was asked for: it is not shown over it.
    refresh.Answer(Page(0, 9, 25, 12));
    EXPECT_EQ(At("SpaceNodePlayerList.AlliedPlayerList.Count"), String("0"));
    // A failed page keeps the lists, and the screen stops showing that it loads.
    m_requests->Requests.back().Fail(nullptr);
    EXPECT_EQ(At("SpaceNodePlayerList.IsLoading"), String("False"));
    // Without a Dominion board the paging follows the one there is.
    m_provider->FetchData();
    auto insurgentsOnly = Page(10, 19, 25, 12);
    insurgentsOnly->LeaderboardFleetPowerViews.Remove(String("Dominion"));
    Answer(insurgentsOnly);
    EXPECT_EQ(Paging(), String("False True 1 10 21 12")) << "only the Insurgents' 12 players are known";
    EXPECT_EQ(At("SpaceNodePlayerList.EnemyPlayerList.Count"), String("0"));

    // The screen closes with a page on its way; the answer that comes after finds it closed and changes nothing.
    m_provider->NextPage();
    // Fetched before Dispose so that it can still be looked at afterwards. NextPage has emptied
    // the list, so a count of 0 shows that the late answer's two Insurgents were not put in.
    const auto allied =
        m_provider->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("SpaceNodePlayerList.AlliedPlayerList"));
    m_provider->Dispose();
    Answer(Page(10, 19, 25, 12));
    EXPECT_EQ(allied->Count(), 0);
}

}  // namespace
}  // namespace Brask
