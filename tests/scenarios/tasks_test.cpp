#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>

#include "components/definitions/tasks.h"
#include "components/messages/jobs.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/format.h"
#include "devserver/dev_server.h"
#include "devserver/game_backend.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/shared/tasks/task_card_model.h"
#include "screens/store/inventory_store_data_provider.h"
#include "screens/store/inventory_store_item_model.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "screens/tasks/operation_card_model.h"
#include "screens/tasks/pinned_task_data_provider.h"
#include "screens/tasks/tasks_and_operations_data_provider.h"
#include "server_api/requests/i_building_request_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// A new player of the Dominion in their base, drawn offscreen, with the live task chain.
class Tasks : public GameScenario {
protected:
    void EnterBase() { ASSERT_NO_FATAL_FAILURE(EnterGameAs("Kestrel", "Dominion")); }

    static Ref<TasksProcessor> Processor() { return Services().EntityManager()->GetProcessor<TasksProcessor>(); }
    static Ref<PinnedTaskDataProvider> Pinned() {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<PinnedTaskDataProvider>();
    }
    static int64_t Count(const char* item) {
        const auto player = Services().GetProvider<ILocalPlayerService>();
        return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), item);
    }
    /// Upgrades the base's building of that type at once, as its upgrade screen would. The second level of the
    /// shipyard and of the hangar waits for the headquarters' second, which the server raises to first.
    void UpgradeAtOnce(BuildingType type) {
        const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
        if (base->GetHeadquartersLevel() < 2) {
            ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
            ASSERT_TRUE(Await([&] { return base->GetHeadquartersLevel() == 2; })) << Log();
        }
        const auto building = base->GetBuildingByType(type);
        ASSERT_TRUE(building);
        Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(building->UniqueId(), true);
    }
    /// The first task, the headquarters' second level, done by the server and collected from the pinned task, whose
    /// rewards box is closed; the shipyard's task is pinned then.
    void CollectTheFirstTask() {
        ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
        ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_00_headquarters"); })) << Log();
        ASSERT_TRUE(AwaitTappable("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
        Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
        ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
        Tap("RewardsListBox(Clone)/Close");
        ASSERT_TRUE(Await([] { return Pinned()->Task()->TemplateName() == "tsk_live_01_shipyard"; })) << Log();
    }
    /// The rows of the tasks menu's open list.
    static Ref<TreeModelCollection> Events() {
        const auto hub =
            Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<TasksAndOperationsUIDataProvider>();
        return hub ? hub->GetModel("TasksAndOps")->TryGetModel<TreeModelCollection>("Events") : nullptr;
    }
    /// The data key of the operation's row, wherever the list has put it.
    static std::string RowOf(const EntityId& operation) {
        for (int i = 0; i < Events()->Count(); ++i) {
            const auto row = Events()->Item(i).As<OperationEventCardModel>();
            if (row && row->Id() == operation) return fmt::format("TasksAndOps.Events[{}]", i);
        }
        return std::string();
    }
    /// Opens the operations list from the menu's landing, as its tile does, and gives the first operation on offer.
    Ref<OperationEventCardModel> OpenTheOperations() {
        Tap("TasksOperationsMenu/Body/Landing/OperationsTile");
        EXPECT_TRUE(Await([&] { return Events() && Events()->Count() >= 4; })) << Log();
        EXPECT_TRUE(AwaitWidget("TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Actions/StartButton"))
            << Log();
        return Events() && Events()->Count() > 1 ? Events()->Item(1).As<OperationEventCardModel>() : nullptr;
    }
    int SentTo(const std::string& destination) {
        int count = 0;
        for (const auto& frame : m_server.Frames()) count += frame.Header("destination") == destination;
        return count;
    }
    /// The data key of the special project's card whose scope flag is set ("IsFaction", "IsSector" or "IsPlanet");
    /// empty while the list has none.
    static std::string SpecialProjectRow(std::string_view scope) {
        const auto list = Events();
        for (int i = 0; list && i < list->Count(); ++i) {
            const auto type = list->Item(i)->TryGetModel<PrimitiveModel>("TemplateType");
            const auto flag = list->Item(i)->TryGetModel<PrimitiveModel>(scope);
            if (type && type->AsString() == "SpecialProject" && flag && flag->AsBool())
                return fmt::format("TasksAndOps.Events[{}]", i);
        }
        return std::string();
    }
    /// From the base, the hub's list of special projects, by the HUD's tasks entry and the hub's tab.
    void OpenTheSpecialProjects() {
        EnterBase();
        Tap("TasksOperationsHUD/Background");
        ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/SideTab/SpecialProjects")) << Log();
        Tap("TasksOperationsMenu/SideTab/SpecialProjects");
        ASSERT_TRUE(Await([] { return !SpecialProjectRow("IsFaction").empty(); })) << Log();
    }
    /// The same, then the faction's own project.
    void OpenTheSpecialProject() {
        ASSERT_NO_FATAL_FAILURE(OpenTheSpecialProjects());
        TapAction(SpecialProjectRow("IsFaction"), "ViewDetails");
    }
    /// The words of the label at the path; "(none)" while there is none.
    static std::string TextOf(const std::string& path) {
        const auto label = Engine::SceneObject::Find(path);
        return label ? label->GetComponent<Engine::CanvasText>()->Text().Str() : std::string("(none)");
    }
    /// Waits for the dialogue and reads it to its end.
    void ReadDialogue(int lines) {
        ASSERT_TRUE(Await([] { return IsIn("global", "Dialogue"); })) << Log();
        for (int line = 0; line < lines; ++line) Tap("DialogueMenu/Box/Buttons/NextButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << Log();
    }
};

// The tutorial about tasks is the player's once: read to its end, it does not come again when the game starts again,
// though the task that brought it is still pinned.
TEST_F(Tasks, TheTutorialAboutTasksReadToItsEndDoesNotComeAgainAfterARestart) {
    ReadGuidanceMyself();
    EnterBase();
    ASSERT_TRUE(AwaitWidget("TutorialPanel/Card/AdvanceTutorialButton")) << Log();
    Tap("TutorialPanel/Card/AdvanceTutorialButton");
    ASSERT_TRUE(AwaitWidget("TutorialHintPanel/Hint/AdvanceTutorialButton")) << Log();
    Tap("TutorialHintPanel/Hint/AdvanceTutorialButton");
    ASSERT_TRUE(Await([] { return !CanSee("TutorialHintPanel/Hint/AdvanceTutorialButton"); })) << Log();
    Step(30);
    Close();

    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([&] {
        if (CanSee(MessageBoxButton)) Ui().Tap(MessageBoxButton);
        return IsIn("base", "DefaultBase");
    })) << StateOf("base")
        << Log();
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/Running/GotoButton")) << Log();
    EXPECT_EQ(Pinned()->Task()->TemplateName(), "tsk_live_00_headquarters");
    Step(100);
    EXPECT_FALSE(CanSee("TutorialPanel/Card/AdvanceTutorialButton")) << "the tutorial's page again";
    EXPECT_FALSE(CanSee("TutorialHintPanel/Hint/AdvanceTutorialButton")) << "the tutorial's hint again";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Tasks, ThePinnedTaskComesWithTheTutorialAboutTasksLeadsToItsObjectiveIsCollectedOnceAndItsChildBringsADialogue) {
    ReadGuidanceMyself();
    EnterBase();
    // The first task pinned brings the tutorial about tasks: a page that hides the pinned task, then a hint beside
    // it while it still shows its Go.
    constexpr const char* Goto = "PinnedTaskHud/PinnedTask/Card/Running/GotoButton";
    ASSERT_TRUE(AwaitWidget("TutorialPanel/Card/AdvanceTutorialButton")) << Log();
    EXPECT_FALSE(CanSee("PinnedTaskHud/PinnedTask/Card"));
    Pass(0.5);
    SaveScreenshot("tasks_tutorial");
    Tap("TutorialPanel/Card/AdvanceTutorialButton");
    ASSERT_TRUE(AwaitWidget("TutorialHintPanel/Hint/AdvanceTutorialButton")) << Log();
    ASSERT_TRUE(AwaitWidget(Goto)) << "the hint leaves the pinned task in view, with its Go";
    EXPECT_EQ(Pinned()->Task()->TemplateName(), "tsk_live_00_headquarters");
    // The hint stands right of the Go, its arrow level with it.
    AwaitRest("TutorialHintPanel/Hint/AdvanceTutorialButton");
    const Vector2 arrow = UiDriver::PointOn("TutorialHintPanel/Hint/Arrow");
    const Vector2 goTop = UiDriver::PointOn(Goto, Vector2(1, 0));
    const Vector2 goBottom = UiDriver::PointOn(Goto, Vector2(1, 1));
    EXPECT_GT(arrow.x, goTop.x) << "the hint is right of the Go";
    EXPECT_LT(arrow.x - goTop.x, 120) << "and close beside it";
    EXPECT_GE(arrow.y, std::min(goTop.y, goBottom.y));
    EXPECT_LE(arrow.y, std::max(goTop.y, goBottom.y)) << "the arrow is level with the Go";
    SaveScreenshot("tasks_pinned");
    Tap("TutorialHintPanel/Hint/AdvanceTutorialButton");
    EXPECT_TRUE(Await([] { return !CanSee("TutorialHintPanel/Hint/AdvanceTutorialButton"); }));
    Tap(Goto);
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    SaveScreenshot("tasks_goto_upgrade");
    // The card it leads to offers the upgrade that the task asks for: a new base's first task needs nothing first.
    EXPECT_TRUE(Await([] {
        const auto model = Model<ModelBase>("BuildingUpgrade");
        const auto upgrade = model ? model->TryGetOwnActionContext("Upgrade") : nullptr;
        return upgrade && upgrade->Context() == ActionContextValue::Valid;
    })) << "the first task's Go leads to an upgrade that waits for another";
    const auto reason = Engine::SceneObject::Find("BuildingUpgradeMenu/BuildingInfoPanel/Reason");
    ASSERT_TRUE(reason);
    EXPECT_FALSE(reason->ActiveInHierarchy() && !reason->GetComponent<Engine::CanvasText>()->Text().IsNullOrEmpty())
        << "the card says why it cannot upgrade: " << reason->GetComponent<Engine::CanvasText>()->Text().Str();

    // The objective completes from the pushed building, and the task waits for collection; the next one, the
    // shipyard's, starts with no dialogue over the screen.
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_00_headquarters"); })) << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
    EXPECT_TRUE(IsIn("global", "Closed")) << StateOf("global");
    EXPECT_EQ(Pinned()->Task()->TemplateName(), "tsk_live_00_headquarters");
    int64_t credits = Count("credits");
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    ASSERT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Log();
    EXPECT_EQ(SentTo("/brask/player/tasks/complete"), 1);
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    Tap("RewardsListBox(Clone)/Close");
    ASSERT_TRUE(Await([] { return !CanSee("RewardsListBox(Clone)/Close"); })) << Log();

    // The shipyard's second level, which the headquarters' allows now.
    ASSERT_TRUE(Await([] { return Pinned()->Task()->TemplateName() == "tsk_live_01_shipyard"; })) << Log();
    ASSERT_NO_FATAL_FAILURE(UpgradeAtOnce(BuildingType::Shipyard));
    ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_01_shipyard"); })) << Log();

    // Its child has started meanwhile with its dialogue; the finished task still ranks first.
    ReadDialogue(2);
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
    EXPECT_EQ(Pinned()->Task()->TemplateName(), "tsk_live_01_shipyard");
    SaveScreenshot("tasks_collect");
    credits = Count("credits");
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    ASSERT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Log();
    EXPECT_EQ(SentTo("/brask/player/tasks/complete"), 2);
    // The task stands for the achievement of a first shipyard, which the device now holds as unlocked.
    EXPECT_TRUE(Await([] {
        const auto& all = Engine::Device::Achievements().All();
        return std::ranges::any_of(all, [](const Engine::PlatformAchievement& each) {
            return each.Id == "ach_first_shipyard" && each.State == Engine::AchievementState::Unlocked;
        });
    })) << Log();
    // The collected rewards show in the rewards box, each in its halo, until the player closes it.
    constexpr const char* Reward = "RewardsListBox(Clone)/Rows/RewardRow(Clone)";
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(Reward) != nullptr; })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("RewardsListBox(Clone)/Title")->Text(), "Task complete");
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Reward) + "/Value/Amount")->Text(), "1000");
    Pass(0.5);
    SaveScreenshot("tasks_collected_rewards");
    Tap("RewardsListBox(Clone)/Close");
    ASSERT_TRUE(Await([] { return !CanSee("RewardsListBox(Clone)/Close"); })) << Log();

    ASSERT_TRUE(Await([] { return Pinned()->Task()->TemplateName() == "tsk_live_02_hangar"; })) << Log();
    ASSERT_NO_FATAL_FAILURE(UpgradeAtOnce(BuildingType::Hangar));

    // Done, it starts the next task with no tutorial of its own: the one about tasks came with the first.
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
    EXPECT_FALSE(CanSee("TutorialPanel/Card/AdvanceTutorialButton"));
    EXPECT_FALSE(CanSee("TutorialHintPanel/Hint/AdvanceTutorialButton"));
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    ASSERT_TRUE(Await([] { return Pinned()->Task()->TemplateName() == "tsk_live_03_operation"; })) << Log();
    EXPECT_EQ(SentTo("/brask/player/tasks/complete"), 3);
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    Tap("RewardsListBox(Clone)/Close");
    ASSERT_TRUE(Await([] { return !CanSee("RewardsListBox(Clone)/Close"); })) << Log();
    Step(30);
    EXPECT_FALSE(CanSee("TutorialPanel/Card/AdvanceTutorialButton")) << "the tutorial was read once";

    // The third task leads to the operations list as the others led to their buildings.
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/Running/GotoButton"))
        << UiDriver::WhatIsHit("PinnedTaskHud/PinnedTask/Card/Running/GotoButton") << "; " << Log();
    Tap("PinnedTaskHud/PinnedTask/Card/Running/GotoButton");
    EXPECT_TRUE(AwaitWidget("TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Actions/StartButton"))
        << StateOf("global").Str() << "; " << Log();
}

