#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <regex>
#include <thread>

#include "components/definitions/buildings.h"
#include "components/messages/fleets.h"
#include "components/messages/player_base.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "devserver/dev_server.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/charges.h"
#include "devserver/game/live_world.h"
#include "devserver/game/store_orders.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "screens/base/crafting/blueprint_models.h"
#include "screens/base/crafting/craft_slots.h"
#include "screens/base/timers/general_timer_model.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/store/inventory_store_data_provider.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "support/game/server_battles.h"
#include "world/player_base/building_views.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

using Json = nlohmann::json;

/// A new player of the Dominion in their base, at the screens of the shipyard, the research lab and the tech shop.
class BaseResearch : public GameScenario {
protected:
    void EnterBase() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        ASSERT_TRUE(Await([] { return Engine::SceneObject::Find("bld_dominion_shipyard_1") != nullptr; })) << Log();
        ReadGuidance(0.9);
    }
    /// Goes on to the screen, past the tutorials and dialogues that greet a player there.
    void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(transition);
        ReadGuidance(0.9);
    }
    /// The value at a data key of the open screens, as its label would show it.
    static String ValueAt(std::string_view key) {
        const auto dataKey = UIDataKey::CreateDataKey(key);
        const auto model =
            dataKey ? Services().GetProvider<IUIDataProvidingService>()->TryGetModel<PrimitiveModel>(*dataKey)
                    : nullptr;
        return model ? model->AsString() : String("(none)");
    }
    /// The first button of whichever message box is open: "yes" of a question.
    void TapYes() {
        constexpr const char* styled = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
        ASSERT_TRUE(Await([&] { return CanSee(PopupButton) || CanSee(styled); })) << Log();
        Tap(CanSee(PopupButton) ? PopupButton : styled);
    }
    /// The tech shop's first blueprint, the cannon, at the craft table, once its first slot has filled itself.
    void OpenCannonAtTheCraftTable() {
        EnterBase();
        Navigate("enter_tech_shop");
        ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();
        // The starter kit crafts the cannon; the elite plating also takes a plating mod, which a new player lacks.
        ASSERT_TRUE(Await([] { return ValueAt("TechShop.Filters.Count") == "1"; })) << Log();
        TapAction("TechShop.Blueprints[0]", "SelectRecipe");
        ASSERT_TRUE(Await([] { return IsIn("base", "CraftTableView"); })) << Log();
        ASSERT_TRUE(Await([] { return ValueAt("CraftTable.MaterialSlots[0].IsEmpty") == "False"; })) << Log();
    }
    /// Builds a building on its slot on the held server clock and lets its ten seconds of construction pass.
    PlayerBaseUtilityService::Building BuildOnSlot(const char* building, int slot) {
        Services().GetProvider<IBuildingRequestService>()->CreateBuilding(building, slot);
        const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
        EXPECT_TRUE(Await([&] { return base->GetBuildingInSlot(slot) != nullptr; })) << Log();
        m_server.AdvanceClock(std::chrono::seconds(11));
        const auto built = base->GetBuildingInSlot(slot);
        EXPECT_TRUE(Await([&] { return built && base->GetBuildingLevel(built) == 1; })) << Log();
        return built;
    }
};

TEST_F(BaseResearch, ThreeShipsOrderedAtTheShipyardJoinTheFleetWhenTheirTrainingEnds) {
    EnterBase();
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    // The first ship of the side is chosen as the screen opens.
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.UnitList[0].Count"), "12");
    const auto text = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy() ? found->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(hidden)");
    };
    // The panel says how many can be ordered; a count is tapped up, or typed.
    const int trainable = std::stoi(ValueAt("UnitTraining.BuildShips.NumTrainable").Str());
    EXPECT_GE(trainable, 3);
    EXPECT_EQ(text("UnitTrainingMenu/Header/Body/Order/OrderBody/Most/Value"), std::to_string(trainable));
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/PlusButton");
    EXPECT_EQ(ValueAt("UnitTraining.BuildShips.NumToTrain.Current"), "2");
    const auto amount = [](const char* key) { return std::stoll(ValueAt(key).Str()); };
    const int64_t costOfTwo = amount("UnitTraining.BuildShips.Cost[0].Amount");
    const int64_t rushOfTwo = amount("UnitTraining.BuildShips.RushCost");
    const String timeOfTwo = ValueAt("UnitTraining.BuildShips.Time");
    // The costs, the instant price and the time follow the count as it is typed, before the edit ends.
    constexpr const char* field = "UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value";
    Type(field, "3");
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "3"; })) << Log();
    EXPECT_EQ(amount("UnitTraining.BuildShips.Cost[0].Amount"), costOfTwo / 2 * 3);
    EXPECT_EQ(amount("UnitTraining.BuildShips.RushCost"), rushOfTwo / 2 * 3);
    EXPECT_NE(ValueAt("UnitTraining.BuildShips.Time"), timeOfTwo);
    // A count beyond what can be ordered counts as the most while it is typed, and the field shows the most at once,
    // so that it never shows a count that the time, the costs and the instant price are not for.
    Type(field, "9999");
    EXPECT_TRUE(Await([&] {
        return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == std::to_string(trainable);
    })) << Log();
    const auto typed = [&] { return UiDriver::Find<Engine::InputField>(field)->Text().Str(); };
    EXPECT_TRUE(Await([&] { return typed() == std::to_string(trainable); })) << typed();
    EXPECT_TRUE(UiDriver::Find<Engine::InputField>(field)->IsFocused()) << "still being typed";
    Ui().Press(Engine::Key::Return);
    EXPECT_TRUE(Await([&] { return typed() == std::to_string(trainable); })) << typed();
    // Slid to its start, the count is one, and the field and the costs follow.
    Ui().Drag("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/CountSlider", Vector2(-600, 0));
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "1"; })) << Log();
    EXPECT_TRUE(Await([&] { return typed() == "1"; })) << typed();
    EXPECT_EQ(amount("UnitTraining.BuildShips.Cost[0].Amount"), costOfTwo / 2);
    Type(field, "3");
    Ui().Press(Engine::Key::Return);
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "3"; })) << Log();
    const std::string owned = text("UnitTrainingMenu/Header/CapacityUse/Used/Value");
    EXPECT_EQ(owned, ValueAt("UnitTraining.Capacity.Used").Str());
    EXPECT_EQ(text("UnitTrainingMenu/Header/CapacityUse/Training/Value"), "0");
    Pass(0.5);
    SaveScreenshot("train_units_order");
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");

    // The order panel closes at once; the queue turns busy when the server's answer arrives.
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.ShowBuildShip") == "False"; }));
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.BuildQueue[0].Count"), "3");
    // The queue's row counts the ship in work of the three; the capacity counts the three in training.
    constexpr const char* busy = "UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/";
    EXPECT_TRUE(Await([&] { return text(std::string(busy) + "Progress") == "1"; })) << Log();
    EXPECT_EQ(text(std::string(busy) + "Count"), "3");
    EXPECT_NE(text(std::string(busy) + "ShipTimer"), text(std::string(busy) + "Timer")) << "the ship ends first";
    EXPECT_TRUE(Await([&] { return text("UnitTrainingMenu/Header/CapacityUse/Training/Value") != "0"; })) << Log();
    EXPECT_EQ(text("UnitTrainingMenu/Header/CapacityUse/Used/Value"), owned);
    Pass(0.5);
    SaveScreenshot("train_units_queue");
    // The ship in training stands on the shipyard's pad.
    const auto pad = [] {
        const auto node = Engine::SceneObject::Find("bld_dominion_shipyard_1")->FindChild("ShipNode");
        return node && node->ActiveSelf() && !node->Children().empty() ? node->Children().front()->Name()
                                                                       : String("(empty)");
    };
    EXPECT_TRUE(Await([&] { return pad() == "trn_dominion_starfighter"; })) << pad().Str() << Log();
    // The HUD's queues tell the ships in training from a building's work.
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    const auto training = [] {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        for (int i = 0; items && i < items->Count(); ++i) {
            const auto type = items->Item(i)->TryGetModel<PrimitiveModel>("TemplateType");
            const auto text = items->Item(i)->TryGetModel<PrimitiveModel>("Description");
            if (type && type->AsString() == "ShipConstruction" && text) return text->AsString();
        }
        return String("(none)");
    };
    EXPECT_TRUE(Await([&] { return training().StartsWith("Training "); })) << training().Str() << Log();
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();

    // Three starfighters take a minute of the shipyard's work; the server's clock runs on while the client's waits.
    m_server.AdvanceClock(std::chrono::seconds(61));
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.UnitList[0].Count") == "15"; })) << Log();
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "False"; })) << Log();
    // The ended training is announced where the player is, by its report's toast, with the ships it gave.
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    const auto toastText = [](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string("ToastMenu/Toast/") + part)->Text();
    };
    EXPECT_TRUE(Await([&] { return toastText("Title") == "Training complete"; })) << toastText("Title");
    EXPECT_THAT(toastText("Message").Str(), testing::HasSubstr("3 ships"));
}

// A count of ships that the crystals buy at once but the resources do not pay for leaves Order dim, and the price
// that is short says so beside its amount.
TEST_F(BaseResearch, AShipPriceThePlayerIsShortOfSaysSoBesideTheDimOrder) {
    EnterBase();
    // Polymerite for two starfighters, of twenty each.
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const auto content = live.FindPlayer(player);
        MessageBuffers bytes;
        MessageTypeList types;
        content->Inventory->RemoveItem("polymerite", content->Inventory->GetItemStack("polymerite")->Count - 40, bytes,
                                       types);
        DevServer::SendToPlayer(*live.HostOf(player), bytes, types);
    });
    ASSERT_TRUE(Await([] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
                   services.GetProvider<ILocalPlayerService>()->InventoryId(), "polymerite") == 40;
    })) << Log();
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    constexpr const char* Rows = "UnitTrainingMenu/Header/Body/Order/OrderBody/Cost";
    // The rows that say they are short, by their names.
    const auto shortOf = [&] {
        std::vector<std::string> names;
        for (const auto& row : UiDriver::Find(Rows)->Children()) {
            const auto said = row->FindChild("Short");
            if (row->ActiveInHierarchy() && said && said->ActiveInHierarchy() &&
                said->GetComponent<Engine::CanvasText>()->Text() == "Not enough")
                names.push_back(row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return names;
    };
    const auto order = [] {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ModelBase>(
            *UIDataKey::CreateDataKey("UnitTraining.BuildShips"));
    };
    const auto orderContext = [&] { return order()->TryGetOwnActionContext("Order")->Context(); };
    EXPECT_TRUE(Await([&] { return shortOf().empty() && orderContext() == ActionContextValue::Valid; }))
        << testing::PrintToString(shortOf());
    Type("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value", "3");
    Ui().Press(Engine::Key::Return);
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "3"; })) << Log();
    EXPECT_TRUE(Await([&] { return shortOf() == std::vector<std::string>{"Polymerite"}; }))
        << testing::PrintToString(shortOf());
    EXPECT_EQ(orderContext(), ActionContextValue::Invalid);
    Pass(0.5);
    SaveScreenshot("train_units_short");
}

