#include <gmock/gmock.h>

#include <regex>

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/store.h"
#include "components/messages/inventory.h"
#include "components/messages/purchases.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game_backend.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/platform/input.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/store/inventory_store_data_provider.h"
#include "screens/store/selected_inventory_item_model.h"
#include "screens/store/store_menus.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/store_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "support/game/game_scenario.h"
#include "support/game/promotion_content.h"
#include "tessel/settings.h"
#include "ui/binding/ui_action_registry.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

/// The inventory store against the dev server. A new player holds 250 crystals and two supply crates.
class StoreScenario : public GameScenario {
protected:
    /// The game's own message boxes, once the player's faction is known.
    static constexpr const char* StyledPopupButton =
        "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    static constexpr const char* BuyButton = "InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton";
    static constexpr const char* ConfirmYes =
        "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";

    /// Buys one of the chosen entry, up to the question whether to spend on it.
    void BuyOneUpToTheQuestion() {
        ASSERT_TRUE(AwaitWidget(BuyButton)) << Log();
        TapThrough(BuyButton);
        ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global").Str();
        TapThrough("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
        ASSERT_TRUE(AwaitWidget(ConfirmYes)) << Log();
    }

    void EnterTheGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        Tap("DominionButton");
        Tap("NextButton");
        Type("Name/InputField", "Kestrel");
        Tap("NextButtonContainer");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
        SkipDialogue();
    }
    void SkipDialogue() {
        Step(30);
        ReadGuidance();
    }
    void TapThrough(std::string_view path) {
        ReadGuidance();
        Tap(path);
    }
    void OpenStore() {
        TapThrough("Hud/Menus/InventoryMenu");
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/CloseButton"));
    }
    /// Taps the category's tab, as the tab's template does.
    static void SelectCategory(const char* name) {
        const auto found = Services().GetProvider<IUIDataProvidingService>()->FindModel(
            *UIDataKey::CreateDataKey("InventoryStore.StoreCategories"), ModelQuery::For<ModelBase>());
        const auto categories = found ? found->Cast<ListModelCollection>() : nullptr;
        ASSERT_TRUE(categories);
        for (int i = 0; i < categories->Count(); ++i) {
            const auto category = categories->Item(i).As<InventoryStoreCategoryModel>();
            if (!category || category->GetCategoryName() != name) continue;
            Services().GetProvider<IUIActionRegistry>()->TriggerAction("SelectStoreCategory",
                                                                       {Value(String("*")), Value(category)});
            return;
        }
        FAIL() << "no category " << name;
    }
    /// The price that the list's row of that name shows, "" when its price is hidden; null without such a row.
    static std::optional<std::string> PriceShownOnRow(std::string_view displayName) {
        for (const auto& row : UiDriver::Find("InventoryMenu/Header/Items/Rows")->Children()) {
            if (!row->ActiveInHierarchy()) continue;
            const auto name = row->FindChild("Name");
            if (!name || name->GetComponent<Engine::CanvasText>()->Text().Str() != displayName) continue;
            const auto cost = row->FindChild("Cost");
            if (!cost || !cost->ActiveInHierarchy()) return std::string();
            return cost->FindChild("CostAmount")->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                   cost->FindChild("CostName")->GetComponent<Engine::CanvasText>()->Text().Str();
        }
        return std::nullopt;
    }
    /// What each row of the list shows, by its object: its name and the sprite of its icon, "none" when it shows none.
    static std::map<const Engine::SceneObject*, std::pair<std::string, std::string>> RowsShown() {
        std::map<const Engine::SceneObject*, std::pair<std::string, std::string>> shown;
        const auto rows = Engine::SceneObject::Find("InventoryMenu/Header/Items/Rows");
        for (const auto& row :
             rows && rows->ActiveInHierarchy() ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (!row->ActiveInHierarchy()) continue;
            const String name = row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text();
            const auto icon = row->FindChild("Icon")->GetComponent<Engine::CanvasImage>();
            const bool drawn = icon->Enabled() && icon->GetSprite();
            if (!name.IsNullOrEmpty())
                shown[row.Get()] = {name.Str(), drawn ? icon->GetSprite()->Name().Str() : "none"};
        }
        return shown;
    }
    /// Runs frames and gives each row that showed another item's icon beside its name before its own.
    std::vector<std::string> RowsThatShowedAnotherIcon(int frames) {
        std::vector<std::string> wrong;
        std::map<const Engine::SceneObject*, std::pair<std::string, std::string>> last;
        for (int frame = 1; frame <= frames; ++frame) {
            Step();
            const auto shown = RowsShown();
            for (const auto& [row, now] : shown) {
                const auto before = last.find(row);
                if (before == last.end() || before->second.first != now.first) continue;
                const std::string& earlier = before->second.second;
                if (earlier != "none" && earlier != now.second)
                    wrong.push_back(
                        fmt::format("frame {}: {} showed {} before {}", frame, now.first, earlier, now.second));
            }
            last = shown;
        }
        return wrong;
    }
    static std::string HudAmount(std::string_view item) {
        return UiDriver::Find<Engine::CanvasText>(fmt::format("Hud/TopBar/CurrencyBar/{}/Amount", item))->Text().Str();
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
    int Completions(int status) {
        const auto requests = m_server.Requests();
        return static_cast<int>(std::ranges::count_if(requests, [&](const auto& request) {
            return request.Method == "POST" && request.Path() == "/mtx/completePurchase" && request.Status == status;
        }));
    }
    static int64_t Held(const char* item) {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), item);
    }
};

// The list's rows are used again for the next list. Opened a second time, and on a tab seen before, no row shows the
// icon of the item that it showed last beside the name of its new one: a picture still on the screen is taken again at
// once, and one that must be loaded first leaves the row's icon empty meanwhile.
TEST_F(StoreScenario, ARowShowsItsOwnIconWithItsName) {
    EnterTheGame();
    OpenStore();
    SelectCategory("category_time");
    Step(30);
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("InventoryMenu/Header/CategoryName")->Text(), "Speed-ups")
        << "the list is named by its tab";
    ASSERT_GT(Store()->ItemList()->Count(), 0);
    for (int i = 0; i < Store()->ItemList()->Count(); ++i) {
        const auto entry = Store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
        EXPECT_TRUE(entry && entry->ContainsTag("category_time")) << "the tab lists its own items only, not " << i;
    }
    // The server recommends the hour's rush: the list holds it once more, as the store item that it is, flagged.
    std::vector<std::string> recommended;
    for (int i = 0; i < Store()->ItemList()->Count(); ++i) {
        const auto entry = Store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
        if (entry && entry->ContainsFlag("recommended")) recommended.push_back(entry->Name().Str());
    }
    EXPECT_THAT(recommended, testing::ElementsAre("store_rush_1h_recommended"));
    Tap("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
    Step(30);

    TapThrough("Hud/Menus/InventoryMenu");
    ASSERT_TRUE(Await([] { return !RowsShown().empty(); })) << Log();
    EXPECT_THAT(RowsThatShowedAnotherIcon(30), testing::IsEmpty()) << "opened again";
    SelectCategory("category_time");
    EXPECT_THAT(RowsThatShowedAnotherIcon(30), testing::IsEmpty()) << "the speed-ups again";
    SaveScreenshot("store_speed_ups_again");
}

