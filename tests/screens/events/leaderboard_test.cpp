#include "components/definitions/loot.h"
#include "components/messages/players.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/models/proxy_model.h"
#include "screens/events/leaderboard_entry_model.h"
#include "screens/events/leaderboard_fixture.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/player_leaderboard_models.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/alliance/alliance_model.h"
#include "services/game/player/local_player_service.h"
#include "support/game/service_stand_ins.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

class LeaderboardRows : public LeaderboardModels {
protected:
    // Each tuple is a member's id, faction leadership contribution and sector leadership
    // contribution, in that order. The leader is given by id alone and need not be among the
    // members.
    static Ref<AllianceDetailsData> Details(const String& leader,
                                            std::vector<std::tuple<String, float, float>> members) {
        auto details = Make<AllianceDetailsData>();
        details->LeaderId = RuntimeEntityRef(EntityId(leader));
        for (const auto& [id, fle, sle] : members) {
            auto member = Make<MemberEntryData>();
            member->Id = RuntimeEntityRef(EntityId(id));
            member->FleContribution = fle;
            member->SleContribution = sle;
            details->Members.push_back(member);
        }
        return details;
    }
    // Gives six texts: leader, other members and vassals for faction leadership, then the same
    // three for sector leadership.
    static std::vector<String> Breakdown(ModelBase& row) {
        std::vector<String> texts;
        for (const char* key : {"SoloContribution", "AllianceSoloContribution", "VassalContribution",
                                "SoloSLEContribution", "AllianceSoloSLEContribution", "VassalSLEContribution"}) {
            texts.push_back(Text(row, key));
        }
        return texts;
    }
    // Makes a row that already holds its alliance and score but is not expanded, so no details
    // have been asked for yet.
    Ref<LeaderboardEntryModel> Row(const String& alliance, double score, int rank = 1) {
        auto row = Make<LeaderboardEntryModel>("", *m_services);
        row->SetData(rank, *Entry(alliance, score));
        return row;
    }
};

TEST_F(LeaderboardRows, ExpandingSplitsTheScoreBetweenLeaderMembersAndVassals) {
    struct Case {
        const char* what;
        double score;
        Ref<AllianceDetailsData> details;
        std::vector<String> shown;
    };
    // Each figure loses its fraction first, and the vassals get what is left of the score. In the
    // first case the leader's 10.9 gives 10, the members' 2.7 and 3.9 give 2 + 3 = 5, and 100 - 10
    // - 5 leaves 85. The second three work alike: 1, 40 and 100 - 41 = 59. With no leader among
    // the members the leader's share is 0 and the members take 12 + 8 = 20. The remainder has no
    // lower limit, so 5 - 4 - 6 shows as -5.
    const Case cases[] = {
        {"members' figures truncate before they add up",
         100.9,
         Details("lead", {{"lead", 10.9f, 1.5f}, {"m1", 2.7f, 0}, {"m2", 3.9f, 40}}),
         {"10", "5", "85", "1", "40", "59"}},
        {"no member is the leader",
         30,
         Details("gone", {{"m1", 12, 4}, {"m2", 8, 3}}),
         {"0", "20", "10", "0", "7", "23"}},
        {"members above the score leave a negative vassal share",
         5,
         Details("lead", {{"lead", 4, 0}, {"m1", 6, 0}}),
         {"4", "6", "-5", "0", "0", "5"}},
    };
    for (const auto& c : cases) {
        const auto row = Row("a1", c.score);
        EXPECT_EQ(Long(*row, "Score"), int64_t(c.score)) << c.what;
        row->OnExpand();
        ASSERT_EQ(m_requests->Details.size(), 1u);
        EXPECT_TRUE(m_requests->CoalitionSLE.empty()) << "a faction leadership row asks for its details only";
        EXPECT_FALSE(Flag(*row, "IsCollapsed"));
        EXPECT_TRUE(Flag(*row, "IsLoading"));
        // Until this call the row is open but loading. The answer both ends the loading and fills
        // the breakdown.
        m_requests->Details[0].Callback(c.details);
        EXPECT_FALSE(Flag(*row, "IsLoading"));
        EXPECT_EQ(Breakdown(*row), c.shown) << c.what;
        // Cleared so that index 0 is the next case's request and the count of one holds for each
        // case.
        m_requests->Details.clear();
    }
}