// Destroy is offered for a building only while the base has another of its kind, which is the one the server
// destroys; taken, it asks first, and the building goes.
TEST_F(BaseResearch, DestroyIsOfferedOnlyForABuildingTheBaseHasAnotherOf) {
    EnterBase();
    m_server.HoldClock();
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto selection = Services().GetProvider<IEntitySelectionService>();
    constexpr const char* Destroy = "BuildingSelectMenu/DeleteButton/btn_SelectBuildingCircle_Regressive_pfb";
    const auto offered = [&] {
        const auto button = Engine::SceneObject::Find(Destroy);
        return button && button->ActiveInHierarchy();
    };
    const auto exchange = base->GetBuildingInSlot(6);
    ASSERT_TRUE(exchange);
    selection->SetSelectedEntity(exchange);
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/InfoButton")) << Log();
    Step(10);
    EXPECT_FALSE(offered()) << "the base's only credit exchange";
    Pass(0.5);
    SaveScreenshot("base_lone_building_selected");
    selection->SetSelectedEntity(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

    ASSERT_TRUE(BuildOnSlot("bld_dominion_credits", 8));
    selection->SetSelectedEntity(base->GetBuildingInSlot(6));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    EXPECT_TRUE(AwaitWidget(Destroy)) << Log();
    Pass(0.5);
    SaveScreenshot("base_second_building_selected");
    Tap(Destroy);
    constexpr const char* Yes = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    ASSERT_TRUE(AwaitWidget(Yes)) << Log();
    Tap(Yes);
    EXPECT_TRUE(Await([&] { return base->GetBuildingInSlot(6) == nullptr; })) << Log();
    EXPECT_TRUE(base->GetBuildingInSlot(8));
}

// What a screen asks for work at once is never less than what it replaces: the time, at the rush price of a second,
// and the price in resources, a crystal for each hundred units. The shipyard's order, the lab's research and a
// building's upgrade each show theirs before they start.
TEST_F(BaseResearch, AnInstantPriceIsNeverBelowTheTimeAndTheResourcesThatItReplaces) {
    EnterBase();
    m_server.HoldClock();
    const auto amount = [](const std::string& key) { return std::stoll(ValueAt(key).Str()); };
    const double perSecond = Services().GetProvider<ISharedConstantsService>()->RushCostSeconds();
    ASSERT_GT(perSecond, 0);
    struct Worth {
        std::string What;
        int64_t Asked = 0;
        double Seconds = 0;
        int64_t Resources = 0;
    };
    std::vector<Worth> worths;
    const auto resourcesOf = [&](const std::string& list, const char* amountKey) {
        int64_t total = 0;
        // The rows of prices, among headers and requirements, which have no amount of their own.
        for (int i = 0; i < 12; ++i) {
            const String shown = ValueAt(fmt::format("{}[{}].{}", list, i, amountKey));
            if (shown == "(none)" || ValueAt(fmt::format("{}[{}].ShowCost", list, i)) != "True") continue;
            total += std::stoll(shown.Str());
        }
        return total;
    };

    // Sixty starfighters of the shipyard: twenty minutes, 3,600 credits and 1,200 polymerite.
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    Type("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value", "60");
    Ui().Press(Engine::Key::Return);
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "60"; })) << Log();
    worths.push_back(
        {"sixty starfighters", amount("UnitTraining.BuildShips.RushCost"), 60 * 20.0,
         amount("UnitTraining.BuildShips.Cost[0].Amount") + amount("UnitTraining.BuildShips.Cost[1].Amount")});
    EXPECT_EQ(worths.back().Resources, 4800);
    Pass(0.5);
    SaveScreenshot("instant_price_ships");
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");

    // Hull plating's first level at the lab: a minute, 200 credits and 100 ferralloy.
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();
    worths.push_back({"hull plating's first level", amount("ResearchItemDetails.Instant.Cost"),
                      std::stof(ValueAt("ResearchItemDetails.TimeLeft").Str()), 300});
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");

    // The shipyard's second level: thirty seconds, 400 credits and 200 ferralloy.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingInSlot(1));
    Navigate("enter_upgrade_building");
    ASSERT_TRUE(Await([] { return ValueAt("BuildingUpgrade.Instant.Cost") != "(none)"; })) << Log();
    ASSERT_TRUE(Await([&] { return resourcesOf("BuildingUpgrade.Items", "Cost") == 600; }))
        << resourcesOf("BuildingUpgrade.Items", "Cost");
    worths.push_back({"the shipyard's second level", amount("BuildingUpgrade.Instant.Cost"), 30, 600});

    for (const Worth& worth : worths) {
        const double replaced = worth.Seconds * perSecond + static_cast<double>(worth.Resources) / 100.0;
        EXPECT_GE(static_cast<double>(worth.Asked), replaced)
            << worth.What << " at once: " << worth.Asked << " crystals for " << worth.Seconds << " s and "
            << worth.Resources << " units of resources";
        EXPECT_LE(static_cast<double>(worth.Asked), 2 * replaced + 1) << worth.What << " at once costs far more";
    }
}

TEST_F(BaseResearch, ShipsBoughtAtOnceAtTheShipyardComeWithoutANamelessQueueRow) {
    EnterBase();
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    const std::string owned = ValueAt("UnitTraining.UnitList[0].Count").Str();
    // As many as can be ordered.
    Type("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value", "9999");
    Ui().Press(Engine::Key::Return);
    const int count = std::stoi(ValueAt("UnitTraining.BuildShips.NumTrainable").Str());
    EXPECT_TRUE(Await([&] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == std::to_string(count); }));
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/InstantButton/btn_Premium_pfb");
    const char* yes = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";
    ASSERT_TRUE(AwaitTappable(yes)) << Log();
    Tap(yes);
    // Frame by frame until the ship is there: the queue's row stays idle, since the ships come with the order; were
    // it ever busy, it would name the ship it trains.
    constexpr const char* busy = "UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy";
    std::vector<std::string> nameless;
    int busyFrames = 0;
    const auto shown = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy();
    };
    ASSERT_TRUE(Await([&] {
        if (shown(busy)) ++busyFrames;
        if (shown(busy) && UiDriver::Find<Engine::CanvasText>(std::string(busy) + "/Name")->Text().IsNullOrEmpty()) {
            nameless.push_back(UiDriver::Find<Engine::CanvasText>(std::string(busy) + "/Progress")->Text().Str() +
                               " / " + UiDriver::Find<Engine::CanvasText>(std::string(busy) + "/Count")->Text().Str());
        }
        return ValueAt("UnitTraining.UnitList[0].Count") == std::to_string(std::stoi(owned) + count);
    })) << Log();
    Step(10);
    EXPECT_TRUE(nameless.empty()) << nameless.size() << " frames, first " << nameless.front();
    EXPECT_EQ(busyFrames, 0) << "frames in which the row showed a training already paid for and over";
    EXPECT_FALSE(shown(busy)) << "the queue is idle again";
}

TEST_F(BaseResearch, ShipsScrappedAtTheHangarLeaveTheInventoryAndTheRepairBayShowsItsRepairs) {
    EnterBase();
    // The hangar's scrap button goes to the scrapyard's own scene, and its close button back to the base.
    const auto hangars = Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingsByType(BuildingType::Hangar);
    ASSERT_FALSE(hangars.empty());
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(hangars.front());
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    constexpr const char* Scrap = "BuildingSelectMenu/Bar/Buttons/DestroyButton/btn_SelectBuildingCircle_Secondary_pfb";
    ASSERT_TRUE(AwaitWidget(Scrap)) << Log();
    Tap(Scrap);
    ASSERT_TRUE(Await([] { return IsIn("base", "DestroyUnitsMenu"); })) << StateOf("base").Str() << Log();
    ASSERT_TRUE(Await([] { return ValueAt("UnitDestroy.UnitList[0].Count") == "12"; })) << Log();
    TapAction("UnitDestroy.UnitList[0]", "Select");
    ASSERT_TRUE(
        AwaitWidget("UnitDestroyMenu/Header/Body/Destroy/DestroyBody/DestroyButton/Button/btn_regressive(Clone)"))
        << Log();
    // The slider counts from one to all twelve, and the capacity that scrapping frees follows it.
    constexpr const char* Slider = "UnitDestroyMenu/Header/Body/Destroy/DestroyBody/CountSlider";
    Ui().Drag(Slider, Vector2(600, 0));
    EXPECT_TRUE(Await([] { return ValueAt("UnitDestroy.NumToDestroy.Current") == "12"; })) << Log();
    EXPECT_EQ(ValueAt("UnitDestroy.CapacityReleased"), "12");
    Ui().Drag(Slider, Vector2(-600, 0));
    EXPECT_TRUE(Await([] { return ValueAt("UnitDestroy.NumToDestroy.Current") == "1"; })) << Log();
    Tap("UnitDestroyMenu/Header/Body/Destroy/DestroyBody/Count/PlusButton");
    EXPECT_EQ(ValueAt("UnitDestroy.CapacityReleased"), "2");
    Pass(0.5);
    SaveScreenshot("destroy_units");
    Tap("UnitDestroyMenu/Header/Body/Destroy/DestroyBody/DestroyButton/Button/btn_regressive(Clone)");
    TapYes();
    EXPECT_TRUE(Await([] { return ValueAt("UnitDestroy.UnitList[0].Count") == "10"; })) << Log();
    EXPECT_TRUE(Await([] { return ValueAt("UnitDestroy.ShowUnitDestroying") == "False"; })) << Log();

    Tap("UnitDestroyMenu/Header/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << Log();
    Navigate("enter_repair_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "RepairUnits"); })) << Log();
    EXPECT_TRUE(Await([] { return ValueAt("UnitRepairing.ShowRepairingUnits") == "False"; })) << Log();
    Pass(0.5);
    SaveScreenshot("repair_units");
}

TEST_F(BaseResearch, TheResearchAndTechShopScreensOpenOverTheBaseAndCloseAgain) {
    EnterBase();
    // A building that researches nothing shows no trees.
    const auto headquarters =
        Engine::SceneObject::Find("bld_dominion_headquarters_0")->GetComponent<BuildingController>();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(headquarters->Entity());
    Navigate("enter_research");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchTreeView"); })) << Log();
    EXPECT_TRUE(Await([] { return ValueAt("InProgress") == "False"; })) << Log();
    ASSERT_TRUE(AwaitWidget("ResearchMenu/Card/Footer/CloseButton")) << Log();
    Pass(0.5);
    SaveScreenshot("research_empty");
    Tap("ResearchMenu/Card/Footer/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    Navigate("enter_tech_shop");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();
    // A new player's crafting kit holds blueprints, so the shop has something to sort.
    EXPECT_TRUE(Await([] {
        return !ValueAt("TechShop.Filters.Count").IsNullOrEmpty() && ValueAt("TechShop.Filters.Count") != "0";
    })) << Log();
    ASSERT_TRUE(AwaitWidget("TechShopMenu/TitleBar/CloseButton")) << Log();
    Pass(0.5);
    SaveScreenshot("tech_shop");
    // The kit's blueprints are unopened, so each row is marked new.
    const auto list = Engine::SceneObject::Find("Blueprints");
    ASSERT_TRUE(list);
    int rows = 0;
    for (const auto& row : list->Children()) {
        if (!row->Name().View().starts_with("TAFBlueprint_")) continue;
        ++rows;
        const auto mark = row->FindChild("New");
        EXPECT_TRUE(mark && mark->ActiveInHierarchy()) << row->Name();
        // Every number the row shows says what it counts: no bare 0 beside the mark.
        std::vector<std::string> shown;
        const std::function<void(const Ref<Engine::SceneObject>&)> read = [&](const Ref<Engine::SceneObject>& object) {
            if (!object->ActiveInHierarchy()) return;
            if (const auto text = object->GetComponent<Engine::CanvasText>()) shown.push_back(text->Text().Str());
            for (const auto& child : object->Children()) read(child);
        };
        read(row);
        EXPECT_THAT(shown, testing::Not(testing::Contains("0"))) << row->Name();
    }
    EXPECT_GT(rows, 0);
    Tap("TechShopMenu/TitleBar/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
}

TEST_F(BaseResearch, TheBuildingScreensKeepToTheirBuildingAndLetItGoAsTheyClose) {
    EnterBase();
    const auto selection = Services().GetProvider<IEntitySelectionService>();
    const auto headquarters =
        Engine::SceneObject::Find("bld_dominion_headquarters_0")->GetComponent<BuildingController>()->Entity();

    // The lab shows the research of a building: without one it goes back at once.
    Navigate("enter_research");
    Step(30);
    EXPECT_TRUE(IsIn("base", "DefaultBase")) << StateOf("base");
    selection->SetSelectedEntity(headquarters);
    Navigate("enter_research");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchTreeView"); })) << Log();
    Tap("ResearchMenu/Card/Footer/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    // The tech shop and the repair bay let go of the building they were opened on as they close.
    selection->SetSelectedEntity(headquarters);
    Navigate("enter_tech_shop");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();
    EXPECT_EQ(selection->SelectedEntity(), headquarters) << "kept while open";
    Tap("TechShopMenu/TitleBar/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    EXPECT_EQ(selection->SelectedEntity(), nullptr);
    selection->SetSelectedEntity(headquarters);
    Navigate("enter_repair_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "RepairUnits"); })) << Log();
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    EXPECT_EQ(selection->SelectedEntity(), nullptr);
}

// A build link, as a task or a requirement sends it, picks a free slot for the building and opens what the slot calls
// for: the lab's slot takes nothing else, so the screen that builds and upgrades it there.
TEST_F(BaseResearch, ABuildLinkSelectsAFreeSlotForItsBuildingAndOpensItsScreen) {
    EnterBase();
    Services().GetProvider<INavigationFlowService>()->Goto(
        BraskGotoLinkUtils::GetSlotRedirectLink(BuildingType::ResearchLab));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << StateOf("base") << Log();
    constexpr const char* Close = "BuildingUpgradeMenu/BuildingInfoPanel/HeaderBar/CloseButton/btn_Close";
    ASSERT_TRUE(AwaitWidget(Close)) << Log();
    const auto slot = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
    ASSERT_TRUE(slot && slot->ContainsData<BuildingSlotDefinitionData>()) << "the slot is selected";
    EXPECT_EQ(ValueAt("BuildingUpgrade.NextLevel"), "1");
    // What its first level brings: the lab's one research queue.
    int row = 0;
    while (row < 20 && ValueAt(fmt::format("BuildingUpgrade.Items[{}].TemplateType", row)) != "ResearchLab") ++row;
    ASSERT_LT(row, 20) << "the next level's row of the lab";
    EXPECT_EQ(ValueAt(fmt::format("BuildingUpgrade.Items[{}].CurrentProductionRate", row)), "0");
    EXPECT_EQ(ValueAt(fmt::format("BuildingUpgrade.Items[{}].NextProductionRate", row)), "1");
    Step(30);
    SaveScreenshot("build_link");

    // Built, the lab's card lists its level information first, though its next level holds one research as this one.
    m_server.HoldClock();
    ASSERT_TRUE(BuildOnSlot("bld_dominion_researchlab", slot->Current<BuildingSlotDefinitionData>()->SlotData->Id));
    ASSERT_TRUE(Await([] { return ValueAt("BuildingUpgrade.Level") == "1"; })) << Log();
    const auto types = [] {
        std::vector<std::string> read;
        for (int i = 0; i < 20 && ValueAt(fmt::format("BuildingUpgrade.Items[{}].TemplateType", i)) != "(none)"; ++i)
            read.push_back(ValueAt(fmt::format("BuildingUpgrade.Items[{}].TemplateType", i)).Str());
        return read;
    };
    EXPECT_TRUE(Await([&] {
        const auto read = types();
        return read.size() >= 3 && read[0] == "DetailsHeader" && read[1] == "ResearchLab" &&
               read[2] == "RequirementHeader";
    })) << testing::PrintToString(types());
    EXPECT_TRUE(AwaitWidget("BuildingInfoPanel/Items/LevelRow(Clone)")) << Log();
    SaveScreenshot("lab_upgrade");
    Tap(Close);
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
}

TEST_F(BaseResearch, AResearchStartedInTheLabFinishesAtItsTimeAndTheRowsRebuild) {
    EnterBase();
    m_server.HoldClock();
    // The player builds a research lab on its slot; its construction takes ten seconds of the server's clock.
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    ASSERT_TRUE(Await([] { return ValueAt("ResearchTrees[0].Template") == "skt_fleet_doctrine"; })) << Log();

    // The tree's layout draws its nodes; the player taps hull plating, the first: its first step costs 200 credits.
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(HullPlating) + "/Label")->Text(), "Hull plating");
    // Beside its name the node shows the icon that its definition gives it.
    EXPECT_TRUE(Await([&] { return ShownImage(std::string(HullPlating) + "/Icon") == "icon_buff_hull"; }))
        << ShownImage(std::string(HullPlating) + "/Icon").Str();
    Pass(1);
    SaveScreenshot("research_tree");
    // Until a node is chosen, the details panel shows nothing of one, no level, time or price, but how to choose one.
    const auto shown = [](const std::string& part) {
        const auto object = Engine::SceneObject::Find("ResearchMenu/Card/Body/Details/" + part);
        return object && object->ActiveInHierarchy();
    };
    for (const char* part : {"Level", "Time", "Buttons/InstantButton", "Buttons/UpgradeButton"}) {
        EXPECT_FALSE(shown(std::string("DetailsBody/") + part)) << part;
    }
    EXPECT_TRUE(shown("ChooseNode"));
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();
    EXPECT_TRUE(IsIn("base", "ResearchNodeView")) << StateOf("base");
    EXPECT_TRUE(shown("DetailsBody/Buttons/InstantButton"));
    EXPECT_FALSE(shown("ChooseNode"));
    // Its details say what the step gives (nothing yet, then the hull's bonus after the arrow) and what finishing it
    // at once costs, as the server charges it: its minute and its 300 units of resources make 5 crystals.
    EXPECT_THAT(ValueAt("ResearchItemDetails.BuffSet").Str(), testing::MatchesRegex(" --> .*[Hh]ull.*"));
    EXPECT_EQ(ValueAt("ResearchItemDetails.Instant.Cost"), "5");
    // The price shows the currency it is paid in.
    const auto instantIcon = Engine::SceneObject::Find("DetailsBody/Buttons/InstantButton/Icon");
    ASSERT_TRUE(instantIcon);
    EXPECT_TRUE(Await([&] {
        const auto image = instantIcon->GetComponent<Engine::CanvasImage>();
        return image->Enabled() && image->ShownSprite();
    })) << "the instant price shows no currency";
    Pass(1);
    SaveScreenshot("research_details");
    // Asked, the finish at once asks first; No buys nothing.
    Tap("DetailsBody/Buttons/InstantButton");
    constexpr const char* Asked = "RememberPrefMessageBox(Clone)";
    ASSERT_TRUE(AwaitWidget(std::string(Asked) + "/ButtonLayoutGroup/SecondButton/btn_TextButton_pfb")) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Asked) + "/Title")->Text(), String("Finish at once"));
    Pass(0.5);
    SaveScreenshot("research_free_finish_asked");
    Tap(std::string(Asked) + "/ButtonLayoutGroup/SecondButton/btn_TextButton_pfb");
    ASSERT_TRUE(Await([&] { return !CanSee(std::string(Asked) + "/Title"); })) << Log();
    // The node on a screen of its own says the same, and goes back to the tree.
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/DetailsButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchNodeDetailsView"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("ResearchNodeDetailsMenu/Card/Buttons/BackButton")) << Log();
    const auto says = [](const char* path) { return UiDriver::Find<Engine::CanvasText>(path)->Text().Str(); };
    EXPECT_TRUE(Await([&] { return says("ResearchNodeDetailsMenu/Card/NodeTitle") == "Hull plating"; }))
        << says("ResearchNodeDetailsMenu/Card/NodeTitle") << Log();
    EXPECT_TRUE(Await([&] { return says("ResearchNodeDetailsMenu/Card/Buffs") == says("DetailsBody/Buffs"); }))
        << says("ResearchNodeDetailsMenu/Card/Buffs") << Log();
    Pass(0.5);
    SaveScreenshot("research_node_details");
    Tap("ResearchNodeDetailsMenu/Card/Buttons/BackButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchNodeView"); })) << StateOf("base") << Log();

    // The player presses Research: it runs for half a minute of the server's clock, then the level arrives and the
    // rows are those of the next step.
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton");
    ASSERT_TRUE(Await([] { return ValueAt("InProgress") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("ResearchItemDetails.Rush"), "True");
    // The details say that the node is being researched and how long it has left, and offer no Research of it
    // again: its rush stands there.
    EXPECT_TRUE(Await([&] { return shown("DetailsBody/Running") && !shown("DetailsBody/Buttons/UpgradeButton"); }))
        << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("DetailsBody/Running/Caption")->Text(), "Researching");
    EXPECT_THAT(UiDriver::Find<Engine::CanvasText>("DetailsBody/Running/Value")->Text().Str(),
                testing::MatchesRegex("[0-5][0-9]s|01m(0[0-9]s)?"))
        << "a minute's research, as this clock, a moment behind the server's, counts it";
    // With the rush's price beside it, the details button's word keeps to one line of its button.
    Step(5);
    for (const char* button : {"DetailsButton"}) {
        const auto label = UiDriver::Find<Engine::CanvasText>(
            std::string("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/") + button + "/Label");
        const float room = label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
        EXPECT_LE(label->PreferredWidth(), room + 0.5f)
            << "\"" << label->Text() << "\" needs " << label->PreferredWidth() << " of " << room;
    }
    // The rows that the running research rebuilt name each price once, under their heading, as before.
    const auto rowNames = [] {
        std::vector<std::string> names;
        for (const auto& row : UiDriver::Find("ResearchMenu/Card/Body/Details/DetailsBody/Rows")->Children()) {
            if (!row->ActiveInHierarchy()) continue;
            const auto name = row->FindChild("Name");
            const auto label =
                name ? name->GetComponent<Engine::CanvasText>() : row->GetComponent<Engine::CanvasText>();
            names.push_back(label ? label->Text().Str() : std::string());
        }
        return names;
    };
    Step(5);
    EXPECT_THAT(rowNames(), testing::ElementsAre("", "Requirements", "Credits", "Ferralloy"));
    Pass(0.5);
    SaveScreenshot("research_running");
    m_server.AdvanceClock(std::chrono::seconds(61));
    EXPECT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "600"; })) << Log();
    EXPECT_TRUE(Await([] { return ValueAt("InProgress") == "False"; })) << Log();
    EXPECT_EQ(ValueAt("ResearchItemDetails.SelectedItem.Level"), "1");
    EXPECT_TRUE(Await([&] { return !shown("DetailsBody/Running") && shown("DetailsBody/Buttons/UpgradeButton"); }))
        << "the next level is offered";
    // The finished level is announced where the player is, by its report's toast, which names the research.
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << Log();
    const auto toastText = [](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string("ToastMenu/Toast/") + part)->Text();
    };
    EXPECT_TRUE(Await([&] { return toastText("Title") == "Research complete"; })) << toastText("Title");
    EXPECT_THAT(toastText("Message").Str(), testing::HasSubstr("Hull plating reached level 1"));
}