// As a player plays it: back from the upgrade screen, a finger on Collect the moment it shows, while the dialogue that
// the next task brings is still on its way. Nothing takes a tap while panels move, so that one is dropped; once the
// dialogue is read, one tap collects.
TEST_F(Tasks, ATapWhileAnotherPanelIsOnItsWayIsDroppedAndOneOnceThePanelsRestCollects) {
    EnterBase();
    ASSERT_NO_FATAL_FAILURE(CollectTheFirstTask());
    ASSERT_TRUE(AwaitTappable("PinnedTaskHud/PinnedTask/Card/Running/GotoButton")) << Log();
    Tap("PinnedTaskHud/PinnedTask/Card/Running/GotoButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ASSERT_NO_FATAL_FAILURE(UpgradeAtOnce(BuildingType::Shipyard));
    ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_01_shipyard"); })) << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");

    constexpr const char* Collect = "PinnedTaskHud/PinnedTask/Card/CollectButton";
    const auto panels = Services().GetProvider<IUIPanelService>();
    bool clearWhileAPanelMoves = false;
    for (int frame = 0; frame < 600 && !clearWhileAPanelMoves; ++frame) {
        Step();
        clearWhileAPanelMoves = CanSee(Collect) && panels->AreAnyPanelsInTransition();
    }
    ASSERT_TRUE(clearWhileAPanelMoves) << "Collect shows while the dialogue loads; " << UiDriver::WhatIsHit(Collect)
                                       << "; " << Log();
    // The finger comes down and up in this very frame, as a player's may while the dialogue is still loading.
    const int64_t credits = Count("credits");
    const Vector2 point = UiDriver::PointOn(Collect);
    const auto events = Engine::EventSystem::Instance();
    ASSERT_TRUE(events);
    events->PlayTouch({.FingerId = 7, .Phase = Engine::TouchPhase::Began, .Position = point});
    events->PlayTouch({.FingerId = 7, .Phase = Engine::TouchPhase::Ended, .Position = point});
    ASSERT_TRUE(Await([&] { return !panels->AreAnyPanelsInTransition(); })) << Log();
    EXPECT_EQ(SentTo("/brask/player/tasks/complete"), 1) << "the tap made while a panel moved";
    // The dialogue read, a tap on Collect at rest collects.
    ReadDialogue(2);
    ASSERT_TRUE(AwaitTappable(Collect)) << UiDriver::WhatIsHit(Collect) << Log();
    Tap(Collect);
    ASSERT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << "the tap at rest collects; " << Log();
    EXPECT_EQ(SentTo("/brask/player/tasks/complete"), 2);
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << "the rewards show; " << Log();
    Tap("RewardsListBox(Clone)/Close");
    EXPECT_TRUE(Await([] { return Pinned()->Task()->TemplateName() == "tsk_live_02_hangar"; }))
        << "the collected task makes way for the next";
    EXPECT_FALSE(Processor()->IsTaskAwaitingCollection("tsk_live_01_shipyard"));
}