// Two requests go out for one row, and both can set the vassal share. The coalition's answer gives
// it directly as 17. The details then work it out again as the score less the members' share, 50 -
// 20 = 30, and replace it.
TEST_F(LeaderboardRows, ASectorLeadershipRowAlsoAsksForItsCoalitionAndTheLaterAnswerWins) {
    const auto row = Row("a1", 50);
    row->SetSLESector("sec_aurelon");
    row->OnExpand();
    ASSERT_EQ(m_requests->Details.size(), 1u);
    ASSERT_EQ(m_requests->CoalitionSLE.size(), 1u);
    EXPECT_EQ(m_requests->CoalitionSLE[0].Asked, "a1 sec_aurelon");

    auto coalition = Make<CoalitionSLEContributionResponseData>();
    coalition->VassalContribution = 17;
    m_requests->CoalitionSLE[0].Callback(coalition);
    EXPECT_EQ(Text(*row, "VassalSLEContribution"), "17");
    m_requests->Details[0].Callback(Details("lead", {{"lead", 0, 20}}));
    EXPECT_EQ(Text(*row, "VassalSLEContribution"), "30");

    // A failure keeps the row open and its figures as they were.
    row->OnCollapse();
    // Expanding again sends both requests anew, so the ones failed below are at index 1.
    row->OnExpand();
    m_requests->Details[1].Fail();
    m_requests->CoalitionSLE[1].Fail();
    EXPECT_FALSE(Flag(*row, "IsCollapsed"));
    EXPECT_EQ(Text(*row, "VassalSLEContribution"), "30");
}

// Rows are reused when a board changes pages. The alliance id decides what happens: the same id
// keeps the open state and the figures, while another id resets the row to collapsed, loading and
// empty.
TEST_F(LeaderboardRows, AReusedRowNeverShowsThePreviousAllianceFigures) {
    const auto row = Row("a1", 40);
    row->OnExpand();
    m_requests->Details[0].Callback(Details("lead", {{"lead", 10, 0}}));
    ASSERT_EQ(Text(*row, "SoloContribution"), "10");

    // Paging on with the same row for the same alliance keeps what it showed.
    row->SetData(3, *Entry("a1", 41));
    EXPECT_FALSE(Flag(*row, "IsCollapsed"));
    EXPECT_EQ(Text(*row, "SoloContribution"), "10");

    // Leaves a second request for a1 out, so that its answer can arrive after the row has moved on
    // to a2.
    row->OnExpand();
    row->SetData(4, *Entry("a2", 12));
    EXPECT_EQ(row->Rank(), 4);
    EXPECT_EQ(row->Score(), 12);
    EXPECT_TRUE(Flag(*row, "IsCollapsed"));
    EXPECT_TRUE(Flag(*row, "IsLoading"));
    EXPECT_EQ(Breakdown(*row), std::vector<String>(6, ""));
    // The answer still out for the first alliance does not land on the second.
    m_requests->Details[1].Callback(Details("lead", {{"lead", 10, 0}}));
    EXPECT_EQ(Breakdown(*row), std::vector<String>(6, ""));
    // After the reset the row must still work: the action asks for details again, now with the new
    // alliance's id.
    EXPECT_TRUE(RaiseAction(row, "Expand"));
    EXPECT_EQ(m_requests->Details.back().Asked, "a2");
}

// An expanded row names its alliance in place and in its call-sign form.
TEST_F(LeaderboardRows, AnExpandedRowNamesItsAllianceInPlaceAndByItsCallSign) {
    AddTexts(*m_services, {{"txt_alliance_name_in_place", "[{0}]"},
                           {"txt_alliance_call_sign_and_alliance_name", "[{0}] {1}"},
                           {"txt_alliance_label", "Alliance"}});
    const auto row = Row("a1", 40);
    // The row points to its alliance through a proxy. The name is set on the model behind it,
    // which is where the row has to read it from.
    const auto alliance = row->TryGetModel<ProxyModel>("Alliance")->ReferencedModel().As<AllianceModel>();
    ASSERT_TRUE(alliance);
    alliance->SetAllianceName("Vanguard");
    // Knowing the alliance's name is not enough. The display names stay empty until the details
    // have been answered.
    EXPECT_EQ(Text(*row, "AllianceDisplayName"), "");
    row->OnExpand();
    m_requests->Details[0].Callback(Details("lead", {{"lead", 10, 0}}));
    EXPECT_EQ(Text(*row, "AllianceDisplayName"), "[Vanguard]");
    EXPECT_EQ(Text(*row, "CoalitionDisplayName"), "[Vanguard]") << "an alliance outside a coalition goes by its own";
}