// The research's countdown in the HUD opens the store on it; a rush item used there ends it, and the store closes.
TEST_F(BaseResearch, ARushItemForARunningResearchFinishesItAndTheStoreClosesItself) {
    EnterBase();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.HoldClock();
    m_server.Invoke([&] {
        DevServer::StoreOrders(m_server.Game().Live(), player).PurchaseItem("store_rush_1m", 2);
        m_server.Game().Live().Flush();
    });
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton");
    ASSERT_TRUE(Await([] { return ValueAt("InProgress") == "True"; })) << Log();
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

    const auto research = [] {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        for (int i = 0; items && i < items->Count(); ++i) {
            const auto type = items->Item(i)->TryGetModel<PrimitiveModel>("TemplateType");
            if (type && type->AsString() == "Research") return i;
        }
        return -1;
    };
    ASSERT_TRUE(Await([&] { return research() >= 0; })) << Log();
    TapAction(fmt::format("GeneralTimers.Items[{}]", research()), "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ReadGuidance(0.9);
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    ASSERT_TRUE(Await([&] { return store() && store()->GetItemByName("con_rush_1m"); })) << Log();
    EXPECT_EQ(ValueAt("InventoryStore.ShowResearch"), "True");
    // It opens on the tab of speed-ups, with those that serve a research marked.
    EXPECT_EQ(ValueAt("InventoryStore.SelectedCategory.IsHighlighted"), "True");
    for (int i = 0; i < store()->ItemList()->Count(); ++i) {
        const auto entry = store()->ItemList()->Item(i).As<InventoryStoreItemModel>();
        EXPECT_TRUE(entry->ContainsTag("category_time")) << entry->Name();
    }
    EXPECT_TRUE(store()->GetItemByName("con_rush_1m")->IsHighlighted());
    EXPECT_EQ(ValueAt("InventoryStore.SelectedEntity.Title"), "txt_research_hull_plating") << "the header's research";
    const auto timer = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoundedTimerModel>(
        *UIDataKey::CreateDataKey("InventoryStore.Timer"));
    ASSERT_TRUE(timer);
    EXPECT_GT(timer->EndTimestamp(), Services().GetProvider<ITimeProvider>()->NowMillis())
        << "the header counts down the research";
    Pass(0.5);
    SaveScreenshot("research_rush_store");

    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(store()->GetItemByName("con_rush_1m"))});
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str() << Log();
    Tap("UseMultipleItemsMenu/Card/Buttons/UseAllButton");
    // One item does the minute: the research ends and the store closes itself.
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "the store closes itself" << StateOf("global").Str();
    EXPECT_FALSE(store()) << "and is gone";
}

// The shipyard's queue opens the store on its training. A rush item that leaves some of it keeps the store open on
// what is left; the next one ends it, and the store closes.
TEST_F(BaseResearch, ARushItemForTheShipsInTrainingFinishesThemAndTheStoreClosesItself) {
    EnterBase();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.HoldClock();
    m_server.Invoke([&] {
        DevServer::StoreOrders(m_server.Game().Live(), player).PurchaseItem("store_rush_1m", 3);
        m_server.Game().Live().Flush();
    });
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.UnitList[0].Count"), "12");
    for (int i = 0; i < 5; ++i) Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/PlusButton");
    ASSERT_EQ(ValueAt("UnitTraining.BuildShips.NumToTrain.Current"), "6");
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();

    TapAction("UnitTraining.BuildQueue[0]", "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ReadGuidance(0.9);
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    ASSERT_TRUE(Await([&] { return store() && store()->GetItemByName("con_rush_1m"); })) << Log();
    EXPECT_EQ(ValueAt("InventoryStore.ShowShipConstructionQueue"), "True");
    EXPECT_EQ(ValueAt("InventoryStore.SelectedEntity.Count"), "6") << "the header shows the queue's ships";
    const auto timer = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoundedTimerModel>(
        *UIDataKey::CreateDataKey("InventoryStore.Timer"));
    ASSERT_TRUE(timer);
    EXPECT_GT(timer->EndTimestamp(), Services().GetProvider<ITimeProvider>()->NowMillis());
    Pass(0.5);
    SaveScreenshot("training_rush_store");

    const auto use = [&](const char* button) {
        const auto row = store()->GetItemByName("con_rush_1m");
        // A tap on the chosen row would take the choice back.
        if (store()->SelectedItem() != row)
            Services().GetProvider<IUIActionRegistry>()->TriggerAction("Select", {Value(String("*")), Value(row)});
        Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str();
        Tap(std::string("UseMultipleItemsMenu/Card/Buttons/") + button);
    };
    // The six ships take two minutes: one item leaves one, and the store stays on it, counting down what is left.
    const int64_t end = timer->EndTimestamp();
    ASSERT_NO_FATAL_FAILURE(use("UseXButton"));
    EXPECT_TRUE(Await([&] { return timer->EndTimestamp() == end - 60'000; })) << timer->EndTimestamp() << Log();
    Step(30);
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << "the training runs on" << StateOf("global").Str();
    EXPECT_EQ(ValueAt("InventoryStore.ShowShipConstructionQueue"), "True");
    // The next item ends their training, and the store closes itself.
    ASSERT_NO_FATAL_FAILURE(use("UseAllButton"));
    EXPECT_TRUE(Await([] { return !IsIn("global", "Inventory Store") && !IsIn("global", "Use Multiple Items Menu"); }))
        << "the store closes itself" << StateOf("global").Str();
    EXPECT_FALSE(store()) << "and is gone";
    Navigate("enter_train_units");
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.UnitList[0].Count") == "18"; })) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.BuildQueue[0].IsTraining"), "False");
}

TEST_F(BaseResearch, TheLabsInfoShowsTheLabAndWhatEachOfItsLevelsGivesOverItsTrees) {
    EnterBase();
    m_server.HoldClock();
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    ASSERT_TRUE(AwaitWidget("ResearchMenu/Card/Footer/InfoButton")) << Log();
    Tap("ResearchMenu/Card/Footer/InfoButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchInfoView"); })) << StateOf("base") << Log();

    // The panel stands in front of the trees: its close button takes the touch, not the lab's.
    constexpr const char* Close = "BuildingInfoMenu/Card/CloseButton";
    ASSERT_TRUE(AwaitTappable(Close)) << UiDriver::WhatIsHit(Close) << Log();
    const auto says = [](std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text().Str(); };
    EXPECT_EQ(says("BuildingInfoMenu/Card/Header/Name"), "Research Lab");
    EXPECT_EQ(says("BuildingInfoMenu/Card/Header/Level"), "1");
    EXPECT_EQ(says("BuildingInfoMenu/Card/Description"),
              "Studies the doctrines that make the fleet tougher and faster.");
    // One row for each of the lab's five levels, the first marked as the lab's own, and each names its queues.
    std::vector<std::string> levels;
    std::vector<std::string> current;
    for (const auto& row : UiDriver::Find("BuildingInfoMenu/Card/Levels")->Children()) {
        if (!row->ActiveInHierarchy()) continue;
        const std::string level = row->FindChild("Level")->GetComponent<Engine::CanvasText>()->Text().Str();
        levels.push_back(level + ":" + row->FindChild("Rate")->GetComponent<Engine::CanvasText>()->Text().Str());
        if (row->FindChild("Current")->ActiveInHierarchy()) current.push_back(level);
    }
    EXPECT_THAT(levels, testing::ElementsAre("1:1", "2:1", "3:1", "4:1", "5:1"));
    EXPECT_THAT(current, testing::ElementsAre("1"));
    Pass(0.5);
    SaveScreenshot("research_info");

    // Closing it goes back to the trees, which show again.
    Tap(Close);
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchTreeView"); })) << StateOf("base") << Log();
    EXPECT_TRUE(AwaitTappable("ResearchMenu/Card/Footer/CloseButton")) << Log();
    EXPECT_FALSE(CanSee(Close));
}