TEST_F(Tasks, AnOperationIsStartedRushedAndCompletedFromTheOperationsList) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/Body/Landing/OperationsTile")) << Log();
    // Operations on offer that the player has not looked at yet put a dot on their tile and their tab.
    const auto shows = [](const char* path) {
        const auto dot = Engine::SceneObject::Find(path);
        return dot && dot->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return shows("TasksOperationsMenu/Body/Landing/OperationsTile/NewBadge/Dot"); })) << Log();
    EXPECT_TRUE(shows("TasksOperationsMenu/SideTab/Operations/NewBadge/Dot"));
    SaveScreenshot("tasks_landing");
    const auto card = OpenTheOperations();
    ASSERT_TRUE(card) << Log();
    EXPECT_TRUE(Await([&] { return !shows("TasksOperationsMenu/SideTab/Operations/NewBadge/Dot"); }))
        << "looked at, they are new no more";
    const EntityId operation = card->Id();
    const auto events = [] { return Events(); };
    const auto rowOf = [&] { return RowOf(operation); };
    SaveScreenshot("tasks_operations");
    // A category's header folds its operations away and opens them again.
    const int listed = events()->Count();
    constexpr const char* Header = "TasksOperationsMenu/Body/List/Events/Rows/HeaderRow(Clone)";
    Tap(std::string(Header) + "/CollapseButton");
    EXPECT_TRUE(Await([&] { return events()->Count() < listed && CanSee(std::string(Header) + "/ExpandButton"); }))
        << Log();
    Tap(std::string(Header) + "/ExpandButton");
    EXPECT_TRUE(Await([&] { return events()->Count() == listed && CanSee(std::string(Header) + "/CollapseButton"); }))
        << Log();

    TapAction(rowOf(), "StartOperation");
    ASSERT_TRUE(Await([&] { return card->IsInProgress(); })) << Log();
    // One standard operation runs at a time: another one's greyed-out Start says so.
    const auto waiting = [&]() -> Ref<OperationEventCardModel> {
        for (int i = 0; i < events()->Count(); ++i) {
            const auto row = events()->Item(i).As<OperationEventCardModel>();
            if (row && row != card && row->Category() == OperationEventCardModel::Categories::Standard) return row;
        }
        return nullptr;
    };
    ASSERT_TRUE(Await([&] { return waiting() != nullptr; })) << "another standard operation is on offer";
    EXPECT_TRUE(Await(
        [&] { return waiting()->TryGetOwnActionContext("StartOperation")->Context() == ActionContextValue::Invalid; }));
    // Each greyed-out Start says why beside it: the other standard one waits for a free place, and the alliance one
    // for an alliance, which this player has not joined.
    const auto reasonsShown = [] {
        std::map<std::string, std::string> shown;
        for (const auto& row : UiDriver::Find("TasksOperationsMenu/Body/List/Events/Rows")->Children()) {
            const auto reason = row->FindChild("Actions/StartReason");
            if (row->ActiveInHierarchy() && reason && reason->ActiveInHierarchy())
                shown[row->FindChild("Top/Title")->GetComponent<Engine::CanvasText>()->Text().Str()] =
                    reason->GetComponent<Engine::CanvasText>()->Text().Str();
        }
        return shown;
    };
    constexpr const char* Full =
        "Every place for operations of this kind is taken. Start this one when one of them ends.";
    std::map<std::string, std::string> expected = {
        {"Border Patrol", Full},
        {"Deep Salvage", Full},
        {"Convoy Escort", "Alliance operations are run by an alliance; join or found one first."}};
    const std::map<std::string, std::string> names = {{"op_patrol_dominion", "Border Patrol"},
                                                      {"op_salvage_dominion", "Deep Salvage"}};
    const std::string running = names.at(Services().EntityManager()->GetEntity(operation)->TemplateName().Str());
    expected.erase(running);
    EXPECT_TRUE(Await([&] { return reasonsShown() == expected; })) << running << " runs; shown: " << [&] {
        std::string text;
        for (const auto& [title, reason] : reasonsShown()) text += title + ": " + reason + " | ";
        return text;
    }();
    const auto escort = [&]() -> Ref<OperationEventCardModel> {
        for (int i = 0; i < events()->Count(); ++i) {
            const auto row = events()->Item(i).As<OperationEventCardModel>();
            if (row && row->Category() == OperationEventCardModel::Categories::Alliance) return row;
        }
        return nullptr;
    };
    ASSERT_TRUE(escort());
    EXPECT_EQ(escort()->TryGetOwnActionContext("StartOperation")->Context(), ActionContextValue::Invalid);
    Step(10);
    SaveScreenshot("tasks_operation_running");

    const int64_t crystals = Count("crystals");
    ASSERT_TRUE(Await([&] { return !card->HasActiveRequestData(); })) << Log();
    ASSERT_TRUE(Await([&] {
        const auto rush = card->TryGetOwnActionContext("Rush");
        return rush && rush->Context() == ActionContextValue::Valid;
    })) << Log();
    // The running operation's Rush says what finishing it now costs.
    const auto rushPrice = [&] {
        for (const auto& row : UiDriver::Find("TasksOperationsMenu/Body/List/Events/Rows")->Children()) {
            const auto title = row->FindChild("Top/Title");
            if (!row->ActiveInHierarchy() || !title ||
                title->GetComponent<Engine::CanvasText>()->Text().Str() != running)
                continue;
            const auto label = row->FindChild("Actions/RushButton/Label");
            return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                       : std::string("(hidden)");
        }
        return std::string("(no row)");
    };
    const auto cost = card->TryGetModel<PrimitiveModel>("RushCost");
    ASSERT_TRUE(cost) << Log();
    EXPECT_TRUE(Await([&] { return cost->AsLong() > 0 && rushPrice() == "Rush " + cost->AsString().Str(); }))
        << rushPrice() << " for a cost of " << cost->AsString() << Log();
    SaveScreenshot("tasks_operation_rush_price");
    TapAction(rowOf(), "Rush");
    // The rush costs crystals, so it asks first.
    Tap("RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");
    ASSERT_TRUE(Await([&] { return card->CanBeCompleted(); })) << Log();
    EXPECT_LT(Count("crystals"), crystals);

    // What the operation gives, by its content: each kind pays in its own item.
    struct Pay {
        const char* Operation;
        const char* Item;
        int64_t Amount;
    };
    constexpr Pay Pays[] = {{"op_patrol_dominion", "credits", 800},
                            {"op_salvage_dominion", "ferralloy", 600},
                            {"op_escort_dominion", "crystals", 20}};
    const String kind = Services().EntityManager()->GetEntity(operation)->TemplateName();
    const auto pay = std::ranges::find_if(Pays, [&](const Pay& each) { return kind == each.Operation; });
    ASSERT_NE(pay, std::end(Pays)) << kind;
    const int64_t before = Count(pay->Item);
    TapAction(rowOf(), "Complete");
    EXPECT_TRUE(Await([&] { return !Services().EntityManager()->GetEntity(operation); })) << Log();
    EXPECT_EQ(SentTo("/brask/player/operations/complete"), 1);
    // The rewards box says what came, and the inventory holds it.
    constexpr const char* Reward = "RewardsListBox(Clone)/Rows/RewardRow(Clone)";
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(Reward) != nullptr; })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("RewardsListBox(Clone)/Title")->Text(), "Operation complete");
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Reward) + "/Value/Amount")->Text(),
              fmt::format("{}", pay->Amount));
    EXPECT_GE(Count(pay->Item), before + pay->Amount);
    Pass(0.5);
    SaveScreenshot("tasks_operation_rewards");
    Tap("RewardsListBox(Clone)/Close");
    ASSERT_TRUE(Await([] { return !CanSee("RewardsListBox(Clone)/Close"); })) << Log();
    EXPECT_TRUE(Await([&] { return events()->Count() >= 4; })) << "the operation is offered again";
    // Its 100 points in the special project's mission also reach the prize track's first tier, whose 1000 credits
    // come beside the operation's reward: a toast says so.
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    const auto toastText = [](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string("ToastMenu/Toast/") + part)->Text();
    };
    EXPECT_TRUE(Await([&] { return toastText("Title") == "Prize track: Bronze"; })) << toastText("Title");
    EXPECT_THAT(toastText("Message").Str(), testing::HasSubstr("Credits: 1000"));
    SaveScreenshot("tasks_prize_tier_toast");

    // The operation was a round of the faction's special project's operations mission: the player's points and the
    // project's total follow on the project's card.
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("ShowSpecialProjects");
    const auto project = [&]() -> Ref<ModelBase> {
        const auto list = events();
        for (int i = 0; list && i < list->Count(); ++i) {
            const auto type = list->Item(i)->TryGetModel<PrimitiveModel>("TemplateType");
            if (type && type->AsString() == "SpecialProject") return list->Item(i);
        }
        return nullptr;
    };
    const auto points = [&](const char* key) {
        const auto card = project();
        const auto model = card ? card->TryGetModel<PrimitiveModel>(key) : nullptr;
        return model ? model->AsInt() : -1;
    };
    EXPECT_TRUE(Await([&] { return points("SoloContribution") == 100 && points("Contribution") == 100; }))
        << points("SoloContribution") << " " << points("Contribution") << "; " << Log();
}

