#include <cctype>
#include <ostream>

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/format.h"
#include "devserver/game_backend.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "screens/tasks/operation_card_model.h"
#include "screens/tasks/tasks_and_operations_data_provider.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// The back key of a player who has finished the first session: it closes what is open, one step at a time, and only
/// at the root of the game asks whether to leave.
class BackKey : public GameScenario {
protected:
    /// The question whether to leave the game, in the message box of the player's side.
    static constexpr const char* Stay = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";

    void EnterBase(bool readGuidance = true) {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        ASSERT_TRUE(Await([] { return Engine::SceneObject::Find("bld_dominion_headquarters_0") != nullptr; })) << Log();
        if (readGuidance) ReadGuidance();
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    /// Presses the key and lets the screens settle; true when it asked whether to leave.
    bool Back() {
        Ui().Press(Engine::Key::Escape);
        Step(40);
        return CanSee(Stay);
    }
};

TEST_F(BackKey, ClosesTheOpenScreenStepByStepAndAsksToLeaveOnlyAtTheBase) {
    EnterBase();

    // The mailbox closes.
    Navigate("open_mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global") << Log();
    Step(40);
    EXPECT_FALSE(Back()) << "asked to leave in the mailbox";
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");

    // A building that was tapped lets go of its selection.
    const auto base = Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    ASSERT_TRUE(base->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ReadGuidance();
    EXPECT_FALSE(Back()) << "asked to leave with a building selected";
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), nullptr);

    // The shipyard goes back to the base.
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    EXPECT_FALSE(Back()) << "asked to leave in the shipyard";
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");

    // The research lab of a tapped building: its info page goes back to its trees, and the trees to the base.
    ASSERT_TRUE(base->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    Navigate("enter_research");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchTreeView"); })) << Log();
    ReadGuidance();
    Navigate("info");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchInfoView"); })) << Log();
    ASSERT_TRUE(AwaitTappable("BuildingInfoMenu/Card/CloseButton")) << "the key waits for the page to open";
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("base", "ResearchTreeView"); })) << StateOf("base");
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");

    // At the base itself it asks, and staying changes nothing.
    ASSERT_TRUE(Back()) << "the question to leave at the base; " << Log();
    Tap(Stay);
    EXPECT_TRUE(Await([] { return !CanSee(Stay); }));
    EXPECT_TRUE(IsIn("base", "DefaultBase")) << StateOf("base");
    // A second press while the question shows closes it again, as its default.
    ASSERT_TRUE(Back());
    EXPECT_FALSE(Back()) << "the question stays after a second press";
}

TEST_F(BackKey, ClosesTheChatAndLeavesASectorForTheGalaxyMap) {
    EnterBase();
    Navigate("open_chat");
    ASSERT_TRUE(Await([] { return IsIn("global", "Chat Rooms"); })) << StateOf("global") << Log();
    Step(40);
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");

    Services().GetProvider<INavigationService>()->PropertyBlock()->SetProperty("Sector", String("sec_aurelon"));
    Navigate("enter_sector");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    ReadGuidance();
    EXPECT_FALSE(Back()) << "asked to leave in a sector";
    EXPECT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

/// A menu over the game, as a transition opens it, and the state of the menus that it shows.
struct Menu {
    const char* Transition;
    const char* Shown;
};

void PrintTo(const Menu& menu, std::ostream* out) {
    *out << menu.Transition;
}

/// Each menu over the game goes when the back key is pressed in it, without asking to leave, whatever panel it shows.
class BackKeyMenus : public BackKey, public testing::WithParamInterface<Menu> {};

TEST_P(BackKeyMenus, CloseWithoutAskingToLeave) {
    const Menu menu = GetParam();
    EnterBase();
    Navigate(menu.Transition);
    ASSERT_TRUE(Await([&] { return IsIn("global", menu.Shown); })) << StateOf("global") << Log();
    Step(40);
    ReadGuidance();
    EXPECT_FALSE(Back()) << "asked to leave in " << menu.Shown;
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
}

// A tutorial's page over the base turns by the key, as by its button, to the hint that follows it, and the hint goes
// by the key as by its own button; the first pinned task brings the tutorial about tasks as the base shows. The hint
// points at the pinned task, so it stays off the galaxy map, which has none, and lets the key go back from there.
TEST_F(BackKey, TurnsATutorialsPageAndDismissesItsHint) {
    constexpr const char* Hint = "TutorialHintPanel/Hint/AdvanceTutorialButton";
    ReadGuidanceMyself();
    EnterBase(false);
    ASSERT_TRUE(AwaitTappable("TutorialPanel/Card/AdvanceTutorialButton")) << Log();
    EXPECT_FALSE(Back()) << "asked to leave on a tutorial's page";
    ASSERT_TRUE(AwaitWidget(Hint)) << Log();
    EXPECT_FALSE(CanSee("TutorialPanel/Card/AdvanceTutorialButton"));

    Navigate("enter_galaxy_map");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    Step(40);
    EXPECT_FALSE(CanSee(Hint)) << "the hint about the pinned task on the galaxy map";
    EXPECT_FALSE(CanSee("PinnedTaskHud/PinnedTask/Card/Running/GotoButton"));
    EXPECT_FALSE(Back());
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); }))
        << "the key leaves the galaxy map; " << StateOf("base");
    ASSERT_TRUE(AwaitWidget(Hint)) << "the hint is back with the pinned task";
    // A menu over the hint closes first.
    Navigate("open_tasks_and_ops");
    ASSERT_TRUE(Await([] { return IsIn("global", "Tasks And Ops Lists"); })) << StateOf("global") << Log();
    Step(40);
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    ASSERT_TRUE(AwaitWidget(Hint)) << "the menu over the hint took the key";

    const auto tutorials = Services().GetProvider<ITutorialService>();
    EXPECT_FALSE(Back()) << "asked to leave over a tutorial's hint";
    EXPECT_TRUE(Await([] { return !CanSee(Hint); })) << "the hint stays";
    EXPECT_FALSE(tutorials->IsShowingTutorial(String())) << "the tutorial ends with its hint";
    EXPECT_TRUE(Back()) << "the base asks to leave once the hint has gone";
}