TEST_F(BaseResearch, TheResearchDetailsShowTheChosenNodesOwnRowsAndNothingOfAnEarlierVisit) {
    EnterBase();
    m_server.HoldClock();
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    // Hull plating first, then drive tuning, which waits for hull plating's first level.
    constexpr const char* Nodes = "ResearchTreeTwoColumns(Clone)";
    ASSERT_TRUE(AwaitWidget(std::string(Nodes) + "/NodeCell(Clone)")) << Log();
    const auto node = [&](size_t index) {
        std::vector<Ref<Engine::SceneObject>> cells;
        for (const auto& child : UiDriver::Find(Nodes)->Children()) {
            if (child->Name() == "NodeCell(Clone)" && child->ActiveSelf()) cells.push_back(child);
        }
        return cells.at(index);
    };
    // Each row of the details as it reads: its name and its amount.
    const auto rows = [] {
        std::vector<std::string> read;
        for (const auto& row : UiDriver::Find("ResearchMenu/Card/Body/Details/DetailsBody/Rows")->Children()) {
            if (!row->ActiveInHierarchy()) continue;
            std::string text;
            for (const char* part : {"Name", "Amount", "Met", "Unmet"}) {
                const auto label = row->FindChild(part);
                if (!label || !label->ActiveSelf()) continue;
                text += (text.empty() ? "" : " ") + label->GetComponent<Engine::CanvasText>()->Text().Str();
            }
            if (const auto caption = row->GetComponent<Engine::CanvasText>()) text = caption->Text().Str();
            read.push_back(text);
        }
        return read;
    };
    ASSERT_EQ(node(1)->FindChild("Label")->GetComponent<Engine::CanvasText>()->Text(), "Drive tuning");
    Ui().Tap(*node(0));
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[3].Cost") == "100"; })) << Log();
    Step(5);
    EXPECT_THAT(rows(), testing::ElementsAre("", "Requirements", "Credits 200", "Ferralloy 100"));
    Ui().Tap(*node(1));
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[4].Cost") == "50"; })) << Log();
    Step(5);
    // The rows that took the places of hull plating's show drive tuning's: its prerequisite, then its prices.
    EXPECT_THAT(rows(),
                testing::ElementsAre("", "Requirements", "Hull plating Level 1 ✗", "Credits 400", "Xenthar Gas 50"));
    // Until hull plating has its level, drive tuning is neither started nor bought at once: both buttons are dim, and
    // the row above says why.
    const auto context = [](const char* action) {
        return Services().GetProvider<IUIActionRegistry>()->GetActionContext(action)->Context();
    };
    EXPECT_TRUE(Await([&] { return context("Instant") == ActionContextValue::Invalid; })) << "a live price at once";
    EXPECT_EQ(context("Upgrade"), ActionContextValue::Invalid);
    Pass(0.5);
    SaveScreenshot("research_node_requirement");

    // Opened again from the HUD's free lab, the screen shows no node until one is chosen.
    Tap("ResearchMenu/Card/Footer/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    Services().GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGotoResearchLink());
    ASSERT_TRUE(Await([] { return IsIn("base", "ResearchTreeView"); })) << StateOf("base") << Log();
    Step(10);
    const auto shown = [](const std::string& part) {
        const auto object = Engine::SceneObject::Find("ResearchMenu/Card/Body/Details/" + part);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown("DetailsBody")) << "the details of the node chosen before";
    EXPECT_TRUE(shown("ChooseNode"));
    Pass(0.5);
    SaveScreenshot("research_reopened");
}

TEST_F(BaseResearch, ARushTakesThePriceThatItsButtonShowsAtTheTap) {
    EnterBase();
    m_server.HoldClock();
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto crystals = [] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), "crystals");
    };
    // A paid rush asks first: "yes" is the question's first option.
    const char* yes = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";
    // What the card's rush button shows, and what the rush then took.
    struct Rush {
        String Shown;
        int64_t Taken = 0;
    };
    // The building's upgrade card, opened while it upgrades: its rush, confirmed when it asks.
    const auto rushAtTheCard = [&](const PlayerBaseUtilityService::Building& building) {
        Rush rush;
        const int level = base->GetBuildingLevel(building);
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(building);
        Navigate("enter_upgrade_building");
        EXPECT_TRUE(Await([] { return ValueAt("BuildingUpgrade.IsUpgrading") == "True"; })) << Log();
        Step(3);
        rush.Shown = ValueAt("BuildingUpgrade.RushCost");
        const int64_t before = crystals();
        Tap("Rush/VisibilityContainer/btn_Boost_pfb");
        EXPECT_TRUE(Await([&] { return CanSee(yes) || base->GetBuildingLevel(building) > level; })) << Log();
        if (CanSee(yes)) Tap(yes);
        EXPECT_TRUE(Await([&] { return base->GetBuildingLevel(building) > level; })) << Log();
        // The charge comes with the finished level.
        Step(3);
        rush.Taken = before - crystals();
        EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");
        return rush;
    };
    const auto check = [](const char* what, const Rush& rush, const char* price) {
        EXPECT_EQ(rush.Shown, price) << what;
        EXPECT_EQ(String(fmt::format("{}", rush.Taken)), rush.Shown) << what << ": the rush took another price";
    };

    // The lab's ten seconds of construction are under the free minute, whatever the level's instant price.
    Services().GetProvider<IBuildingRequestService>()->CreateBuilding("bld_dominion_researchlab", 11);
    ASSERT_TRUE(Await([&] { return base->GetBuildingInSlot(11) != nullptr; })) << Log();
    const auto lab = base->GetBuildingInSlot(11);
    check("the lab's construction", rushAtTheCard(lab), "0");

    // The headquarters' ninety seconds cost two crystals at 0.02 a second, not the level's instant price.
    const auto headquarters = base->GetBuildingInSlot(0);
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return base->BuildingIsUpgrading(headquarters); })) << Log();
    check("the headquarters' upgrade", rushAtTheCard(headquarters), "2");

    // A second into its minute, the research is under the free minute too: the lab's rush of it is free, as its
    // button says.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton");
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; })) << Log();
    m_server.AdvanceClock(std::chrono::seconds(1));
    // The button counts on the game's clock, which hears of the server's move with the step that the move ran.
    int64_t advanced = 0;
    m_server.Invoke([&] { advanced = m_server.Game().Live().CurrentTime(); });
    ASSERT_TRUE(Await([&] { return Services().GetProvider<ITimeProvider>()->NowMillis() >= advanced; })) << Log();
    Step(3);
    Rush research;
    // The price on the button, as it reads.
    for (const char* label : {"Label", "RushLabel"}) {
        const auto text = UiDriver::Find("DetailsBody/Buttons/InstantButton")->FindChild(label);
        if (text && text->ActiveSelf()) research.Shown = text->GetComponent<Engine::CanvasText>()->Text();
    }
    const int64_t before = crystals();
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/InstantButton");
    const auto researched = [] { return ValueAt("ResearchItemDetails.SelectedItem.Level") == "1"; };
    ASSERT_TRUE(Await([&] { return CanSee(yes) || researched(); })) << Log();
    if (CanSee(yes)) Tap(yes);
    EXPECT_TRUE(Await(researched)) << Log();
    Step(3);
    research.Taken = before - crystals();
    check("the research", research, "0");

    // Hull plating's second level takes ninety seconds for a price of 11; a third of the way its button shows the
    // share still to run, which the rush of it costs, not the price before it started.
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto player = world.FindPlayer(playerId);
        for (const char* resource : {"credits", "ferralloy"}) {
            player->Inventory->AddItemForPlayer(resource, 1000, *world.HostOf(playerId));
        }
        world.Flush();
    });
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[3].Cost") == "300"; })) << Log();
    ASSERT_TRUE(Await([&] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
                   services.GetProvider<ILocalPlayerService>()->InventoryId(), "ferralloy") >= 300;
    })) << Log();
    Step(3);
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton");
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; })) << Log();
    m_server.AdvanceClock(std::chrono::seconds(30));
    ASSERT_TRUE(Await([] {
        const String price = ValueAt("ResearchItemDetails.RushCost");
        return price != "11" && price != "0";
    })) << Log();
    Step(3);
    String shown;
    for (const char* label : {"Label", "RushLabel"}) {
        const auto text = UiDriver::Find("DetailsBody/Buttons/InstantButton")->FindChild(label);
        if (text && text->ActiveSelf()) shown = text->GetComponent<Engine::CanvasText>()->Text();
    }
    EXPECT_EQ(shown, ValueAt("ResearchItemDetails.RushCost")) << "the button shows the price before the research";
    Pass(0.5);
    SaveScreenshot("research_rush_part_way");
}