// Of the items the server recommends, the list holds the first one the store can show: not one it does not sell, and
// not a second.
TEST_F(StoreScenario, TheFirstRecommendationThatTheStoreCanShowIsTheOneListed) {
    EnterTheGame();
    auto recommended = Make<ActiveRecommendationsData>();
    recommended->Recommendations = {"store_not_sold", "store_rush_1h_recommended", "store_rush_1h_recommended"};
    Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity()->AddOrOverrideIfNotEqual(recommended);
    OpenStore();
    SelectCategory("category_time");
    Step(30);
    std::vector<std::string> listed;
    for (int i = 0; i < Store()->ItemList()->Count(); ++i) {
        const auto entry = Store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
        if (entry && entry->ContainsFlag("recommended")) listed.push_back(entry->Name().Str());
    }
    EXPECT_THAT(listed, testing::ElementsAre("store_rush_1h_recommended"));
}

TEST_F(StoreScenario, BuyingSeveralItemsSpendsTheCurrencyOnce) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250; })) << Log();
    Step(30);
    SaveScreenshot("store_open");

    SelectEntry("con_rush_1m");
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton"));
    Step(10);
    SaveScreenshot("store_selected");
    // The question before crystals are spent reads right for a single crystal as for several; a No buys nothing.
    constexpr const char* Question = "RememberPrefMessageBox(Clone)/Message";
    constexpr const char* No = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/SecondButton/btn_TextButton_pfb";
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global").Str();
    TapThrough("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    ASSERT_TRUE(AwaitWidget(No)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(Question)->Text(), "Buy Rush: 1 Minute? It costs 1 of your Crystals.");
    TapThrough(No);
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store") && !CanSee(Question); }))
        << StateOf("global").Str();
    EXPECT_EQ(Held("crystals"), 250);
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global").Str();
    TapThrough("PurchaseMultipleItemsMenu/Card/Amount/MoreButton");
    TapThrough("PurchaseMultipleItemsMenu/Card/Amount/MoreButton");
    ASSERT_TRUE(Await([] { return Store()->ItemList() && Held("crystals") == 250; }));
    Step(10);
    SaveScreenshot("store_purchase_multiple");
    // The total says in what it is paid.
    const auto total = [](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string("PurchaseMultipleItemsMenu/Card/Total/") + part)->Text();
    };
    EXPECT_EQ(total("TotalCost"), "3");
    EXPECT_EQ(total("TotalCurrency"), "Crystals");
    TapThrough("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    ASSERT_TRUE(AwaitWidget(No)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(Question)->Text(),
              "Buy 3 × Rush: 1 Minute? They cost 3 of your Crystals.");
    TapThrough("RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");  // spend the crystals
    ASSERT_TRUE(Await([] { return Held("con_rush_1m") == 3; })) << Log();
    EXPECT_EQ(Held("crystals"), 247) << "a crystal each, charged once for the three";
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); }));
    const auto entry = Store()->GetItemByName("con_rush_1m");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetAmountOwned(), 3) << "the owned entry follows the inventory";

    // Opened from the HUD, the store serves no timer for the speed-ups to shorten: a use is refused before anything is
    // sent, with the reason, and the menu of how many does not open.
    const auto uses = [&] {
        return std::ranges::count_if(m_server.Requests(),
                                     [](const auto& request) { return request.Path() == "/player/useConsumable"; });
    };
    const auto usesBefore = uses();
    Step(30);
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("UseItem", {Value(String("*")), Value(entry)});
    const auto text = [](const char* part) {
        const auto label = Engine::SceneObject::Find(std::string("GenericMessageBox_Styled(Clone)/") + part);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(Await([&] { return text("Title") == "Cannot use item"; })) << text("Title") << Log();
    EXPECT_EQ(text("Message"), "This item can't be used here.");
    Step(10);
    SaveScreenshot("store_cannot_use");
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << StateOf("global").Str();
    EXPECT_EQ(Services().GetProvider<IUIActionRegistry>()->GetActionContext("UseItem")->Context(),
              ActionContextValue::Valid);
    EXPECT_EQ(uses(), usesBefore) << "nothing is sent";
    EXPECT_EQ(Held("con_rush_1m"), 3);
}

// An item the player cannot pay for even once is not offered for sale: the store says so and buys nothing.
TEST_F(StoreScenario, AnItemThePlayerCannotAffordOnceSaysSoAndBuysNothing) {
    EnterTheGame();
    const auto& definitions = *Services().GetProvider<IDefinitionDatabase>();
    definitions.FindData<StoreItemDefinitionData>("store_rush_1m")->Cost.front()->Amount = 251;
    OpenStore();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250 && Store()->GetItemByName("con_rush_1m"); })) << Log();
    SelectEntry("con_rush_1m");
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton"));
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    const auto text = [](const char* part) {
        const auto label = Engine::SceneObject::Find(std::string("GenericMessageBox_Styled(Clone)/") + part);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(Await([&] { return text("Message") == "You don't have enough to buy this."; }))
        << text("Message") << Log();
    EXPECT_EQ(text("Title"), "Can't buy this");
    Step(10);
    SaveScreenshot("store_cannot_afford");
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << "no menu of how many";
    EXPECT_EQ(Held("crystals"), 250);
    EXPECT_EQ(Held("con_rush_1m"), 0);
}

TEST_F(StoreScenario, TheOtherTabPricesOnlyWhatTheStoreSellsAndABeaconBoughtThereIsNotUsedFromIt) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250; })) << Log();
    Step(30);
    SelectCategory("category_misc");
    // The rows of the first tab go back to the pool, and the tab's entries take them up again.
    ASSERT_TRUE(Await([] { return PriceShownOnRow("Rally Beacon") && PriceShownOnRow("Relocation Charter"); }));
    Step(10);
    SaveScreenshot("store_other_tab");
    EXPECT_EQ(PriceShownOnRow("Rally Beacon"), "40 Crystals");
    EXPECT_EQ(PriceShownOnRow("Relocation Charter"), "") << "the store does not sell the charter";
    EXPECT_EQ(HudAmount("crystals"), "250");

    SelectEntry("con_faction_rally");
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton"));
    EXPECT_FALSE(CanSee("InventoryMenu/Header/Selected/SelectedButtons/UseButton")) << "none is owned";
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Purchase Multiple Items Menu"); })) << StateOf("global").Str();
    TapThrough("PurchaseMultipleItemsMenu/Card/Buttons/BuyButton");
    TapThrough("RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");  // spend the crystals
    ASSERT_TRUE(Await([] { return Held("con_faction_rally") == 1; })) << StateOf("global").Str() << Log();
    EXPECT_TRUE(Await([] { return HudAmount("crystals") == "210"; })) << HudAmount("crystals");
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); }));

    // A beacon is spent by opening a rally at a node, so the store offers no use of it; the charter it does.
    const auto selected = Store()->SelectedItem();
    if (!selected || selected->Name() != "con_faction_rally") SelectEntry("con_faction_rally");
    ASSERT_TRUE(Await([] { return Store()->SelectedItem() && Store()->SelectedItem()->GetAmountOwned() == 1; }));
    Step(10);
    SaveScreenshot("store_beacon_owned");
    EXPECT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton")) << "once the popup went";
    EXPECT_FALSE(CanSee("InventoryMenu/Header/Selected/SelectedButtons/UseButton"));
    SelectEntry("con_relocate_base");
    EXPECT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/UseButton"));

    // Tapped again, the entry lets the selection go; the tab tapped again shows every tab's items.
    SelectEntry("con_relocate_base");
    EXPECT_FALSE(Store()->SelectedItem());
    EXPECT_FALSE(Store()->GetItemByName("con_rush_1m")) << "a speed-up is not of this tab";
    SelectCategory("category_misc");
    EXPECT_TRUE(Store()->GetItemByName("con_rush_1m"));
    EXPECT_TRUE(Store()->GetItemByName("con_relocate_base"));
}