// An operation done counts in each special project that the player takes part in, the faction's, the planet's and the
// sector's: each project's first tier comes with a mail of its own, which names the project and the place where it
// runs and does not say that resources went to the inventory.
TEST_F(Tasks, EachProjectsTierReachedByAnOperationBringsAMailThatNamesIt) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/Body/Landing/OperationsTile")) << Log();
    const auto card = OpenTheOperations();
    ASSERT_TRUE(card) << Log();
    const EntityId operation = card->Id();
    const auto requests = Services().GetProvider<IPlayerRequestService>();
    requests->StartOperation(operation);
    ASSERT_TRUE(Await([&] { return card->IsInProgress(); })) << Log();
    requests->RushOperation(operation);
    ASSERT_TRUE(Await([&] { return card->CanBeCompleted(); })) << Log();
    requests->CompleteOperation(operation);

    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    const auto subjects = [&] {
        std::vector<std::string> found;
        m_server.Invoke([&] {
            for (const auto& mail : m_server.Game().Mail().Of(player)) {
                if (mail.Type == DevServer::GameBackend::PrizeTierMailType) found.push_back(mail.Content.dump());
            }
        });
        return found;
    };
    ASSERT_TRUE(Await([&] { return subjects().size() == 3; })) << testing::PrintToString(subjects());
    Step(30);
    Tap("TasksOperationsMenu/SideTab/Close");
    ASSERT_TRUE(Await([] { return !IsIn("global", "Tasks And Ops Lists"); })) << StateOf("global");
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_mail");
    ASSERT_TRUE(AwaitWidget("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton")) << Log();
    // The list's subjects: one for each project, by its name and scope.
    std::set<std::string> shown;
    ASSERT_TRUE(Await([&] {
        shown.clear();
        for (const auto& row : UiDriver::Find("MailListMenu/Body/Mailbox/Mails/Rows")->Children()) {
            const auto subject = row->ActiveInHierarchy() ? row->FindChild("Bottom/Subject") : nullptr;
            const auto text = subject ? subject->GetComponent<Engine::CanvasText>() : nullptr;
            if (text && text->Text().Str().ends_with("Bronze tier reached")) shown.insert(text->Text().Str());
        }
        return shown.size() == 3;
    })) << testing::PrintToString(shown);
    EXPECT_THAT(shown, testing::UnorderedElementsAre("Fleet Readiness, Faction: Bronze tier reached",
                                                     "Frontier Outpost, Planet: Bronze tier reached",
                                                     "Frontier Outpost, Sector: Bronze tier reached"));
    Step(10);
    SaveScreenshot("prize_tier_mails");
    Tap("MailListMenu/Body/Mailbox/Mails/Rows/MailRow(Clone)/Bottom/OpenButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Selected Mail"); })) << StateOf("global").Str();
    const auto body = [] {
        const auto label = Engine::SceneObject::Find("SimpleWidget(Clone)/Body");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    EXPECT_TRUE(Await([&] { return !body().empty(); })) << Log();
    EXPECT_THAT(body(), testing::HasSubstr("resources go to your stores"));
    EXPECT_THAT(body(), testing::Not(testing::HasSubstr("already in your inventory")));
    Step(10);
    SaveScreenshot("prize_tier_mail");
}

