/*
 * Drives the game's leaderboard screens against the test's own dev server and compares what the
 * server holds, what the client's models say and what the canvas draws. A test seeds players,
 * alliances, scores or a conflict on the server, enters the game as a new Insurgency player, and
 * then opens a board to page through it, expand a row or follow a link. Server state is read and
 * changed inside m_server.Invoke, while the client is moved by taps, navigation requests and
 * actions. The client needs frames to catch up, so steps wait with Await before they read. Each
 * test ends by requiring an error log with nothing in it.
 */
#include <algorithm>
#include <set>

#include "components/messages/alliance_requests.h"
#include "components/messages/conflicts.h"
#include "components/messages/event_mail.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/event_orders.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "screens/events/event_list_fetchers.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/player_leaderboard_models.h"
#include "screens/tasks/tasks_and_operations_data_provider.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "support/game/game_scenario.h"
#include "support/raise_action.h"
#include "ui/binding/models/image_models.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

/// The event leaderboards that the dev server pages, as a player of a crowded side sees them.
class LeaderboardScenario : public GameScenario {
protected:
    // Fills the galaxy first and starts the client after, so the pilots are in place before Wren
    // is made. She becomes the twenty-fifth player without an alliance, which is the total that
    // the paging test's page ranges rest on.
    void EnterGame() {
        // Twenty-four pilots of the Insurgency in no alliance are already in the galaxy.
        m_server.Invoke([&] {
            // Changing this count changes the pages that the first test expects: 24 pilots and
            // Wren make 25 rows, shown as 10, 10 and 5.
            for (int i = 0; i < 24; ++i) {
                // The ids run from pilot_00 to pilot_23, padded to two digits. The battle test
                // names pilot_00 directly, so the format of the id matters beyond this loop.
                m_server.Game().Live().AddPlayer(fmt::format("pilot_{:02}", i), "Insurgency",
                                                 fmt::format("Pilot {:02}", i), Avatar(i));
            }
        });
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        // The side must be the pilots' own, since the test's requests and expected rows are all
        // for the Insurgency's boards.
        CreatePlayerInCode("Wren", "Insurgency");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    }
    /// Opens the faction leadership screen from the player's profile, as a player does.
    void OpenFactionLeadership() {
        // A dialogue may be open once the base is reached. It is closed first, because the way to
        // the screen starts at a HUD button and the global graph has to be in "Closed" before that
        // button is tapped.
        const auto navigation = Services().GetProvider<INavigationService>();
        if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
        Tap("Hud/TopBar/btn_PlayerActions");
        // The profile card needs time to open, so the button is awaited until a tap can reach it.
        ASSERT_TRUE(AwaitTappable("PlayerProfileMenu/Card/ChangeButtons/FactionLeadershipButton")) << Log();
        Tap("PlayerProfileMenu/Card/ChangeButtons/FactionLeadershipButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Faction Leadership"); })) << StateOf("global") << Log();
    }
    /// The portrait that the pilot chose, one of the side's four; the first chose none.
    static std::string Avatar(int pilot) {
        return pilot == 0 ? std::string() : fmt::format("avatar_insurgent_{}", pilot % 4 + 1);
    }
    // The provider is looked up anew on each call, so no test holds on to one from before the
    // screen was opened. Loaded() allows for it being null; the other readers expect it to be
    // there.
    static Ref<UnalignedPlayersLeaderboardDataProvider> Board() {
        return Services()
            .GetProvider<IUIDataProvidingService>()
            ->GetDataProvider<UnalignedPlayersLeaderboardDataProvider>();
    }
    // Reads the ranks from the client's model and not from the drawn rows, so rows scrolled out of
    // view count too. Conditions call it after Loaded() in the same expression, which keeps it
    // from reading a board that is missing or still loading.
    static std::vector<int> Ranks() {
        std::vector<int> ranks;
        const auto board = Board()->TryGetModel<NamedModelCollection>("UnalignedPlayersLeaderboard");
        for (const auto& row : board->TryGetModel<ListModelCollection>("LeaderboardEntries")->GetIndexedModels()) {
            ranks.push_back(row->TryGetModel<IntModel>("Rank")->Get());
        }
        return ranks;
    }
    // False both before the provider exists and while a page is on its way, so a wait can use it
    // from the moment the screen is asked for.
    static bool Loaded() {
        const auto board = Board();
        return board && !board->TryGetModel<NamedModelCollection>("UnalignedPlayersLeaderboard")
                             ->TryGetModel<BoolModel>("IsLoading")
                             ->AsBool();
    }
    // Both ends are included: From(21, 25) gives 21, 22, 23, 24, 25. A first rank above the last
    // gives an empty list.
    static std::vector<int> From(int first, int last) {
        std::vector<int> ranks;
        for (int rank = first; rank <= last; ++rank) ranks.push_back(rank);
        return ranks;
    }
};