TEST_F(StoreScenario, UsingAllOfAnItemGrantsItsRewardsAndLeavesTheMultiUseMenu) {
    EnterTheGame();
    OpenStore();
    // Opened from the HUD, the store serves nothing: no header, no tab, nothing marked or chosen.
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_supply_crate"); })) << Log();
    EXPECT_FALSE(Model<BoolModel>("InventoryStore.ShowContextualHeader")->AsBool());
    EXPECT_EQ(Model<StringModel>("InventoryStore.SelectedEntityType")->AsString(), "");
    EXPECT_FALSE(Model<ModelBase>("InventoryStore.SelectedCategory.IsHighlighted")) << "no tab is chosen";
    EXPECT_FALSE(Store()->SelectedItem());
    for (int i = 0; i < Store()->ItemList()->Count(); ++i) {
        const auto entry = Store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
        EXPECT_FALSE(entry->IsHighlighted()) << entry->Name();
    }
    const int64_t credits = Held("credits");
    SelectEntry("con_supply_crate");
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str();
    Step(10);
    SaveScreenshot("store_use_multiple");
    TapThrough("UseMultipleItemsMenu/Card/Buttons/UseAllButton");
    ASSERT_TRUE(Await([] { return Held("con_supply_crate") == 0; })) << Log();
    EXPECT_TRUE(Await([&] { return Held("credits") >= credits + 4000; })) << "two crates' worth, besides production";
    // The toast says what the two crates gave.
    const auto toast = [](const char* part) {
        const auto label = Engine::SceneObject::Find(std::string("ToastMenu/Toast/") + part);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    EXPECT_TRUE(Await([&] { return toast("Title") == "Supply Crate used"; })) << toast("Title");
    EXPECT_EQ(toast("Message"), "You got 4,000 Credits, 2,000 Ferralloy, 1,000 Polymerite.");
    Step(5);
    SaveScreenshot("store_supply_crates_used");
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); }));
    // The owned entry went with the last crate; the store's crate, of the same name, takes the selection on.
    const auto selected = Store()->SelectedItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->GetAmountOwned(), 0);
    EXPECT_TRUE(selected->StoreItem);

    TapThrough("InventoryMenu/Header/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_FALSE(Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>());
}

// The first session's script uses the chosen item itself: one of it, at once, without the multi-use menu; with nothing
// chosen it uses nothing.
TEST_F(StoreScenario, TheScriptsUseOfTheChosenItemSpendsOneAtOnce) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_supply_crate"); })) << Log();
    const int64_t crates = Held("con_supply_crate");
    ASSERT_GE(crates, 2);
    Store()->UseSelectedItem();
    Step(30);
    EXPECT_EQ(Held("con_supply_crate"), crates) << "nothing chosen";
    SelectEntry("con_supply_crate");
    Store()->UseSelectedItem();
    ASSERT_TRUE(Await([&] { return Held("con_supply_crate") == crates - 1; })) << Log();
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << StateOf("global").Str();
    Step(30);
    EXPECT_EQ(Held("con_supply_crate"), crates - 1);

    // The server has taken the last crate before the client heard of it: the use it refuses says why, and Use is
    // offered again.
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke([&] {
        MessageBuffers unsent;
        MessageTypeList types;
        m_server.Game().Live().FindPlayer(player)->Inventory->RemoveItem("con_supply_crate", crates - 1, unsent, types);
    });
    Store()->UseSelectedItem();
    const auto text = [](const char* part) {
        const auto label = Engine::SceneObject::Find(std::string("GenericMessageBox_Styled(Clone)/") + part);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(Await([&] { return text("Message") == "You don't have this item any more."; }))
        << text("Message") << Log();
    EXPECT_EQ(text("Title"), "Cannot use item");
    EXPECT_EQ(Services().GetProvider<IUIActionRegistry>()->GetActionContext("UseItem")->Context(),
              ActionContextValue::Valid);
}

// A consumable whose use leads on hands the use to its transition once the server has confirmed it; an empty action
// leads nowhere.
TEST_F(StoreScenario, AUseThatLeadsOnHandsItselfToItsTransitionOnceConfirmed) {
    EnterTheGame();
    const auto consumable =
        Services().GetProvider<IDefinitionDatabase>()->FindData<ItemDefinitionData>("con_supply_crate")->Consumable;
    ASSERT_TRUE(consumable);
    consumable->PostConsumeTransition = Make<ClientStateTransitionData>();
    consumable->PostConsumeTransition->Action = "";
    OpenStore();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_supply_crate"); })) << Log();
    const int64_t crates = Held("con_supply_crate");
    ASSERT_GE(crates, 2);
    SelectEntry("con_supply_crate");
    Store()->UseSelectedItem();
    ASSERT_TRUE(Await([&] { return Held("con_supply_crate") == crates - 1; })) << Log();
    Step(30);
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << StateOf("global").Str();

    consumable->PostConsumeTransition->Action = "open_galaxy_switch";
    const auto navigation = Services().GetProvider<INavigationService>();
    Store()->UseSelectedItem();
    ASSERT_TRUE(Await([] { return IsIn("global", "Galaxy Switch"); })) << StateOf("global").Str() << Log();
    EXPECT_EQ(Held("con_supply_crate"), crates - 2) << "after the use";
    const auto handed = navigation->PropertyBlock()->GetProperty("StoreTransactionData");
    const auto transaction = handed ? handed->AsObject().AsObject<InventoryTransactionData>() : nullptr;
    ASSERT_TRUE(transaction && transaction->TransactionData && transaction->TransactionData->itemModel);
    EXPECT_EQ(transaction->TransactionData->itemModel->InventoryItemTemplate, "con_supply_crate");
}

// Opened to choose its first item, the store chooses the item it was opened for, which it lists first; with nothing
// marked, the first session's choice of the first item chooses nothing.
TEST_F(StoreScenario, TheStoreChoosesItsFirstItemOnlyWhenThatIsMarked) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_supply_crate"); })) << Log();
    Store()->SelectFirstItem();
    EXPECT_FALSE(Store()->SelectedItem()) << "nothing is marked in the store opened from the HUD";
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));

    auto intent = Make<InventoryStoreData>();
    intent->Category = "category_misc";
    intent->ItemName = "con_relocate_base";
    intent->InitialItemSelectionBehaviour = InitialItemSelectionBehaviour::First;
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("StoreData", intent);
    navigation->HandleNavigationRequest("open_inventory");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Store() && Store()->SelectedItem(); })) << Log();
    EXPECT_EQ(Store()->SelectedItem()->Name(), "con_relocate_base");
}

