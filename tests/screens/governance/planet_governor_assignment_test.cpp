/*
 * Checks the screen on which a planet's governor is chosen from two sections, the coalition's
 * alliances and a paged leaderboard. Initializing the provider sends a request for each section,
 * and a test request service holds the callbacks until the test delivers a page or an error. The
 * tests then read the rows from the EligiblePlayers tree and send actions back through
 * HandleDataAction, with keys that name a row by its index. The chosen sector, planet and planet
 * template are read from m_menuInfo, so they are set before Initialize. Later tests use the base
 * fixture directly and make and dispose their own providers.
 */
#include "screens/governance/planet_governor_assignment_data_provider.h"

#include "components/messages/leaderboards.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "screens/events/leaderboard_entry_model.h"
#include "screens/governance/governance_fixture.h"
#include "server_api/requests/i_governance_requests.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// Keeps each governance request's callbacks, to answer them when the test says.
class HeldGovernanceRequests final : public IGovernanceRequests {
public:
    // Planet and incoming governor are recorded as one string, so "p1/lead_al2" is planet p1
    // offered to lead_al2.
    void AppointPlanetaryGovernor(IServiceContext&, const String&, const String& spaceNodeId,
                                  const String& incomingGovernor,
                                  AnswerCallback<AppointPlanetaryGovernorResultData> callback,
                                  RequestCallback errorCallback) override {
        Appointed.push_back(spaceNodeId + "/" + incomingGovernor);
        AppointAnswer = callback;
        AppointError = errorCallback;
    }
    // Only the latest page's callbacks are kept, so after Prev and then Next just the reply to
    // Next can be delivered. PageStarts still shows both requests.
    void GetPlanetaryGovernorCandidates(IServiceContext&, const String&, int startIndex,
                                        AnswerCallback<LeaderBoardAllianceViewData> callback,
                                        RequestCallback errorCallback) override {
        PageStarts.push_back(startIndex);
        PageAnswer = callback;
        PageError = errorCallback;
    }
    // The coalition has callbacks of its own, because its request is pending at the same time as
    // the first page and each must be answered or failed separately.
    void GetPlanetaryGovernorCandidatesFromCoalition(IServiceContext&, const String&,
                                                     AnswerCallback<LeaderBoardAllianceViewData> callback,
                                                     RequestCallback errorCallback) override {
        CoalitionAnswer = callback;
        CoalitionError = errorCallback;
    }
    // The call is dropped, so neither callback ever runs and a test that kicks a governor would
    // get no reply.
    void KickPlanetaryGovernor(IServiceContext&, const String&, AnswerCallback<KickPlanetaryGovernorResultData>,
                               RequestCallback) override {}

    std::vector<int> PageStarts;
    std::vector<String> Appointed;
    AnswerCallback<LeaderBoardAllianceViewData> PageAnswer, CoalitionAnswer;
    RequestCallback CoalitionError, PageError, AppointError;
    AnswerCallback<AppointPlanetaryGovernorResultData> AppointAnswer;
};

class PlanetGovernorAssignment : public GovernanceScreens {
protected:
    // The alliance, sector and planet are set before Initialize, which asks for the page from
    // index 0 and for the coalition's alliances. Each test of this fixture therefore starts with
    // both requests waiting.
    PlanetGovernorAssignment() {
        m_services->Register<IGovernanceRequests>(m_requests);
        m_services->Register<IErrorHandlerService>(m_errors);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<IUIActionRegistry>(m_actions);
        SetPlayerAlliance("mine");
        m_menuInfo->SelectedSector = EntityId("sec_v");
        m_menuInfo->SelectedPlanet = EntityId("p1");
        m_provider->Initialize(*m_services);
    }
    // Disposes the provider that m_provider holds at the end, so a test that replaces it must
    // dispose the earlier one itself.
    ~PlanetGovernorAssignment() override { m_provider->Dispose(); }