class FactionLeadershipBoard : public LeaderboardModels {
protected:
    // The board is initialized before any event data exists, so the first StartEvent is what makes
    // it fetch.
    FactionLeadershipBoard() { m_board->Initialize(); }
    // Disposes the board while the services and the entity store of the base fixture still exist,
    // as this body runs before they are destroyed.
    ~FactionLeadershipBoard() override { m_board->Dispose(); }

    // The first call adds the galaxy entity. Later calls replace the leadership data on it and
    // update the store, which is how a board sees the end time change.
    void StartEvent(int64_t end) {
        auto leadership = Make<FactionLeadershipData>();
        leadership->NextEventEndTime = end;
        if (const auto galaxy = Entities()->GetEntity(EntityId("galaxy"))) {
            galaxy->AddOrOverride(leadership);
            Entities()->Update();
        } else {
            AddEntity("galaxy", "", {leadership});
        }
    }
    void Answer(size_t request, int32_t start, int32_t end, int32_t size, double own = 0) {
        auto page = PageOf<LeaderBoardAllianceViewData>(start, end, size);
        page->IndividualPlayerContribution = own;
        for (int32_t i = start; i <= end; ++i) page->Entries.push_back(Entry("a" + std::to_string(i), 100 - i));
        page->AllianceSummaries.resize(page->Entries.size());
        m_requests->FLEPages.at(request).Answer(page);
    }

    Ref<FLELeaderboardModel> m_board = Make<FLELeaderboardModel>(*m_services, "Leaderboard");
};