// Opened to choose the first owned of the items it marks, the store chooses the first of them that the player owns,
// however the list is sorted, or, when the player owns none of them, the first of them.
TEST_F(StoreScenario, TheStoreChoosesTheFirstOwnedOfTheMarkedItemsOrElseTheFirstMarked) {
    EnterTheGame();
    auto byCost = Make<InventoryStoreSortComparisonData>();
    byCost->Type = InventoryStoreSortComparisonData::TypeEnum::Cost;
    Services()
        .GetProvider<IDefinitionDatabase>()
        ->FindData<InventoryStoreConfigDefinitionData>(InventoryStoreDataProvider::CONFIG_TEMPLATE_NAME)
        ->SortCriteria = {byCost};
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto open = [&] {
        auto intent = Make<InventoryStoreData>();
        intent->Category = "category_time";
        intent->Providers = {"category_time"};
        intent->InitialItemSelectionBehaviour = InitialItemSelectionBehaviour::FirstOwnedOrFirstUnowned;
        navigation->PropertyBlock()->SetProperty("StoreData", intent);
        navigation->HandleNavigationRequest("open_inventory");
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store") && Store(); })) << StateOf("global") << Log();
        ASSERT_TRUE(Await([] { return Store()->GetItemByName("con_rush_1m") != nullptr; })) << Log();
    };
    const auto owned = [] {
        std::vector<std::string> names;
        for (int i = 0; i < Store()->ItemList()->Count(); ++i) {
            const auto entry = Store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
            if (entry->IsOwned()) names.push_back(entry->Name().Str());
        }
        return names;
    };
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_THAT(owned(), testing::IsEmpty()) << "a new player holds no speed-up";
    ASSERT_TRUE(Store()->SelectedItem());
    EXPECT_EQ(Store()->SelectedItem().Get(), Store()->ItemList()->Item(0).Get()) << "the first marked";
    EXPECT_EQ(Store()->SelectedItem()->Name(), "con_rush_1m") << "the cheapest";
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));

    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke(
        [&] { DevServer::DebugOrders(m_server.Game().Live(), player).GrantItem(String("con_rush_1h"), 1); });
    ASSERT_TRUE(Await([] { return Held("con_rush_1h") == 1; })) << Log();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_THAT(owned(), testing::ElementsAre("con_rush_1h"));
    EXPECT_EQ(Store()->ItemList()->Item(0).As<InventoryStoreItemModel>()->Name(), "con_rush_1m");
    ASSERT_TRUE(Store()->SelectedItem());
    EXPECT_EQ(Store()->SelectedItem()->Name(), "con_rush_1h") << "the first owned, after a cheaper one";
}

// A use that went on to another screen comes back to the store with what the store was opened for: the store opens
// again on it, and lets the use go as it closes.
TEST_F(StoreScenario, TheStoreOpenedAgainAfterAUseWentElsewhereServesWhatItWasOpenedFor) {
    EnterTheGame();
    auto intent = Make<InventoryStoreData>();
    intent->Category = "category_misc";
    intent->ItemName = "con_relocate_base";
    auto handed = Make<InventoryTransactionData>();
    handed->TransactionData = Make<TransactionData>();
    handed->OriginalIntent = intent;
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("StoreTransactionData", handed);
    navigation->HandleNavigationRequest("open_inventory");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_relocate_base"); })) << Log();
    EXPECT_TRUE(Store()->GetItemByName("con_relocate_base")->IsHighlighted());
    EXPECT_FALSE(Store()->GetItemByName("con_rush_1m")) << "on the tab it was opened on";
    const auto tab = Model<ProxyModel>("InventoryStore.SelectedCategory");
    ASSERT_TRUE(tab && tab->ReferencedModel());
    EXPECT_EQ(tab->ReferencedModel()->Name(), "category_misc");

    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_FALSE(navigation->PropertyBlock()->GetProperty("StoreTransactionData")) << "the use is let go";
}

// An item granted since the player last looked at it carries the new dot on its row. Once the row has been on screen
// for a moment, the server hears that it was seen, and the dot is gone the next time the store opens.
// A new player's speed-ups last for ever: no row says it has expired, nor when it will.
TEST_F(StoreScenario, ASpeedUpThatNeverExpiresIsNotMarkedExpired) {
    EnterTheGame();
    OpenStore();
    SelectCategory("category_time");
    ASSERT_TRUE(Await([] { return !RowsShown().empty(); })) << Log();
    Step(10);
    std::vector<std::string> marked;
    for (const auto& row : UiDriver::Find("InventoryMenu/Header/Items/Rows")->Children()) {
        if (!row->ActiveInHierarchy()) continue;
        const std::string name = row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str();
        for (const auto& child : row->Children())
            if (child->ActiveInHierarchy() && (child->Name() == "Expired" || child->Name() == "Expiry"))
                for (const auto& text : child->GetComponentsInChildren<Engine::CanvasText>())
                    if (text->Enabled() && !text->Text().IsNullOrEmpty())
                        marked.push_back(name + ": " + text->Text().Str());
    }
    EXPECT_THAT(marked, testing::IsEmpty());
    SaveScreenshot("store_speed_ups_unexpired");
}