    /// A page of `size` alliances from `start`, the local player's own alliance among them.
    static Ref<LeaderBoardAllianceViewData> Page(int start, int count, int size) {
        auto page = Make<LeaderBoardAllianceViewData>();
        page->StartIndex = start;
        // EndIndex is inclusive: Page(10, 5, 25) covers entries 10 to 14 of a board of 25. Page(0,
        // 0, 0) gives an EndIndex of -1, which stands for an empty board.
        page->EndIndex = start + count - 1;
        page->LeaderboardSize = size;
        for (int i = 0; i < count; ++i) {
            // The id carries the index in the whole board, not in the page, so the first entry of
            // Page(10, 5, 25) is al10. An entry and its summary share this id.
            const String id = Format("al{0}", start + i);
            auto entry = Make<LeaderBoardEntryData>();
            entry->Id = id;
            entry->Score = 100 - i;
            page->Entries.push_back(entry);
            auto summary = Make<AllianceSummaryData>();
            summary->Id = RuntimeEntityRef(EntityId(id));
            // The second entry of a page is led by "me", which marks it as the player's own
            // alliance. Its id stays al plus the index, as in al11, and is not "mine".
            summary->LeaderId = RuntimeEntityRef(EntityId(i == 1 ? String("me") : "lead_" + id));
            // The third entry holds a sector and the fourth only a planet, the two holdings that
            // CanOfferGovernorship has to tell apart.
            if (i == 2) summary->Governorships = {Governs(GovernorshipTypeEnum::Sector, "sec_q")};
            if (i == 3) summary->Governorships = {Governs(GovernorshipTypeEnum::SpaceNode, "p9")};
            page->AllianceSummaries.push_back(summary);
        }
        return page;
    }
    // Returns the rows as they are at the time of the call, so call it again after a reply. The
    // coalition is the root's child 0 and the leaderboard child 1; a name other than "Coalition"
    // gives the leaderboard.
    std::vector<Ref<ModelBase>> Rows(const String& section) {
        const auto root = m_provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->GetRoot();
        std::vector<Ref<ModelBase>> rows;
        for (const auto& node : root->GetChild(section == "Coalition" ? 0 : 1)->Children())
            rows.push_back(node->Model());
        return rows;
    }

    Ref<HeldGovernanceRequests> m_requests = Make<HeldGovernanceRequests>();
    Ref<CountedErrors> m_errors = Make<CountedErrors>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<PlanetGovernorAssignmentDataProvider> m_provider = Make<PlanetGovernorAssignmentDataProvider>();
};