// The end time tells events apart. Setting 5000 twice is one event and sends nothing new, while
// 9000 is a new one and fetches again from index 10, the page being shown, rather than from 0. The
// board's size falls to 0 until that page arrives with 30.
TEST_F(FactionLeadershipBoard, FetchesTheCurrentPageAgainOnlyWhenANewEventBegins) {
    StartEvent(5000);
    ASSERT_EQ(m_requests->FLEPages.size(), 1u);
    EXPECT_TRUE(Flag(*m_board, "IsLoading"));
    Answer(0, 0, 9, 25);
    m_board->NextPage();
    Answer(1, 10, 19, 25);
    ASSERT_EQ(m_requests->FLEPages[1].Start, 10);

    StartEvent(5000);
    EXPECT_EQ(m_requests->FLEPages.size(), 2u) << "the same event fetches nothing";
    StartEvent(9000);
    ASSERT_EQ(m_requests->FLEPages.size(), 3u);
    EXPECT_EQ(m_requests->FLEPages[2].Start, 10);
    EXPECT_EQ(Long(*m_board, "LeaderboardSize"), 0);
    Answer(2, 10, 19, 30);
    EXPECT_EQ(Long(*m_board, "LeaderboardSize"), 30);
    EXPECT_EQ(Ranks(*m_board), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(m_requests->ReceivedSummaries, 30) << "each page's alliances reach the shared models";
}

// Ties go to the even neighbour: 2.5 shows as 2 and 3.5 as 4. Cutting the fraction would give 3
// for the second, and rounding up would give 3 for the first.
TEST_F(FactionLeadershipBoard, PagesWithTheServersPageSizeAndShowsItsOwnScoreRoundedHalfToEven) {
    m_board->FetchData(0);
    Answer(0, 0, 9, 25, 2.5);
    EXPECT_EQ(Long(*m_board, "Score"), 2);
    m_board->NextPage();
    // Sent while the request before it is still out. Only the later of the two is answered, so the
    // board has to get along without the first.
    m_board->NextPage();
    EXPECT_EQ(m_requests->FLEPages[1].Start, 10);
    Answer(2, 20, 24, 25, 3.5);
    EXPECT_EQ(Long(*m_board, "Score"), 4);
    EXPECT_EQ(Ranks(*m_board), (std::vector<int>{21, 22, 23, 24, 25}));
    EXPECT_FALSE(Flag(*m_board, "IsLoading"));
    // The page shown holds just five rows, 20 to 24. The step back still uses the full page size
    // of ten, so it asks from 10 and not from 15. The old rows are gone while the new page loads.
    m_board->PrevPage();
    EXPECT_EQ(m_requests->FLEPages[3].Start, 10) << "back from the short last page by a whole page";
    EXPECT_TRUE(m_board->TryGetModel<ListModelCollection>("LeaderboardEntries")->GetIndexedModels().empty());
}

TEST_F(FactionLeadershipBoard, AFailedPageStopsLoadingAndTellsOnlyTheCaller) {
    int errors = 0, fetched = 0;
    // The callbacks go with this one fetch: the failure below runs the error callback once and
    // leaves the other alone.
    m_board->FetchData(0, [&](const auto&) { ++fetched; }, [&](const auto&) { ++errors; });
    m_requests->FLEPages[0].Fail(nullptr);
    EXPECT_FALSE(Flag(*m_board, "IsLoading"));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(fetched, 0);
    m_board->NextPage();
    // NextPage was called without callbacks, so here the failure has nobody to tell and still has
    // to end the loading.
    m_requests->FLEPages[1].Fail(nullptr);
    EXPECT_FALSE(Flag(*m_board, "IsLoading"));
}

// The prize track cuts 12.9 to 12, where the board's own score is rounded. Its figure comes from
// the breakdown asked for under the local player's id, so that id is set before the fetch.
TEST_F(FactionLeadershipBoard, ThePlayersPrizeTrackShowsTheirOwnScoreCutToAWholeNumber) {
    m_player->SetLocalPlayerId(EntityId("me"));
    const auto track = Make<FLEPrizeTrackModel>(*m_services, "PrizeTrack");
    track->FetchAndUpdateLocalPlayerProgress();
    ASSERT_EQ(m_requests->Breakdowns.size(), 1u);
    EXPECT_EQ(m_requests->Breakdowns[0].Asked, "me");
    auto breakdown = Make<FactionLeadershipEntryBreakdownData>();
    breakdown->PlayerSoloScore = 12.9;
    m_requests->Breakdowns[0].Callback(breakdown);
    EXPECT_EQ(track->Contribution(), 12);
    track->Dispose();
}

// A tier whose prize depends on the player's progress shows it as the values cached for the player work it out.
TEST_F(FactionLeadershipBoard, APrizeThatDependsOnProgressIsWorkedOutWithThePlayersCachedValues) {
    // A player of the faction whose prize track the definitions give.
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    summary->Contents->Faction = "Insurgency";
    AddEntity("me", "", {summary});
    const auto player = m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
    player->SetLocalPlayerId(EntityId("me"));
    m_services->Register<IDynamicAmountService>(Make<CachedValueRewards>());
    // The faction configuration has to be loaded before the player's can be asked for below. The
    // assertions stop the test if the definitions lack what it needs.
    m_services->GetProvider<IFactionConfigProviderService>()->Initialize();
    const auto config = player->PlayerFactionConfig();
    ASSERT_TRUE(config);
    const auto tiers = config->LeadershipIndividualContributionRewards();
    ASSERT_FALSE(tiers.empty());
    const auto reward = m_database->FindData<RewardDefinitionData>(tiers.front()->Reward);
    ASSERT_TRUE(reward);
    auto rule = Make<DynamicRuleRewardsData>();
    rule->Rule = "growth";
    // Changes the definition found in the database, before the track is made. With the fixed
    // rewards gone, the dynamic rule is the one source left for the first tier's prize.
    reward->Rewards.clear();
    reward->DynamicRewards = {rule};

    const auto track = Make<FLEPrizeTrackModel>(*m_services, "PrizeTrack");
    track->FetchAndUpdateLocalPlayerProgress();
    ASSERT_EQ(m_requests->Breakdowns.size(), 1u);
    auto breakdown = Make<FactionLeadershipEntryBreakdownData>();
    breakdown->PlayerSoloScore = 10;
    // The cached value travels with the breakdown, so the prize can be worked out once that answer
    // is in. A value of 0.5 for "growth" comes out as 500.
    breakdown->PlayerCachedDynamicRules.Set("growth", 0.5f);
    m_requests->Breakdowns[0].Callback(breakdown);
    const auto first =
        track->TryGetModel<ListModelCollection>("PrizeTiers")->GetIndexedModels().front().As<ProxyModel>();
    // Tiers are listed as proxies, so the count is read from the model that the proxy refers to.
    ASSERT_TRUE(first);
    EXPECT_EQ(Long(*first->ReferencedModel(), "ShownPrizeCount"), 500);
    track->Dispose();
}

class SectorBoards : public LeaderboardModels {
protected:
    // Contributions fall by one for each index from 50.9, so the row at index 10 has 40.9. The .9
    // makes a figure that is cut (40) differ from one that is rounded (41).
    Ref<SectorLeaderboardData> SectorPage(int32_t start, int32_t end, int32_t size) {
        auto page = PageOf<SectorLeaderboardData>(start, end, size);
        for (int32_t i = start; i <= end; ++i) {
            auto entry = Make<SectorLeaderboardEntryData>();
            entry->AllianceId = RuntimeEntityRef(EntityId("a" + std::to_string(i)));
            entry->Contribution = 50.9 - i;
            page->Entries.push_back(entry);
        }
        return page;
    }
};

// Runs the same steps for the three board types. They differ in the request used for pages and in
// whether an expanded row also asks for its coalition's contribution, which just the leadership
// board's rows do.
TEST_F(SectorBoards, EachBoardAsksForItsOwnPagesAndOnlyLeadershipRowsAskForTheCoalition) {
    using Type = SectorLeaderboardModel::SectorLeaderBoardType;
    const std::pair<Type, const char*> boards[] = {
        {Type::ConflictTotal, "total"}, {Type::ConflictPhase, "phase"}, {Type::Leadership, "leadership"}};
    for (const auto& [type, name] : boards) {
        m_requests->SectorPages.clear();
        m_requests->Details.clear();
        m_requests->CoalitionSLE.clear();
        // Making the board is enough to send the request for its first page; no further call is
        // needed.
        const auto board =
            Make<SectorLeaderboardModel>(*m_services, "Board", RuntimeEntityRef(EntityId("sec_a")), type);
        ASSERT_EQ(m_requests->SectorPages.size(), 1u);
        // Refers into the vector, so it must not be used once "Next" below has added another
        // request, which may move the elements.
        const auto& asked = m_requests->SectorPages[0];
        EXPECT_EQ(asked.Board + " " + asked.Sector + " " + asked.Faction + " " + std::to_string(asked.Start),
                  String(name) + " sec_a Insurgency 0");

        // A last page of three rows, 10 to 12, on a board of 13. The board's own figures round
        // ties to even, so 7.5 shows as 8 and 6.5 as 6.
        auto page = SectorPage(10, 12, 13);
        page->IndividualPlayerContribution = 7.5;
        page->PlayerAllianceContribution = 6.5;
        asked.Answer(page);
        EXPECT_EQ(Ranks(*board), (std::vector<int>{11, 12, 13}));
        EXPECT_EQ(Long(*board, "Score"), 8);
        EXPECT_EQ(Long(*board, "AllianceContribution"), 6);
        const auto row = board->TryGetModel<ListModelCollection>("LeaderboardEntries")->Item(0);
        EXPECT_EQ(Long(*row, "Score"), 40) << "alliance rows round down";
        EXPECT_TRUE(RaiseAction(row, "Expand"));
        EXPECT_EQ(m_requests->Details.size(), 1u);
        EXPECT_EQ(m_requests->CoalitionSLE.size(), type == Type::Leadership ? 1u : 0u) << name;

        EXPECT_TRUE(RaiseAction(board, "Next"));
        // The next start is the last index plus one, 12 + 1 = 13. No row exists there, yet the
        // request is sent.
        EXPECT_EQ(m_requests->SectorPages.back().Start, 13) << "next from the last page starts at the board's size";
        EXPECT_TRUE(RaiseAction(board, "Prev"));
        // The request for 13 is still unanswered, so the step back counts from the page last
        // received: 10 less its three rows is 7.
        EXPECT_EQ(m_requests->SectorPages.back().Start, 7);
        board->Dispose();
    }
}

// A screen learns its sector from the property block. Inject therefore comes before Initialize,
// where the boards are made and send their first requests with that sector.
TEST_F(SectorBoards, TheScreensShowTheBoardsOfTheSectorTheyWereOpenedFor) {
    auto conflict = Make<SectorConflictEventLeaderboardDataProvider>();
    m_block->SetProperty("SectorEventsSector", String("sec_b"));
    conflict->Inject(*m_block);
    conflict->Initialize(*m_services);
    EXPECT_TRUE(conflict->TryGetModel<ModelBase>("SectorConflictPrizetrack"));
    EXPECT_TRUE(conflict->TryGetModel<SectorLeaderboardModel>("SectorConflictEventPhaseLeaderboard"));
    EXPECT_TRUE(conflict->TryGetModel<SectorLeaderboardModel>("SectorConflictEventTotalLeaderboard"));
    auto leadership = Make<SectorLeadershipEventLeaderboardDataProvider>();
    leadership->Inject(*m_block);
    leadership->Initialize(*m_services);
    EXPECT_TRUE(leadership->TryGetModel<SectorLeaderboardModel>("SectorLeaderboard"));
    std::vector<String> asked;
    for (const auto& page : m_requests->SectorPages) asked.push_back(page.Board + " " + page.Sector);
    // The conflict screen asks for the phase board before the total board. Tests that pick sector
    // requests by index depend on this order.
    EXPECT_EQ(asked, (std::vector<String>{"phase sec_b", "total sec_b", "leadership sec_b"}));
    conflict->Dispose();
    leadership->Dispose();
    // Answers after the screens closed change nothing that is still shown.
    for (const auto& page : m_requests->SectorPages) page.Answer(SectorPage(0, 1, 2));
}

class PlayerBoards : public LeaderboardModels {
protected:
    // The end index follows from the number of scores, so a page from 50 with two scores ends at
    // 51. The ids count from p0 on every page, whatever its start.
    Ref<LeaderboardPlayerViewData> PlayerPage(int32_t start, std::vector<double> scores, int32_t size) {
        auto page = PageOf<LeaderboardPlayerViewData>(start, start + CountOf(scores) - 1, size);
        for (size_t i = 0; i < scores.size(); ++i) page->Entries.push_back(Entry("p" + std::to_string(i), scores[i]));
        return page;
    }
    // Reads the scores as the rows hold them, after rounding, in list order.
    static std::vector<int64_t> Scores(ModelBase& board) {
        std::vector<int64_t> scores;
        for (const auto& row : board.TryGetModel<ListModelCollection>("LeaderboardEntries")->GetIndexedModels()) {
            scores.push_back(row.CastTo<PlayerEntryModel>()->Score());
        }
        return scores;
    }
};

TEST_F(PlayerBoards, UnalignedPlayersPageOnAndAFailedPageStopsLoading) {
    const auto provider = Make<UnalignedPlayersLeaderboardDataProvider>();
    provider->Initialize(*m_services);
    const auto board = provider->TryGetModel<NamedModelCollection>("UnalignedPlayersLeaderboard");
    EXPECT_TRUE(Flag(*board, "IsLoading"));
    ASSERT_EQ(m_requests->PlayerPages.size(), 1u);
    m_requests->PlayerPages[0].Answer(PlayerPage(50, {10.5, 11.5}, 60));
    EXPECT_FALSE(Flag(*board, "IsLoading"));
    EXPECT_EQ(Ranks(*board), (std::vector<int>{51, 52}));
    // Player rows round ties to even, unlike the alliance rows, which are cut: 10.5 gives 10 and
    // 11.5 gives 12.
    EXPECT_EQ(Scores(*board), (std::vector<int64_t>{10, 12}));
    const auto player =
        board->TryGetModel<ListModelCollection>("LeaderboardEntries")->Item(0)->TryGetModel<ProxyModel>("Player");
    EXPECT_TRUE(player->ReferencedModel());

    // The action goes through the provider, which passes it on to the board that the key names.
    EXPECT_TRUE(provider->HandleDataAction(UIDataKey("UnalignedPlayersLeaderboard"), "Next"));
    // The page held indexes 50 and 51, so the next one starts at 52. The rows stay in the list
    // while it loads, which lets them survive a failure.
    EXPECT_EQ(m_requests->PlayerPages[1].Start, 52);
    EXPECT_TRUE(Flag(*board, "IsLoading"));
    m_requests->PlayerPages[1].Fail(nullptr);
    EXPECT_FALSE(Flag(*board, "IsLoading"));
    EXPECT_EQ(Ranks(*board), (std::vector<int>{51, 52})) << "a failed page keeps the rows shown";
    provider->Dispose();
}

TEST_F(PlayerBoards, ASpecialProjectBoardShowsTheProjectsContributorsAndTheLocalPlayersScore) {
    const auto provider = Make<SpecialProjectLeaderboardDataProvider>();
    // Tells the screen which project to show. The id comes back below as the Board of the request.
    m_block->SetProperty("SpecialProject", String("sp_1"));
    provider->Inject(*m_block);
    provider->Initialize(*m_services);
    const auto board = provider->TryGetModel<SpecialProjectLeaderboardModel>("SpecialProjectLeaderboard");
    ASSERT_EQ(m_requests->PlayerPages.size(), 1u);
    EXPECT_EQ(m_requests->PlayerPages[0].Board, "sp_1");
    auto page = PlayerPage(0, {9, 8.5}, 10);
    page->PlayerScore = 8.5;
    m_requests->PlayerPages[0].Answer(page);
    // The local player's score follows the same rule as the rows, so 8.5 shows as 8 in both
    // places.
    EXPECT_EQ(Long(*board, "Score"), 8);
    EXPECT_EQ(Scores(*board), (std::vector<int64_t>{9, 8}));
    // The start does not go below 0, so "Prev" on the first page repeats the request for index 0.
    EXPECT_TRUE(RaiseAction(board, "Prev"));
    EXPECT_EQ(m_requests->PlayerPages[1].Start, 0) << "back from the first page asks for it again";
    EXPECT_TRUE(RaiseAction(board, "Next"));
    // That repeated request is still out. The step forward uses the page already received: 0 plus
    // its two rows.
    EXPECT_EQ(m_requests->PlayerPages[2].Start, 2);
    provider->Dispose();
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

TEST_F(SectorBoards, EveryBoardScreenLetsGoOfWhatItHeldAndLateAnswersFindItClosed) {
    // Counted before any screen is made, so that the same number after disposal shows that each
    // board has taken its own processors out of the store again.
    const size_t processors = Entities()->Processors().size();
    m_block->SetProperty("SectorEventsSector", String("sec_a"));
    m_block->SetProperty("SpecialProject", String("sp_1"));
    std::vector<Ref<BraskUIDataProviderBase>> screens{
        Make<SectorConflictEventLeaderboardDataProvider>(), Make<SectorLeadershipEventLeaderboardDataProvider>(),
        Make<SpecialProjectLeaderboardDataProvider>(), Make<UnalignedPlayersLeaderboardDataProvider>()};
    for (const auto& screen : screens) {
        screen->Inject(*m_block);
        screen->Initialize(*m_services);
    }
    const auto fle = Make<FLELeaderboardModel>(*m_services, "Leaderboard");
    fle->Initialize();
    fle->FetchData(0);
    // Index 2 is the leadership board's request, as the conflict screen, initialized first, sent
    // its phase and total requests before it. The answer gives that board rows, one of which is
    // expanded next.
    m_requests->SectorPages[2].Answer(SectorPage(0, 1, 2));
    // Leaves a details request and a coalition request out for a row, so that the closing screens
    // leave behind requests from rows as well as from boards.
    screens[1]->HandleDataAction(*UIDataKey::CreateDataKey("SectorLeaderboard.LeaderboardEntries[0]"), "Expand");
    for (const auto& screen : screens) screen->Dispose();
    fle->Dispose();
    EXPECT_EQ(Entities()->Processors().size(), processors);

    for (const auto& page : m_requests->SectorPages) page.Answer(SectorPage(0, 1, 2));
    // An empty page, with its end one below its start, so the closed player boards also meet an
    // answer without rows.
    for (const auto& page : m_requests->PlayerPages) page.Answer(PageOf<LeaderboardPlayerViewData>(0, -1, 0));
    for (const auto& page : m_requests->FLEPages) page.Fail(nullptr);
    for (const auto& details : m_requests->Details) details.Callback(Make<AllianceDetailsData>());
    for (const auto& coalition : m_requests->CoalitionSLE) coalition.Fail();
    EXPECT_EQ(m_requests->ReceivedSummaries, 0) << "no closed board takes in its page";
}

}  // namespace
}  // namespace Brask