// What the store opened on a running operation marks for it is bought and used on it: the minute comes off the
// operation's time, and the store lists each item under a name of its own.
TEST_F(Tasks, TheSpeedUpTheStoreMarksForAnOperationIsBoughtAndUsedOnIt) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/Body/Landing/OperationsTile")) << Log();
    const auto card = OpenTheOperations();
    ASSERT_TRUE(card) << Log();
    TapAction(RowOf(card->Id()), "StartOperation");
    ASSERT_TRUE(Await([&] { return card->IsInProgress(); })) << Log();
    TapAction(RowOf(card->Id()), "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    ASSERT_TRUE(Await([&] { return store()->ItemList() && store()->GetItemByName("con_rush_1m"); })) << Log();
    Step(30);

    // Every row is a different thing under a different name; the minute's rush is among those marked for the
    // operation.
    const auto localization = Services().GetProvider<ILocalizationService>();
    std::vector<std::string> names;
    for (int i = 0; i < store()->ItemList()->Count(); ++i) {
        const auto entry = store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
        const auto display = entry ? entry->TryGetModel<ModelBase>("DisplayData") : nullptr;
        const auto name = display ? display->TryGetModel<StringModel>("Name") : nullptr;
        if (name) names.push_back(localization->Translate(name->AsString()).Str());
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << testing::PrintToString(names);
    const auto minute = store()->GetItemByName("con_rush_1m");
    ASSERT_TRUE(minute);
    EXPECT_TRUE(minute->IsHighlighted()) << "marked for the operation";
    SaveScreenshot("operation_rush_store_marked");

    // The rows say what they are: each rush serves the operation, and only the store's own recommendation, the pack,
    // is called recommended. An hour's rush for a few minutes left is no recommendation.
    std::map<std::string, std::string> marks;
    for (const auto& row : UiDriver::Find("InventoryMenu/Header/Items/Rows")->Children()) {
        if (!row->ActiveInHierarchy()) continue;
        std::string shown;
        for (const char* mark : {"Highlight", "Recommended"}) {
            const auto caption = row->FindChild(mark);
            if (caption && caption->ActiveInHierarchy())
                shown += (shown.empty() ? "" : ", ") + caption->GetComponent<Engine::CanvasText>()->Text().Str();
        }
        marks[row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str()] = shown;
    }
    EXPECT_EQ(marks, (std::map<std::string, std::string>{{"Rush Pack: 3 \u00d7 1 Hour", "Recommended"},
                                                         {"Rush: 1 Hour", "Usable here"},
                                                         {"Rush: 1 Minute", "Usable here"}}));

    const auto select = [&] {
        Services().GetProvider<IUIActionRegistry>()->TriggerAction(
            "Select", {Value(String("*")), Value(store()->GetItemByName("con_rush_1m"))});
    };
    select();
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton"));
    const int64_t crystals = Count("crystals");
    Tap("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global");
    Tap("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    Tap("RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");  // spend them
    ASSERT_TRUE(Await([] { return Count("con_rush_1m") == 1; })) << Log();
    EXPECT_LT(Count("crystals"), crystals);
    const auto timer = [] {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel<PrimitiveModel>(
            *UIDataKey::CreateDataKey("InventoryStore.SelectedEntity.Timer.EndTime"));
    };
    ASSERT_TRUE(timer()) << "the header shows the operation's time";
    const int64_t end = timer()->AsLong();

    // The store asks whether to use what was bought; yes uses it on the operation.
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)";
    ASSERT_TRUE(AwaitWidget(std::string(Box) + "/ButtonLayoutGroup/GoodButton/btn_neutral")) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Box) + "/ButtonLayoutGroup/GoodButton/btn_neutral/Label")
                  ->Text(),
              "Yes");
    Step(10);
    SaveScreenshot("operation_rush_bought");
    Tap(std::string(Box) + "/ButtonLayoutGroup/GoodButton/btn_neutral");
    EXPECT_TRUE(Await([] { return Count("con_rush_1m") == 0; })) << Log();
    EXPECT_TRUE(Await([&] { return timer() && timer()->AsLong() == end - 60'000; }))
        << (timer() ? timer()->AsLong() - end : 0);
    Step(10);
    EXPECT_FALSE(CanSee(std::string(Box) + "/Message"))
        << UiDriver::Find<Engine::CanvasText>(std::string(Box) + "/Message")->Text();
    SaveScreenshot("operation_rush_used");

    // The operation ends while the store is open: the store lets it go and leads to the list of operations.
    m_server.HoldClock();
    m_server.AdvanceClock(std::chrono::hours(48));
    EXPECT_TRUE(Await([] { return !IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    EXPECT_TRUE(AwaitWidget("TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)")) << Log();
}

// The landing page counts down to the next refresh of the operations and to the ends of the events, and an
// operation's details show it on its own, from where the back button returns to the list.
// An operation's speed-ups from the inventory open the store on the operation, whose header names it beside its time.
TEST_F(Tasks, AnOperationsSpeedUpsOpenTheStoreOnItByName) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/Body/Landing/OperationsTile")) << Log();
    const auto card = OpenTheOperations();
    ASSERT_TRUE(card) << Log();
    TapAction(RowOf(card->Id()), "StartOperation");
    ASSERT_TRUE(Await([&] { return card->IsInProgress(); })) << Log();
    const auto display = card->TryGetModel<ModelBase>("DisplayData");
    const auto nameId = display ? display->TryGetModel<StringModel>("Name") : nullptr;
    ASSERT_TRUE(nameId && !nameId->AsString().IsNullOrEmpty());
    const std::string name = Services().GetProvider<ILocalizationService>()->Translate(nameId->AsString()).Str();

    TapAction(RowOf(card->Id()), "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    const auto label = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto text = object && object->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(path) : nullptr;
        return text ? text->Text().Str() : "(no " + path + ")";
    };
    constexpr const char* Header = "InventoryMenu/Header/Context/HeaderRow/";
    EXPECT_TRUE(Await([&] { return label(std::string(Header) + "Subject/Operation/Name") == name; }))
        << label(std::string(Header) + "Subject/Operation/Name") << " against " << name;
    EXPECT_EQ(label(std::string(Header) + "Kind/Operation"), "Operation:");
    // The header shows a card of the store's own, made on the operation that is to be sped up.
    const auto selected = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ModelBase>(
        *UIDataKey::CreateDataKey("InventoryStore.SelectedEntity"));
    const auto proxy = selected.As<ProxyModel>();
    const auto shown = (proxy ? proxy->ReferencedModel() : selected).As<OperationEventCardModel>();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, card);
    EXPECT_EQ(shown->Name(), "SelectedOperation");
    EXPECT_EQ(shown->Id(), card->Id());
    EXPECT_TRUE(Services()
                    .GetProvider<IUIDataProvidingService>()
                    ->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("InventoryStore.ShowOperation"))
                    ->AsBool());
    Step(10);
    SaveScreenshot("operation_rush_store");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Tasks, TheLandingCountsDownAndAnOperationsDetailsShowItAlone) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    constexpr const char* Landing = "TasksOperationsMenu/Body/Landing/";
    const auto shows = [](const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    };
    ASSERT_TRUE(AwaitWidget(std::string(Landing) + "OperationsTile")) << Log();
    ASSERT_TRUE(Await([&] {
        return shows(std::string(Landing) + "OperationsTile/Words/CountdownSlot/Countdown/Title");
    })) << Log();
    const auto text = [](const std::string& path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    EXPECT_TRUE(Await([&] {
        return text(std::string(Landing) + "OperationsTile/Words/CountdownSlot/Countdown/Title") == "Ends in";
    })) << text(std::string(Landing) + "OperationsTile/Words/CountdownSlot/Countdown/Title");
    EXPECT_TRUE(Await([&] {
        return !text(std::string(Landing) + "OperationsTile/Words/CountdownSlot/Countdown/Time").IsNullOrEmpty();
    })) << "the time to the refresh";
    // A list without an end shows no countdown: the special projects give none.
    EXPECT_TRUE(shows(std::string(Landing) + "SpecialProjectsTile/Words/CountdownSlot"));
    EXPECT_FALSE(shows(std::string(Landing) + "SpecialProjectsTile/Words/CountdownSlot/Countdown"));
    Step(10);
    SaveScreenshot("tasks_landing_countdowns");

    Tap(std::string(Landing) + "OperationsTile");
    const auto hub = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<TasksAndOperationsUIDataProvider>();
    };
    const auto events = [&] { return hub()->GetModel("TasksAndOps")->TryGetModel<TreeModelCollection>("Events"); };
    ASSERT_TRUE(Await([&] { return events()->Count() >= 4; })) << Log();
    // The first operation's row, and the operation that it shows.
    const std::string first = "TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Top/";
    ASSERT_TRUE(AwaitTappable(first + "DetailsButton")) << Log();
    const String name = text(first + "Title");
    ASSERT_FALSE(name.IsNullOrEmpty());
    // Each operation shows the icon of its kind beside its name.
    const std::map<std::string, String> icons = {
        {"Border Patrol", "icon_op_patrol"}, {"Deep Salvage", "icon_op_salvage"}, {"Convoy Escort", "icon_op_escort"}};
    ASSERT_TRUE(icons.contains(name.Str())) << name.Str();
    EXPECT_TRUE(Await([&] { return ShownImage(first + "Icon") == icons.at(name.Str()); }))
        << name.Str() << ": " << ShownImage(first + "Icon").Str();
    Tap(first + "DetailsButton");
    ASSERT_TRUE(Await([&] { return events()->Count() == 1; })) << events()->Count();
    const auto alone = events()->Item(0).CastTo<OperationEventCardModel>();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->TryGetModel<PrimitiveModel>("TemplateType")->AsString(), "OperationExpanded");
    EXPECT_TRUE(Await([&] {
        return text("TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Top/Title") == name;
    })) << "the operation shows alone";
    Step(10);
    SaveScreenshot("tasks_selected_operation");
    Tap("TasksOperationsMenu/Body/List/ListBar/ListBackButton");
    EXPECT_TRUE(Await([&] { return events()->Count() >= 4; })) << "back to the operations";
    EXPECT_FALSE(hub()->GetModel("TasksAndOps")->TryGetModel<PrimitiveModel>("IsAtLanding")->AsBool());
}