TEST_F(StoreScenario, AGrantedItemIsMarkedNewUntilItsRowHasBeenSeen) {
    EnterTheGame();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // The names on the rows that show the new dot.
    const auto marked = [] {
        std::vector<std::string> names;
        const auto rows = Engine::SceneObject::Find("InventoryMenu/Header/Items/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto dot = row->FindChild("New");
            if (!row->ActiveInHierarchy() || !dot || !dot->ActiveInHierarchy()) continue;
            names.push_back(row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return names;
    };
    const auto seenOnServer = [&] {
        int64_t seen = 0;
        m_server.Invoke(
            [&] { seen = m_server.Game().Live().FindPlayer(player)->Inventory->MetaOf("con_supply_crate").SeenAt; });
        return seen;
    };

    OpenStore();
    Step(10);
    EXPECT_EQ(marked(), std::vector<std::string>()) << "nothing is new in a new player's store";
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));

    m_server.Invoke(
        [&] { DevServer::DebugOrders(m_server.Game().Live(), player).GrantItem(String("con_supply_crate"), 1); });
    ASSERT_TRUE(Await([] { return Held("con_supply_crate") == 3; })) << Log();
    OpenStore();
    ASSERT_TRUE(Await([&] { return marked().size() == 1; })) << testing::PrintToString(marked()) << Log();
    SaveScreenshot("store_new_item");
    // Closed at once, sooner than the store asks to be open, it tells the server nothing: the crate is still new.
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    Step(30);
    EXPECT_EQ(seenOnServer(), 0);
    OpenStore();
    ASSERT_TRUE(Await([&] { return marked().size() == 1; })) << testing::PrintToString(marked()) << Log();

    // On screen for longer than the store asks, and closed: the server hears it was seen.
    Pass(3);
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    ASSERT_TRUE(Await([&] { return seenOnServer() > 0; })) << Log();
    OpenStore();
    Step(30);
    EXPECT_EQ(marked(), std::vector<std::string>()) << "the crate is new no more";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// An item that runs out in time counts down on its row while the store is open.
TEST_F(StoreScenario, AnExpiringItemCountsDownOnItsRowWhileTheStoreIsOpen) {
    EnterTheGame();
    // The client's time follows the server's: the two move on together.
    m_server.HoldClock();
    const auto& services = Services();
    const int64_t now = services.GetProvider<ITimeProvider>()->NowMillis() / 1000;
    const auto summary = services.GetProvider<IInventoryService>()->GetItemMetaInfoSummaryData(
        services.GetProvider<ILocalPlayerService>()->InventoryId());
    ASSERT_TRUE(summary);
    auto record = Make<ItemMetaInfoData>();
    record->ItemId = "con_supply_crate";
    record->ItemTemplateType = "ItemStack";
    for (const auto type : {ItemMetaInfoPropertyType::TimeGranted, ItemMetaInfoPropertyType::TimeSeen,
                            ItemMetaInfoPropertyType::TimeExpires}) {
        auto property = Make<ItemMetaInfoPropertyData>();
        property->PropertyType = type;
        property->ValueAsLong = now - 10;
        if (type == ItemMetaInfoPropertyType::TimeExpires) property->ValueAsArrayLong = {now + 3600};
        record->Properties.Add(type, property);
    }
    summary->MetaInfo.Set(record->ItemId, record);

    OpenStore();
    const auto expiresIn = [] {
        for (const auto& row : UiDriver::Find("InventoryMenu/Header/Items/Rows")->Children()) {
            if (!row->ActiveInHierarchy() ||
                row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str() != "Supply Crate")
                continue;
            for (const auto& text : row->GetComponentsInChildren<Engine::CanvasText>())
                if (text->GetSceneObject()->Name() == "ExpiresIn" && text->GetSceneObject()->ActiveInHierarchy())
                    return text->Text().Str();
        }
        return std::string();
    };
    ASSERT_TRUE(Await([&] { return !expiresIn().empty(); })) << Log();
    // The hour began as the row was written; the store takes a few frames of the clock to open.
    EXPECT_THAT(expiresIn(), testing::MatchesRegex("Ends in (01h|59m5[0-9]s)"));
    // Twenty minutes pass here first, then on the server: the server's word of its time then lands on a frame that
    // has already moved on, rather than in the frame that jumps.
    Pass(20 * 60);
    m_server.AdvanceClock(std::chrono::minutes(20));
    EXPECT_TRUE(Await([&] { return std::regex_match(expiresIn(), std::regex("Ends in (39|40)m.*")); }))
        << expiresIn() << ", twenty minutes later";
    SaveScreenshot("store_expiring_item");
}

// An item that is off sale, or that has no price, is not listed, and one sold one at a time is bought without the
// question of how many. Without the store's settings for when shown items count as seen, no item is ever marked
// seen, however long it shows.
TEST_F(StoreScenario, NothingOffSaleOrWithoutAPriceIsListedAndWithoutItsSeenSettingsNothingIsMarkedSeen) {
    EnterTheGame();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    const auto& definitions = *Services().GetProvider<IDefinitionDatabase>();
    definitions.FindData<StoreItemDefinitionData>("store_faction_rally")->Disabled = true;
    definitions.FindData<StoreItemDefinitionData>("store_rush_1m")->Cost.clear();
    definitions.FindData<InventoryStoreConfigDefinitionData>(InventoryStoreDataProvider::CONFIG_TEMPLATE_NAME)
        ->ViewMetaInfoConfig = nullptr;
    m_server.Invoke(
        [&] { DevServer::DebugOrders(m_server.Game().Live(), player).GrantItem(String("con_supply_crate"), 1); });
    ASSERT_TRUE(Await([] { return Held("con_supply_crate") == 3; })) << Log();

    OpenStore();
    ASSERT_TRUE(Await([] { return Store()->GetItemByName("con_supply_crate") != nullptr; }));
    EXPECT_TRUE(Store()->GetItemByName("con_rush_1h")) << "still sold";
    EXPECT_FALSE(Store()->GetItemByName("con_rush_1m")) << "no price";

    // The hour's speed-up is bought one at a time: the spend is confirmed without asking how many.
    SelectEntry("con_rush_1h");
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton"));
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton");
    constexpr const char* Spend = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";
    ASSERT_TRUE(AwaitWidget(Spend)) << StateOf("global").Str();
    EXPECT_FALSE(IsIn("global", "Purchase Multiple Items Menu"));
    TapThrough(Spend);
    ASSERT_TRUE(Await([] { return Held("con_rush_1h") == 1; })) << Log();
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str();

    SelectCategory("category_misc");
    ASSERT_TRUE(Await([] { return Store()->GetItemByName("con_relocate_base") != nullptr; }));
    EXPECT_FALSE(Store()->GetItemByName("con_faction_rally")) << "off sale";

    Pass(3);
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    Step(30);
    int64_t seen = -1;
    m_server.Invoke(
        [&] { seen = m_server.Game().Live().FindPlayer(player)->Inventory->MetaOf("con_supply_crate").SeenAt; });
    EXPECT_EQ(seen, 0) << "the crate is still new";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A store item shown only past a requirement is left out until the requirement is met, and joins the open list then.
TEST_F(StoreScenario, AnItemShownOnlyPastARequirementJoinsTheOpenListOnceItIsMet) {
    EnterTheGame();
    auto element = Make<UITagElementData>();
    element->Key = "req_headquarters_2";
    element->Type = UITagType::VisibilityRequirement;
    // A sold item, and a material that the player holds and the store does not sell.
    for (const char* name : {"store_faction_rally", "material_alloy_common"}) {
        auto tags = Services().GetProvider<IDefinitionDatabase>()->TryGetDefinition(name)->AddData<UITagData>();
        tags->UICustomTags = Make<UICustomTagsData>();
        tags->UICustomTags->TagElements = {element};
    }
    OpenStore();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_relocate_base"); })) << Log();
    ASSERT_TRUE(Store()->GetItemByName("material_alloy_rare")) << "a held material is listed";
    EXPECT_FALSE(Store()->GetItemByName("con_faction_rally")) << "below headquarters level 2";
    EXPECT_FALSE(Store()->GetItemByName("material_alloy_common")) << "held, but below headquarters level 2";
    SelectEntry("con_relocate_base");
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    EXPECT_TRUE(Await([] { return Store()->GetItemByName("con_faction_rally") != nullptr; })) << Log();
    EXPECT_TRUE(Store()->GetItemByName("material_alloy_common"));
    ASSERT_TRUE(Store()->SelectedItem()) << "the selection is kept across the new list";
    EXPECT_EQ(Store()->SelectedItem()->Name(), "con_relocate_base");
    EXPECT_TRUE(Model<BoolModel>("InventoryStore.HasSelection")->AsBool());
}

// A store item marked as an offer is listed while its offer runs, and opens the offer rather than being chosen.
TEST_F(StoreScenario, AnOfferListedInTheStoreOpensTheOfferWhenTapped) {
    EnterTheGame();
    auto element = Make<UITagElementData>();
    element->Key = "offer";
    element->Type = UITagType::Flag;
    auto tags = Services()
                    .GetProvider<IDefinitionDatabase>()
                    ->TryGetDefinition("offer_quartermaster_crate")
                    ->AddData<UITagData>();
    tags->UICustomTags = Make<UICustomTagsData>();
    tags->UICustomTags->TagElements = {element};
    OpenStore();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("con_relocate_base"); })) << Log();
    EXPECT_FALSE(Store()->GetItemByName("offer_quartermaster_crate")) << "no offer runs below headquarters level 2";
    TapThrough("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));

    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    ASSERT_TRUE(AwaitWidget("Hud/Menus/Offers/HudButton_Offers")) << "the engine's offer" << Log();
    OpenStore();
    ASSERT_TRUE(Await([] { return Store() && Store()->GetItemByName("offer_quartermaster_crate"); })) << Log();
    SelectEntry("offer_quartermaster_crate");
    ASSERT_TRUE(Await([] { return IsIn("global", "Offers Menu"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([] {
        const auto name = Engine::SceneObject::Find("OffersMenu/Card/Offer/Name");
        return name && name->GetComponent<Engine::CanvasText>()->Text() == "Quartermaster's Crate";
    })) << "the offer of the entry";
}

TEST_F(StoreScenario, AGiftRefusedAfterTheScreenClosedStillShowsItsPopup) {
    EnterTheGame();
    const auto& navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("ResourceGiftRecipientPlayer",
                                             Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString());
    navigation->HandleNavigationRequest("enter_resource_transfer");
    ASSERT_TRUE(Await([] { return IsIn("global", "Resource Transfer"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("ResourceGiftingMenu/Card/Buttons/SendButton"));
    ASSERT_TRUE(Await([] { return CanSee("ResourceGiftingMenu/Card/Resources/ResourceRow(Clone)/MoreButton"); }));
    // The base's generators go on producing while the world runs: it stands still, so that only the gift could change
    // what the player holds, once what it produced before has come.
    m_server.HoldClock();
    Step(20);
    const int64_t ferralloy = Held("ferralloy");
    TapThrough("ResourceGiftingMenu/Card/Resources/ResourceRow(Clone)/MoreButton");
    TapThrough("ResourceGiftingMenu/Card/Resources/ResourceRow(Clone)/MoreButton");
    Step(10);
    SaveScreenshot("gifting");
    TapThrough("ResourceGiftingMenu/Card/Buttons/SendButton");
    TapThrough(StyledPopupButton);  // yes, send
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "the screen closes without waiting";
    ASSERT_TRUE(AwaitWidget(StyledPopupButton)) << "the server's refusal: no gift to oneself; " << Log();
    Step(10);
    SaveScreenshot("gift_refused");
    TapThrough(StyledPopupButton);
    EXPECT_EQ(Held("ferralloy"), ferralloy);
}

// A resource's slider puts any amount up to what the player holds on the gift at once, and the totals, the tax and
// what arrives follow it; back at the start, there is nothing to send.
TEST_F(StoreScenario, AGiftsSliderSetsItsAmountAndTheTotalsFollow) {
    EnterTheGame();
    const auto& navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("ResourceGiftRecipientPlayer",
                                             Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString());
    m_server.HoldClock();
    Step(20);
    navigation->HandleNavigationRequest("enter_resource_transfer");
    ASSERT_TRUE(Await([] { return IsIn("global", "Resource Transfer"); })) << StateOf("global").Str() << Log();
    constexpr const char* Row = "ResourceGiftingMenu/Card/Resources/ResourceRow(Clone)/";
    ASSERT_TRUE(AwaitTappable(std::string(Row) + "AmountSlider")) << Log();
    const auto text = [](std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text().Str(); };
    const auto amount = [] {
        const auto rows = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ListModelCollection>(
            *UIDataKey::CreateDataKey("AssignedResources"));
        const auto first = rows && rows->Count() > 0 ? rows->Item(0).As<NamedModelCollection>() : nullptr;
        const auto amounts = first ? first->TryGetModel<SoftBoundedNumberModel>(String("Amounts")) : nullptr;
        return amounts ? amounts->AsInt() : -1;
    };
    const int64_t held = Held("credits");
    ASSERT_GT(held, 10) << "the first resource is the player's credits";

    Ui().Drag(std::string(Row) + "AmountSlider", Vector2(400, 0));
    const int64_t expected = std::min<int64_t>(held, 50'000);
    ASSERT_TRUE(Await([&] { return amount() == expected; })) << amount() << " of " << held;
    const int64_t tax = static_cast<int64_t>(static_cast<float>(expected) * 0.1f);
    EXPECT_TRUE(Await([&] { return text("ResourceGiftingMenu/Card/Totals/Total") == std::to_string(expected); }))
        << text("ResourceGiftingMenu/Card/Totals/Total");
    EXPECT_EQ(text("ResourceGiftingMenu/Card/Totals/Tax"), std::to_string(tax));
    EXPECT_EQ(text("ResourceGiftingMenu/Card/Totals/TaxPercent"), "(10%)");
    EXPECT_EQ(text("ResourceGiftingMenu/Card/Totals/AfterTax"), std::to_string(expected - tax));
    // The row shows what of the resource arrives over what the tax takes of it.
    EXPECT_EQ(text(std::string(Row) + "Arrival/AfterTax"), std::to_string(expected - tax));
    EXPECT_EQ(text(std::string(Row) + "Arrival/Tax"), "Tax " + std::to_string(tax));
    EXPECT_GT(UiDriver::PointOn(std::string(Row) + "Arrival/AfterTax", Vector2(0.5f, 0.0f)).y,
              UiDriver::PointOn(std::string(Row) + "Arrival/Tax", Vector2(0.5f, 1.0f)).y - 0.5f);
    const auto send = [] {
        return Services()
            .GetProvider<IUIDataProvidingService>()
            ->TryGetActionContext(*UIDataKey::CreateDataKey("AssignedResources"), "SendResources")
            ->Context();
    };
    EXPECT_EQ(send(), ActionContextValue::Valid);
    Step(10);
    SaveScreenshot("gift_slider");

    Ui().Drag(std::string(Row) + "AmountSlider", Vector2(-400, 0));
    ASSERT_TRUE(Await([&] { return amount() == 0; })) << amount();
    EXPECT_TRUE(Await([&] { return text("ResourceGiftingMenu/Card/Totals/Total") == "0"; }));
    EXPECT_EQ(send(), ActionContextValue::Invalid) << "nothing to send";
}

TEST_F(StoreScenario, TheCreditsListHeadingsPeopleAndParagraphs) {
    EnterTheGame();
    TapThrough("Hud/Menus/MoreButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "More Hub"); }));
    TapThrough("MoreMenu/Buttons Container/Links/CreditsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Credits"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("CreditsMenu/Card/CloseButton"));
    const auto credits = [] {
        const auto provider =
            Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<CreditsMenuDataProvider>();
        return provider ? provider->Credits()->CreditsList()->Count() : 0;
    };
    ASSERT_TRUE(Await([&] { return credits() == 8; }))
        << credits() << Log();  // seven lines and the empty one after the last break
    Step(10);
    SaveScreenshot("credits");
    TapThrough("CreditsMenu/Card/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
}

/// The promotion engine's "Supply week", on the screen as the galaxy map comes once the headquarters stand at level
/// 2; the engine answers from the promotions of the scenario's own content.
class InterstitialScenario : public StoreScenario {
protected:
    void ShowTheSupplyWeek() {
        const auto shipped = Tessel::Settings::Current();
        const Path content = m_folder.Root() / "tessel";
        std::filesystem::copy(shipped.ContentFolder, content);
        Json promotions = ParseJson(ReadTextFile(content / "promotions.json"));
        promotions["triggers"]["interstitials"] =
            SupplyWeekInterstitials("supply_week", "goto://global/transition=open_inventory");
        WriteFile(content / "promotions.json", PrintJson(promotions));
        auto settings = shipped;
        settings.ContentFolder = content;
        Tessel::Settings::Set(settings);
        m_restoreSettings = std::shared_ptr<void>(nullptr, [shipped](void*) { Tessel::Settings::Set(shipped); });

        EnterTheGame();
        // Promotions are for players whose headquarters stand at level 2: once it does, the engine is asked again, and
        // the next time the base comes it brings the promotion.
        ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
        const auto interstitials = Services().GetProvider<InterstitialService>();
        ASSERT_TRUE(Await([&] { return interstitials->ShouldShowInterstitial(); })) << Log();
        EXPECT_TRUE(IsIn("global", "Closed")) << "nothing shows until the base comes again";
        Tap("MainHudBottom/Modes/NavButton_Galaxy");
        ASSERT_TRUE(Await([] { return IsIn("global", "Interstitial"); }))
            << StateOf("global") << StateOf("base") << Log();
        ASSERT_TRUE(AwaitWidget("InterstitialMenu/Card/Buttons/GotoButton")) << Log();
        const auto text = [](const char* path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
        EXPECT_TRUE(Await([&] {
            return text("InterstitialMenu/Card/Headline") == "Supply week" &&
                   text("InterstitialMenu/Card/Buttons/GotoButton/Label") == "To the store";
        })) << text("InterstitialMenu/Card/Headline");
        SaveScreenshot("interstitial");
    }

    std::shared_ptr<void> m_restoreSettings;
};

// The promotion engine holds a promotion between screens: it shows as the galaxy map comes, once, and its button
// follows its link into the store.
TEST_F(InterstitialScenario, AnInterstitialShowsAsTheMapComesOnceAndItsButtonLeadsToTheStore) {
    ASSERT_NO_FATAL_FAILURE(ShowTheSupplyWeek());
    Tap("InterstitialMenu/Card/Buttons/GotoButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();

    // Seen once: the base comes again without it.
    Tap("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Step(30);
    EXPECT_TRUE(IsIn("global", "Closed")) << StateOf("global");
}

// Closed, the promotion is not followed and does not come again.
TEST_F(InterstitialScenario, AnInterstitialClosedLeadsNowhereAndComesNoMore) {
    ASSERT_NO_FATAL_FAILURE(ShowTheSupplyWeek());
    Tap("InterstitialMenu/Card/Buttons/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Step(30);
    EXPECT_TRUE(IsIn("global", "Closed")) << "the link is not followed: " << StateOf("global");
    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Step(30);
    EXPECT_TRUE(IsIn("global", "Closed")) << StateOf("global");
}

// The promotion engine's offer shows on the HUD once the headquarters reach level 2: its screen shows what the offer
// holds and costs, and buying it grants its rewards and shows the offer bought.
TEST_F(StoreScenario, TheOfferOfThePromotionEngineIsShownBoughtAndItsRewardsGranted) {
    EnterTheGame();
    EXPECT_FALSE(CanSee("Hud/Menus/Offers/HudButton_Offers")) << "no offers below headquarters level 2";
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    ASSERT_TRUE(AwaitWidget("Hud/Menus/Offers/HudButton_Offers")) << "the engine's offer" << Log();
    const auto text = [](const std::string& path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    EXPECT_EQ(text("Hud/Menus/Offers/OfferCount/Dot/Count"), "1");
    EXPECT_TRUE(Await([&] { return text("Hud/Menus/PromotedOffer/Name") == "Quartermaster's Crate"; }))
        << "the offer put forward: " << text("Hud/Menus/PromotedOffer/Name");
    // The base's generators go on producing credits while the world runs: it stands still, so that only the purchase
    // changes them, once what was produced before has come.
    m_server.HoldClock();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    int64_t onServer = -1;
    m_server.Invoke([&] {
        const auto stack = m_server.Game().Live().FindPlayer(player)->Inventory->GetItemStack("credits");
        onServer = stack ? stack->Count : 0;
    });
    ASSERT_TRUE(Await([&] { return Held("credits") == onServer; })) << Held("credits") << " against " << onServer;
    const int64_t credits = Held("credits");
    const int64_t rushes = Held("con_rush_1h");
    TapThrough("Hud/Menus/Offers/HudButton_Offers");
    ASSERT_TRUE(Await([] { return IsIn("global", "Offers Menu"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("OffersMenu/Card/Offer/Buttons/BuyButton")) << Log();
    EXPECT_TRUE(Await([&] { return text("OffersMenu/Card/Offer/Name") == "Quartermaster's Crate"; }))
        << text("OffersMenu/Card/Offer/Name");
    EXPECT_EQ(text("OffersMenu/Card/Offer/Price/Cost/Amount"), "1500");
    EXPECT_EQ(text("OffersMenu/Card/Offer/OldPrice"), "Was 4500") << "what it cost before";
    EXPECT_EQ(text("OffersMenu/Card/Offer/Featured"), "Featured: Quartermaster's Crate") << "the engine's pick";
    EXPECT_TRUE(Engine::SceneObject::Find("OffersMenu/Card/Offer/Price")) << "priced in the game's currency";
    EXPECT_FALSE(Engine::SceneObject::Find("OffersMenu/Card/Offer/MoneyPrice")) << "not bought with money";
    EXPECT_EQ(UiDriver::Find("OffersMenu/Card/Offer/Items")->Children().size() >= 2, true) << "the crate's two rewards";
    // The offer shows its art, and each of its rewards its icon, as the offer's definition names them.
    const std::vector<std::pair<std::string, String>> pictures = {
        {"OffersMenu/Card/Offer/Art", "icon_store_supply_crate"},
        {"OffersMenu/Card/Offer/Items/ItemRow(Clone)/Icon", "icon_con_rush_1h"},
    };
    for (const auto& [path, image] : pictures) {
        EXPECT_TRUE(Await([&] { return ShownImage(path) == image; })) << path << ": " << ShownImage(path).Str();
    }
    Step(30);
    SaveScreenshot("offers");

    TapThrough("OffersMenu/Card/Offer/Buttons/BuyButton");
    TapThrough("RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");  // spend the credits
    ASSERT_TRUE(Await([] { return IsIn("global", "Offer Purchased"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("OfferPurchasedMenu/Card/CloseButton")) << Log();
    EXPECT_TRUE(Await([&] { return Held("con_rush_1h") == rushes + 2; })) << Log();
    EXPECT_EQ(Held("credits"), credits - 1500);
    // The bought offer shows with what it brought.
    constexpr const char* Bought = "OfferPurchasedMenu/Card/Offers/OfferRow(Clone)/Name";
    const auto shown = [](const char* path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return shown(Bought) && text(Bought) == "Quartermaster's Crate"; })) << Log();
    EXPECT_FALSE(shown("OfferPurchasedMenu/Card/None"));
    Step(30);
    SaveScreenshot("offer_purchased");
    TapThrough("OfferPurchasedMenu/Card/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    EXPECT_TRUE(Await([] { return !CanSee("Hud/Menus/Offers/HudButton_Offers"); })) << "a bought offer is gone";
    // The offers are asked for again a while after a purchase; the engine serves this one no more.
    Pass(15);
    Step(30);
    EXPECT_FALSE(CanSee("Hud/Menus/Offers/HudButton_Offers")) << "a bought offer stays gone";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(StoreScenario, APremiumPurchaseOnTheTestStoreGrantsOnceAlsoWhenTheClientIsKilledBeforeTheAnswer) {
    EnterTheGame();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250; }));
    OpenStore();
    TapThrough("InventoryMenu/Header/Footer/PremiumButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Premium Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("MtxStoreMenu/Card/Packs/PackRow(Clone)/BuyButton")) << Log();
    Step(10);
    SaveScreenshot("premium_store");

    // The platform's sheet asks first, over the game, with what the pack costs; backed out of, nothing is bought.
    constexpr const char* Pack = "MtxStoreMenu/Card/Packs/PackRow(Clone)/BuyButton";
    constexpr const char* Sheet = "TesselPurchaseSheet/Sheet";
    const auto sheetSays = [&](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string(Sheet) + "/" + part)->Text().Str();
    };
    TapThrough(Pack);
    ASSERT_TRUE(AwaitTappable(std::string(Sheet) + "/BuyButton")) << Log();
    // The store sells the pack under the name the game gives it.
    EXPECT_EQ(sheetSays("Title"),
              UiDriver::Find<Engine::CanvasText>("MtxStoreMenu/Card/Packs/PackRow(Clone)/Name")->Text());
    EXPECT_EQ(sheetSays("Price"), "1.99 USD");
    EXPECT_FALSE(CanSee(Pack)) << "the game takes no tap under the sheet";
    Step(10);
    SaveScreenshot("premium_purchase_sheet");
    Tap(std::string(Sheet) + "/CancelButton");
    ASSERT_TRUE(Await([] { return !CanSee(Sheet); })) << Log();
    ASSERT_TRUE(AwaitTappable("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral")) << Log();
    Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");
    ASSERT_TRUE(AwaitTappable(Pack)) << "the pack is offered again; " << Log();
    Step(30);
    EXPECT_EQ(Completions(200) + Completions(503), 0) << "nothing was bought";
    EXPECT_EQ(Held("crystals"), 250);

    // The first answer never comes: the client goes before it hears.
    m_server.InjectFault("POST", "/mtx/completePurchase", DevServer::Response::Text("gone", 503));
    TapThrough(Pack);
    ASSERT_TRUE(AwaitTappable(std::string(Sheet) + "/BuyButton")) << Log();
    EXPECT_EQ(Completions(503), 0) << "bought before the player said so";
    Tap(std::string(Sheet) + "/BuyButton");
    ASSERT_TRUE(Await([&] { return Completions(503) > 0; })) << Log();
    Close();
    EXPECT_EQ(Completions(200), 0);

    m_server.ClearFaults();
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << Log();
    SkipDialogue();
    ASSERT_TRUE(Await([] { return Held("crystals") == 750; })) << "the cheapest pack holds 500; " << Log();
    Close();
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && Held("crystals") > 0; })) << Log();
    Step(100);
    EXPECT_EQ(Held("crystals"), 750) << "granted once";
    EXPECT_EQ(Completions(200), 1) << "the transaction was finished on the second start and not sent again";
}

TEST_F(StoreScenario, EveryScreenClosedWithItsRequestsOutstandingLeavesNothingBehind) {
    EnterTheGame();
    const auto counts = [] {
        auto& services = Services();
        const auto store = services.GetProvider<StoreService>();
        return std::tuple(
            services.EntityManager()->Processors().size(),
            services.GetProvider<IUIDataProvidingService>()->AllProviders().size(),
            store->OnPurchaseSuccess.Count() + store->OnPurchaseFailure.Count() + store->OnPurchaseCancelled.Count());
    };
    Step(10);
    const auto before = counts();
    const auto& navigation = Services().GetProvider<INavigationService>();
    const auto closeAtOnce = [&](const char* transition, const char* state) {
        navigation->HandleNavigationRequest(transition);
        ASSERT_TRUE(Await([&] { return IsIn("global", state); })) << transition << "; " << StateOf("global").Str();
        navigation->HandleNavigationRequest("global_menu_close");
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << transition;
    };

    // A use is on its way to the server when the store closes; its answer reaches a closed screen.
    OpenStore();
    SelectEntry("con_supply_crate");
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "UseXItems", {Value(String("*")), Value(Store()->GetItemByName("con_supply_crate"))});
    navigation->HandleNavigationRequest("inventory_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_TRUE(Await([] { return Held("con_supply_crate") == 1; })) << "the use went through all the same";

    navigation->PropertyBlock()->SetProperty("ResourceGiftRecipientPlayer",
                                             Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString());
    closeAtOnce("enter_resource_transfer", "Resource Transfer");  // its arrival time is still asked for
    closeAtOnce("open_premium_store", "Premium Store");
    navigation->HandleNavigationRequest("open_more_hub");
    ASSERT_TRUE(Await([] { return IsIn("global", "More Hub"); }));
    closeAtOnce("open_credits", "Credits");  // the text may still be loading
    Step(100);                               // the answers land
    EXPECT_EQ(counts(), before);
}

}  // namespace

// A purchase of one, asked to be confirmed, that the player takes back with the back key is a No: the store's Buy
// is offered again rather than busy for good, and the next purchase is charged once and lands in the inventory.
TEST_F(StoreScenario, AConfirmationLeftByTheBackKeyCancelsThePurchaseAndTheNextOneGoesThrough) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250; })) << Log();
    SelectEntry("con_rush_1m");
    ASSERT_NO_FATAL_FAILURE(BuyOneUpToTheQuestion());
    Step(30);
    Ui().Press(Engine::Key::Escape);
    ASSERT_TRUE(Await([&] {
        const auto box = Engine::SceneObject::Find(ConfirmYes);
        return !box || !box->ActiveInHierarchy();
    })) << "the box stays";
    Step(30);
    EXPECT_EQ(Services().GetProvider<IUIActionRegistry>()->GetActionContext("PurchaseItem")->Context(),
              ActionContextValue::Valid)
        << "the store's Buy stays busy";
    EXPECT_EQ(Held("crystals"), 250);
    EXPECT_EQ(Held("con_rush_1m"), 0);

    ASSERT_NO_FATAL_FAILURE(BuyOneUpToTheQuestion());
    TapThrough(ConfirmYes);
    ASSERT_TRUE(Await([] { return Held("con_rush_1m") == 1; })) << Log();
    EXPECT_EQ(Held("crystals"), 249);
}

// A purchase that the server fails says so, takes nothing, and offers the store's Buy again: the next one goes through.
TEST_F(StoreScenario, AFailedPurchaseSaysSoAndOffersBuyAgain) {
    EnterTheGame();
    OpenStore();
    ASSERT_TRUE(Await([] { return Held("crystals") == 250; })) << Log();
    SelectEntry("con_rush_1m");
    const auto buyOne = [&] {
        ASSERT_NO_FATAL_FAILURE(BuyOneUpToTheQuestion());
        TapThrough(ConfirmYes);
    };
    const auto buyState = [] {
        return Services().GetProvider<IUIActionRegistry>()->GetActionContext("PurchaseItem")->Context();
    };
    m_server.InjectFault("POST", "/player/purchaseItem/", DevServer::Response::Text("refused", 400), 1);
    buyOne();
    const auto title = [] {
        const auto label = Engine::SceneObject::Find("GenericMessageBox_Styled(Clone)/Title");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(Await([&] { return title() == "Can't buy this"; })) << title() << Log();
    EXPECT_EQ(buyState(), ActionContextValue::Valid) << "the store's Buy stays busy";
    EXPECT_EQ(Held("crystals"), 250);
    EXPECT_EQ(Held("con_rush_1m"), 0);
    TapThrough(StyledPopupButton);

    buyOne();
    ASSERT_TRUE(Await([] { return Held("con_rush_1m") == 1; })) << Log();
    EXPECT_EQ(Held("crystals"), 249);
    EXPECT_TRUE(Await([&] { return buyState() == ActionContextValue::Valid; })) << "offered again once bought";
}

}  // namespace Brask