// A rush box asks for what its yes takes at the moment of the tap: its price falls with the time left while it is
// open, it says so when the rush turns free, and the end of the work closes it with nothing to say. A rush or an
// instant research that costs nothing says that it is free.
TEST_F(BaseResearch, ARushBoxAsksWhatItsYesTakesWhileItIsOpenAndGoesWhenItsWorkEnds) {
    EnterBase();
    m_server.HoldClock();
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto player = world.FindPlayer(playerId);
        for (const char* item : {"credits", "ferralloy", "crystals"}) {
            player->Inventory->AddItemForPlayer(item, 3000, *world.HostOf(playerId));
        }
        world.Flush();
    });
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto crystals = [] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), "crystals");
    };
    ASSERT_TRUE(Await([&] { return crystals() >= 3000; })) << Log();
    constexpr const char* box = "RememberPrefMessageBox(Clone)";
    const char* yes = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";
    const auto asked = [&] {
        const auto label = Engine::SceneObject::Find(std::string(box) + "/Message");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    // The crystals that the box asks for: its number, or none when it says the rush is free.
    const auto price = [&](const std::string& text) -> int64_t {
        std::smatch number;
        return std::regex_search(text, number, std::regex("[0-9]+")) ? std::stoll(number.str()) : 0;
    };
    const auto errorShown = [] { return CanSee("GenericMessageBox(Clone)") || CanSee("GenericMessageBox"); };
    constexpr const char* instant = "ResearchMenu/Card/Body/Details/DetailsBody/Buttons/InstantButton";
    constexpr const char* research = "ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton";
    const auto level = [] { return ValueAt("ResearchItemDetails.SelectedItem.Level"); };

    // The lab, built for the research below.
    Services().GetProvider<IBuildingRequestService>()->CreateBuilding("bld_dominion_researchlab", 11);
    ASSERT_TRUE(Await([&] { return base->GetBuildingInSlot(11) != nullptr; })) << Log();
    const auto lab = base->GetBuildingInSlot(11);
    m_server.AdvanceClock(std::chrono::seconds(11));
    ASSERT_TRUE(Await([&] { return base->GetBuildingLevel(lab) == 1; })) << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();

    // Hull plating's first level takes a minute, no less than the free minute: at once its box asks for its price,
    // 5 crystals for the minute and the resources, and its yes takes them.
    Step(3);
    int64_t before = crystals();
    Tap(instant);
    ASSERT_TRUE(AwaitTappable(yes)) << Log();
    EXPECT_EQ(price(asked()), 5) << asked();
    Tap(yes);
    ASSERT_TRUE(Await([&] { return level() == "1"; })) << Log();
    Step(3);
    EXPECT_EQ(before - crystals(), 5) << "the research at once took another price";

    // The second level's ninety seconds are priced 11 in full; twenty seconds into it the box
    // that was opened at the start asks for the share still to run, as the button does. (The world's clock stands
    // still here while the client's runs on between the server's frames, so this price is checked against the
    // button's, and the charge against the box below, on a price that holds for longer.)
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[3].Cost") == "300"; })) << Log();
    Tap(research);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; })) << Log();
    Step(3);
    Tap(instant);
    ASSERT_TRUE(Await([&] { return !asked().empty(); })) << Log();
    EXPECT_GE(price(asked()), 10) << asked();
    m_server.AdvanceClock(std::chrono::seconds(20));
    ASSERT_TRUE(Await([&] { return price(asked()) <= 9; })) << "the box kept its first price: " << asked();
    EXPECT_TRUE(Await([&] { return std::to_string(price(asked())) == ValueAt("ResearchItemDetails.RushCost").Str(); }))
        << "the box says " << asked() << ", the button " << ValueAt("ResearchItemDetails.RushCost");
    Tap(yes);
    ASSERT_TRUE(Await([&] { return level() == "2"; })) << Log();

    // The third level runs 270 seconds: a box left open as it ends goes by itself, and nothing goes wrong.
    Tap(research);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; })) << Log();
    Step(3);
    Tap(instant);
    ASSERT_TRUE(Await([&] { return !asked().empty(); })) << Log();
    before = crystals();
    m_server.AdvanceClock(std::chrono::seconds(271));
    ASSERT_TRUE(Await([&] { return level() == "3"; })) << Log();
    EXPECT_TRUE(Await([&] { return !CanSee(box); })) << "the box of a finished research stays: " << asked();
    Pass(0.5);
    EXPECT_FALSE(errorShown()) << "an error came with the end of the research";
    EXPECT_EQ(crystals(), before);

    // Nine starfighters train for three minutes, at a fiftieth of a crystal a second: 4. A minute and ten seconds on,
    // the box that was opened at the start asks 3, and its yes takes 3.
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    Type("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value", "9");
    Ui().Press(Engine::Key::Return);
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "9"; })) << Log();
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();
    Step(3);
    TapAction("UnitTraining.BuildQueue[0]", "Rush");
    ASSERT_TRUE(Await([&] { return !asked().empty(); })) << Log();
    EXPECT_EQ(price(asked()), 4) << asked();
    m_server.AdvanceClock(std::chrono::seconds(70));
    ASSERT_TRUE(Await([&] { return price(asked()) == 3; })) << "the box kept its first price: " << asked();
    Step(3);
    std::string shown = asked();
    before = crystals();
    Tap(yes);
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "False"; })) << Log();
    Step(3);
    EXPECT_EQ(before - crystals(), price(shown)) << "the box said \"" << shown << "\"";

    // The headquarters' upgrade of ninety seconds costs two crystals; under the free minute its open box says that
    // it is free, and its yes takes nothing.
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");
    const auto headquarters = base->GetBuildingInSlot(0);
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return base->BuildingIsUpgrading(headquarters); })) << Log();
    const int hqLevel = base->GetBuildingLevel(headquarters);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(headquarters);
    Navigate("enter_upgrade_building");
    ASSERT_TRUE(Await([] { return ValueAt("BuildingUpgrade.IsUpgrading") == "True"; })) << Log();
    Step(3);
    Tap("Rush/VisibilityContainer/btn_Boost_pfb");
    ASSERT_TRUE(Await([&] { return !asked().empty(); })) << Log();
    EXPECT_EQ(price(asked()), 2) << asked();
    m_server.AdvanceClock(std::chrono::seconds(35));
    ASSERT_TRUE(Await([&] { return price(asked()) == 0; })) << "the box kept its price: " << asked();
    EXPECT_THAT(asked(), testing::HasSubstr("free"));
    Pass(0.5);
    SaveScreenshot("rush_box_free");
    before = crystals();
    Tap(yes);
    ASSERT_TRUE(Await([&] { return base->GetBuildingLevel(headquarters) > hqLevel; })) << Log();
    Step(3);
    EXPECT_EQ(crystals(), before) << "the free rush took crystals";
    EXPECT_FALSE(errorShown());
}

TEST_F(BaseResearch, AutoFillPreviewAndCraftAtTheTechShopFollowTheServersRules) {
    // The slots fill themselves with the rarest that suffices: the rare alloy and a circuit board. The server's
    // preview weighs the rarer results up, so every rarity has a chance.
    ASSERT_NO_FATAL_FAILURE(OpenCannonAtTheCraftTable());
    EXPECT_TRUE(Await([] { return ValueAt("CraftTable.MaterialSlots[1].IsEmpty") == "False"; })) << Log();
    // Each rarity's header opens over the row of its buff.
    for (int header = 0; header < 6; header += 2) {
        EXPECT_TRUE(Await([&] { return ValueAt(fmt::format("TechShop.Qualities[{}].HasChance", header)) == "True"; }))
            << header << Log();
    }
    // The odds read as the blueprint's results: each rarity with its chance, over what its mod gives, and no row
    // without its value.
    const auto chances = [] {
        std::vector<std::string> read;
        for (const auto& row : UiDriver::Find("TechShopCraftUpgradeMenu/Card/Chances")->Children()) {
            if (!row->ActiveInHierarchy()) continue;
            std::string line;
            for (const auto& part : row->Children()) {
                const auto label = part->ActiveInHierarchy() ? part->GetComponent<Engine::CanvasText>() : nullptr;
                if (label && !label->Text().IsNullOrEmpty()) line += (line.empty() ? "" : " ") + label->Text().Str();
            }
            read.push_back(line);
        }
        return read;
    };
    using testing::MatchesRegex;
    const auto odds =
        testing::ElementsAre(MatchesRegex("Common [0-9]+%"), MatchesRegex(".*Damage.*"), MatchesRegex("Rare [0-9]+%"),
                             MatchesRegex(".*Damage.*"), MatchesRegex("Prime [0-9]+%"), MatchesRegex(".*Damage.*"));
    EXPECT_TRUE(Await([&] { return testing::Value(chances(), odds); })) << testing::PrintToString(chances());
    // Each slot says how much it holds of how much the blueprint needs.
    const auto amount = Engine::SceneObject::Find("MaterialSlots/SlotRow(Clone)/Amount");
    ASSERT_TRUE(amount);
    EXPECT_TRUE(Await([&] {
        return amount->GetComponent<Engine::CanvasText>()->Text().Str() ==
               fmt::format("{} of {} needed", ValueAt("CraftTable.MaterialSlots[0].Amount").Str(),
                           ValueAt("CraftTable.MaterialSlots[0].Requirements.Amount").Str());
    })) << amount->GetComponent<Engine::CanvasText>()->Text();
    Pass(0.5);
    SaveScreenshot("craft_table_filled");

    // A slot's picker lists what fits it with what the slot holds chosen; placing it keeps the slot as it was.
    const auto text = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy() ? found->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(hidden)");
    };
    const std::string held = text("MaterialSlots/SlotRow(Clone)/Name");
    Tap("MaterialSlots/SlotRow(Clone)/PickButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "CraftMaterialPicker"); })) << Log();
    ASSERT_TRUE(AwaitWidget("TechShopMaterialPicker/Card/Buttons/FillButton")) << Log();
    EXPECT_TRUE(Await([&] { return text("TechShopMaterialPicker/Card/Pending/Value") == held; }))
        << text("TechShopMaterialPicker/Card/Pending/Value") << " chosen, the slot holds " << held << Log();
    const auto available = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ListModelCollection>(
        *UIDataKey::CreateDataKey("CraftTable.Selected.Available"));
    ASSERT_TRUE(available);
    EXPECT_GT(available->Count(), 1) << "the alloys of each rarity";
    const auto rows = [] {
        int shown = 0;
        const auto list = Engine::SceneObject::Find("TechShopMaterialPicker/Card/Available");
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            shown += row->ActiveInHierarchy() ? 1 : 0;
        }
        return shown;
    };
    EXPECT_TRUE(Await([&] { return rows() == available->Count(); })) << rows() << Log();
    SaveScreenshot("craft_material_picker");
    Tap("TechShopMaterialPicker/Card/Buttons/FillButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "CraftTableView"); })) << Log();
    EXPECT_TRUE(Await([&] { return text("MaterialSlots/SlotRow(Clone)/Name") == held; })) << Log();

    Services().GetProvider<IUIActionRegistry>()->TriggerAction("Craft", {});
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopCraftSuccess"); })) << Log();
    const auto inventory = [] {
        const auto& services = Services();
        return std::make_pair(services.GetProvider<IInventoryService>(),
                              services.GetProvider<ILocalPlayerService>()->InventoryId());
    };
    EXPECT_TRUE(Await([&] {
        const auto [items, id] = inventory();
        return items->GetItemCount(id, "material_alloy_rare") == 0 && items->GetItemCount(id, "bp_cannon") == 1;
    })) << Log();
    EXPECT_TRUE(Await([&] {
        const auto [items, id] = inventory();
        return items->GetItemCount(id, "mod_cannon_common") + items->GetItemCount(id, "mod_cannon_rare") +
                   items->GetItemCount(id, "mod_cannon_prime") ==
               1;
    })) << "the crafted mod";
    // The result screen shows the mod that the server granted.
    const auto crafted = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ProxyModel>(
        *UIDataKey::CreateDataKey("CraftTable.CraftedItem"));
    ASSERT_TRUE(crafted);
    EXPECT_TRUE(crafted->ReferencedModel());
    // It says which rarity came, whichever the server rolled.
    const std::pair<const char*, std::string> rarities[] = {
        {"mod_cannon_common", "Common"}, {"mod_cannon_rare", "Rare"}, {"mod_cannon_prime", "Prime"}};
    const auto [items, id] = inventory();
    const auto came =
        std::ranges::find_if(rarities, [&](const auto& each) { return items->GetItemCount(id, each.first) == 1; });
    ASSERT_NE(came, std::end(rarities));
    EXPECT_TRUE(Await([&] {
        const auto label = Engine::SceneObject::Find("TechShopCraftingSuccessMenu/Result/Rarity");
        return label && label->ActiveInHierarchy() &&
               label->GetComponent<Engine::CanvasText>()->Text().Str() == came->second;
    })) << came->first
        << Log();
    // And what the mod gives, a row for each of its buffs, as the mod's definition holds them.
    const std::pair<const char*, const char*> buffs[] = {
        {"mod_cannon_common", "+5%"}, {"mod_cannon_rare", "+10%"}, {"mod_cannon_prime", "+15%"}};
    const auto buffShown = [] {
        std::vector<std::string> rows;
        const auto list = Engine::SceneObject::Find("TechShopCraftingSuccessMenu/Buffs");
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (!row->ActiveInHierarchy()) continue;
            rows.push_back(row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                           row->FindChild("Value")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return rows;
    };
    const auto buff =
        std::ranges::find_if(buffs, [&](const auto& each) { return each.first == std::string(came->first); });
    EXPECT_TRUE(Await([&] { return buffShown() == std::vector<std::string>{std::string("Damage ") + buff->second}; }))
        << testing::PrintToString(buffShown()) << Log();
    Pass(0.5);
    SaveScreenshot("craft_result");

    // "Craft another" goes back to the table, which now holds only what the inventory still has: the spent alloy is
    // no longer on it, and Craft is offered only for a table that the inventory covers.
    Tap("TechShopCraftingSuccessMenu/ButtonGroup/CraftAgainButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "CraftTableView"); })) << Log();
    Step(5);
    const auto slots = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ListModelCollection>(
        *UIDataKey::CreateDataKey("CraftTable.MaterialSlots"));
    ASSERT_TRUE(slots);
    bool whole = true;
    for (int i = 0; i < slots->Count(); ++i) {
        const auto slot = slots->Item(i).As<CraftSlotBase>();
        ASSERT_TRUE(slot);
        const auto [items, id] = inventory();
        if (!slot->IsEmpty()) {
            EXPECT_LE(slot->CurrentAmount(), items->GetItemCount(id, slot->CurrentItemName()))
                << "the table shows spent " << slot->CurrentItemName();
        }
        whole = whole && slot->HoldsRequiredAmount();
    }
    EXPECT_EQ(Services().GetProvider<IUIActionRegistry>()->GetActionContext("Craft")->Context(),
              whole ? ActionContextValue::Valid : ActionContextValue::Invalid);
    SaveScreenshot("craft_again");
}

TEST_F(BaseResearch, TheTechShopListsTheModsThePlayerCraftedBesideTheBlueprintsOfTheirKind) {
    ASSERT_NO_FATAL_FAILURE(OpenCannonAtTheCraftTable());
    Tap("TechShopCraftUpgradeMenu/Card/Craft/CraftButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopCraftSuccess"); })) << Log();
    const auto says = [](std::string_view path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy() ? found->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(Await([&] { return !says("TechShopCraftingSuccessMenu/Result/Name").empty(); })) << Log();
    const std::string crafted = says("TechShopCraftingSuccessMenu/Result/Name");
    Tap("TechShopCraftingSuccessMenu/ButtonGroup/CloseButtontwo");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();

    // The shop opens on the blueprints of armament; the hull's tab shows the plating blueprint instead.
    // A blueprint's row names it above the facts of its mod; a mod's row, on its one line.
    const auto rows = [](const char* list) {
        std::vector<std::string> names;
        for (const auto& row : UiDriver::Find(std::string("TechShopMenu/ListTabs/Pages/") + list)->Children()) {
            const auto name = row->FindChild("About/Name") ? row->FindChild("About/Name") : row->FindChild("Name");
            if (row->ActiveInHierarchy()) names.push_back(name->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return names;
    };
    ASSERT_TRUE(AwaitTappable("TechShopMenu/ListTabs/Tabs/UpgradesTab/Unselected")) << Log();
    EXPECT_THAT(rows("BlueprintsPage/Blueprints"), testing::ElementsAre("Rail cannon blueprint"));
    Pass(0.5);
    SaveScreenshot("tech_shop_blueprints");
    Tap("TechShopMenu/TypeTabs/Tabs/Hull/Unselected");
    EXPECT_TRUE(Await([&] {
        return rows("BlueprintsPage/Blueprints") == std::vector<std::string>{"Layered plating blueprint"};
    })) << testing::PrintToString(rows("BlueprintsPage/Blueprints"));
    // It takes a plating mod, which the player lacks: only the blueprints ready to craft leave it out.
    Tap("TechShopMenu/Craftable/CraftableToggle");
    EXPECT_TRUE(Await([&] { return rows("BlueprintsPage/Blueprints").empty(); }))
        << testing::PrintToString(rows("BlueprintsPage/Blueprints"));
    EXPECT_EQ(ValueAt("TechShop.Filters.Count"), "1") << "the cannon is ready to craft again";
    Tap("TechShopMenu/Craftable/CraftableToggle");
    EXPECT_TRUE(Await([&] { return rows("BlueprintsPage/Blueprints").size() == 1; }));

    // The mods' tab: no hull mod yet, and under armament the cannon just made, with its quality and what it gives.
    Tap("TechShopMenu/ListTabs/Tabs/UpgradesTab/Unselected");
    const auto shown = [](std::string_view path) {
        const auto found = Engine::SceneObject::Find(std::string("TechShopMenu/ListTabs/Pages/") + std::string(path));
        return found && found->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return shown("UpgradesPage/NoUpgrades"); })) << Log();
    EXPECT_FALSE(shown("BlueprintsPage"));
    Pass(0.5);
    SaveScreenshot("tech_shop_no_mods");
    Tap("TechShopMenu/TypeTabs/Tabs/Armament/Unselected");
    ASSERT_TRUE(Await([&] { return rows("UpgradesPage/Upgrades") == std::vector<std::string>{crafted}; }))
        << testing::PrintToString(rows("UpgradesPage/Upgrades")) << " for " << crafted << Log();
    EXPECT_FALSE(shown("UpgradesPage/NoUpgrades"));
    constexpr const char* Row = "TechShopMenu/ListTabs/Pages/UpgradesPage/Upgrades/UpgradeRow(Clone)/";
    EXPECT_THAT(says(std::string(Row) + "Rarity"), testing::AnyOf("Common", "Rare", "Prime"));
    EXPECT_EQ(says(std::string(Row) + "Level/Value"), "1") << "one above the definition's level 0";
    EXPECT_THAT(says(std::string(Row) + "Buff"), testing::HasSubstr("amage"));
    Pass(0.5);
    SaveScreenshot("tech_shop_mods");
}