TEST_F(LeaderboardScenario, TheUnalignedPlayersBoardPagesForwardAndBackWithTheFullPageSize) {
    EnterGame();
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    // While the first page is on the way, the board says it is loading, not that nobody has scored.
    m_server.InjectFault("GET", "/factionLeadership/leaderboard/unaligned/", {.InjectedFault = DevServer::Fault::Stall},
                         1);
    // This first opening meets the stalled request and so stays in the loading state. The screen
    // is then closed and opened a second time, which is expected to load as usual.
    navigation->HandleNavigationRequest(String("open_unaligned_leaderboard"));
    constexpr const char* Empty = "UnalignedPlayersLeaderboardMenu/Body/Board/Rows/Empty";
    // Gives "(none)" when the note is absent or hidden, so a wait can go on polling and a failure
    // message shows which of the two cases it met: no note, or a note with the wrong text.
    const auto note = [&] {
        const auto shown = Engine::SceneObject::Find(Empty);
        return shown && shown->ActiveInHierarchy() ? shown->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(none)");
    };
    ASSERT_TRUE(Await([&] { return IsIn("global", "Unaligned Leaderboard") && note() == "Loading…"; }))
        << note() << "; " << Log();
    // Twenty more frames show that the loading text stays, and is not just a first frame that soon
    // turns into the text for an empty board.
    Step(20);
    EXPECT_EQ(note(), "Loading…");
    navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation->HandleNavigationRequest(String("open_unaligned_leaderboard"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Unaligned Leaderboard") && Loaded(); })) << Log();
    EXPECT_EQ(Ranks(), From(1, 10));
    ASSERT_TRUE(AwaitWidget("UnalignedPlayersLeaderboardMenu/Body/Board/Paging/Next/NextButton")) << Log();
    // Each row shows the portrait that its player chose.
    const auto portraits = [] {
        // Collects the images of the rows that are switched on; inactive children of the list are
        // passed over, as they show nothing to the player.
        std::vector<std::string> shown;
        for (const auto& row : UiDriver::Find("UnalignedPlayersLeaderboardMenu/Body/Board/Rows/RowList")->Children()) {
            if (row->ActiveSelf()) shown.push_back(ShownImage(row->FindChild("Top/Portrait")).Str());
        }
        return shown;
    };
    // The same images as the model names them. Set against the drawn portraits, they show whether
    // a row draws the picture of the player it stands for.
    const auto named = [] {
        std::vector<std::string> images;
        const auto board = Board()->TryGetModel<NamedModelCollection>("UnalignedPlayersLeaderboard");
        for (const auto& row : board->TryGetModel<ListModelCollection>("LeaderboardEntries")->GetIndexedModels()) {
            const auto avatar = row->TryGetModel<ModelBase>("Player")->TryGetModel<ModelBase>("Avatar");
            const auto image = avatar->TryGetModel<UIDisplayDataImageModel>("Image");
            images.push_back(image->GetImageName(UIImageType::Default).Str());
        }
        return images;
    };
    // The list draws the rows that are in view or near it, in the order of the board.
    const auto drawn = [&] {
        // The model holds a whole page while the list may draw only part of it, so the model's
        // images are cut to the number of drawn rows: with 7 rows drawn, the first 7 of 10 are
        // compared. The minimum keeps the resize from adding empty names when more rows are drawn
        // than the model has, in which case the lists differ in length and the check fails. Asking
        // for five rows stops an empty list from matching an empty list.
        const auto shown = portraits();
        auto images = named();
        images.resize(std::min(images.size(), shown.size()));
        return shown.size() >= 5 && shown == images;
    };
    EXPECT_TRUE(Await(drawn)) << testing::PrintToString(portraits()) << " against " << testing::PrintToString(named());
    const auto shown = portraits();
    // Matching the model is not enough by itself, as both could be blank or all alike. So no row
    // may lack an image, and at least two different images must be seen.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "(none)"), 0) << testing::PrintToString(shown);
    EXPECT_GT(std::set<std::string>(shown.begin(), shown.end()).size(), 1u) << "each player's own";
    // The first row belongs to pilot 0, whose portrait name was left empty.
    EXPECT_EQ(shown.front(), "icon_faction_none") << "the stand-in for a player who chose no portrait";
    Step(20);
    SaveScreenshot("unaligned_leaderboard_first_page");

    // 25 players: two full pages and a short one, then back by whole pages.
    const std::vector<std::vector<int>> pages{From(11, 20), From(21, 25)};
    // The rows are compared only once loading is over, and Await repeats both checks, so the page
    // that was shown before the tap cannot pass for the new one.
    for (const auto& expected : pages) {
        Tap("UnalignedPlayersLeaderboardMenu/Body/Board/Paging/Next/NextButton");
        ASSERT_TRUE(Await([&] { return Loaded() && Ranks() == expected; }))
            << Ranks().size() << " rows from " << (Ranks().empty() ? 0 : Ranks()[0]) << "; " << Log();
    }
    // The size must stay at 10 although the last page brought only 5 rows. Were it taken from the
    // rows received, stepping back from rank 21 would land on 16 instead of 11, and the way back
    // below would fail.
    EXPECT_EQ(Board()->Pagination().GetPageSize(), 10);
    EXPECT_FALSE(CanSee("UnalignedPlayersLeaderboardMenu/Body/Board/Paging/Next/NextButton")) << "the last page";
    Step(20);
    SaveScreenshot("unaligned_leaderboard_last_page");
    for (const auto& expected : {From(11, 20), From(1, 10)}) {
        Tap("UnalignedPlayersLeaderboardMenu/Body/Board/Paging/Prev/PrevButton");
        ASSERT_TRUE(Await([&] { return Loaded() && Ranks() == expected; })) << Log();
    }
    navigation->HandleNavigationRequest(String("global_menu_close"));
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Scores are all zero here, so this test is about paging, the sides' sector counts and the opening
// of a row. The pilots that EnterGame adds have no alliance and so do not lengthen the board: it
// has 24 rows, not 48.
TEST_F(LeaderboardScenario, TheFactionLeadershipBoardPagesThroughTheSidesAlliancesAndOpensOne) {
    // Each of the pilots leads an alliance of the side: 24 alliances, two full pages and a short one.
    m_server.Invoke([&] {
        // Each leader is made just before the alliance, because the alliance is created in that
        // player's name. The padded numbers give A000 to A023, which later lets a page be known by
        // the name in its first row.
        for (int i = 0; i < 24; ++i) {
            m_server.Game().Live().AddPlayer(fmt::format("leader_{:02}", i), "Insurgency",
                                             fmt::format("Leader {:02}", i), "");
            CreateAllianceRequestData request;
            request.DisplayName = fmt::format("A{:03}", i);
            request.Description = "One of the side's";
            // Each creation is checked on the spot; an alliance that was refused would otherwise
            // show up much later, as a last page that is one row short.
            ASSERT_EQ(
                m_server.Game().AlliancesOf(fmt::format("leader_{:02}", i)).Create(request)->AllianceCreationOutcome,
                AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        }
    });
    EnterGame();
    // A failed ASSERT inside the helper returns from the helper alone. This macro ends the test as
    // well, so it does not go on with a screen that never opened.
    ASSERT_NO_FATAL_FAILURE(OpenFactionLeadership());

    // Inside this test the name stands for a widget path and hides the fixture's Board() method,
    // which serves the other leaderboard. It ends in a slash so that parts can be appended
    // directly.
    constexpr const char* Board = "FactionLeadershipMenu/Card/TabGroup/Pages/Standing/Board/Board/";
    const auto board = [] {
        const auto leadership = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<NamedModelCollection>(
            *UIDataKey::CreateDataKey("FactionLeadershipEvent.Leaderboard"));
        return leadership;
    };
    // An empty list stands for "not ready", whether the model is missing or still loading. No
    // expected page is empty, so the waits below cannot succeed on it.
    const auto ranks = [&] {
        std::vector<int> shown;
        const auto leaderboard = board();
        if (!leaderboard || leaderboard->TryGetModel<BoolModel>("IsLoading")->AsBool()) return shown;
        for (const auto& row : leaderboard->TryGetModel<ListModelCollection>("LeaderboardEntries")->GetIndexedModels())
            shown.push_back(row->TryGetModel<IntModel>("Rank")->Get());
        return shown;
    };
    ASSERT_TRUE(Await([&] { return ranks() == From(1, 10); })) << Log();
    ASSERT_TRUE(AwaitTappable(std::string(Board) + "Paging/Next/NextButton")) << Log();
    EXPECT_FALSE(CanSee(std::string(Board) + "Paging/Prev/PrevButton")) << "the first page";
    // Each side by its name counts the sectors it holds.
    const auto held = [](const char* faction) {
        // Counts from the sector summaries that the client itself has received, the data it also
        // has at hand for its labels. A sector without an owner adds nothing. The count is
        // returned as text, ready to be joined to the label's wording.
        int count = 0;
        for (const auto& sector : Services().EntityManager()->GetEntitiesWithData<SectorSummaryData>()) {
            const auto owner = sector->Current<FactionData>();
            count += owner && owner->Faction == faction ? 1 : 0;
        }
        return std::to_string(count);
    };
    const auto side = [](const char* path) {
        return UiDriver::Find<Engine::CanvasText>(
                   std::string("FactionLeadershipMenu/Card/TabGroup/Pages/Standing/Sides/") + path)
            ->Text()
            .Str();
    };
    EXPECT_EQ(side("Dominion/Side"), "The Dominion");
    // The widgets call this side Commonwealth, while the data calls its faction "Insurgency" and
    // the player reads "The Insurgency". Paths need the first name and held() needs the second.
    EXPECT_EQ(side("Commonwealth/Side"), "The Insurgency");
    // Without this, a label that reads zero and a client that knows of no sectors would agree, and
    // the comparison that follows would prove nothing.
    EXPECT_NE(held("Dominion"), "0");
    // Both sides of each comparison are worked out again at each try, since sector data and label
    // may still be changing when the screen opens.
    EXPECT_TRUE(Await([&] {
        return side("Dominion/Sectors") == "Sectors: " + held("Dominion") &&
               side("Commonwealth/Sectors") == "Sectors: " + held("Insurgency");
    })) << side("Dominion/Sectors")
        << " and " << side("Commonwealth/Sectors");
    Step(20);
    SaveScreenshot("faction_leadership_first_page");
    // With 24 alliances the last page holds four rows, ranks 21 to 24.
    for (const auto& expected : {From(11, 20), From(21, 24)}) {
        Tap(std::string(Board) + "Paging/Next/NextButton");
        ASSERT_TRUE(Await([&] { return ranks() == expected; })) << Log();
    }
    EXPECT_FALSE(CanSee(std::string(Board) + "Paging/Next/NextButton")) << "the last page";
    // All rows carry the same object name, so this path fits each of them and the lookup is relied
    // on to give the topmost.
    const auto firstName = [&] {
        return UiDriver::Find<Engine::CanvasText>(std::string(Board) +
                                                  "Rows/RowList/AllianceRow(Clone)/Top/AllianceButton/Alliance")
            ->Text();
    };
    // Rank 21 is the twenty-first alliance, and counting from A000 that is A020. Checking a name
    // besides the ranks catches rows that were renumbered but still show the alliances of an
    // earlier page.
    EXPECT_TRUE(Await([&] { return firstName() == "A020"; })) << "each page names its alliances: " << firstName();
    // From the short page, one step back must give ranks 11 to 20 again, not the four rows before
    // rank 21.
    Tap(std::string(Board) + "Paging/Prev/PrevButton");
    ASSERT_TRUE(Await([&] { return ranks() == From(11, 20); })) << "back by a whole page; " << Log();

    // An alliance's row opens into what its leader, members and vassals contributed.
    const std::string row = std::string(Board) + "Rows/RowList/AllianceRow(Clone)/";
    ASSERT_TRUE(AwaitTappable(row + "Top/ExpandButton")) << Log();
    Tap(row + "Top/ExpandButton");
    // The row is fetched from the board at each call, so the wait follows the current model even
    // if the list has been rebuilt meanwhile.
    const auto first = [&] { return board()->TryGetModel<ListModelCollection>("LeaderboardEntries")->Item(0); };
    // This is the row's own loading flag, apart from the board's: the breakdown gets filled after
    // the row is expanded.
    ASSERT_TRUE(Await([&] { return !first()->TryGetModel<BoolModel>("IsLoading")->AsBool(); })) << Log();
    ASSERT_TRUE(AwaitTappable(row + "Top/CollapseButton")) << Log();
    EXPECT_TRUE(Engine::SceneObject::Find(row + "Breakdown")->ActiveInHierarchy());
    // Nobody has contributed in this test, so the leader's part reads "0".
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(row + "Breakdown/Leader")->Text(), String("0"));
    Step(20);
    SaveScreenshot("faction_leadership_expanded");
    Tap(row + "Top/CollapseButton");
    EXPECT_TRUE(Await([&] { return !Engine::SceneObject::Find(row + "Breakdown"); }));
    Tap("FactionLeadershipMenu/Card/TitleBar/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A won battle counts for the faction leadership event: the board shows what the player's alliance scored, and once
// the event is over the alliance's leader leads the faction and the result is in the player's mail.
// A side where no alliance has scored: the faction leadership board says so in its rows' place.
TEST_F(LeaderboardScenario, AFactionLeadershipBoardOfNoAllianceSaysThatNoneHasScored) {
    // Neither the pilots nor Wren belong to an alliance, so the side's board has no row to show.
    EnterGame();
    ASSERT_NO_FATAL_FAILURE(OpenFactionLeadership());
    constexpr const char* Empty = "FactionLeadershipMenu/Card/TabGroup/Pages/Standing/Board/Board/Rows/Empty";
    ASSERT_TRUE(Await([] {
        const auto note = Engine::SceneObject::Find(Empty);
        return note && note->ActiveInHierarchy();
    })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(Empty)->Text(), "No alliance has scored yet.");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Follows one score from a real fleet battle through each place that shows it: the board, the
// summary, the prize track, the hub card, the leadership after the event and the result mail. The
// order matters, because moving the clock past the event's end resets the board; whatever belongs
// to the running event is checked before that.
TEST_F(LeaderboardScenario, AWonBattleScoresTheAllianceOnTheFactionBoardAndItsLeaderThenLeadsTheFaction) {
    EnterGame();
    // Her id ties the client to the server: it founds the alliance, asks for her contribution, and
    // is later compared with the leader and with the mail's first entry.
    const std::string wren = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // Wren founds "WREN"; a pilot's "RIVL" has scored a little already. The corsairs hold a planet of her home sector.
    std::string corsairs, commander;
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        // The rival's leader is pilot_00, one of the pilots that EnterGame added, so the game must
        // be entered before this runs.
        for (const auto& [player, name] : {std::pair(wren, "WREN"), std::pair(std::string("pilot_00"), "RIVL")}) {
            CreateAllianceRequestData request;
            request.DisplayName = name;
            request.Description = "One of the side's";
            game.AlliancesOf(player).Create(request);
        }
        // Five points put a second alliance on the board. Wren's has to score more than that to
        // come first, so her place at the top is earned against someone.
        DevServer::FactionLeadershipEvent(game.Live()).Contribute("pilot_00", 5);
        const auto player = game.Live().FindPlayer(wren);
        commander = player->Commanders.at(0)->Id.Str();
        // Looks for a node held by faction "None" in the sector of Wren's home. There is no early
        // exit, so if several fit, the last one visited is used; if none does, the string stays
        // empty and the assertion after the block stops the test.
        for (const auto& [id, held] : game.Live().HeldNodes()) {
            const auto node = game.Live().Galaxy()->GetSpaceNode(String(id));
            if (held.Faction == "None" && node && node->Sector() == player->HomeSpaceNode->Sector()) corsairs = id;
        }
    });
    ASSERT_FALSE(corsairs.empty());
    Ref<FleetOperationsResultData> launched;
    Services().GetProvider<IFleetRequestsService>()->CreateFleet(
        Services(), EntityId(String(corsairs)), EntityId(String(commander)), {{"ship_insurgent_starfighter", 12}}, true,
        [&](const Ref<FleetOperationsResultData>& result) { launched = result; });
    // The result comes through the callback, which fills `launched`. The pointer must be set
    // before the outcome is read from it.
    ASSERT_TRUE(Await([&] { return launched != nullptr; })) << Log();
    ASSERT_EQ(launched->Outcome, FleetOperationsResultStatus::Success);
    // The number is copied into a local inside Invoke and returned afterwards, so nothing of the
    // server's state is used outside that call.
    const auto points = [&] {
        int64_t value = 0;
        m_server.Invoke(
            [&] { value = DevServer::FactionLeadershipEvent(m_server.Game().Live()).ContributionOf(wren); });
        return value;
    };
    bool won = false;
    // Moves the server's clock a second at a time, up to ten minutes, with one client frame after
    // each second. The loop stops at the first second in which Wren has points, so the battle's
    // length need not be known here.
    for (int second = 0; second < 600 && !won; ++second) {
        m_server.AdvanceClock(std::chrono::seconds(1));
        Step();
        won = points() > 0;
    }
    ASSERT_TRUE(won) << "the fleet beats the corsairs; " << Log();
    // Kept as the one figure that later checks compare with, since the server's own count starts
    // again when the event ends.
    const int64_t scored = points();
    EXPECT_EQ(scored, DevServer::LiveWorld::ComputerFleetSize) << "a point for each corsair destroyed";

    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    // Used twice, before and after the event ends. It expects the global graph to be closing or
    // closed already and does not close anything itself.
    const auto openFactionLeadership = [&] {
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
        Tap("Hud/TopBar/btn_PlayerActions");
        Tap("PlayerProfileMenu/Card/ChangeButtons/FactionLeadershipButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Faction Leadership"); })) << StateOf("global") << Log();
    };
    // What a label reads, while it shows; and one of the faction screen.
    const auto shownText = [](const std::string& full) {
        // A hidden or missing label reads "(none)", which lets the same helper check both what is
        // shown and what must not be shown.
        const auto label = Engine::SceneObject::Find(full);
        return label && label->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(full)->Text().Str()
                                                   : std::string("(none)");
    };
    const auto text = [&](const std::string& path) {
        return shownText("FactionLeadershipMenu/Card/TabGroup/Pages/" + path);
    };
    // Relative to the Pages folder that text() puts in front; where the row is tapped instead, the
    // full path has to be spelled out.
    const std::string row = "Standing/Board/Board/Rows/RowList/AllianceRow(Clone)/";
    openFactionLeadership();
    // The board ranks Wren's alliance first, with its score, beside her own; its row opens into her part.
    ASSERT_TRUE(Await([&] {
        return text(row + "Top/AllianceButton/Alliance") == "WREN" && text(row + "Top/Score") == std::to_string(scored);
    })) << text(row + "Top/AllianceButton/Alliance")
        << " " << text(row + "Top/Score") << Log();
    // The rival's 5 points are on the side's board too, so a value equal to `scored` shows that
    // this label does not add up the two alliances.
    EXPECT_TRUE(Await([&] { return text("Standing/Summary/Sectors/OwnScore/Value") == std::to_string(scored); }))
        << text("Standing/Summary/Sectors/OwnScore/Value");
    // No event has ended yet, so neither side has a leader: each says so, and shows no leader's points beside the
    // player's own.
    EXPECT_TRUE(Await([&] {
        return text("Standing/Sides/Dominion/NoLeader") == "No leader yet" &&
               text("Standing/Sides/Commonwealth/NoLeader") == "No leader yet";
    })) << text("Standing/Sides/Dominion/NoLeader");
    EXPECT_EQ(text("Standing/Summary/Leaders/OwnLeader/None"), "No leader yet");
    EXPECT_EQ(text("Standing/Summary/Leaders/OtherLeader/None"), "No leader yet");
    // These labels must be hidden altogether. One that is shown with a zero or an empty text would
    // not read "(none)" and would fail.
    for (const char* hidden : {"Sides/Dominion/Leader", "Sides/Dominion/Contribution", "Sides/Commonwealth/Leader",
                               "Sides/Commonwealth/Contribution", "Summary/Leaders/OwnContribution/Value",
                               "Summary/Leaders/OtherContribution/Value", "Summary/Leaders/OwnLeader/Value"}) {
        EXPECT_EQ(text(std::string("Standing/") + hidden), "(none)") << hidden;
    }
    Tap("FactionLeadershipMenu/Card/TabGroup/Pages/" + row + "Top/ExpandButton");
    // Wren founded the alliance and alone scored for it, so the leader's line holds the whole
    // score.
    EXPECT_TRUE(Await([&] { return text(row + "Breakdown/Leader") == std::to_string(scored); }))
        << text(row + "Breakdown/Leader");
    Step(20);
    SaveScreenshot("faction_leadership_scored");
    // The prize track: her points against the first tier, and what that tier gives.
    Tap("FactionLeadershipMenu/Card/TabGroup/Tabs/PrizetrackTab/Unselected");
    const std::string track = "Prizes/PrizeTrack/";
    // The first tier lies at 300 points, and "No prize yet" below holds only as long as the
    // battle's score stays under that.
    EXPECT_TRUE(Await([&] {
        return text(track + "Standing/Points") == std::to_string(scored) && text(track + "Standing/Next") == "300";
    })) << text(track + "Standing/Points")
        << " of " << text(track + "Standing/Next");
    EXPECT_EQ(text(track + "Standing/Final"), "5000");
    EXPECT_EQ(text(track + "Standing/Level"), "No prize yet");
    const auto tiers = Engine::SceneObject::Find("FactionLeadershipMenu/Card/TabGroup/Pages/" + track + "Tiers");
    ASSERT_TRUE(tiers);
    std::vector<std::string> firstTier;
    // Takes the first active tier cell and stops there. Children with another name, and cells that
    // are switched off, are skipped, so they cannot be taken for the first tier.
    for (const auto& cell : tiers->Children()) {
        if (cell->Name() != "TierCell(Clone)" || !cell->ActiveInHierarchy()) continue;
        // The order of these labels is the order of the expected list below. "Prize/Working" marks
        // the tier in progress and "Prize/Awarded" one already reached, so only the former may be
        // visible here.
        for (const char* label : {"Top/Level", "Top/Amount", "Prize/Count", "Prize/Working", "Prize/Awarded"}) {
            const auto shown = cell->FindChild(label);
            firstTier.push_back(shown && shown->ActiveInHierarchy()
                                    ? shown->GetComponent<Engine::CanvasText>()->Text().Str()
                                    : std::string("(none)"));
        }
        break;
    }
    // The bronze tier at 300 points is the one being worked on, and gives 3000 credits.
    EXPECT_EQ(firstTier, (std::vector<std::string>{"Bronze", "300", "3000", "Next", "(none)"}));
    Step(20);
    SaveScreenshot("faction_leadership_prize_track");
    Tap("FactionLeadershipMenu/Card/TitleBar/CloseButton");
    // The events hub's card of the faction's event shows the same track.
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    // The hub has its own copy of the prize track, so seeing the same two numbers here checks that
    // both views draw on the same progress.
    navigation->HandleNavigationRequest(String("open_leadership_event_hub"));
    const std::string card = "GovernanceHubMenu/Body/Content/Cards/Rows/CardFLE(Clone)/PrizeTrack/Standing/";
    const auto cardText = [&](const char* label) {
        const auto shown = Engine::SceneObject::Find(card + label);
        return shown && shown->ActiveInHierarchy() ? shown->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(none)");
    };
    EXPECT_TRUE(Await([&] { return cardText("Points") == std::to_string(scored) && cardText("Next") == "300"; }))
        << cardText("Points") << " of " << cardText("Next") << "; " << StateOf("global") << Log();
    Step(20);
    SaveScreenshot("leadership_events_hub_faction_card");
    navigation->HandleNavigationRequest(String("global_menu_close"));

    // The event ends: Wren leads the Insurgency, which the galaxy and the faction screen say.
    int64_t left = 0;
    // The end and the current time are read in one call, so the clock cannot move between them.
    // With an end at 5000 and a time of 2000, `left` is 3000 and the clock is moved forward
    // exactly to the end.
    m_server.Invoke(
        [&] { left = m_server.Game().Live().FactionLeadershipEventEnd() - m_server.Game().Live().CurrentTime(); });
    m_server.AdvanceClock(std::chrono::milliseconds(left));
    // Null until the client has received the leadership data, which the wait below allows for.
    const auto leadership = [] {
        const auto galaxies = Services().EntityManager()->GetEntitiesWithData<FactionLeadershipData>();
        return galaxies.empty() ? nullptr : galaxies.front()->Current<FactionLeadershipData>();
    };
    ASSERT_TRUE(Await([&] {
        const auto shown = leadership();
        return shown && shown->CommonwealthLeader.EntityId().Id() == wren;
    })) << Log();
    // The leader's figure is taken from the finished event, so it still equals the battle's score
    // although the new event starts at zero.
    EXPECT_EQ(leadership()->CommonwealthLeaderContribution, scored);
    EXPECT_TRUE(leadership()->DominionLeader.IsEmpty()) << "no alliance of the Dominion scored";
    openFactionLeadership();
    EXPECT_TRUE(Await([&] {
        return text("Standing/Summary/Leaders/OwnLeader/Value") == "Wren" &&
               text("Standing/Summary/Leaders/OwnContribution/Value") == std::to_string(scored);
    })) << text("Standing/Summary/Leaders/OwnLeader/Value")
        << ", " << text("Standing/Summary/Leaders/OwnContribution/Value");
    // Her side's line names her with her points; the other side still has no leader.
    EXPECT_EQ(text("Standing/Sides/Commonwealth/Leader"), "Wren");
    EXPECT_EQ(text("Standing/Sides/Commonwealth/Contribution"), fmt::format("Points: {}", scored));
    // Leader and placeholder exclude each other: once the side has a leader, "No leader yet" must
    // be gone, while the Dominion keeps its own.
    EXPECT_EQ(text("Standing/Sides/Commonwealth/NoLeader"), "(none)");
    EXPECT_EQ(text("Standing/Sides/Dominion/NoLeader"), "No leader yet");
    EXPECT_EQ(text("Standing/Sides/Dominion/Contribution"), "(none)");
    EXPECT_EQ(text("Standing/Summary/Leaders/OtherLeader/None"), "No leader yet");
    EXPECT_EQ(text("Standing/Summary/Leaders/OtherContribution/Value"), "(none)");
    EXPECT_TRUE(Await([&] { return text(row + "Top/Score") == "0"; })) << "a new event starts from nothing";
    Step(20);
    SaveScreenshot("faction_leadership_led");
    Tap("FactionLeadershipMenu/Card/TitleBar/CloseButton");

    // The result mail names her as the leader, first on the board, with her points.
    Services().GetProvider<IViewService>()->SubscribeToMailbox();
    // Set from inside the wait and kept, so the checks that follow all look at the same mail.
    Ref<FactionLeadershipMailData> result;
    ASSERT_TRUE(Await([&] {
        const auto mails = Services().EntityManager()->GetEntitiesWithData<FactionLeadershipMailData>();
        if (!mails.empty()) result = mails.front()->Current<FactionLeadershipMailData>();
        return result != nullptr;
    })) << Log();
    // Both checks must pass before front() is called, as neither a missing table nor an empty one
    // has a first entry.
    ASSERT_TRUE(result->TopEntries);
    ASSERT_FALSE(result->TopEntries->Entries.empty());
    EXPECT_EQ(result->TopEntries->Entries.front()->Id.Str(), wren);
    EXPECT_EQ(result->TopEntries->PlayerScore, scored);
    // The mail counts places from zero, so 0 is the first place, whereas the boards on screen
    // start at rank 1.
    EXPECT_EQ(result->TopEntries->PlayerRank, 0);
    EXPECT_EQ(result->TopEntries->LeaderboardSize, 2) << "Wren's alliance and the pilot's";
    Tap("Hud/Menus/Mail/HudButton_Mail");
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    Step(30);
    SaveScreenshot("faction_leadership_mail");

    // She scores again in the event that runs now; the mail's prize track button lands on the event's screen with
    // its prize track chosen, which counts those points against the first tier.
    m_server.Invoke([&] { DevServer::FactionLeadershipEvent(m_server.Game().Live()).Contribute(wren, 40); });
    constexpr const char* PrizeTrackButton = "FactionLeadershipEventWidget(Clone)/PrizeTrackButton";
    // First waits for the widget to exist in the mail. It may still lie below the visible part,
    // which the scrolling deals with.
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(PrizeTrackButton) != nullptr; })) << Log();
    // Turns the wheel at most 12 notches, with five frames after each for the list to move. If the
    // button is still out of view after that, the tap that follows has nothing it can reach.
    for (int notch = 0; notch < 12 && !CanSee(PrizeTrackButton); ++notch) {
        Ui().Wheel("SelectedMailMenu/Body/Mail/Scroll", -1);
        Step(5);
    }
    Tap(PrizeTrackButton);
    ASSERT_TRUE(Await([] { return IsIn("global", "Leadership Event"); })) << StateOf("global") << Log();
    const std::string tabs = "FactionLeadershipEventMenu/Body/Content/TabGroup/";
    const auto shows = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    // The tab has one object for each of its looks, so the active "Selected" one shows that the
    // mail's button chose this tab, not just that it opened the screen.
    EXPECT_TRUE(Await([&] { return shows(tabs + "Tabs/PrizetrackTab/Selected"); })) << Log();
    EXPECT_FALSE(shows(tabs + "Pages/Standing")) << "the conflicts' page gives way to the prize track";
    const std::string eventTrack = tabs + "Pages/Prizes/PrizeTrack/Standing/";
    // Exactly 40 is expected, the points given after the old event ended. The battle's points must
    // not be added to them.
    EXPECT_TRUE(Await([&] {
        return shownText(eventTrack + "Points") == "40" && shownText(eventTrack + "Next") == "300";
    })) << shownText(eventTrack + "Points")
        << " of " << shownText(eventTrack + "Next") << "; " << Log();
    EXPECT_EQ(shownText(eventTrack + "Final"), "5000");
    Step(20);
    SaveScreenshot("leadership_event_prize_track");
    // Its other tab is the event's conflicts.
    Tap(tabs + "Tabs/LeadershipEventSummaryTab/Unselected");
    // Choosing the other tab must swap the pages: the conflicts appear and the prizes go, the
    // reverse of what was checked on arrival.
    EXPECT_TRUE(Await([&] { return shows(tabs + "Pages/Standing/Conflicts"); })) << Log();
    EXPECT_FALSE(shows(tabs + "Pages/Prizes"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// An alliance's name on the board opens what it is, and from there its own page, as for any alliance of the side.
TEST_F(LeaderboardScenario, AnAlliancesNameOnTheFactionLeadershipBoardOpensItsTooltipAndItsPage) {
    // Two alliances are needed, so that the test can choose the second. With a single row, a tap
    // that ignored the name would still open the right alliance. Their leaders are extra players,
    // as the pilots are added only by EnterGame.
    m_server.Invoke([&] {
        for (const char* name : {"A000", "A001"}) {
            const std::string leader = fmt::format("leader_of_{}", name);
            m_server.Game().Live().AddPlayer(leader, "Insurgency", fmt::format("Head of {}", name), "");
            CreateAllianceRequestData request;
            request.DisplayName = name;
            request.Description = "One of the side's";
            ASSERT_EQ(m_server.Game().AlliancesOf(leader).Create(request)->AllianceCreationOutcome,
                      AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        }
    });
    EnterGame();
    const auto navigation = Services().GetProvider<INavigationService>();
    ASSERT_NO_FATAL_FAILURE(OpenFactionLeadership());

    // The name of the second alliance on the board; the rows share their names.
    const auto nameOf = [](const char* alliance) -> Ref<Engine::SceneObject> {
        // Searches the active rows for a label with the given name and returns the button around
        // it, not the label, since the button is what gets tapped. A board that is not up yet, a
        // row without a button or a name that is not found gives null, so the search can be
        // repeated in a wait.
        const auto rows =
            Engine::SceneObject::Find("FactionLeadershipMenu/Card/TabGroup/Pages/Standing/Board/Board/Rows/RowList");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto button = row->ActiveInHierarchy() ? row->FindChild("Top/AllianceButton") : nullptr;
            const auto name = button ? button->FindChild("Alliance") : nullptr;
            if (name && name->GetComponent<Engine::CanvasText>()->Text() == alliance) return button;
        }
        return nullptr;
    };
    // The null check comes first, because the button is dereferenced to ask whether a tap can
    // reach it.
    ASSERT_TRUE(Await([&] { return nameOf("A001") && UiDriver::CanReach(*nameOf("A001")); })) << Log();
    Step(5);
    // Taps the object that was found instead of a path, as a path would fit both rows. It is
    // searched for again after the five frames, in case the rows were rebuilt in them.
    Ui().Tap(*nameOf("A001"));
    constexpr const char* Tooltip = "AllianceTooltip(Clone)/Anchor/Body/";
    ASSERT_TRUE(AwaitTappable(std::string(Tooltip) + "ViewAllianceButton")) << Log();
    const auto shown = [&](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string(Tooltip) + part)->Text();
    };
    EXPECT_EQ(shown("AllianceName"), String("A001"));
    // The leader's name is awaited while the alliance's own name is read at once: the first has to
    // be looked up from a player and may come later.
    EXPECT_TRUE(Await([&] { return shown("Leader/Value") == "Head of A001"; })) << shown("Leader/Value").Str();
    // The leader created the alliance and nobody joined, so one member is right.
    EXPECT_EQ(shown("Members/Value"), String("1"));
    Step(20);
    SaveScreenshot("faction_leadership_alliance_tooltip");

    Tap(std::string(Tooltip) + "ViewAllianceButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    const auto alliance = [] {
        // The model is missing until the alliance page has its data, so "(none)" stands in and the
        // wait goes on.
        const auto name = Model<PrimitiveModel>("Alliance.Name");
        return name ? name->AsString() : String("(none)");
    };
    EXPECT_TRUE(Await([&] { return alliance() == "A001"; })) << alliance().Str();
    EXPECT_FALSE(CanSee("AllianceTooltip(Clone)")) << "the tooltip goes with the board";
    Step(20);
    SaveScreenshot("faction_leadership_alliance_page");
    navigation->HandleNavigationRequest(String("global_menu_close"));
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(LeaderboardScenario, AConflictIsListedInTheTasksHubAndItsBoardsOpenFromThere) {
    EnterGame();
    // The conflict starts on the server after the player is already in the game, so the client has
    // to learn of it while running.
    m_server.Invoke(
        [&] { DevServer::ConflictOrders(m_server.Game().Live()).Start("sec_aurelon", "conflict_aurelon"); });
    const auto navigation = Services().GetProvider<INavigationService>();
    if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    // The hub lists the sectors in conflict that the player has looked at.
    navigation->PropertyBlock()->SetProperty("Sector", String("sec_aurelon"));
    // The request itself carries no target. The sector is read from the navigation's properties,
    // which is why it has to be set before this call.
    navigation->HandleNavigationRequest(String("enter_sector"));
    ASSERT_TRUE(Await([] {
        // Entity, summary and conflict arrive in their own time, so each is checked before the
        // next is read. Once this wait has passed, the code below can follow the same chain
        // without checks.
        const auto sector = Services().EntityManager()->GetEntity(EntityId("sec_aurelon"));
        const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
        return summary && summary->ConflictSummary && summary->ConflictSummary->Active;
    })) << Log();
    // A banner says so as the player comes in, by the side that the player's faction takes.
    const auto conflict =
        Services().EntityManager()->GetEntity(EntityId("sec_aurelon"))->Current<SectorSummaryData>()->ConflictSummary;
    const String faction = Services().GetProvider<ILocalPlayerService>()->PlayerFaction();
    const bool dominion = faction == "Dominion";
    // The side that defends is taken from the data and not assumed, so the expected text has four
    // forms. If the Insurgency defends and the player belongs to it, the banner reads "The
    // Dominion attacks Aurelon: hold it for the Insurgency"; if the Dominion defends, that same
    // player sees "The Insurgency strikes at Aurelon: take its planets".
    const String banner = conflict->DefendingFaction == faction
                              ? (dominion ? "The Insurgency attacks Aurelon: hold it for the Dominion"
                                          : "The Dominion attacks Aurelon: hold it for the Insurgency")
                              : (dominion ? "The Dominion strikes at Aurelon: take its planets"
                                          : "The Insurgency strikes at Aurelon: take its planets");
    const auto bannerText = [] {
        // Find throws when the banner is not there. Turning that into a text lets the wait try
        // again and the failure message say what was seen.
        try {
            return UiDriver::Find<Engine::CanvasText>("TriggerableMessagePanel/Banner/Text")->Text();
        } catch (const Error&) {
            return String("(no banner)");
        }
    };
    EXPECT_TRUE(Await([&] { return bannerText() == banner; })) << bannerText().Str() << "; " << Log();
    SaveScreenshot("sector_conflict_banner");
    // The sector map closes the open menus as it loads, so the hub opens once the map is up.
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    // A conflict counts from its start time on the client's clock, which may trail the server's by a moment.
    Pass(2);
    // Opened after the sector map is up and the clock has moved on, as either step done later
    // could leave the hub closed or without the conflict.
    navigation->HandleNavigationRequest(String("open_tasks_and_ops"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Tasks And Ops Lists"); })) << Log();
    const auto eventTree = [] {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel<TreeModelCollection>(
            *UIDataKey::CreateDataKey("TasksAndOps.Events"));
    };
    // The hub answers its buttons once its provider is up.
    ASSERT_TRUE(Await([&] { return eventTree() != nullptr; })) << Log();
    Step(5);
    // Raises the action by name through the registry instead of tapping a button, so the provider
    // that answers it must be registered by now.
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("ShowAllEvents");
    // Rebuilds the list from the tree at each call, so new rows are seen. Without a tree the loop
    // does not run and the list is empty.
    const auto events = [&] {
        const auto tree = eventTree();
        ModelList rows;
        for (int i = 0; tree && i < tree->Count(); ++i) rows.push_back(tree->Item(i));
        return rows;
    };
    ASSERT_TRUE(Await([&] {
        for (const auto& row : events()) {
            // Rows of other kinds may have no such field; they are passed over and do not end the
            // search.
            const auto type = row->TryGetModel<StringModel>("TemplateType");
            if (type && type->AsString() == "SectorConflict") return true;
        }
        return false;
    })) << Log();
    Step(20);
    SaveScreenshot("tasks_hub_events");

    Ref<SectorConflictEventCardModel> card;
    for (const auto& row : events()) {
        // The cast gives null for rows of another type, so `card` is set only by a conflict's
        // card; with several, the last one stays.
        if (const auto conflict = row.As<SectorConflictEventCardModel>()) card = conflict;
    }
    ASSERT_TRUE(card);
    // Raises the card's own action on the model, so the test does not depend on where the card is
    // drawn in the list.
    EXPECT_TRUE(RaiseAction(card, "ViewDetails"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Sector Events"); })) << StateOf("global") << Log();
    const auto board = [] {
        const auto provider = Services()
                                  .GetProvider<IUIDataProvidingService>()
                                  ->GetDataProvider<SectorConflictEventLeaderboardDataProvider>();
        return provider ? provider->TryGetModel<SectorLeaderboardModel>("SectorConflictEventTotalLeaderboard")
                        : nullptr;
    };
    // Both boards ask the dev server for their first page; its board of alliances is empty, since no alliance has
    // contributed.
    const auto asked = [&](const std::string& board) {
        // Compares whole request paths, for example
        // "/sector/sec_aurelon/conflictPhaseLeaderboard/Insurgency/0", where the last part is the
        // first page. The faction is the one that EnterGame gave to Wren.
        const auto paths = m_server.RequestPaths();
        return std::ranges::find(paths, "/sector/sec_aurelon/" + board + "/Insurgency/0") != paths.end();
    };
    ASSERT_TRUE(Await([&] { return asked("conflictPhaseLeaderboard") && asked("conflictTotalLeaderboard"); })) << Log();
    ASSERT_TRUE(board());
    // An empty first page is also the last one, so the board has no further page to offer.
    EXPECT_TRUE(board()->TryGetModel<BoolModel>("IsLast")->AsBool());
    // The screen names the sector whose conflict it shows.
    const auto heading = [] {
        // As with the banner, a lookup that throws before the screen is drawn becomes a text that
        // the wait can compare.
        try {
            return UiDriver::Find<Engine::CanvasText>("SectorEventsMenu/Body/Content/SectorName")->Text();
        } catch (const Error&) {
            return String("(no screen)");
        }
    };
    EXPECT_TRUE(Await([&] { return heading() == "Aurelon"; })) << heading().Str();
    Step(20);
    SaveScreenshot("sector_events");
    navigation->HandleNavigationRequest(String("global_menu_close"));
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