TEST_F(PlanetGovernorAssignment, CandidatesLeaveOutThePlayersOwnAllianceAndRankFromTheBoardsStart) {
    ASSERT_EQ(m_requests->PageStarts, (std::vector<int>{0}));
    // Entries al10 to al14 arrive and al11 is the player's own, which leaves al10, al12, al13 and
    // al14. A rank is the index in the board plus one, so al12 ranks 13 although it is the second
    // row.
    m_requests->PageAnswer(Page(10, 5, 25));
    EXPECT_TRUE(Rows("Leaderboard").empty());  // Both sections wait for the coalition.
    m_requests->CoalitionAnswer(Page(0, 0, 0));
    const auto rows = Rows("Leaderboard");
    ASSERT_EQ(rows.size(), 5u);  // Four candidates and the paging row.
    const auto first = rows[0].CastTo<LeaderboardEntryModel>();
    EXPECT_EQ(first->Rank(), 11);
    EXPECT_EQ(rows[1].CastTo<LeaderboardEntryModel>()->Rank(), 13);  // The player's own alliance was 12th.
    EXPECT_FALSE(Flag(*rows[1], "CanOfferGovernorship"));            // It holds a sector.
    EXPECT_TRUE(Flag(*rows[2], "CanOfferGovernorship"));             // Planets only.
    EXPECT_EQ(Text(*rows[4], "TemplateType"), "Paging");
    const auto leaderboard = m_provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->GetRoot()->GetChild(1);
    // The board has 25 alliances and the player's own is not counted, which gives 24. That
    // subtraction must not be made for an empty board, as the coalition's count shows.
    EXPECT_EQ(Int(*leaderboard->Model(), "Count"), 24);
    const auto coalition = m_provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->GetRoot()->GetChild(0);
    EXPECT_EQ(Int(*coalition->Model(), "Count"), 0) << "an empty board counts none, not -1";

    // Both steps start from the page shown, 10 to 14, because the reply to Prev has not arrived
    // yet. Prev asks for 5 and Next for 15; counted from the page Prev asked for, Next would give
    // 10.
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[1]"), "Prev");
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[1]"), "Next");
    EXPECT_EQ(m_requests->PageStarts, (std::vector<int>{0, 5, 15}));
    // The page asked for takes the leaderboard's rows; the coalition's stay.
    m_requests->PageAnswer(Page(15, 3, 25));
    // Entries al15 to al17 arrive and al16 is the player's own, so ranks 16 and 18 remain.
    const auto next = Rows("Leaderboard");
    ASSERT_EQ(next.size(), 3u);  // Two candidates and the paging row.
    EXPECT_EQ(next[0].CastTo<LeaderboardEntryModel>()->Rank(), 16);
    EXPECT_EQ(next[1].CastTo<LeaderboardEntryModel>()->Rank(), 18);
    EXPECT_EQ(Text(*next[2], "TemplateType"), "Paging");
    EXPECT_TRUE(Rows("Coalition").empty());
}

// The coalition's section lists its alliances but the player's own, each offered a governorship by what it holds, and
// has no paging row.
TEST_F(PlanetGovernorAssignment, TheCoalitionSectionListsItsAlliancesButThePlayersOwn) {
    // The section is titled with the name of the player's alliance.
    auto mine = Make<AllianceSummaryData>();
    mine->Id = RuntimeEntityRef(EntityId("mine"));
    mine->DisplayName = "Star Wardens";
    // Puts the summary into the shared alliance models, from where the section's title gets the
    // name. The proxy is kept for the whole test and disposed at its end.
    const auto held = m_shared->GetAllianceModelProxy("Held", mine);
    // The fixture's provider was initialized before the name was there, so a new one is made. Its
    // Initialize sends both requests again and replaces the held callbacks, so the answers below
    // reach the new provider.
    m_provider->Dispose();
    m_provider = Make<PlanetGovernorAssignmentDataProvider>();
    m_provider->Initialize(*m_services);
    m_requests->PageAnswer(Page(0, 0, 0));
    m_requests->CoalitionAnswer(Page(0, 3, 3));
    const auto rows = Rows("Coalition");
    // Of al0, al1 and al2 the second is the player's own, which leaves two rows. A paging row
    // would make it three.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].CastTo<LeaderboardEntryModel>()->Rank(), 1);
    EXPECT_TRUE(Flag(*rows[0], "CanOfferGovernorship"));
    EXPECT_EQ(rows[1].CastTo<LeaderboardEntryModel>()->Rank(), 3) << "the player's own alliance was second";
    EXPECT_FALSE(Flag(*rows[1], "CanOfferGovernorship")) << "it holds a sector";
    const auto section = m_provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->GetRoot()->GetChild(0);
    EXPECT_EQ(Text(*section->Model(), "Title"), "Star Wardens");
    EXPECT_EQ(Text(*section->Model(), "Name"), "txt_btn_governancelandingpage_coalition");
    held->Dispose();
}

TEST_F(PlanetGovernorAssignment, AFailedCoalitionRequestFillsNeitherSectionAndReportsOnce) {
    // The page itself arrives intact, yet its rows must not show, because the leaderboard is
    // filled only once the coalition has answered. The failure carries no details and must still
    // be reported.
    m_requests->PageAnswer(Page(0, 5, 5));
    m_requests->CoalitionError(nullptr);
    EXPECT_TRUE(Rows("Coalition").empty());
    EXPECT_TRUE(Rows("Leaderboard").empty());
    EXPECT_EQ(m_errors->Errors.size(), 1u);
}