// The server's word that the cannon's blueprint was seen comes in one frame with another item's grant, and the store
// tells the game of the inventory's latest change alone: the blueprint opened stays unmarked all the same, also once
// the craft has rebuilt the shop's rows.
TEST_F(BaseResearch, ABlueprintOpenedInTheTechShopIsNoLongerNewAfterItsCraft) {
    EnterBase();
    Navigate("enter_tech_shop");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();
    ASSERT_TRUE(Await([] { return ValueAt("TechShop.Filters.Count") == "1"; })) << Log();
    const auto markedNew = [](const char* blueprint) {
        const auto list = UiDriver::Find("TechShopMenu/ListTabs/Pages/BlueprintsPage/Blueprints");
        for (const auto& row : list->Children()) {
            const auto name = row->FindChild("About/Name");
            if (!row->ActiveInHierarchy() || !name || name->GetComponent<Engine::CanvasText>()->Text() != blueprint)
                continue;
            const auto mark = row->FindChild("New");
            return mark && mark->ActiveInHierarchy();
        }
        return false;
    };
    ASSERT_TRUE(Await([&] { return markedNew("Rail cannon blueprint"); })) << "a blueprint of the kit, never opened";

    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    const auto seenOnServer = [&] {
        bool seen = false;
        m_server.Invoke(
            [&] { seen = m_server.Game().Live().FindPlayer(playerId)->Inventory->MetaOf("bp_cannon").SeenAt > 0; });
        return seen;
    };
    TapAction("TechShop.Blueprints[0]", "SelectRecipe");
    // The game runs no frame until both frames have come: the seen mark's and a grant's after it.
    const auto asked = std::chrono::steady_clock::now();
    while (!seenOnServer() && std::chrono::steady_clock::now() - asked < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(seenOnServer()) << Log();
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        world.FindPlayer(playerId)->Inventory->AddItemForPlayer("credits", 5, *world.HostOf(playerId));
        world.Flush();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(Await([] { return IsIn("base", "CraftTableView"); })) << Log();
    ASSERT_TRUE(Await([] { return ValueAt("CraftTable.MaterialSlots[0].IsEmpty") == "False"; })) << Log();

    Tap("TechShopCraftUpgradeMenu/Card/Craft/CraftButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopCraftSuccess"); })) << Log();
    ASSERT_TRUE(AwaitTappable("TechShopCraftingSuccessMenu/ButtonGroup/CloseButtontwo")) << Log();
    Tap("TechShopCraftingSuccessMenu/ButtonGroup/CloseButtontwo");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();
    Pass(0.5);
    EXPECT_FALSE(markedNew("Rail cannon blueprint"));
    SaveScreenshot("tech_shop_after_craft");
    // The plating's blueprint, never opened, is still new.
    Tap("TechShopMenu/TypeTabs/Tabs/Hull/Unselected");
    EXPECT_TRUE(Await([&] { return markedNew("Layered plating blueprint"); }));
}

TEST_F(BaseResearch, ARepairSlotsRushItemOpensTheStoreAtThatSlotsCountdownAndTheStoreClosesWhenItIsDone) {
    EnterBase();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // The base's repair dock with two repairs: ten starfighters lacking a minute of hull, and two miners lacking much
    // more. Three rush items of a minute each.
    int64_t ends[2] = {}, start = 0;
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        live.HoldClock();
        // The base starts with its repair dock in slot 5.
        DevServer::BaseOrders orders(live, player);
        start = live.CurrentTime();
        orders.AdmitForRepair("ship_dominion_starfighter", 10, 60);
        orders.AdmitForRepair("ship_dominion_miner", 2, 5'000);
        for (const auto& building : live.FindPlayer(player)->Buildings) {
            if (!building->UnitRepairStacks) continue;
            for (size_t i = 0; i < 2 && i < building->UnitRepairStacks->size(); ++i) {
                ends[i] = (*building->UnitRepairStacks)[i]->PointProgress->Timeline.back()->UniverseTime;
            }
        }
        DevServer::StoreOrders(live, player).PurchaseItem("store_rush_1m", 3);
        live.Flush();
    });
    ASSERT_GT(ends[0], 0);
    EXPECT_EQ(ends[0] - start, 60'000) << "a point of a ship's hull takes a second at the dock";
    ASSERT_NE(ends[0], ends[1]);
    const auto fighters = [] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), "ship_dominion_starfighter");
    };
    const int64_t before = fighters();
    // The HUD's list of queues holds each repair, saying what it repairs and ending when it does.
    const auto repairQueues = [] {
        std::vector<std::pair<int64_t, std::string>> queues;
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        for (int i = 0; items && i < items->Count(); ++i) {
            const auto item = items->Item(i);
            const auto type = item->TryGetModel<PrimitiveModel>("TemplateType");
            if (!type || type->AsString() != "ShipRepair") continue;
            queues.emplace_back(item->Cast<IGeneralTimerModel>()->ExpiryTimestamp(),
                                item->TryGetModel<PrimitiveModel>("Description")->AsString().Str());
        }
        std::ranges::sort(queues);
        return queues;
    };
    ASSERT_TRUE(Await([&] { return repairQueues().size() == 2; })) << Log();
    const auto queues = repairQueues();
    EXPECT_EQ(queues[0].first, std::min(ends[0], ends[1]));
    EXPECT_EQ(queues[1].first, std::max(ends[0], ends[1]));
    for (const auto& [end, description] : queues)
        EXPECT_THAT(description, testing::MatchesRegex("Repairing [A-Z].+")) << "the queue ending at " << end;
    EXPECT_NE(queues[0].second, queues[1].second) << "starfighters and miners";

    Navigate("enter_repair_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "RepairUnits"); })) << Log();
    ASSERT_TRUE(Await([] { return ValueAt("UnitRepairing.Units[1].AmountUnitRepairedTotal") != "(none)"; })) << Log();
    EXPECT_EQ(ValueAt("UnitRepairing.ShowRepairingUnits"), "True");
    const int starfighters = ValueAt("UnitRepairing.Units[0].AmountUnitRepairedTotal") == "10" ? 0 : 1;
    ASSERT_TRUE(AwaitWidget("UnitRepairMenu/Card/CloseButton")) << Log();
    // The bay's bars show the share of its space that the repairs hold, and each row the hull of its ship in work.
    const auto fill = [](const char* bar) {
        const auto found = Engine::SceneObject::Find(fmt::format("UnitRepairMenu/Card/CapacityBars/{}/Fill", bar));
        return found ? found->GetComponent<Engine::CanvasImage>()->FillAmount() : -1.0f;
    };
    const double total = std::stod(ValueAt("UnitRepairing.Capacity.Total").Str());
    const double repairing = std::stod(ValueAt("UnitRepairing.Capacity.CurrentlyRepairing").Str());
    ASSERT_GT(total, 0);
    EXPECT_GT(repairing, 0) << "ten starfighters and two miners";
    EXPECT_TRUE(Await([&] { return std::abs(fill("Repairing") - repairing / total) < 0.01; }))
        << fill("Repairing") << " of the bar for " << repairing << " of " << total << Log();
    const auto inWork = [&](const char* label = "Hull") {
        const auto units = Engine::SceneObject::Find("UnitRepairMenu/Card/Units");
        std::vector<Ref<Engine::SceneObject>> rows;
        for (const auto& row : units ? units->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (row->ActiveSelf() && row->Name() == "RepairRow(Clone)") rows.push_back(row);
        }
        const auto text =
            starfighters < int(rows.size()) ? rows[starfighters]->FindChild("InWork")->FindChild(label) : nullptr;
        return text ? text->GetComponent<Engine::CanvasText>()->Text().Str() : std::string("(no row)");
    };
    const String hull = ValueAt(fmt::format("UnitRepairing.Units[{}].AmountHullRepairedCurrentUnit", starfighters));
    EXPECT_THAT(hull.Str(), testing::HasSubstr(" / "));
    EXPECT_TRUE(Await([&] { return inWork() == hull.Str(); })) << inWork() << " shown, " << hull << Log();
    // Beside it, how far the ship in work is, in whole percent.
    const auto percent = [&] { return ValueAt(fmt::format("UnitRepairing.Units[{}].Percent", starfighters)).Str(); };
    EXPECT_TRUE(Await([&] { return !percent().empty() && inWork("Percent") == percent() + "%"; }))
        << inWork("Percent") << " shown, " << percent();
    Step(30);
    SaveScreenshot("repair_units_busy");

    TapAction(fmt::format("UnitRepairing.Units[{}]", starfighters), "RushConsumable");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ReadGuidance(0.9);
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    ASSERT_TRUE(Await([&] { return store() && store()->GetItemByName("con_rush_1m"); })) << Log();
    EXPECT_EQ(ValueAt("InventoryStore.ShowRepairingUnits"), "True");
    // The header counts down the slot that was tapped, not the other one.
    const auto timer = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoundedTimerModel>(
        *UIDataKey::CreateDataKey("InventoryStore.Timer"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->EndTimestamp(), ends[0]);
    Pass(0.5);
    SaveScreenshot("repair_rush_store");

    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(store()->GetItemByName("con_rush_1m"))});
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str() << Log();
    Tap("UseMultipleItemsMenu/Card/Buttons/UseAllButton");
    // One item does the minute; the starfighters come back and the store closes itself.
    EXPECT_TRUE(Await([&] { return fighters() == before + 10; })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "the store closes itself" << StateOf("global").Str();
    EXPECT_TRUE(Await([] {
        for (const auto& dock : Services().EntityManager()->GetEntitiesWithData<BuildingUnitRepairStateData>()) {
            const auto& stacks = dock->Current<BuildingUnitRepairStateData>()->Stacks;
            return stacks.size() == 1 && stacks[0]->Stack &&
                   stacks[0]->Stack->ItemDefinitionName == "ship_dominion_miner";
        }
        return false;
    })) << "the miners' repair runs on alone";
}

