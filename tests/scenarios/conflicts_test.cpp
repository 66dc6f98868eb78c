#include <gmock/gmock.h>

#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/format.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/events/conflict_phase_models.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/sector_events_scenario.h"
#include "support/ui_driver.h"

namespace Brask {
namespace {

constexpr const char* Sector = "sec_aurelon";

/// A sector conflict that the dev server runs, as a player of the attacking side sees it.
class ConflictScenario : public SectorEventsScenario {
protected:
    void EnterGame() { SectorEventsScenario::EnterGame("Wren", "Insurgency"); }
    void Order(std::function<void(DevServer::ConflictOrders&)> order) {
        m_server.Invoke([&] {
            DevServer::ConflictOrders orders(m_server.Game().Live());
            order(orders);
        });
    }
    Ref<SectorConflictModel> Conflict() { return SectorEventsScenario::Conflict(Sector); }
    Ref<ConflictPhaseModel> CurrentPhase() {
        const auto conflict = Conflict();
        const auto proxy = conflict ? conflict->TryGetModel<ProxyModel>("CurrentPhase") : nullptr;
        return proxy ? proxy->ReferencedModel().As<ConflictPhaseModel>() : nullptr;
    }
    float AttackersScore() {
        return CurrentPhase()
            ->TryGetModel<ProxyModel>("AttackersScore")
            ->ReferencedModel()
            .As<LinearGrowthNumberModel>()
            ->CalculateCurrentValue();
    }
};

class ConflictOnScreen : public ConflictScenario, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void Configure(ApplicationOptions& options) override {
        ConflictScenario::Configure(options);
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
};

// The faction leadership event's row of the conflict shows the player's points in it and what they scored alone,
// inside the row on one line, at 16:9 and wider.
TEST_P(ConflictOnScreen, TheAttackersScoreGrowsFromTheirPlanetAndTheNextBeachheadFallsWhenTheRateSays) {
    EnterGame();
    Order([&](auto& orders) { orders.Start(Sector, "conflict_aurelon"); });
    OpenSector(Sector);
    ASSERT_TRUE(Await([&] { return Conflict() && Conflict()->Active(); })) << Log();
    ASSERT_TRUE(Await([&] { return CurrentPhase() != nullptr; })) << Log();
    EXPECT_EQ(CurrentPhase()->TryGetModel<IntModel>("Phase")->Get(), 3) << "the third phase has begun";
    EXPECT_TRUE(CurrentPhase()->Active());
    EXPECT_EQ(CurrentPhase()->TryGetModel<StringModel>("ThresholdTransitionDescription")->AsString(),
              ConflictPhaseModel::s_thresholdWillNotBeMetDescriptionCommonwealth)
        << "nothing held, nothing gained";

    // The player's side takes a planet worth 60 points a minute.
    const auto before = Conflict()->TryGetModel<FloatModel>("ConflictPointRate")->Get();
    Order([&](auto& orders) { orders.Occupy(m_playerId, Sector, "pln_castellan", 60); });
    ASSERT_TRUE(Await([&] { return Conflict()->TryGetModel<FloatModel>("ConflictPointRate")->Get() != before; }))
        << Log();
    EXPECT_FLOAT_EQ(Conflict()->TryGetModel<FloatModel>("ConflictPointRate")->Get(), 60.0f);

    // A point a second: 100 points to the first beachhead take 100 seconds from the record's time.
    const auto phase = CurrentPhase();
    const auto clock = Services().GetProvider<ITimeProvider>();
    const int64_t startTime = clock->NowMillis();
    const float start = AttackersScore();
    Pass(30);
    const float seconds = static_cast<float>(clock->NowMillis() - startTime) / 1000.0f;
    // The clock follows the server's, which it hears from within the same frame; on a busy machine the server's runs
    // on while the frames are drawn, so the half minute may come out longer.
    EXPECT_GE(seconds, 29.0f);
    EXPECT_NEAR(AttackersScore() - start, seconds, 0.1f) << "the score grows a point a second between records";
    const auto& summary = Services().EntityManager()->GetEntity(EntityId(Sector));
    ASSERT_TRUE(summary);
    const int64_t transition = phase->TryGetModel<LongModel>("ThresholdTransitionTime")->Get();
    EXPECT_LE(transition, phase->PhaseEndTime());
    const int64_t stamp = phase->TryGetModel<LinearGrowthNumberModel>("CommonwealthScore")->SampleTime;
    EXPECT_EQ(transition, stamp + 100'000);
    EXPECT_EQ(phase->TryGetModel<StringModel>("ThresholdTransitionDescription")->AsString(),
              ConflictPhaseModel::s_thresholdWillBeMetDescriptionCommonwealth);
    EXPECT_EQ(Conflict()->NextStateChangeTime(), phase->PhaseEndTime());

    // The conflicts hub has a card for the sector's conflict, with the time of its next change.
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    Navigate("open_conflict_hub");
    ASSERT_TRUE(Await([] { return IsIn("global", "Conflict Events Hub"); })) << StateOf("global") << Log();
    const auto conflictCard = [] {
        const auto cards = Shown<ListModelCollection>("GovernanceHub.GovernanceCards");
        for (const auto& card : cards ? cards->GetIndexedModels() : ModelList{}) {
            const auto type = card ? card->TryGetModel<StringModel>("TemplateType") : nullptr;
            if (type && type->AsString() == "CardConflict") return card;
        }
        return Ref<ModelBase>();
    };
    ASSERT_TRUE(Await([&] { return conflictCard() != nullptr; })) << "the conflict's card; " << Log();
    const auto cardConflict = conflictCard()->TryGetModel<ModelBase>("Conflict");
    ASSERT_TRUE(cardConflict);
    EXPECT_EQ(cardConflict->TryGetModel<LongModel>("NextStateChangeTime")->Get(), phase->PhaseEndTime());
    Step(30);
    SaveScreenshot("conflict_events_hub");

    // The card's details open the conflict's screen: the player's side attacks, and needs its beachheads.
    constexpr const char* Details = "GovernanceHubMenu/Body/Content/Cards/Rows/CardConflict(Clone)/Times/DetailsButton";
    ASSERT_TRUE(AwaitTappable(Details)) << Log();
    Tap(Details);
    ASSERT_TRUE(Await([] { return IsIn("global", "Sector Events"); })) << StateOf("global") << Log();
    const std::string tabs = "SectorEventsMenu/Body/Content/TabGroup/";
    const std::string overview = tabs + "Pages/Overview/Conflict/";
    const std::string goal = fmt::format("{}", Conflict()->TryGetModel<IntModel>("ConflictBeachheadsGoal")->Get());
    ASSERT_TRUE(Await([&] {
        return Shows(overview + "Beachheads/Goal") && TextOf(overview + "Beachheads/Goal") == goal;
    })) << Log();
    EXPECT_TRUE(Shows(overview + "Sides/Attacking"));
    EXPECT_FALSE(Shows(overview + "Sides/Defending"));
    EXPECT_EQ(TextOf(overview + "Sides/Attacker"), "The Insurgency");
    EXPECT_EQ(TextOf(overview + "Rate/Rate"), "60");
    EXPECT_TRUE(Shows(overview + "Phases/PhaseRunning"));
    Step(20);
    SaveScreenshot("conflict_overview");

    // The phase's tab: the attackers' score grows towards the next beachhead, which falls before the phase ends.
    Tap(tabs + "Tabs/EventPhaseTab/Unselected");
    const std::string phaseTab = tabs + "Pages/Phase/Phase/";
    ASSERT_TRUE(Await([&] { return Shows(phaseTab + "Forecast"); })) << Log();
    EXPECT_EQ(TextOf(phaseTab + "Forecast"),
              "At this rate the Insurgency takes the next beachhead before the phase ends.");
    EXPECT_EQ(TextOf(phaseTab + "Next/Threshold"), "100");
    // The label counts on between its refreshes, and the game's idea of the server's clock may be corrected meanwhile.
    EXPECT_TRUE(Await([&] {
        return std::abs(std::stof(TextOf(phaseTab + "Next/Attackers")) - AttackersScore()) <= 2.0f;
    })) << TextOf(phaseTab + "Next/Attackers")
        << " shown for " << AttackersScore();
    EXPECT_EQ(Rows(phaseTab + "PhaseList"),
              CountOf(Conflict()->TryGetModel<ListModelCollection>("PhaseList")->GetIndexedModels()));
    Step(20);
    SaveScreenshot("conflict_phase");

    // The boards' tab: the player's prize track, no tier reached yet, and the two ways to score.
    Tap(tabs + "Tabs/EventLeaderboardTab/Unselected");
    const std::string track = tabs + "Pages/Boards/PrizeTrack/";
    ASSERT_TRUE(Await([&] {
        return Shows(track + "Standing/Level") && TextOf(track + "Standing/Level") == "No prize yet";
    })) << TextOf(track + "Standing/Level")
        << "; " << Log();
    EXPECT_EQ(Rows(track + "HowTo"), 2);
    EXPECT_EQ(Rows(track + "Tiers"), 4);
    Step(20);
    SaveScreenshot("conflict_boards");
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    // The faction leadership event lists the conflict with the player's points in it, and the player's
    // contributions: 40 points in this sector's conflict, which the screen also shows as the sector's, since the
    // player looks at the sector's map.
    Order(
        [&](auto&) { DevServer::DebugOrders(m_server.Game().Live(), m_playerId).AddConflictContribution(Sector, 40); });
    // The points come on top of what the server's own score made of the planet's rate since it was taken, a point a
    // second, and the screen counts on from there: what it shows is still a point a second since the planet was
    // taken, and the 40, within the server's rounding to a whole point.
    const auto grown = [&] { return start + static_cast<float>(clock->NowMillis() - startTime) / 1000.0f + 40.0f; };
    EXPECT_TRUE(Await([&] { return std::abs(AttackersScore() - grown()) <= 1.0f; }))
        << AttackersScore() << " shown for " << grown();
    Navigate("open_leadership_event");
    ASSERT_TRUE(Await([] { return IsIn("global", "Leadership Event"); })) << StateOf("global") << Log();
    const std::string contributions = "FactionLeadershipEventMenu/Body/Content/TabGroup/Pages/Standing/Contributions/";
    ASSERT_TRUE(Await([&] { return TextOf(contributions + "Entries/ContributionEntry(Clone)/Contribution") == "40"; }))
        << TextOf(contributions + "Entries/ContributionEntry(Clone)/Contribution") << "; " << Log();
    EXPECT_EQ(TextOf(contributions + "Entries/ContributionEntry(Clone)/Name"), "Aurelon conflict");
    EXPECT_TRUE(Await([&] { return Shows(contributions + "SectorConflict"); })) << Log();
    EXPECT_EQ(TextOf(contributions + "SectorConflict/Points"), "40");
    const std::string row =
        "FactionLeadershipEventMenu/Body/Content/TabGroup/Pages/Standing/Conflicts/Rows/ConflictRow(Clone)";
    EXPECT_TRUE(Await([&] { return TextOf(row + "/Top/Solo") == "40"; })) << TextOf(row + "/Top/Solo") << "; " << Log();
    EXPECT_EQ(TextOf(row + "/Top/Contribution"), "40");
    EXPECT_EQ(TextOf(row + "/Top/SoloCaption"), "Alone");
    // The distance from the home sector reads in whole units (247.49 on the galaxy map).
    EXPECT_EQ(TextOf(row + "/Bottom/Distance"), "247");
    const auto corners = [](const std::string& path) {
        return UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
    };
    EXPECT_LE(corners(row + "/Top/Solo")[2].x, corners(row)[2].x + 0.5f) << "inside its row";
    for (const char* label : {"/Top/SoloCaption", "/Top/Solo", "/Top/ContributionCaption"}) {
        const auto text = UiDriver::Find<Engine::CanvasText>(row + label);
        EXPECT_LT(text->PreferredHeight(), text->FontSize() * 1.8f) << label << " on one line";
    }
    Step(30);
    SaveScreenshot(fmt::format("leadership_event_conflicts_{}x{}", GetParam().first, GetParam().second));
    Navigate("global_menu_close");

    // The conflicts hub's card shows the player's prize track in the conflict: the 40 points, short of the first
    // tier.
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();
    Navigate("open_conflict_hub");
    const std::string cardTrack = "GovernanceHubMenu/Body/Content/Cards/Rows/CardConflict(Clone)/PrizeTrack/";
    EXPECT_TRUE(Await([&] {
        return Shows(cardTrack + "Standing/Points") && TextOf(cardTrack + "Standing/Points") == "40";
    })) << TextOf(cardTrack + "Standing/Points")
        << "; " << Log();
    EXPECT_EQ(TextOf(cardTrack + "Standing/Level"), "No prize yet");
    EXPECT_EQ(Rows(cardTrack + "Tiers"), 4);
    Step(20);
    SaveScreenshot("conflict_events_hub_prize_track");
    Navigate("global_menu_close");

    Order([&](auto& orders) { orders.End(Sector); });
    EXPECT_TRUE(Await([&] { return !Conflict()->Active(); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A planet of the sector that is fought over shows, on its card, each side's share of its occupation and which side
// gains ground: 300 of 1000 points for the player's side and 200 for the other show as 80% and 20%, since a share
// that rounds down takes what the other leaves.
TEST_P(ConflictOnScreen, APlanetsCardSaysHowMuchOfItEachSideOccupiesAndWhoGainsGround) {
    EnterGame();
    Order([&](auto& orders) { orders.Start(Sector, "conflict_aurelon"); });
    OpenSector(Sector);
    ASSERT_TRUE(Await([&] { return Conflict() && Conflict()->Active(); })) << Log();
    std::string nodeId;
    m_server.Invoke([&] {
        nodeId =
            DevServer::DebugOrders(m_server.Game().Live(), m_playerId)
                .SetOccupation(Sector, "pln_castellan", {{"Insurgency", 300}, {"Dominion", 200}}, "Insurgency", 0.5f);
    });
    Ref<RuntimeEntity> planet;
    ASSERT_TRUE(Await([&] {
        planet = Services().EntityManager()->GetEntity(EntityId(nodeId));
        const auto summary = planet ? planet->Current<SpaceNodeSummaryData>() : nullptr;
        return summary && !summary->OccupationPoints.empty();
    })) << Log();
    // A node selected while the map is still loading is left alone as the map opens.
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(planet);
    const std::string occupation = "POIInspectMenu/Panel/Facts/Viewport/Rows/NodeOccupation/";
    ASSERT_TRUE(Await([&] { return Shows(occupation + "Ally") && TextOf(occupation + "Ally/Value") == "80%"; }))
        << TextOf(occupation + "Ally/Value") << "; " << Log();
    EXPECT_EQ(TextOf(occupation + "Ally/Caption"), "Your side occupies");
    EXPECT_EQ(TextOf(occupation + "Opposing/Value"), "20%");
    EXPECT_TRUE(Shows(occupation + "AllyGaining"));
    EXPECT_EQ(TextOf(occupation + "AllyGaining"), "Gaining ground");
    EXPECT_FALSE(Shows(occupation + "OpposingGaining"));

    // The other side turns the tide.
    m_server.Invoke([&] {
        DevServer::DebugOrders(m_server.Game().Live(), m_playerId)
            .SetOccupation(Sector, "pln_castellan", {{"Insurgency", 300}, {"Dominion", 430}}, "Dominion", 1.0f);
    });
    ASSERT_TRUE(Await([&] { return TextOf(occupation + "Opposing/Value") == "43%"; }))
        << TextOf(occupation + "Opposing/Value") << "; " << Log();
    EXPECT_EQ(TextOf(occupation + "Ally/Value"), "57%");
    EXPECT_TRUE(Shows(occupation + "OpposingGaining"));
    EXPECT_FALSE(Shows(occupation + "AllyGaining"));
    // Clear of the card's scroll bar, each on one line.
    const auto scrollbar =
        UiDriver::Find<Engine::RectTransform>("POIInspectMenu/Panel/Facts/Scrollbar")->WorldCorners();
    for (const char* part : {"Ally/Caption", "Ally/Value", "Opposing/Caption", "Opposing/Value", "OpposingGaining"}) {
        const auto text = UiDriver::Find<Engine::CanvasText>(occupation + part);
        const auto corners = text->GetComponent<Engine::RectTransform>()->WorldCorners();
        EXPECT_LE(corners[2].x, scrollbar[0].x + 0.5f) << part << " clear of the scroll bar";
        EXPECT_LE(text->PreferredWidth(), corners[2].x - corners[0].x + 0.5f) << part << " within its width";
        EXPECT_LT(text->PreferredHeight(), text->FontSize() * 1.8f) << part << " on one line";
    }
    Step(10);
    SaveScreenshot(fmt::format("planet_card_occupation_{}x{}", GetParam().first, GetParam().second));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// One conflict has one end wherever it is listed: the tasks menu counts down to it as its end, the conflicts screen as
// the end of the phase that runs (with which the server ends it), and the list of all events shows the fleets' travel
// time as such, with the leadership events under their own names and ends, not as an empty gap.
// Once the sector's conflict has ended, no conflict runs or is to come: the menu's conflicts tile counts none and
// counts down to nothing, rather than to a start that has passed.
TEST_F(ConflictScenario, AnEndedConflictLeavesTheMenusConflictsTileWithoutACountdown) {
    EnterGame();
    Order([&](auto& orders) { orders.Start(Sector, "conflict_aurelon"); });
    OpenSector(Sector);
    ASSERT_TRUE(Await([&] { return Conflict() && Conflict()->Active(); })) << Log();
    Order([&](auto& orders) { orders.End(Sector); });
    ASSERT_TRUE(Await([&] { return !Conflict() || !Conflict()->Active(); })) << Log();
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();

    Navigate("open_tasks_and_ops");
    const std::string tile = "TasksOperationsMenu/Body/Landing/ConflictEventsTile/";
    ASSERT_TRUE(Await([&] { return Shows(tile + "Words/Caption"); })) << Log();
    // The menu asks for the events as it opens; until the answer lands it shows what it had.
    EXPECT_TRUE(Await([&] {
        return TextOf(tile + "Count") == "0" && !Shows(tile + "Words/CountdownSlot/Countdown/Title");
    })) << TextOf(tile + "Count")
        << " " << TextOf(tile + "Words/CountdownSlot/Countdown/Title") << " "
        << TextOf(tile + "Words/CountdownSlot/Countdown/Time");
    SaveScreenshot("tasks_and_ops_after_a_conflict");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(ConflictScenario, OneConflictShowsOneEndWhereverItIsListed) {
    EnterGame();
    Order([&](auto& orders) { orders.Start(Sector, "conflict_aurelon"); });
    OpenSector(Sector);
    ASSERT_TRUE(Await([&] { return Conflict() && Conflict()->Active() && Conflict()->NextStateChangeTime() > 0; }))
        << Log();
    const int64_t end = Conflict()->NextStateChangeTime();
    ASSERT_TRUE(CloseGlobalMenus()) << StateOf("global") << Log();

    Navigate("open_tasks_and_ops");
    const std::string tile = "TasksOperationsMenu/Body/Landing/ConflictEventsTile/Words/CountdownSlot/Countdown/";
    ASSERT_TRUE(Await([&] { return Shows(tile + "Title") && TextOf(tile + "Title") == "Ends in"; }))
        << TextOf(tile + "Title") << Log();
    const auto hubEnd = [] {
        const auto timer = Shown<NamedModelCollection>("TasksAndOps.ConflictEventsTimer");
        const auto count = timer ? timer->TryGetModel<LongModel>("Count") : nullptr;
        return count ? count->Get() : 0;
    };
    EXPECT_EQ(hubEnd(), end) << "the menu's end is the phase's, where the conflict ends";

    Tap("TasksOperationsMenu/Body/Landing/AllEventsTile");
    const std::string rows = "TasksOperationsMenu/Body/List/Events/Rows/";
    ASSERT_TRUE(Await([&] {
        return Shows(rows + "SectorConflictRow(Clone)") && Shows(rows + "LeadershipEventRow(Clone)") &&
               Shows(rows + "SectorLeadershipEventRow(Clone)");
    })) << Log();
    Step(10);
    SaveScreenshot("all_events");
    EXPECT_EQ(TextOf(rows + "SectorConflictRow(Clone)/Top/TravelCaption"), "Travel time");
    EXPECT_EQ(TextOf(rows + "LeadershipEventRow(Clone)/Top/EndsCaption"), "Ends in");
    EXPECT_NE(TextOf(rows + "LeadershipEventRow(Clone)/Top/Ends"), "");
    EXPECT_EQ(TextOf(rows + "SectorLeadershipEventRow(Clone)/Top/Sector"), "Tarnhollow") << "the player's home sector";
    EXPECT_NE(TextOf(rows + "SectorLeadershipEventRow(Clone)/Top/Ends"), "");
    // Every heading names its list: none stands over nothing.
    for (const auto& row : Engine::SceneObject::Find(rows.substr(0, rows.size() - 1))->Children()) {
        if (row->ActiveInHierarchy() && row->Name().StartsWith("HeaderRow")) {
            EXPECT_NE(TextOf(rows + row->Name().Str() + "/Name"), "") << "a heading without a name";
        }
    }

    // The conflicts screen says what its clock counts: the running phase's end, the same end.
    Tap("TasksOperationsMenu/SideTab/ConflictEvents");
    const std::string card = "GovernanceHubMenu/Body/Content/Cards/Rows/CardConflict(Clone)/Times/";
    ASSERT_TRUE(Await([&] { return Shows(card + "Phase"); })) << Log();
    Step(10);
    SaveScreenshot("conflict_card_phase");
    EXPECT_TRUE(Shows(card + "PhaseEndsCaption"));
    EXPECT_FALSE(Shows(card + "PhaseStartsCaption"));
    EXPECT_EQ(TextOf(card + "PhaseEndsCaption"), "Phase ends in");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The Dominion's capital sector is closed to the Insurgency: its conflict's "Go there" says so, and does not go.
TEST_F(ConflictScenario, TheSectorsMapTellsAnAttackerThatTheirSideStrikesThere) {
    EnterGame();
    Order([&](auto& orders) { orders.Start(Sector, "conflict_aurelon"); });
    OpenSector(Sector);
    const std::string banner = "TriggerableMessagePanel/Banner/Text";
    ASSERT_TRUE(Await([&] {
        return Shows(banner) && TextOf(banner) == "The Insurgency strikes at Aurelon: take its planets";
    })) << TextOf(banner)
        << Log();
}

TEST_F(ConflictScenario, TheOtherSidesCapitalIsNotGoneToFromItsConflictsCard) {
    EnterGame();
    Order([&](auto& orders) { orders.Start(Sector, "conflict_aurelon"); });
    Navigate("open_conflict_hub");
    const std::string card = "GovernanceHubMenu/Body/Content/Cards/Rows/CardConflict(Clone)/Times/";
    ASSERT_TRUE(AwaitTappable(card + "GotoButton")) << Log();
    Tap(card + "GotoButton");
    // The box that says why, in either of the message boxes' looks.
    const auto shownBox = [] {
        for (const char* box : {"GenericMessageBox_Styled(Clone)", "GenericMessageBox"}) {
            if (Shows(std::string(box) + "/Message")) return std::string(box) + "/";
        }
        return std::string();
    };
    ASSERT_TRUE(Await([&] { return !shownBox().empty(); })) << Log();
    const std::string box = shownBox();
    EXPECT_EQ(TextOf(box + "Message"), "The other side's home sector: your faction may not enter it.");
    EXPECT_EQ(TextOf(box + "Title"), "Aurelon is closed to you");
    Step(10);
    SaveScreenshot("conflict_goto_closed");
    Tap(box.starts_with("GenericMessageBox_Styled") ? box + "ButtonLayoutGroup/GoodButton/btn_neutral"
                                                    : std::string(MessageBoxButton));
    Step(30);
    EXPECT_TRUE(IsIn("global", "Conflict Events Hub")) << StateOf("global");
    EXPECT_FALSE(IsIn("base", "DefaultSectorMap")) << "the map did not go to the sector";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConflictOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

}  // namespace
}  // namespace Brask