// A task's details show what it pays, reward by reward.
TEST_F(Tasks, ATasksDetailsShowItsRewards) {
    EnterBase();
    Tap("TasksOperationsHUD/Background");
    Tap("TasksOperationsMenu/SideTab/Tasks");
    constexpr const char* Row = "TasksOperationsMenu/Body/List/Events/Rows/TaskRow(Clone)/Actions/DetailsButton";
    ASSERT_TRUE(AwaitTappable(Row)) << Log();
    Tap(Row);
    constexpr const char* Rewards = "TasksOperationsMenu/Body/List/Events/Rows/TaskExpandedRow(Clone)/Rewards/";
    const auto chip = std::string(Rewards) + "List/RewardChip(Clone)";
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(chip) != nullptr; })) << Log();
    const auto text = [](const std::string& path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    EXPECT_TRUE(Await([&] { return text(chip + "/Amount") == "1000"; })) << text(chip + "/Amount");
    EXPECT_FALSE(Engine::SceneObject::Find(chip + "/Quantity")) << "credits are no pack";
    const auto chips = UiDriver::Find(std::string(Rewards) + "List")->Children();
    EXPECT_EQ(std::ranges::count_if(chips, [](const auto& each) { return each->ActiveSelf(); }), 2)
        << "both of its rewards";
    EXPECT_FALSE(Engine::SceneObject::Find(std::string(Rewards) + "MoreRewards")) << "two rewards, all shown";
    Step(10);
    SaveScreenshot("tasks_selected_task");
}

// The landing's tiles say how many tasks and operations are under way and done; a list offers its filters where it
// has several, and "All lists" leads from one operation's details straight back to the landing.
TEST_F(Tasks, TheLandingSumsUpTheTasksAndOperationsAndAllListsLeadsBackToIt) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    constexpr const char* Landing = "TasksOperationsMenu/Body/Landing/";
    const auto text = [](const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(path)->Text()
                                                   : String("(no " + path + ")");
    };
    ASSERT_TRUE(AwaitWidget(std::string(Landing) + "OperationsTile")) << Log();
    EXPECT_TRUE(Await([&] { return text(std::string(Landing) + "TasksTile/Summary") == "1 under way, 0 to collect"; }))
        << text(std::string(Landing) + "TasksTile/Summary");
    EXPECT_TRUE(Await([&] { return text(std::string(Landing) + "OperationsTile/Summary") == "0 running, 0 done"; }))
        << text(std::string(Landing) + "OperationsTile/Summary");
    Step(10);
    SaveScreenshot("tasks_landing_summaries");

    const auto hub = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<TasksAndOperationsUIDataProvider>();
    };
    const auto events = [&] { return hub()->GetModel("TasksAndOps")->TryGetModel<TreeModelCollection>("Events"); };
    const auto atLanding = [&] {
        return hub()->GetModel("TasksAndOps")->TryGetModel<PrimitiveModel>("IsAtLanding")->AsBool();
    };
    constexpr const char* Bar = "TasksOperationsMenu/Body/List/ListBar/";
    const auto shows = [](const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    };
    Tap(std::string(Landing) + "TasksTile");
    ASSERT_TRUE(Await([&] { return !atLanding() && events()->Count() >= 1; })) << Log();
    EXPECT_FALSE(shows(std::string(Bar) + "SortMode")) << "the tasks list has one way to be listed";
    Tap(std::string(Bar) + "LandingButton");
    ASSERT_TRUE(Await(atLanding)) << Log();

    Tap(std::string(Landing) + "OperationsTile");
    ASSERT_TRUE(Await([&] { return events()->Count() >= 4; })) << Log();
    const std::string first = "TasksOperationsMenu/Body/List/Events/Rows/OperationRow(Clone)/Top/";
    ASSERT_TRUE(AwaitTappable(first + "DetailsButton")) << Log();
    Tap(first + "DetailsButton");
    ASSERT_TRUE(Await([&] { return events()->Count() == 1; })) << events()->Count();
    Tap(std::string(Bar) + "LandingButton");
    EXPECT_TRUE(Await(atLanding)) << "from one operation, straight to the landing";
    EXPECT_TRUE(Await([&] { return shows(std::string(Landing) + "TasksTile"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A category's header in the tasks list folds its tasks away and opens them again.
TEST_F(Tasks, ACategorysHeaderFoldsItsTasksAwayAndOpensThemAgain) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/Body/Landing/TasksTile")) << Log();
    Tap("TasksOperationsMenu/Body/Landing/TasksTile");
    const auto events = [] {
        const auto hub =
            Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<TasksAndOperationsUIDataProvider>();
        return hub ? hub->GetModel("TasksAndOps")->TryGetModel<TreeModelCollection>("Events") : nullptr;
    };
    ASSERT_TRUE(Await([&] { return events() && events()->Count() >= 2; })) << Log();
    const auto header = events()->Item(0);
    ASSERT_EQ(header->TryGetModel<PrimitiveModel>("TemplateType")->AsString(), "Header");
    const int open = events()->Count();

    TapAction("TasksAndOps.Events[0]", "Collapse");
    EXPECT_TRUE(Await([&] { return header->TryGetModel<PrimitiveModel>("IsCollapsed")->AsBool(); })) << Log();
    EXPECT_TRUE(Await([&] { return events()->Count() < open; })) << events()->Count() << Log();
    Step(10);
    SaveScreenshot("tasks_category_folded");
    TapAction("TasksAndOps.Events[0]", "Expand");
    EXPECT_TRUE(Await([&] { return events()->Count() == open; })) << events()->Count() << Log();
    EXPECT_FALSE(header->TryGetModel<PrimitiveModel>("IsCollapsed")->AsBool());
}

TEST_F(Tasks, EachTabOfTheTasksMenuFitsItsNameOnOneLine) {
    EnterBase();
    Tap("TasksOperationsHUD/Background");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/SideTab/LeadershipEvents")) << Log();
    Step(5);
    SaveScreenshot("tasks_menu_tabs");
    // Each name fits with a tenth of its room to spare: shaped for the pixels of another screen, a line a few points
    // short of its room already wraps.
    for (const char* tab :
         {"Tasks", "Operations", "SpecialProjects", "ConflictEvents", "LeadershipEvents", "AllEvents"}) {
        const auto label =
            UiDriver::Find<Engine::CanvasText>(std::string("TasksOperationsMenu/SideTab/") + tab + "/Label");
        const float room = label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
        EXPECT_LE(label->PreferredWidth(), room * 0.9f)
            << tab << "'s \"" << label->Text() << "\" needs " << label->PreferredWidth() << " of " << room;
    }
}

// The menu's event lists share the governance hubs' panel, and lead on from there as the hubs do.
TEST_F(Tasks, TheMenusEventListsLeadOnToEachOtherAndToTheGalaxysGovernance) {
    EnterBase();
    Tap("TasksOperationsHUD/Background");
    Tap("TasksOperationsMenu/SideTab/ConflictEvents");
    ASSERT_TRUE(Await([] { return IsIn("global", "Tasks Conflict Events"); })) << StateOf("global") << Log();
    Tap("GovernanceHubMenu/Body/Content/Header/LeadershipEventsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Tasks Leadership Events"); })) << StateOf("global") << Log();
    Step(20);
    SaveScreenshot("tasks_leadership_events");
    Tap("GovernanceHubMenu/Body/Content/Header/RootButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Root"); })) << StateOf("global") << Log();
    Step(20);
    SaveScreenshot("tasks_governance_root");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Tasks, TheHudsTasksEntryStepsAsideForTheMenuAndItsSpecialProjectWhosePrizeTiersOpenToTheirPrizes) {
    EnterBase();
    constexpr const char* entry = "TasksOperationsHUD/Background";
    Tap(entry);
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/SideTab/SpecialProjects")) << Log();
    EXPECT_TRUE(Await([&] { return !CanSee(entry); })) << "the tasks entry steps aside while its menu is up";

    Tap("TasksOperationsMenu/SideTab/SpecialProjects");
    ASSERT_TRUE(Await([] { return !SpecialProjectRow("IsFaction").empty(); })) << Log();
    TapAction(SpecialProjectRow("IsFaction"), "ViewDetails");
    ASSERT_TRUE(AwaitWidget("EventsSpecialProjectsMenu/Body/Content/Actions/ViewButton")) << Log();
    EXPECT_FALSE(CanSee(entry)) << "nor does it come back for the project that the menu opened";

    Tap("EventsSpecialProjectsMenu/Body/Content/Actions/ViewButton");
    // Above the tiers, where the player stands: no prize yet, the first at 100 points and the last at 1000.
    constexpr const char* standing = "SpecialProjectPrizeTrackMenu/Body/Content/Standing/Standing/";
    const auto label = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found ? found->GetComponent<Engine::CanvasText>()->Text().Str() : std::string("(none)");
    };
    EXPECT_TRUE(Await([&] { return label(std::string(standing) + "Level") == "No prize yet"; }))
        << label(std::string(standing) + "Level");
    EXPECT_EQ(label(std::string(standing) + "Next"), "100");
    EXPECT_EQ(label(std::string(standing) + "Final"), "1000");
    constexpr const char* rows = "SpecialProjectPrizeTrackMenu/Body/Content/Tiers/Rows";
    ASSERT_TRUE(AwaitWidget(std::string(rows) + "/PrizeCategory(Clone)/TopList/ExpandButton/Expand")) << Log();
    const auto shown = [&](const char* name) {
        int count = 0;
        for (const auto& row : Engine::SceneObject::Find(rows)->Children())
            count += row->ActiveInHierarchy() && row->Name() == name;
        return count;
    };
    // Four tiers, the highest first, each showing only its first prize.
    EXPECT_TRUE(Await([&] { return shown("PrizeCategory(Clone)") == 4; })) << Log();
    EXPECT_EQ(shown("PrizeEntry(Clone)"), 0);
    const auto top = Engine::SceneObject::Find(std::string(rows) + "/PrizeCategory(Clone)/TopList/Level");
    EXPECT_EQ(top->GetComponent<Engine::CanvasText>()->Text().Str(), "Prime");

    // The highest tier pays crystals and credits.
    Tap(std::string(rows) + "/PrizeCategory(Clone)/TopList/ExpandButton/Expand");
    EXPECT_TRUE(Await([&] { return shown("PrizeEntry(Clone)") == 2; })) << Log();
    SaveScreenshot("special_project_prize_track");
    Tap(std::string(rows) + "/PrizeCategory(Clone)/TopList/ExpandButton/Collapse");
    EXPECT_TRUE(Await([&] { return shown("PrizeEntry(Clone)") == 0; })) << Log();

    Tap("SpecialProjectPrizeTrackMenu/TitleBar/btn_close(Clone)");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    EXPECT_TRUE(AwaitWidget(entry)) << "the tasks entry is back once the project is closed";
}