TEST_F(BaseResearch, AFlagshipDamagedInABattleIsRushedFromTheStoreAtItsCountdownAndTheStoreClosesWhenItIsRepaired) {
    EnterBase();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // The server's clock stands still, so that only the rush item ends the repair.
    m_server.HoldClock();
    const std::string commanderId = WinABattleOnTheServer(m_server, player);
    ASSERT_FALSE(commanderId.empty()) << Log();
    int64_t end = 0;
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const auto commander = live.FindPlayer(player)->GetCommanderWithId(String(commanderId));
        if (commander->Flagship->RepairProgress)
            end = commander->Flagship->RepairProgress->Timeline.back()->UniverseTime;
        DevServer::StoreOrders(live, player).PurchaseItem("store_rush_1m", 2);
        live.Flush();
    });
    ASSERT_GT(end, 0) << "the flagship came home damaged";
    const auto commander = Services().EntityManager()->GetEntity(EntityId(commanderId));
    ASSERT_TRUE(Await([&] { return commander && commander->Current<FlagshipRepairProgressData>() != nullptr; }))
        << "the repair is pushed" << Log();

    // The player opens the flagship dock on the platform, picks the damaged flagship and asks to speed up its repair.
    const auto platform = Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingInSlot(12);
    ASSERT_TRUE(platform);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(platform);
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/EquipButton/btn_SelectBuildingCircle_Secondary_pfb"))
        << Log();
    Tap("BuildingSelectMenu/Bar/Buttons/EquipButton/btn_SelectBuildingCircle_Secondary_pfb");
    ReadGuidance(0.9);
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDockList"); })) << Log();
    const auto providers = Services().GetProvider<IUIDataProvidingService>();
    std::string damaged;
    ASSERT_TRUE(Await([&] {
        for (int i = 0; i < 8 && damaged.empty(); ++i) {
            const std::string key = fmt::format("PlayerCommanders.SortedByStatus[{}]", i);
            const auto row = providers->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(key));
            const auto slot = row ? row->Cast<CommanderSlotModel>() : nullptr;
            if (slot && slot->CommanderEntity() == commander) damaged = key;
        }
        return !damaged.empty();
    })) << Log();
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "SelectFlagship",
        {Value(String(damaged)), Value::From(providers->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(damaged)))});
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << Log();
    ASSERT_TRUE(AwaitWidget("FlagShipInspectMenu/Repair/RushRepairButton")) << "the repair shows" << Log();
    Tap("FlagShipInspectMenu/Repair/RushRepairButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    const auto context = Services()
                             .GetProvider<INavigationService>()
                             ->PropertyBlock()
                             ->GetProperty("StoreData")
                             ->AsObject()
                             .AsObject<InventoryStoreData>();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->SelectedEntity, commander);
    EXPECT_EQ(context->SelectedEntityType, ConsumableTargetEntityType::Commander);
    EXPECT_THAT(context->Providers, testing::ElementsAre("flagship_repair_rush"));
    EXPECT_EQ(context->Parameters.GetOrDefault("rushType", ""), "FlagshipRepair");
    ReadGuidance(0.9);
    EXPECT_TRUE(Await([] { return ValueAt("InventoryStore.ShowRepairingFlagship") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("InventoryStore.ShowRepairingUnits"), "False") << "not a repair slot's header";
    const auto timer = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoundedTimerModel>(
        *UIDataKey::CreateDataKey("InventoryStore.Timer"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->EndTimestamp(), end) << "the header counts down the flagship's repair";
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    ASSERT_TRUE(Await([&] { return store() && store()->GetItemByName("con_rush_1m"); }))
        << "the rush item is offered for the flagship" << Log();
    Pass(0.5);
    SaveScreenshot("flagship_repair_store");

    // One item does the minute: the repair ends and the store closes itself.
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(store()->GetItemByName("con_rush_1m"))});
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str() << Log();
    Tap("UseMultipleItemsMenu/Card/Buttons/UseAllButton");
    EXPECT_TRUE(Await([&] { return !commander->ContainsData<FlagshipRepairProgressData>(); })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "the store closes itself" << StateOf("global").Str();
    ASSERT_TRUE(AwaitWidget("ToastMenu/Toast")) << "a toast tells of the repair" << Log();
    const auto toastText = [](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string("ToastMenu/Toast/") + part)->Text();
    };
    EXPECT_TRUE(Await([&] { return toastText("Title") == "Flagship repaired"; })) << toastText("Title");
    EXPECT_EQ(toastText("Message"), "Your flagship is ready for action again.");
    int64_t left = -1;
    m_server.Invoke([&] {
        const auto stack = m_server.Game().Live().FindPlayer(player)->Inventory->GetItemStack("con_rush_1m");
        left = stack ? stack->Count : 0;
    });
    EXPECT_EQ(left, 1) << "one item was enough";
}

TEST_F(BaseResearch, AMaterialOpensTheStoreWithTheBlueprintThatNeedsIt) {
    ASSERT_NO_FATAL_FAILURE(OpenCannonAtTheCraftTable());
    TapAction("CraftTable.MaterialSlots[0]", "ShowAvailableMaterials");
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("OpenInventory", {});
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ReadGuidance(0.9);
    // The cannon's recipe takes two alloys.
    EXPECT_TRUE(Await([] { return ValueAt("InventoryStore.ShowCrafting") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("InventoryStore.SelectedBlueprint.Amount"), "2");
    EXPECT_EQ(ValueAt("InventoryStore.SelectedBlueprint.Material.Template"), "material_alloy_rare");
    Pass(0.5);
    SaveScreenshot("material_store");
    Tap("InventoryMenu/Header/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str();
}

TEST_F(BaseResearch, TheFlagshipPlatformShowsTheCommandersFlagshipItsSlotsAndTheSlotsItsLevelsUnlock) {
    EnterBase();
    m_server.HoldClock();
    // A new base has its platform in slot 12.
    ASSERT_TRUE(Await([] {
        return Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingInSlot(12) != nullptr;
    })) << Log();
    const auto platform = Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingInSlot(12);
    ASSERT_EQ(platform->TemplateName(), "bld_dominion_flagshipplatform");
    const auto holdings = [] {
        return std::pair(Services().EntityManager()->Processors().size(),
                         Services().GetProvider<IUIDataProvidingService>()->AllProviders().size());
    };
    Step(10);
    const auto before = holdings();

    // A tap on the platform offers its dock, which opens with the platform's level and the player's commanders.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(platform);
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/EquipButton/btn_SelectBuildingCircle_Secondary_pfb"))
        << Log();
    Tap("BuildingSelectMenu/Bar/Buttons/EquipButton/btn_SelectBuildingCircle_Secondary_pfb");
    ReadGuidance(0.9);
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDockList"); })) << Log();
    EXPECT_EQ(ValueAt("BuildingLevel"), "1");
    const auto provider = Services().GetProvider<IUIDataProvidingService>();
    Ref<ModelBase> row;
    ASSERT_TRUE(Await([&] {
        row = provider->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("PlayerCommanders.SortedByStatus[0]"));
        return row != nullptr;
    })) << Log();
    Pass(0.5);
    SaveScreenshot("flagship_dock");

    // The first commander's flagship: one armament and one hull slot, both empty.
    const auto actions = Services().GetProvider<IUIActionRegistry>();
    actions->TriggerAction("SelectFlagship", {Value("PlayerCommanders.SortedByStatus[0]"), Value::From(row)});
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << Log();
    constexpr const char* slots = "FlagshipDockDetails.SelectedCommander.Commander.Flagship.ModSlots.";
    EXPECT_TRUE(Await([&] { return ValueAt(String(slots) + "ModSlotsTotal") == "2"; })) << Log();
    EXPECT_EQ(ValueAt(String(slots) + "ModSlotsFree"), "2");
    EXPECT_EQ(ValueAt(String(slots) + "FlagshipModSlots_Armament.FlagshipMods[0].IsEmpty"), "True");
    EXPECT_EQ(ValueAt(String(slots) + "FlagshipModSlots_Armament.FlagshipMods[1].IsLocked"), "True");
    EXPECT_EQ(ValueAt(String(slots) + "FlagshipModSlots_Auxiliary.FlagshipMods[0].IsLocked"), "True");
    Pass(0.5);
    SaveScreenshot("flagship_dock_flagship");

    // Its empty armament slot, and the search for a mod of that type, which fills the mod list before it opens.
    const String armament = String(slots) + "FlagshipModSlots_Armament.FlagshipMods[0]";
    const auto slot = provider->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(armament));
    ASSERT_TRUE(slot);
    actions->TriggerAction("SelectUpgrade", {Value(armament), Value::From(slot)});
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagShipUpgradeDetailsMenu"); })) << Log();
    EXPECT_EQ(ValueAt("FlagshipDockDetails.SelectedUpgrade.ModType"), "Armament");
    Tap("UpgradeDetailsMenu/Card/Buttons/FindButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagShipEquipUpgradesListMenu"); })) << Log();
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << Log();

    // The slots the commander's levels unlock: the first level's full count, a second armament slot at level 3,
    // a hull and an auxiliary slot at level 5; the commander stands at level 1.
    ASSERT_TRUE(AwaitWidget("FlagShipInspectMenu/Buttons/SlotUnlocksButton")) << Log();
    Tap("FlagShipInspectMenu/Buttons/SlotUnlocksButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipSlotUnlocks"); })) << Log();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Levels[0].IsCurrentLevel", "True"},
        {"Levels[0].SlotsUnlocked[0].ModType", "Armament"},
        {"Levels[0].SlotsUnlocked[1].ModType", "Hull"},
        {"Levels[1].IsCurrentLevel", "False"},
        {"Levels[2].SlotsUnlocked[0].ModType", "Armament"},
        {"Levels[2].SlotsUnlocked[0].Amount", "1"},
        {"Levels[4].SlotsUnlocked[0].ModType", "Auxiliary"},
        {"Levels[4].SlotsUnlocked[1].ModType", "Hull"},
        {"Levels[4].Level", "5"}};
    EXPECT_TRUE(Await([] { return ValueAt("BuildingInfo.Levels[4].Level") == "5"; })) << Log();
    for (const auto& [key, value] : expected) EXPECT_EQ(ValueAt(String("BuildingInfo.") + key), value) << key;
    EXPECT_EQ(ValueAt("BuildingInfo.Levels[1].SlotsUnlocked[0].ModType"), "(none)");
    Pass(0.5);
    SaveScreenshot("flagship_slot_unlocks");

    Tap("FlagshipSlotUnlocksMenu/Card/BackButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDetails"); })) << Log();
    Navigate("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "FlagshipDockList"); })) << Log();
    Tap("FlagShipListMenu/TitleBar/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    Step(30);
    EXPECT_EQ(holdings(), before) << "the dock and its screens let go of their processors and providers";
}

// A rush or an instant research without the crystals for it is dimmed: a tap on it changes neither the work nor the
// inventory, and opens nothing.
TEST_F(BaseResearch, ARushOrAnInstantResearchWithoutTheCrystalsForItIsDimmed) {
    EnterBase();
    m_server.HoldClock();
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    const auto count = [](const char* item) {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), item);
    };
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    // Hull plating's first level, researched in its minute; its second costs 11 crystals at once.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    constexpr const char* Instant = "ResearchMenu/Card/Body/Details/DetailsBody/Buttons/InstantButton";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();
    Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton");
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; })) << Log();
    m_server.AdvanceClock(std::chrono::seconds(61));
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.SelectedItem.Level") == "1"; })) << Log();
    // With the crystals for it, the next level can be had at once.
    EXPECT_TRUE(Await([] { return ValueAt("ResearchItemDetails.HasInstantCost") == "True"; })) << Log();
    // Enough of everything but the crystals, which are all spent.
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto player = world.FindPlayer(playerId);
        for (const char* resource : {"credits", "ferralloy"})
            player->Inventory->AddItemForPlayer(resource, 5000, *world.HostOf(playerId));
        const auto held = player->Inventory->GetItemStack("crystals");
        if (held)
            player->Inventory->RemoveItemForPlayer("crystals", static_cast<int32_t>(held->Count),
                                                   *world.HostOf(playerId));
        world.Flush();
    });
    ASSERT_TRUE(Await([&] { return count("crystals") == 0 && count("ferralloy") >= 5000; })) << Log();
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Instant.Cost") == "11"; })) << Log();
    // Without them it cannot.
    EXPECT_TRUE(Await([] { return ValueAt("ResearchItemDetails.HasInstantCost") == "False"; })) << Log();

    // All that the local popup layer reads: the box that the get-more service shows there.
    const auto boxSays = [] {
        std::string read;
        const std::function<void(const Ref<Engine::SceneObject>&)> walk = [&](const Ref<Engine::SceneObject>& object) {
            if (!object->ActiveInHierarchy()) return;
            if (const auto text = object->GetComponent<Engine::CanvasText>()) read += text->Text().Str() + "|";
            for (const auto& child : object->Children()) walk(child);
        };
        if (const auto layer = Engine::SceneObject::Find("UIRoot/LocalPopupLayer")) walk(layer);
        return read;
    };
    struct Case {
        const char* What;
        const char* Button;
        std::function<void()> Open;
        std::function<bool()> Unchanged;
    };
    const auto headquarters = base->GetBuildingInSlot(0);
    const std::vector<Case> cases = {
        {"the next research level bought at once", Instant, [&] { Tap(HullPlating); },
         [] {
             return ValueAt("ResearchItemDetails.IsUpgrading") == "False" &&
                    ValueAt("ResearchItemDetails.SelectedItem.Level") == "1";
         }},
        {"the running research rushed", Instant,
         [&] {
             Tap("ResearchMenu/Card/Body/Details/DetailsBody/Buttons/UpgradeButton");
             ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; })) << Log();
         },
         [] { return ValueAt("ResearchItemDetails.IsUpgrading") == "True"; }},
        {"the headquarters' upgrade rushed", "Rush/VisibilityContainer/btn_Boost_pfb",
         [&] {
             Tap("ResearchMenu/Card/Footer/CloseButton");
             ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
             Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters->UniqueId(), false);
             ASSERT_TRUE(Await([&] { return base->BuildingIsUpgrading(headquarters); })) << Log();
             Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(headquarters);
             Navigate("enter_upgrade_building");
             ASSERT_TRUE(Await([] { return ValueAt("BuildingUpgrade.IsUpgrading") == "True"; })) << Log();
         },
         [&] { return base->BuildingIsUpgrading(headquarters); }},
    };
    for (const auto& c : cases) {
        c.Open();
        EXPECT_TRUE(Await([&] {
            const auto button = UiDriver::Find(c.Button);
            return button && button->ActiveInHierarchy() &&
                   !button->GetComponent<Engine::Selectable>()->IsInteractable();
        })) << c.What
            << Log();
        // A tap on it, where nothing lies over it, changes nothing.
        if (UiDriver::CanReach(*UiDriver::Find(c.Button))) Ui().Tap(c.Button);
        Step(5);
        EXPECT_TRUE(c.Unchanged()) << c.What << ": the work went on without its price";
        EXPECT_EQ(count("crystals"), 0) << c.What;
        EXPECT_EQ(boxSays(), "") << c.What;
    }
}

