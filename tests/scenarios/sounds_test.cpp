#include "contracts/navigation/i_navigation_service.h"
#include "engine/canvas/button.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/store/inventory_store_data_provider.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/game/game_scenario.h"
#include "support/heard_sounds.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// What the player hears of the base, against the dev server: each sound must start on the device, so a sound that
/// content names but no bank has, or that cannot be played, fails here.
class Sounds : public GameScenario {
protected:
    void EnterBase() {
        ASSERT_NO_FATAL_FAILURE(EnterGameAs("Kestrel", "Dominion"));
        ReadGuidance();
    }
    static Ref<PlayerBaseNavState> Root() {
        return Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    }
    static Ref<IPlayerBaseUtilityService> Base() { return Services().GetProvider<IPlayerBaseUtilityService>(); }
    static Ref<IBuildingRequestService> Buildings() { return Services().GetProvider<IBuildingRequestService>(); }
    static Ref<TasksProcessor> Processor() { return Services().EntityManager()->GetProcessor<TasksProcessor>(); }
    void TapThrough(std::string_view path) {
        ReadGuidance();
        Tap(path);
    }
};

TEST_F(Sounds, TheBaseSoundsAsThePlayerTapsMovesBuildsSwitchesTabsAndCollects) {
    EnterBase();
    HeardSounds heard;

    // A building tapped knocks; lifted to be moved, it hums.
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_credits_6"));
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/MoveButton")) << Log();
    EXPECT_TRUE(heard.Heard("Play_Base_Building_Select")) << heard;
    TapThrough("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    EXPECT_TRUE(Await([&] { return heard.Heard("Play_Building_Lift"); })) << heard;
    TapThrough("BuildingMoveHud/Bar/CancelButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    // A plot that the headquarters' level does not open yet thuds, and shows what it waits for.
    heard.Forget();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_16"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SlotRequirements"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return heard.Heard("bld_PlotLocked"); })) << heard;
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

    // Work starting on a new building clanks.
    heard.Forget();
    Buildings()->CreateBuilding("bld_dominion_credits", 8);
    EXPECT_TRUE(Await([&] { return heard.Heard("Play_Building_Construction"); })) << heard;

    // The mailbox's tabs click as they switch.
    ReadGuidance();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    TapThrough("Tabs/ReportsTab/Unselected");
    EXPECT_TRUE(Await([&] { return heard.Heard("Play_UI_Tab_Change"); })) << heard;
    Tap("MailListMenu/TitleBar/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();

    // A collected task's rewards arrive with a fanfare. The first task is the headquarters' second level, once the
    // exchange's ten seconds of construction have passed.
    m_server.AdvanceClock(std::chrono::seconds(11));
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    ASSERT_TRUE(Await([] { return !Base()->IsAnyBuildingUpgrading() && Base()->GetHeadquartersLevel() == 2; }))
        << Log();
    ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_00_headquarters"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
    EXPECT_FALSE(heard.Heard("Play_UI_Reward")) << heard;
    TapThrough("PinnedTaskHud/PinnedTask/Card/CollectButton");
    ASSERT_TRUE(AwaitWidget("RewardsListBox(Clone)/Close")) << Log();
    EXPECT_TRUE(Await([&] { return heard.Heard("Play_UI_Reward"); })) << heard;
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(Sounds, ButtonsClickAsThePlayerTapsThemAndADimOneStaysSilent) {
    EnterBase();
    const auto tapHears = [&](std::string_view path) {
        ReadGuidance();
        ASSERT_TRUE(AwaitTappable(path)) << path << "; " << Log();
        HeardSounds heard;
        Ui().Tap(path);
        EXPECT_TRUE(Await([&] { return heard.Heard("Play_UI_Button"); })) << path << " did not click; " << heard;
    };

    // The base's own mode button cannot be used in the base: it shows dim, and a tap on it makes no sound.
    const std::string home = "MainHudBottom/Modes/NavButton_Base";
    ASSERT_TRUE(AwaitWidget(home)) << Log();
    ReadGuidance();
    ASSERT_TRUE(Await([&] { return !UiDriver::Find<Engine::Button>(home)->IsInteractable(); }));
    ASSERT_TRUE(UiDriver::CanReach(*UiDriver::Find(home))) << UiDriver::WhatIsHit(home);
    {
        HeardSounds heard;
        Ui().Tap(home);
        Step(10);
        EXPECT_FALSE(heard.Heard("Play_UI_Button")) << heard;
    }

    // A button of the HUD, a row of the menu it opens, and the close of the popup that the row opens.
    tapHears("Hud/Menus/MoreButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "More Hub"); })) << StateOf("global").Str() << Log();
    tapHears("MoreMenu/Buttons Container/Links/AboutMenu");
    tapHears("AboutMenu/Card/btn_close(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();

    // The store's buy.
    tapHears("Hud/Menus/InventoryMenu");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    const auto store = Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    ASSERT_TRUE(Await([&] { return store->GetItemByName("con_rush_1m") != nullptr; })) << Log();
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(store->GetItemByName("con_rush_1m"))});
    tapHears("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global").Str();
    tapHears("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