// A hint left unread over the base is hidden while a screen over it holds the pinned task out of view: the key goes to
// that screen, not to the hint that the player cannot see. Here a skill's details go back to their tree by the key, and
// the hint is still there once the screens are closed.
TEST_F(BackKey, GoesBackFromASkillsDetailsPastAHiddenHint) {
    constexpr const char* Hint = "TutorialHintPanel/Hint/AdvanceTutorialButton";
    ReadGuidanceMyself();
    EnterBase(false);
    ASSERT_TRUE(AwaitTappable("TutorialPanel/Card/AdvanceTutorialButton")) << Log();
    Tap("TutorialPanel/Card/AdvanceTutorialButton");
    ASSERT_TRUE(AwaitWidget(Hint)) << Log();

    Tap("CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/CommanderHud_pfb/"
        "CommanderOpenDetailButton_VISBOUND");
    ASSERT_TRUE(Await([] { return IsIn("global", "MainHud Commander Details"); })) << StateOf("global") << Log();
    Tap("MainHudCommanderDetails/Header/SkillsButton");
    ASSERT_TRUE(AwaitWidget("CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb")) << Log();
    Tap("CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("global", "SkillTrees"); })) << StateOf("global") << Log();
    std::string row;
    ASSERT_TRUE(Await([&] {
        const auto menu = Engine::SceneObject::Find("SkillsMenu");
        if (!menu || !menu->ActiveInHierarchy()) return false;
        for (const auto& each : menu->GetComponentsInChildren<Engine::RectTransform>()) {
            const auto object = each->GetSceneObject();
            if (object->Name() == "skill_firepower" && object->ActiveInHierarchy()) row = object->Path().Str();
        }
        return !row.empty();
    })) << "no skill row";
    Tap(row);
    ASSERT_TRUE(Await([] { return IsIn("global", "Skill Details"); })) << StateOf("global") << Log();
    Step(40);
    EXPECT_FALSE(CanSee(Hint)) << "the hint over a skill's details";
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("global", "SkillTrees"); }))
        << "the key went past the details; " << StateOf("global");

    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    EXPECT_TRUE(AwaitWidget(Hint)) << "the hidden hint was taken by the key";
}

