#include <gmock/gmock.h>

#include "foundation/service_context.h"
#include "screens/store/inventory_store_data_provider.h"
#include "screens/store/selected_inventory_item_model.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/i_local_player_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/binding/ui_data_provider.h"

namespace Brask {
namespace {

/// The inventory store against the dev server. A new player holds 250 crystals and two supply crates.
class StoreScenario : public GameScenario {
protected:
    void EnterTheGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        Tap("DominionButton");
        Tap("NextButton");
        Type("Name/InputField", "Kestrel");
        Tap("NextButtonContainer");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    }
    void OpenStore() {
        Tap("Hud/Menus/StoreButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(AwaitWidget("InventoryStoreMenu/Card/Footer/CloseButton"));
    }
    static Ref<InventoryStoreDataProvider> Store() {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    }
    /// Taps the entry's row, as the list's template does.
    static void SelectEntry(const char* name) {
        const auto entry = Store()->GetItemByName(name);
        ASSERT_TRUE(entry) << name;
        Services().GetProvider<IUIActionRegistry>()->TriggerAction("Select", {Value(String("*")), Value(entry)});
    }
    static int64_t Held(const char* item) {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), item);
    }
};

TEST_F(StoreScenario, BuyingSeveralItemsSpendsTheCurrencyOnce) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250; })) << Log();
    Step(30);
    SaveScreenshot("store_open");

    SelectEntry("con_rush_1m");
    ASSERT_TRUE(AwaitWidget("InventoryStoreMenu/Card/Selected/SelectedButtons/PurchaseButton"));
    Step(10);
    SaveScreenshot("store_selected");
    Tap("InventoryStoreMenu/Card/Selected/SelectedButtons/PurchaseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global").Str();
    Tap("PurchaseMultipleItemsMenu/Card/Amount/MoreButton");
    Tap("PurchaseMultipleItemsMenu/Card/Amount/MoreButton");
    ASSERT_TRUE(Await([] { return Store()->ItemList() && Held("crystals") == 250; }));
    Step(10);
    SaveScreenshot("store_purchase_multiple");
    Tap("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    Tap("RememberPrefMessageBox(Clone)/Options/Option0");  // spend the crystals
    ASSERT_TRUE(Await([] { return Held("con_rush_1m") == 3; })) << Log();
    EXPECT_EQ(Held("crystals"), 235) << "5 crystals each, charged once for the three";
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); }));
    const auto entry = Store()->GetItemByName("con_rush_1m");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetAmountOwned(), 3) << "the owned entry follows the inventory";
}

TEST_F(StoreScenario, UsingAllOfAnItemGrantsItsRewardsAndLeavesTheMultiUseMenu) {
    EnterTheGame();
    OpenStore();
    const int64_t credits = Held("credits");
    SelectEntry("con_supply_crate");
    Tap("InventoryStoreMenu/Card/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str();
    Step(10);
    SaveScreenshot("store_use_multiple");
    Tap("UseMultipleItemsMenu/Card/Buttons/UseAllButton");
    ASSERT_TRUE(Await([] { return Held("con_supply_crate") == 0; })) << Log();
    EXPECT_TRUE(Await([&] { return Held("credits") >= credits + 4000; })) << "two crates' worth, besides production";
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); }));
    // The owned entry went with the last crate; the store's crate, of the same name, takes the selection on.
    const auto selected = Store()->SelectedItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->GetAmountOwned(), 0);
    EXPECT_TRUE(selected->StoreItem);

    Tap("InventoryStoreMenu/Card/Footer/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_FALSE(Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>());
}

}  // namespace
}  // namespace Brask