// Beside the faction's own project, the hub lists those of the planet where the faction's new players settle and of
// its sector; each opens on the place it is fought for, for its own length and goal.
TEST_F(Tasks, ThePlanetAndSectorWhereNewPlayersSettleRunProjectsOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(OpenTheSpecialProjects());
    ASSERT_TRUE(Await([] { return !SpecialProjectRow("IsPlanet").empty() && !SpecialProjectRow("IsSector").empty(); }))
        << Log();
    SaveScreenshot("special_projects_of_three_scopes");
    const struct {
        const char* Scope;
        const char* Domain;
        const char* Length;
        const char* Goal;
    } scopes[] = {{"IsPlanet", "txt_pln_castellan_name", "01d", "500"},
                  {"IsSector", "txt_sec_aurelon_name", "03d", "2000"}};
    const auto card = [](const char* scope) {
        const std::string row = SpecialProjectRow(scope);
        return Events()->Item(std::stoi(row.substr(row.find('[') + 1)));
    };
    for (const auto& each : scopes) {
        SCOPED_TRACE(each.Scope);
        const auto shown = card(each.Scope);
        const auto domain = shown->TryGetModel<NamedModelCollection>("Domain")->TryGetModel<ModelBase>("DisplayData");
        EXPECT_EQ(domain->TryGetModel<PrimitiveModel>("Name")->AsString(), each.Domain);
        EXPECT_EQ(shown->TryGetModel<PrimitiveModel>("SpecialProjectsLength")->AsString(), each.Length);
        EXPECT_EQ(shown->TryGetModel<PrimitiveModel>("Total")->AsString(), each.Goal);
    }
    // The planet's project opens on the planet.
    TapAction(SpecialProjectRow("IsPlanet"), "ViewDetails");
    EXPECT_TRUE(Await([&] { return TextOf("EventsSpecialProjectsMenu/Body/Content/Title/Domain") == "Castellan"; }))
        << TextOf("EventsSpecialProjectsMenu/Body/Content/Title/Domain");
    EXPECT_THAT(TextOf("EventsSpecialProjectsMenu/Body/Content/Standing/Progress"), testing::EndsWith("/500"));
    SaveScreenshot("special_project_of_a_planet");
}

TEST_F(Tasks, ASpecialProjectTellsItsStoryUntilThePlayerIsDoneAndItsMissionsSayWhatTheyShare) {
    ASSERT_NO_FATAL_FAILURE(OpenTheSpecialProject());
    constexpr const char* About = "EventsSpecialProjectsMenu/Body/Content/Title/AboutButton";
    ASSERT_TRUE(AwaitWidget(About)) << Log();
    // A faction's project is fought wherever the faction is, for a week.
    EXPECT_TRUE(Await([&] { return TextOf("EventsSpecialProjectsMenu/Body/Content/Title/Domain") == "The Dominion"; }))
        << TextOf("EventsSpecialProjectsMenu/Body/Content/Title/Domain");
    EXPECT_EQ(TextOf("EventsSpecialProjectsMenu/Body/Content/Title/Length"), "01w");
    // The faction's progress reads as its points of the goal.
    EXPECT_THAT(TextOf("EventsSpecialProjectsMenu/Body/Content/Standing/Progress"),
                testing::MatchesRegex("[0-9]+/5000"));
    // Each mission says how far the player is with it, what it brings and what it shares with the faction, and no
    // count of times done while it was not done yet.
    const std::string mission = "EventsSpecialProjectsMenu/Body/Content/Missions/Rows/MissionRow(Clone)/Top";
    ASSERT_TRUE(Await([&] { return TextOf(mission + "/Progress") == "0/1"; }))
        << TextOf(mission + "/Progress") << "; " << Log();
    const std::string shared = TextOf(mission + "/ContributionReward");
    EXPECT_TRUE(shared == "10" || shared == "25") << shared;
    const auto top = Engine::SceneObject::Find(mission);
    const auto done = top ? top->FindChild("JobCount") : nullptr;
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->ActiveInHierarchy()) << done->GetComponent<Engine::CanvasText>()->Text();
    SaveScreenshot("special_project_missions");

    // The story opens over the screen, and closes when the player is done with it, which the server hears.
    constexpr const char* Box = "EventsSpecialProjectsMenu/Dialog/Box";
    const auto shown = [](const char* path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown(Box));
    Tap(About);
    ASSERT_TRUE(AwaitWidget(std::string(Box) + "/Story/Words/CloseButton")) << Log();
    EXPECT_EQ(TextOf(std::string(Box) + "/Story/Words/Name"),
              TextOf("EventsSpecialProjectsMenu/Body/Content/Title/Name"));
    SaveScreenshot("special_project_story");
    Tap(std::string(Box) + "/Story/Words/CloseButton");
    EXPECT_TRUE(Await([&] { return !shown(Box); })) << Log();
    EXPECT_TRUE(Await([] {
        // The faction's project, whose story it was.
        for (const auto& project : Services().EntityManager()->GetEntitiesWithData<PlayerSpecialProjectRuntimeData>()) {
            if (project->ContainsData<FactionSpecialProjectData>())
                return project->Current<PlayerSpecialProjectRuntimeData>()->DialogViewed;
        }
        return false;
    })) << "the server has it that the player saw the story; "
        << Log();
}