// The same for a mail opened while the hint was up: the key goes back from the mail to the mailbox, and out.
TEST_F(BackKey, GoesBackFromAMailPastAHiddenHint) {
    constexpr const char* Hint = "TutorialHintPanel/Hint/AdvanceTutorialButton";
    ReadGuidanceMyself();
    EnterBase(false);
    ASSERT_TRUE(AwaitTappable("TutorialPanel/Card/AdvanceTutorialButton")) << Log();
    Tap("TutorialPanel/Card/AdvanceTutorialButton");
    ASSERT_TRUE(AwaitWidget(Hint)) << Log();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        DevServer::Mail mail;
        mail.Type = "pveBattleResult";
        mail.CreatedAt = game.Live().CurrentTime();
        mail.ExpiresAt = mail.CreatedAt + 3'600'000;
        game.Mail().Send(player, std::move(mail));
    });
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    Tap("ToastMenu/Toast");
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global") << Log();
    constexpr const char* Open = "MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton";
    ASSERT_TRUE(AwaitWidget(Open)) << Log();
    Tap(Open);
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global") << Log();
    Step(40);
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << "the key went past the mail; " << StateOf("global");
    EXPECT_FALSE(Back());
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    EXPECT_TRUE(AwaitWidget(Hint)) << "the hidden hint was taken by the key";
}

// In the tasks menu the key goes back one step at a time, as the list's own Back does: from a task's or an
// operation's details to its list, from the list to the page of all lists, and only from there out of the menu.
TEST_F(BackKey, GoesBackOneStepAtATimeInTheTasksMenu) {
    struct Details {
        const char* Tab;
        const char* Open;
    };
    EnterBase();
    const auto hub = [] {
        const auto provider =
            Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<TasksAndOperationsUIDataProvider>();
        return provider ? provider->GetModel("TasksAndOps") : nullptr;
    };
    // The rows listed, and whether the page of all lists shows; none of either once the menu has closed.
    const auto rows = [&] { return hub() ? hub()->TryGetModel<TreeModelCollection>("Events")->Count() : -1; };
    const auto atLanding = [&] { return hub() && hub()->TryGetModel<PrimitiveModel>("IsAtLanding")->AsBool(); };
    for (const Details details : {Details{"Tasks", "TaskRow(Clone)/Actions/DetailsButton"},
                                  Details{"Operations", "OperationRow(Clone)/Top/DetailsButton"}}) {
        SCOPED_TRACE(details.Tab);
        Navigate("open_tasks_and_ops");
        ASSERT_TRUE(Await([] { return IsIn("global", "Tasks And Ops Lists"); })) << StateOf("global") << Log();
        Tap(std::string("TasksOperationsMenu/SideTab/") + details.Tab);
        const std::string open = std::string("TasksOperationsMenu/Body/List/Events/Rows/") + details.Open;
        ASSERT_TRUE(AwaitTappable(open)) << Log();
        const int listed = rows();

        Tap(open);
        ASSERT_TRUE(Await([&] { return rows() == 1; })) << "the details show alone";
        Step(40);

        EXPECT_FALSE(Back()) << "asked to leave in the details";
        EXPECT_TRUE(Await([&] { return rows() == listed; })) << "back to the list: " << rows();
        EXPECT_FALSE(atLanding());
        EXPECT_TRUE(IsIn("global", "Tasks And Ops Lists")) << StateOf("global");

        EXPECT_FALSE(Back());
        EXPECT_TRUE(Await(atLanding)) << "the list goes back to the page of all lists";
        EXPECT_TRUE(IsIn("global", "Tasks And Ops Lists")) << StateOf("global");

        EXPECT_FALSE(Back());
        EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    }
}

// The menu's conflicts and leadership events lists open over it: the key, and the list's own back arrow, go back to
// the menu, and only the next press leaves it.
TEST_F(BackKey, GoesBackFromTheTasksMenusEventListsToTheMenu) {
    struct List {
        const char* Tab;
        const char* State;
    };
    EnterBase();
    for (const List list :
         {List{"ConflictEvents", "Tasks Conflict Events"}, List{"LeadershipEvents", "Tasks Leadership Events"}}) {
        SCOPED_TRACE(list.Tab);
        Navigate("open_tasks_and_ops");
        ASSERT_TRUE(Await([] { return IsIn("global", "Tasks And Ops Lists"); })) << StateOf("global") << Log();
        const std::string tab = std::string("TasksOperationsMenu/SideTab/") + list.Tab;
        const auto open = [&] {
            Tap(tab);
            ASSERT_TRUE(Await([&] { return IsIn("global", list.State); })) << StateOf("global") << Log();
            ASSERT_TRUE(AwaitWidget("GovernanceHubMenu/TopBar/BackButton")) << Log();
            Step(40);
        };
        const auto backInTheMenu = [&] {
            return IsIn("global", "Tasks And Ops Lists") && CanSee(tab) && !CanSee("GovernanceHubMenu");
        };

        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_FALSE(Back()) << "asked to leave in the list";
        EXPECT_TRUE(Await(backInTheMenu)) << "the key closed more than the list: " << StateOf("global");

        ASSERT_NO_FATAL_FAILURE(open());
        Tap("GovernanceHubMenu/TopBar/BackButton");
        EXPECT_TRUE(Await(backInTheMenu)) << "the arrow closed more than the list: " << StateOf("global");

        EXPECT_FALSE(Back());
        EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    }
}