// A page or an offer that fails is reported with what failed, and the offer can be made again; a section folds and
// unfolds.
TEST_F(PlanetGovernorAssignment, AFailedPageOrOfferIsReportedAndTheOfferCanBeMadeAgain) {
    m_requests->PageAnswer(Page(0, 5, 5));
    m_requests->CoalitionAnswer(Page(0, 0, 0));
    // Keys count the tree's rows from the top. With the coalition empty, its section is 0, the
    // leaderboard's section is 1 and the candidates start at 2.
    const UIDataKey section = *UIDataKey::CreateDataKey("EligiblePlayers[0]");
    m_provider->HandleDataAction(section, "Collapse");
    const auto coalition = m_provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->GetRoot()->GetChild(0);
    // Folding shows in two places, the IsCollapsed flag on the section's model and the expansion
    // of its tree node, and the two must change together.
    EXPECT_TRUE(Flag(*coalition->Model(), "IsCollapsed"));
    EXPECT_FALSE(coalition->IsExpanded());
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[0]"), "Expand");
    EXPECT_FALSE(Flag(*coalition->Model(), "IsCollapsed"));
    const auto board = m_provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->GetRoot()->GetChild(1);
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[1]"), "Collapse");
    EXPECT_TRUE(Flag(*board->Model(), "IsCollapsed"));
    EXPECT_FALSE(board->IsExpanded()) << "the leaderboard's section folds on its own";
    EXPECT_TRUE(coalition->IsExpanded());
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[1]"), "Expand");
    EXPECT_TRUE(board->IsExpanded());

    // The failed page must leave al0, al2, al3, al4 and the paging row as they were, five rows in
    // all.
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[1]"), "Next");
    m_requests->PageError(nullptr);
    ASSERT_EQ(m_errors->Errors.size(), 1u);
    EXPECT_EQ(m_errors->Errors[0]->Description, "Error retrieving planetary governor candidates.");
    EXPECT_EQ(Rows("Leaderboard").size(), 5u) << "the page shown stays";

    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[3]"), "AssignPlanetaryGovernor");
    // The action is set to Spinning by hand, so that Valid afterwards shows that the error
    // callback released it.
    m_actions->SetActionContext("AssignPlanetaryGovernor", ActionContextValue::Spinning);
    m_requests->AppointError(nullptr);
    ASSERT_EQ(m_errors->Errors.size(), 2u);
    EXPECT_EQ(m_errors->Errors[1]->Description, "Error assigning planetary governship.");
    EXPECT_EQ(m_actions->GetActionContext("AssignPlanetaryGovernor")->Context(), ActionContextValue::Valid);
}