// Once a mission is done, its count says so and its progress is that of the next time, and the hub's row gives the
// faction's points with the goal that its bar measures them against.
TEST_F(Tasks, ASpecialProjectsMissionDoneOnceCountsTowardsTheNextTimeAndItsRowShowsTheGoal) {
    EnterBase();
    // An operation started, rushed and completed is one round of the operations mission, which brings the faction
    // 100 points.
    const auto open = [] {
        for (const auto& entity : Services().EntityManager()->GetEntitiesWithData<OperationUpdateData>()) {
            const auto summary = entity->Current<OperationUpdateData>()->UpdateData;
            if (summary && !summary->InProgress && !summary->IsComplete &&
                entity->TemplateName() == "op_patrol_dominion")
                return entity->UniqueId();
        }
        return EntityId();
    };
    ASSERT_TRUE(Await([&] { return !open().IsEmpty(); })) << Log();
    const EntityId operation = open();
    const auto summary = [&]() -> Ref<OperationSummaryData> {
        const auto entity = Services().EntityManager()->GetEntity(operation);
        return entity ? entity->Current<OperationUpdateData>()->UpdateData : nullptr;
    };
    const auto requests = Services().GetProvider<IPlayerRequestService>();
    requests->StartOperation(operation);
    ASSERT_TRUE(Await([&] { return summary() && summary()->InProgress; })) << Log();
    requests->RushOperation(operation);
    ASSERT_TRUE(Await([&] { return summary() && summary()->IsComplete; })) << Log();
    requests->CompleteOperation(operation);
    ASSERT_TRUE(Await([&] {
        const auto projects = Services().EntityManager()->GetEntitiesWithData<SpecialProjectSummaryData>();
        return !projects.empty() && projects.front()->Current<SpecialProjectSummaryData>()->SpecialProjectPoints == 100;
    })) << Log();

    Tap("TasksOperationsHUD/Background");
    ASSERT_TRUE(AwaitWidget("TasksOperationsMenu/SideTab/SpecialProjects")) << Log();
    Tap("TasksOperationsMenu/SideTab/SpecialProjects");
    constexpr const char* Row = "TasksOperationsMenu/Body/List/Events/Rows/SpecialProjectsTemplate(Clone)/";
    ASSERT_TRUE(AwaitWidget(std::string(Row) + "ActionButton")) << Log();
    // The first row is the project of the planet where new players settle, which ends first: its goal is 500.
    EXPECT_TRUE(Await([&] { return TextOf(std::string(Row) + "Top/Contribution") == "100/500"; }))
        << TextOf(std::string(Row) + "Top/Contribution");
    Step(10);
    SaveScreenshot("special_project_row");

    Tap(std::string(Row) + "ActionButton");
    const std::string rows = "EventsSpecialProjectsMenu/Body/Content/Missions/Rows";
    const auto shown = [](const Ref<Engine::SceneObject>& top, const char* label) {
        const auto found = top->FindChild(label);
        return found && found->ActiveInHierarchy() ? found->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(none)");
    };
    // By mission name: its count of times done, its progress, and its progress towards the next time.
    const auto missions = [&] {
        std::map<std::string, std::vector<std::string>> read;
        const auto list = Engine::SceneObject::Find(rows);
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            const auto top = row->ActiveInHierarchy() ? row->FindChild("Top") : nullptr;
            if (!top) continue;
            read[shown(top, "Mission")] = {shown(top, "JobCount"), shown(top, "Progress"), shown(top, "NextProgress")};
        }
        return read;
    };
    const auto done = [&] {
        for (const auto& [name, labels] : missions()) {
            if (labels[0] != "(none)") return labels;
        }
        return std::vector<std::string>();
    };
    EXPECT_TRUE(Await([&] { return missions().size() == 2 && !done().empty(); })) << Log();
    EXPECT_EQ(done(), (std::vector<std::string>{"Done 1 time", "(none)", "Next: 0/1"}));
    for (const auto& [name, labels] : missions()) {
        if (labels[0] == "(none)") EXPECT_EQ(labels[2], "(none)") << name << " has not been done: no next time yet";
    }
    Step(10);
    SaveScreenshot("special_project_mission_done");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A special project's rewards box lists what the faction wins: the crystals of each player's own prize and the shared
// buff, named with the stat it raises and by how much.
TEST_F(Tasks, ASpecialProjectsRewardsListTheSharedBuffWithTheStatItRaises) {
    ASSERT_NO_FATAL_FAILURE(OpenTheSpecialProject());
    constexpr const char* Rewards = "EventsSpecialProjectsMenu/Body/Content/Actions/RewardsButton";
    ASSERT_TRUE(AwaitWidget(Rewards)) << Log();
    EXPECT_TRUE(Await([&] {
        return TextOf("EventsSpecialProjectsMenu/Body/Content/Actions/RewardText") == "2 rewards";
    })) << TextOf("EventsSpecialProjectsMenu/Body/Content/Actions/RewardText");

    Tap(Rewards);
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    const auto rows = [] {
        const auto list = Engine::SceneObject::Find("RewardsListBox(Clone)/Rows");
        std::vector<Ref<Engine::SceneObject>> shown;
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (row->ActiveInHierarchy()) shown.push_back(row);
        }
        return shown;
    };
    ASSERT_TRUE(Await([&] { return rows().size() == 2; })) << rows().size() << Log();
    // The rows share their names: each is read through its own object.
    const auto shows = [&](size_t row, const char* label) {
        const auto found = rows()[row]->FindChild(label);
        return found ? found->GetComponent<Engine::CanvasText>()->Text().Str() : std::string("(none)");
    };
    // The shared buff comes first: its name, the stat it raises and by how much; it has no count.
    EXPECT_EQ(shows(0, "Text/Name"), "Ready Fleets");
    EXPECT_EQ(shows(0, "Text/Stat"), "Travel speed");
    EXPECT_EQ(shows(0, "Value/Stat"), "10%");
    EXPECT_EQ(shows(0, "Value/Amount"), "");
    // Then each player's own prize, counted, with no stat.
    EXPECT_EQ(shows(1, "Text/Name"), "Crystals");
    EXPECT_EQ(shows(1, "Value/Amount"), "100");
    EXPECT_EQ(shows(1, "Value/Stat"), "");
    Pass(0.5);
    SaveScreenshot("special_project_rewards");
    Tap("RewardsListBox(Clone)/Close");
    EXPECT_TRUE(Await([] { return !CanSee("RewardsListBox(Clone)/Close"); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