/// The same on a phone's screen of that width, 720 pixels high.
class BackKeyOnScreen : public BackKey, public testing::WithParamInterface<int> {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = GetParam();
        options.Runtime.Height = 720;
    }
};

// The store that an operation's speed-ups open stands over the operations: the key, and the store's own close button,
// go back to the operation that opened it, not past it to the base; only from there does the menu close.
TEST_P(BackKeyOnScreen, GoesBackFromAnOperationsStoreToTheOperation) {
    EnterBase();
    const auto rows = [] {
        const auto hub =
            Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<TasksAndOperationsUIDataProvider>();
        return hub ? hub->GetModel("TasksAndOps")->TryGetModel<TreeModelCollection>("Events") : nullptr;
    };
    const auto rowOf = [&](const EntityId& operation) {
        for (int i = 0; rows() && i < rows()->Count(); ++i) {
            const auto row = rows()->Item(i).As<OperationEventCardModel>();
            if (row && row->Id() == operation) return fmt::format("TasksAndOps.Events[{}]", i);
        }
        return std::string();
    };
    Navigate("open_tasks_and_ops");
    Tap("TasksOperationsMenu/Body/Landing/OperationsTile");
    ASSERT_TRUE(Await([&] { return rows() && rows()->Count() > 1; })) << Log();
    const auto operation = rows()->Item(1).As<OperationEventCardModel>();
    ASSERT_TRUE(operation);
    TapAction(rowOf(operation->Id()), "StartOperation");
    ASSERT_TRUE(Await([&] { return operation->IsInProgress(); })) << Log();
    constexpr const char* UseItem =
        "TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Actions/RushItemButton";
    const auto backAtTheOperation = [&] {
        return IsIn("global", "Tasks And Ops Lists") && !CanSee("InventoryMenu") && CanSee(UseItem) &&
               !rowOf(operation->Id()).empty();
    };

    // Use item, then the key.
    TapAction(rowOf(operation->Id()), "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitTappable("InventoryMenu/Header/CloseButton")) << Log();
    Step(20);
    SaveScreenshot(Format("operation_store_{0}", GetParam()));
    EXPECT_FALSE(Back()) << "asked to leave in the store";
    EXPECT_TRUE(Await(backAtTheOperation)) << "the key left the operations: " << StateOf("global");
    Step(20);
    SaveScreenshot(Format("operation_store_back_{0}", GetParam()));

    // Use item, then the store's close button.
    TapAction(rowOf(operation->Id()), "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    Tap("InventoryMenu/Header/CloseButton");
    EXPECT_TRUE(Await(backAtTheOperation)) << "the close button left the operations: " << StateOf("global");

    // From the list, the key goes on as in the rest of the menu, and out of it.
    for (int press = 0; press < 3 && !IsIn("global", "Closed"); ++press) EXPECT_FALSE(Back());
    EXPECT_TRUE(IsIn("global", "Closed")) << StateOf("global");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(Screens, BackKeyOnScreen, testing::Values(1280, 1680),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x720"; });

INSTANTIATE_TEST_SUITE_P(Menus, BackKeyMenus,
                         testing::Values(Menu{"open_how_to_play", "How To Play"}, Menu{"open_more_hub", "More Hub"},
                                         Menu{"open_inventory", "Inventory Store"}, Menu{"open_offers", "Offers Menu"},
                                         Menu{"open_tasks_and_ops", "Tasks And Ops Lists"},
                                         Menu{"open_conflict_hub", "Conflict Events Hub"},
                                         Menu{"open_leadership_event_hub", "Leadership Events Hub"},
                                         Menu{"open_governance_hub", "GovernanceHub"},
                                         Menu{"open_player_profile", "Player Profile"},
                                         Menu{"open_premium_store", "Premium Store"}, Menu{"open_rallies", "Rallies"}),
                         [](const testing::TestParamInfo<Menu>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.Shown)) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace Brask