TEST_F(PlanetGovernorAssignment, AnOfferGoesToTheAlliancesLeaderAndEveryRefusalReEnablesIt) {
    m_requests->PageAnswer(Page(0, 5, 5));
    m_requests->CoalitionAnswer(Page(0, 0, 0));
    // Rows 0 and 1 are the sections and row 2 is al0. Row 3 is al2, because al1 is the player's
    // own and left out. The request names that alliance's leader and the planet from
    // SelectedPlanet.
    m_provider->HandleDataAction(*UIDataKey::CreateDataKey("EligiblePlayers[3]"), "AssignPlanetaryGovernor");
    ASSERT_EQ(m_requests->Appointed, (std::vector<String>{"p1/lead_al2"}));

    struct Case {
        int Outcome;
        const char* Message;
    };
    // Outcomes 1 to 4 each have their own message, while 9 has none and falls back to the general
    // one. The same held callback takes all these refusals and then the success, without a new
    // offer in between.
    for (const auto& [outcome, message] :
         {Case{1, "txt_err_appoint_invalid_target"}, Case{2, "txt_err_appoint_not_sector_governor"},
          Case{3, "txt_err_appoint_existing_offer"}, Case{4, "txt_err_appoint_existing_incumbent"},
          Case{9, "txt_err_appoint_general"}}) {
        m_actions->SetActionContext("AssignPlanetaryGovernor", ActionContextValue::Spinning);
        auto result = Make<AppointPlanetaryGovernorResultData>();
        result->AppointOutcome = static_cast<AppointPlanetaryGovernorResultData::AppointOutcomeEnum>(outcome);
        m_requests->AppointAnswer(result);
        ASSERT_EQ(m_popups->Open.Count(), 1) << message;
        // The popup holds translated text, so the expected message goes through the same
        // localization service.
        EXPECT_EQ(m_popups->Front().Message.Text, m_services->GetProvider<ILocalizationService>()->Translate(message));
        EXPECT_EQ(m_actions->GetActionContext("AssignPlanetaryGovernor")->Context(), ActionContextValue::Valid);
        m_popups->Reset();
    }
    // A result left at its default outcome counts as success. Navigation is not cleared in this
    // test, so the exact list also shows that no refusal moved the player on.
    auto success = Make<AppointPlanetaryGovernorResultData>();
    m_requests->AppointAnswer(success);
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"global_menu_advance"}));
    // The property holds the alliance's id, although the request carried its leader's.
    EXPECT_EQ(m_properties->GetProperty("SelectedAlliance")->AsString(), "al2");
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

// No alliance is set and no request is answered here, so both sections have to exist from
// Initialize on, before there are rows to fill them.
TEST_F(GovernanceScreens, APlayerWithoutAnAllianceStillSeesBothSections) {
    m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    m_services->Register<IGovernanceRequests>(Make<HeldGovernanceRequests>());
    m_menuInfo->SelectedPlanetTemplate = m_database->TryGetDefinition("pln_castellan");
    auto provider = Make<PlanetGovernorAssignmentDataProvider>();
    provider->Initialize(*m_services);
    EXPECT_EQ(provider->TryGetModel<TreeModelCollection>("EligiblePlayers")->Count(), 2);
    EXPECT_FALSE(
        Text(*provider->TryGetModel<ModelBase>("GovernorshipAssignment"), "SelectedSpaceNode").IsNullOrEmpty());
    // The base fixture does not hold this provider, so the test disposes it itself.
    provider->Dispose();
}

// The screen is titled by the planet chosen on the governance list and holds that planet's display data; without a
// planet chosen both stay empty.
TEST_F(GovernanceScreens, TheAssignmentIsTitledByThePlanetChosenAndHoldsItsDisplayData) {
    m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    for (const String planet : {"pln_castellan", ""}) {
        // Each round gets its own request service and provider, because the planet's template has
        // to be in m_menuInfo before Initialize.
        const auto requests = m_services->Register<IGovernanceRequests>(Make<HeldGovernanceRequests>());
        m_menuInfo->SelectedPlanetTemplate = planet.IsNullOrEmpty() ? nullptr : m_database->TryGetDefinition(planet);
        auto provider = Make<PlanetGovernorAssignmentDataProvider>();
        provider->Initialize(*m_services);
        const auto assignment = provider->TryGetModel<ModelBase>("GovernorshipAssignment");
        // The fixture has no texts, so a name reads as its text id.
        const String name = planet.IsNullOrEmpty() ? String("") : "txt_" + planet + "_name";
        // For pln_castellan both names read "txt_pln_castellan_name". The title and the display
        // data are separate models, so each is checked.
        EXPECT_EQ(Text(*assignment, "SelectedSpaceNode"), name) << planet;
        EXPECT_EQ(Text(*Child(*assignment, "CapitalDisplayData"), "Name"), name) << planet;
        provider->Dispose();
        // The held callback came from the provider just disposed, so it is dropped here and not
        // kept for a later call.
        requests->PageAnswer = nullptr;
    }
}

}  // namespace
}  // namespace Brask