/// The research and tech shop screens on a screen of the size that the case names.
class BaseResearchOnScreen : public BaseResearch, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void Configure(ApplicationOptions& options) override {
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
};

// A blueprint's row says which kind of mod it makes, what it costs and whether the player can craft it now, and lists
// the buffs that its mod can carry, each with its range over the qualities that the blueprint can give. The row keeps
// inside its list, at 16:9 and wider.
TEST_P(BaseResearchOnScreen, ABlueprintsRowShowsItsModsKindItsPriceAndTheRangeOfEachBuff) {
    EnterBase();
    Navigate("enter_tech_shop");
    ASSERT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << Log();
    Ref<BlueprintModel> cannon;
    std::string key;
    ASSERT_TRUE(Await([&] {
        for (int index = 0; !cannon; ++index) {
            const auto blueprint = Model<BlueprintModel>(fmt::format("TechShop.Blueprints[{}]", index));
            if (!blueprint) return false;
            if (blueprint->DefinitionName() == "bp_cannon") {
                cannon = blueprint;
                key = fmt::format("TechShop.Blueprints[{}]", index);
            }
        }
        return true;
    })) << Log();
    const auto value = [&](std::string_view name) {
        const auto model = Model<PrimitiveModel>(fmt::format("{}.{}", key, name));
        return model ? model->AsString().Str() : std::string("(none)");
    };
    const std::string row = "Blueprints/TAFBlueprint_" + value("DisplayData.Name");
    const auto text = [](const std::string& path) {
        const auto label = Engine::SceneObject::Find(path);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    ASSERT_TRUE(AwaitWidget(row + "/Buttons/View_Button")) << Log();
    AwaitRest(row + "/Buttons/View_Button");
    EXPECT_EQ(text(row + "/About/Facts/ModType"), "Armament");
    EXPECT_EQ(value("Cost"), "500");
    EXPECT_EQ(text(row + "/About/Facts/Cost"), "Costs 500");
    EXPECT_EQ(text(row + "/About/Facts/Ready").empty(), value("CanCraft") != "True");

    // One row a stat that the mod's buffs give by their modifiers, with its value at the first quality that gives it
    // and at the rarest. The shipped cannons' buffs are lines of text alone, which give no such row, so the list is
    // as empty as the model's.
    std::vector<std::string> expected, shown;
    for (const auto& buff : cannon->TryGetModel<ListModelCollection>("Buffs")->GetIndexedModels()) {
        const auto field = [&](std::string_view name) {
            const auto model = buff->TryGetModel<PrimitiveModel>(name);
            return model ? model->AsString().Str() : std::string("(none)");
        };
        expected.push_back(fmt::format("{} {} to {}", field("Name"), field("Min"), field("Max")));
    }
    for (const auto& each : UiDriver::Find(row + "/About/Buffs")->Children()) {
        if (each->ActiveSelf())
            shown.push_back(each->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                            each->FindChild("Range")->GetComponent<Engine::CanvasText>()->Text().Str());
    }
    EXPECT_EQ(shown, expected);

    const auto box = [](const std::string& path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return std::pair(corners[0], corners[2]);
    };
    const auto [listMin, listMax] = box("Blueprints");
    const auto [rowMin, rowMax] = box(row);
    EXPECT_GE(rowMin.x, listMin.x - 0.5f);
    EXPECT_LE(rowMax.x, listMax.x + 0.5f);
    for (const char* label : {"/About/Name", "/About/Facts/ModType", "/About/Facts/Cost"}) {
        const auto shownText = UiDriver::Find<Engine::CanvasText>(row + label);
        EXPECT_LT(shownText->PreferredHeight(), shownText->FontSize() * 1.8f) << label << " on one line";
    }
    SaveScreenshot(fmt::format("tech_shop_blueprint_row_{}x{}", GetParam().first, GetParam().second));
}

// A price of the next research level that the player is short of offers Get more beside it, which closes the lab
// and opens the store on what it costs, as the building screens' prices do; a price the player can pay offers
// nothing. The buttons keep inside the details, at 16:9 and wider.
TEST_P(BaseResearchOnScreen, APriceOfAResearchThatThePlayerIsShortOfOffersToGetMore) {
    EnterBase();
    m_server.HoldClock();
    const auto lab = BuildOnSlot("bld_dominion_researchlab", 11);
    ASSERT_TRUE(lab);
    // The player keeps 150 credits, short of the 200 that hull plating asks, and ferralloy many times over.
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const auto content = live.FindPlayer(player);
        MessageBuffers bytes;
        MessageTypeList types;
        content->Inventory->RemoveItem("credits", content->Inventory->GetItemStack("credits")->Count - 150, bytes,
                                       types);
        DevServer::SendToPlayer(*live.HostOf(player), bytes, types);
    });
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(lab);
    Navigate("enter_research");
    constexpr const char* HullPlating = "ResearchTreeTwoColumns(Clone)/NodeCell(Clone)";
    ASSERT_TRUE(AwaitWidget(HullPlating)) << Log();
    Tap(HullPlating);
    ASSERT_TRUE(Await([] { return ValueAt("ResearchItemDetails.Items[2].Cost") == "200"; })) << Log();
    // The rows that offer Get more, by their names.
    constexpr const char* Rows = "ResearchMenu/Card/Body/Details/DetailsBody/Rows";
    const auto offering = [&] {
        std::vector<std::string> names;
        for (const auto& row : UiDriver::Find(Rows)->Children()) {
            const auto button = row->FindChild("Button/GetMoreButton");
            if (row->ActiveInHierarchy() && button && button->ActiveInHierarchy())
                names.push_back(row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return names;
    };
    EXPECT_TRUE(Await([&] { return offering() == std::vector<std::string>{"Credits"}; }))
        << testing::PrintToString(offering()) << Log();
    Step(30);
    const auto box = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return std::pair(corners[0], corners[2]);
    };
    const auto [detailsMin, detailsMax] = box(UiDriver::Find("ResearchMenu/Card/Body/Details"));
    for (const auto& row : UiDriver::Find(Rows)->Children()) {
        const auto button = row->FindChild("Button/GetMoreButton");
        if (!button || !button->ActiveInHierarchy()) continue;
        const auto [buttonMin, buttonMax] = box(button);
        EXPECT_GE(buttonMin.x, detailsMin.x);
        EXPECT_LE(buttonMax.x, detailsMax.x) << "Get more keeps inside the details";
        const auto label = button->FindChild("Label")->GetComponent<Engine::CanvasText>();
        EXPECT_LT(label->PreferredHeight(), label->FontSize() * 1.8f) << "\"" << label->Text() << "\" on one line";
    }
    SaveScreenshot(fmt::format("research_get_more_{}x{}", GetParam().first, GetParam().second));

    TapAction("ResearchItemDetails.Items[2]", "GetMore");
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << "the lab has closed: " << StateOf("base").Str();
    // The store's header names the lab and what the price still lacks, with no countdown: nothing is under way.
    EXPECT_TRUE(Await([] { return ValueAt("InventoryStore.ShowRequiredResource") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("InventoryStore.ShowBuildingUpgrade"), "True");
    EXPECT_EQ(ValueAt("InventoryStore.RequiredResource.Amount"), "200");
    EXPECT_FALSE(Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoundedTimerModel>(
        *UIDataKey::CreateDataKey("InventoryStore.Timer")))
        << "a missing resource has no countdown";
}

// Each rarity of the craft's odds opens over what its mod gives while it has a chance, and the player closes it and
// opens it again; its button keeps inside the card, at 16:9 and wider.
TEST_P(BaseResearchOnScreen, ARarityOfTheCraftsOddsClosesAndOpensOverWhatItsModGives) {
    ASSERT_NO_FATAL_FAILURE(OpenCannonAtTheCraftTable());
    ASSERT_TRUE(Await([] { return ValueAt("TechShop.Qualities[0].HasChance") == "True"; })) << Log();
    constexpr const char* Chances = "TechShopCraftUpgradeMenu/Card/Chances";
    // The rows as they show: a rarity, then its buffs while it is open.
    const auto shown = [&] {
        std::vector<std::string> read;
        const auto list = Engine::SceneObject::Find(Chances);
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (!row->ActiveInHierarchy()) continue;
            const auto rarity = row->FindChild("Rarity");
            read.push_back(rarity ? rarity->GetComponent<Engine::CanvasText>()->Text().Str() : "buff");
        }
        return read;
    };
    const std::vector<std::string> open = {"Common", "buff", "Rare", "buff", "Prime", "buff"};
    ASSERT_TRUE(Await([&] { return shown() == open; })) << testing::PrintToString(shown()) << Log();
    ASSERT_TRUE(AwaitTappable(std::string(Chances) + "/ChanceRow(Clone)/CollapseButton")) << Log();
    const auto corners = [](const Ref<Engine::SceneObject>& object) {
        return object->GetComponent<Engine::RectTransform>()->WorldCorners();
    };
    const auto card = corners(UiDriver::Find(Chances)->Parent());
    const auto button = corners(UiDriver::Find(std::string(Chances) + "/ChanceRow(Clone)/CollapseButton"));
    EXPECT_GE(button[0].x, card[0].x);
    EXPECT_LE(button[2].x, card[2].x) << "the button keeps inside the card";
    SaveScreenshot(fmt::format("craft_odds_open_{}x{}", GetParam().first, GetParam().second));

    TapAction("TechShop.Qualities[0]", "Collapse");
    EXPECT_TRUE(Await([&] { return shown() == std::vector<std::string>{"Common", "Rare", "buff", "Prime", "buff"}; }))
        << testing::PrintToString(shown());
    EXPECT_EQ(ValueAt("TechShop.Qualities[0].IsCollapsed"), "True");
    TapAction("TechShop.Qualities[0]", "Expand");
    EXPECT_TRUE(Await([&] { return shown() == open; })) << testing::PrintToString(shown());
    EXPECT_EQ(ValueAt("TechShop.Qualities[0].IsCollapsed"), "False");
}

INSTANTIATE_TEST_SUITE_P(Sizes, BaseResearchOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

}  // namespace
// A player taps the shipyard's count and types one: the tap selects the count, so that what is typed replaces it as on
// a phone rather than running on after it, the field takes digits only, and the typed count is what is ordered.
TEST_F(BaseResearch, ACountTypedIntoTheShipyardsFieldReplacesItsNumberAndIsOrdered) {
    EnterBase();
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    ASSERT_GE(std::stoi(ValueAt("UnitTraining.BuildShips.NumTrainable").Str()), 5);
    constexpr const char* field = "UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value";
    const auto typed = [&] { return UiDriver::Find<Engine::InputField>(field)->Text().Str(); };
    ASSERT_EQ(typed(), "1");
    Tap(field);
    Ui().TypeHere("5");
    Ui().TypeHere("x");
    EXPECT_TRUE(Await([&] { return typed() == "5"; })) << typed();
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildShips.NumToTrain.Current") == "5"; }))
        << ValueAt("UnitTraining.BuildShips.NumToTrain.Current");
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.BuildQueue[0].Count"), "5");
}

}  // namespace Brask
