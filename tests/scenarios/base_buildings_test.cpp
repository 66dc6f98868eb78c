#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>

#include "boot/content/asset_manifest_instance.h"
#include "components/messages/player_base.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/world/i_game_camera.h"
#include "devserver/dev_server.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/store_orders.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/selectable.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "screens/base/buildings/build_menu_providers.h"
#include "screens/base/buildings/building_model.h"
#include "screens/store/inventory_store_data_provider.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/rush.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/ui_action_registry.h"
#include "world/cameras/target_camera_modes.h"
#include "world/cameras/touch_camera.h"
#include "world/player_base/building_views.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

/// A new player of the Dominion builds, upgrades and rushes in their base, against the dev server.
class BaseBuildings : public GameScenario {
protected:
    /// The window's size in pixels for the clients started from now on; the default one while unset.
    std::optional<std::pair<int, int>> m_size;
    void Configure(ApplicationOptions& options) override {
        if (m_size) std::tie(options.Runtime.Width, options.Runtime.Height) = *m_size;
    }
    /// A new player named `name` on the device, in a window of `size`, taps the free slot at the base's edge, whose
    /// build menu offers three kinds.
    void OpenBuildMenuOn(const char* device, const char* name, std::pair<int, int> size) {
        UseDevice(device);
        m_size = size;
        EnterBase(name);
        ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
        ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
        ReadGuidance();
    }
    /// Where the widget lies on the screen, in pixels.
    static Engine::Rect ScreenBox(std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        if (!object) return {};
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    }
    /// The first row of the shipyard's queues offers its speed-ups once it trains.
    static constexpr const char* ShipyardSpeedUp = "UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/SpeedUpButton";
    /// Opens the shipyard and orders the ship that it offers first, so that its first queue trains.
    void OrderShipsAtTheShipyard() {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
        ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
        ReadGuidance();
        TapThrough("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
        ASSERT_TRUE(AwaitWidget(ShipyardSpeedUp)) << Log();
        // Beside it the live game sells the rest of the training for crystals, which the first session does not.
        EXPECT_TRUE(CanSee("UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/RushButton")) << "no rush for crystals";
    }
    /// The card says, in its action's place, that the action is being started, beside a spinner that turns; the
    /// picture is saved under `shot`.
    void ExpectStartingWithATurningSpinner(const std::string& starting, const char* text, const std::string& shot) {
        Step(30);
        SaveScreenshot(shot);
        EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(starting + "/Label")->Text(), text);
        const auto spinner = Engine::SceneObject::Find(starting + "/Spinner");
        ASSERT_TRUE(spinner && spinner->ActiveInHierarchy()) << "a spinner shows beside the text";
        const auto turn = spinner->GetTransform()->LocalRotation();
        // A spoke at a time, five times a second.
        Step(25);
        EXPECT_NE(spinner->GetTransform()->LocalRotation(), turn) << "the spinner turns";
    }
    /// The error box gives the server's reason, and the card behind it offers the button that was tapped again, where
    /// it said that it was starting; the picture is saved under `shot`.
    void ExpectTheRefusalAndTheButtonBack(const char* reason, const char* button, const std::string& starting,
                                          const std::string& shot) {
        const auto shown = [](std::string_view path) {
            const auto object = Engine::SceneObject::Find(path);
            return object && object->ActiveInHierarchy();
        };
        const char* message = "GenericMessageBox_Styled(Clone)/Message";
        ASSERT_TRUE(Await([&] {
            return shown(message) && UiDriver::Find<Engine::CanvasText>(message)->Text().Contains(reason);
        })) << "the error box says why; "
            << Log();
        EXPECT_TRUE(Await([&] { return shown(button) && !shown(starting); }))
            << "the card offers its button again, with no spinner";
        EXPECT_TRUE(IsIn("base", "UpgradeBuilding")) << StateOf("base");
        Step(30);
        SaveScreenshot(shot);
    }
    /// The "Close" buttons shown on the screen whose path runs through the menu, each with what is wrong with where it
    /// lies: off the menu's card, or over the card's edge.
    static std::vector<std::string> ClosesOffTheCard(const std::string& menu, const std::string& card) {
        std::vector<std::string> found;
        const auto cardBox = ScreenBox(menu + "/" + card);
        for (const auto& path : ButtonsReading("Close")) {
            if (path.find("/" + menu + "/") == std::string::npos) continue;
            const auto object = Engine::SceneObject::Find(path);
            if (!object || !object->ActiveInHierarchy()) continue;
            const auto box = ScreenBox(path);
            if (box.X < cardBox.X || box.XMax() > cardBox.XMax() || box.Y < cardBox.Y || box.YMax() > cardBox.YMax())
                found.push_back(fmt::format("{} at ({}, {})-({}, {}) off its card ({}, {})-({}, {})", path, box.X,
                                            box.Y, box.XMax(), box.YMax(), cardBox.X, cardBox.Y, cardBox.XMax(),
                                            cardBox.YMax()));
        }
        return found;
    }
    void EnterBase(const String& name = "Kestrel", const String& faction = "Dominion") {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode(name, faction);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        const std::string side = faction == "Dominion" ? "dominion" : "insurgent";
        ASSERT_TRUE(Await([&] { return View("bld_" + side + "_headquarters_0") != nullptr; })) << Log();
        ReadGuidance();
    }
    /// The player spends every credit elsewhere, and the client hears of it.
    void SpendEveryCredit() {
        const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(playerId);
            const auto credits = player->Inventory->GetItemStack("credits");
            player->Inventory->AddItemForPlayer("credits", -credits->Count, *world.HostOf(playerId));
            world.Flush();
        });
        const auto player = Services().GetProvider<ILocalPlayerService>();
        ASSERT_TRUE(Await([&] {
            return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), "credits") == 0;
        })) << Log();
    }
    /// Taps the widget once the guidance has let go of the screen.
    void TapThrough(std::string_view path) {
        ReadGuidance();
        Tap(path);
    }
    static Ref<BuildingController> View(const std::string& name) {
        const auto object = Engine::SceneObject::Find(name);
        const auto view = object ? object->GetComponent<BuildingController>() : nullptr;
        return view && view->IsInitialized() ? view : nullptr;
    }
    static Ref<PlayerBaseUtilityService> Base() { return Services().GetProvider<IPlayerBaseUtilityService>(); }
    static Ref<PlayerBaseNavState> Root() {
        return Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    }
    static bool Flag(std::string_view key) {
        const auto model = Model<PrimitiveModel>(key);
        return model && model->AsBool();
    }
    /// The position in the HUD's list of the first entry that can be finished for free, or -1.
    static int RushableTimer() {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        for (int i = 0; items && i < items->Count(); ++i) {
            const auto free = items->Item(i)->TryGetModel<PrimitiveModel>("FreeRush");
            if (free && free->AsBool()) return i;
        }
        return -1;
    }
    /// What the HUD's free queues say, one to a row.
    static std::vector<std::string> FreeQueues() {
        std::vector<std::string> free;
        const auto items = Engine::SceneObject::Find("GeneralTimersHud/Room/Timers/List/Items");
        for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto idle = row->FindChild("Idle");
            if (row->ActiveInHierarchy() && idle && idle->ActiveInHierarchy())
                free.push_back(idle->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return free;
    }
    static bool Contains(const std::vector<std::string>& texts, const std::string& text) {
        return std::ranges::find(texts, text) != texts.end();
    }
    static std::string Describe(const std::vector<std::string>& texts) {
        return fmt::format("{}", fmt::join(texts, ", "));
    }
    /// Whether the HUD lists a construction that runs.
    static bool TimersShowABusyConstruction() {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        if (!items) return false;
        for (const auto& item : items->GetIndexedModels()) {
            const auto type = item->TryGetModel<PrimitiveModel>("TemplateType");
            const auto busy = item->TryGetModel<PrimitiveModel>("InProgress");
            if (type && type->AsString() == "BuildingConstruction" && busy && busy->AsBool()) return true;
        }
        return false;
    }
    /// Starts the next level of the building and opens the store from the speed-up of its row of the HUD's timers.
    void OpenTheStoreOnTheUpgradeOf(const Ref<RuntimeEntity>& building) {
        ASSERT_TRUE(building);
        Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(building->UniqueId(), false);
        ASSERT_TRUE(Await([&] { return Base()->BuildingIsUpgrading(building); })) << Log();
        ASSERT_TRUE(Await([] { return TimersShowABusyConstruction(); })) << Log();
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        int timer = -1;
        for (int i = 0; items && i < items->Count(); ++i) {
            const auto type = items->Item(i)->TryGetModel<PrimitiveModel>("TemplateType");
            if (type && type->AsString() == "BuildingConstruction") timer = i;
        }
        ASSERT_GE(timer, 0);
        TapAction(fmt::format("GeneralTimers.Items[{}]", timer), "RushConsumable");
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    }
};

TEST_F(BaseBuildings, AFreeSlotIsBuiltFromTheBuildMenuAndRushedToLevelOne) {
    EnterBase();
    // Each free queue of the HUD says which work it takes; the builders' is free.
    EXPECT_TRUE(Await([] { return Contains(FreeQueues(), "Builders free"); })) << Describe(FreeQueues());
    EXPECT_FALSE(Contains(FreeQueues(), "Free queue"));
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card")) << Log();
    // The slot takes three kinds; a new base has one of each, and room for a second credit exchange alone, which the
    // menu offers first.
    const auto entry = Model<PurchasableBuildingModel>("PurchasableBuildings.Building[0]");
    ASSERT_TRUE(entry) << Log();
    const String building = entry->BuildingTemplate();
    ASSERT_EQ(building, "bld_dominion_credits");
    Step(30);
    SaveScreenshot("base_build_menu");
    // The kinds that the base has no room for say so, and offer no Build.
    const auto entries = Model<ListModelCollection>("PurchasableBuildings.Building");
    int full = 0;
    for (int i = 0; entries && i < entries->Count(); ++i) {
        const auto kind = entries->Item(i);
        if (kind->TryGetModel<PrimitiveModel>("HasCapacityFor")->AsBool()) continue;
        ++full;
        const std::string row = fmt::format("PurchaseBuildingMenu/Card/List/Buildings/TAFBuild_{}",
                                            kind->TryGetModel<PrimitiveModel>("Name")->AsString().Str());
        const auto shown = [](const std::string& path) {
            const auto found = Engine::SceneObject::Find(path);
            return found && found->ActiveInHierarchy();
        };
        EXPECT_TRUE(shown(row + "/Header/Full")) << row;
        EXPECT_FALSE(shown(row + "/BuildingCost/ActionButton")) << row;
    }
    EXPECT_EQ(full, 2) << "room for a second credit exchange alone";
    ASSERT_EQ(entry->TryGetOwnActionContext("Purchase")->Context(), ActionContextValue::Valid)
        << "affordable " << entry->TryGetModel<PrimitiveModel>("CanAfford")->AsBool() << ", room "
        << entry->TryGetModel<PrimitiveModel>("HasCapacityFor")->AsBool() << ", met "
        << entry->TryGetModel<PrimitiveModel>("RequirementMet")->AsBool();
    TapThrough("TAFBuild_txt_bld_credits_name/BuildingCost/ActionButton/btn_Primary_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(8) != nullptr; })) << Log();
    EXPECT_EQ(Base()->GetBuildingInSlot(8)->TemplateName(), building);
    EXPECT_TRUE(Await([] { return TimersShowABusyConstruction(); })) << "the timer entry turns busy" << Log();
    EXPECT_TRUE(Await([] { return !Contains(FreeQueues(), "Builders free"); })) << Describe(FreeQueues());
    Step(30);
    SaveScreenshot("base_building_under_construction");

    // The queue list finishes a construction that is free to finish.
    ASSERT_TRUE(Await([] { return RushableTimer() >= 0; })) << Log();
    // The row keeps its model while the timers tick, so its free-rush button stands still under the finger.
    TapAction(fmt::format("GeneralTimers.Items[{}]", RushableTimer()), "Rush");
    ASSERT_TRUE(Await([] {
        const auto standing = Base()->GetBuildingInSlot(8);
        return standing && Base()->GetBuildingLevel(standing) == 1 && !Base()->BuildingIsUpgrading(standing);
    })) << "the building stands at level 1"
        << Log();
    EXPECT_TRUE(Await([] { return !TimersShowABusyConstruction(); })) << Log();
}

// A slot that takes three kinds offers a menu taller than the screen could hold: its list scrolls, and its title and
// Close stay on the screen, at 16:9 and at 21:9 alike.
TEST_F(BaseBuildings, TheBuildMenuFitsTheScreen) {
    for (const auto& [device, name, size] :
         {std::tuple{"client", "Kestrel", std::pair{1280, 720}}, std::tuple{"wide", "Corvid", std::pair{2520, 1080}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        OpenBuildMenuOn(device, name, size);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card/CloseButton")) << Log();
        AwaitRest("PurchaseBuildingMenu/Card/CloseButton");
        ASSERT_EQ(Engine::Screen::Size(), Vector2(size.first, size.second));
        const auto card = ScreenBox("PurchaseBuildingMenu/Card");
        EXPECT_GE(card.Y, 0) << "bottom edge";
        EXPECT_LE(card.YMax(), float(size.second)) << "top edge";
        EXPECT_LE(ScreenBox("PurchaseBuildingMenu/Card/Title").YMax(), float(size.second)) << "the title";
        EXPECT_TRUE(CanSee("PurchaseBuildingMenu/Card/CloseButton"));
        SaveScreenshot(fmt::format("base_build_menu_{}x{}", size.first, size.second));
    }
}

// An entry whose requirements are met offers the info toggle: Info shows the building's description under its name
// and hides it again, and the button stands in the entry's row beside Requirements and Build, on a 16:9 screen and on
// a wider one.
TEST_F(BaseBuildings, TheBuildMenusInfoShowsAndHidesTheBuildingsDescription) {
    for (const auto& [device, name, size] :
         {std::tuple{"client", "Kestrel", std::pair{1280, 720}}, std::tuple{"wide", "Corvid", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        OpenBuildMenuOn(device, name, size);
        if (HasFatalFailure()) return;
        const auto entry = Model<PurchasableBuildingModel>("PurchasableBuildings.Building[0]");
        ASSERT_TRUE(entry) << Log();
        ASSERT_TRUE(entry->TryGetModel<PrimitiveModel>("RequirementMet")->AsBool());
        const std::string row = fmt::format("PurchaseBuildingMenu/Card/List/Buildings/TAFBuild_{}",
                                            entry->TryGetModel<PrimitiveModel>("Name")->AsString().Str());
        const std::string info = row + "/BuildingCost/InfoButton";
        const auto shownText = [&](const char* path) {
            const auto label = Engine::SceneObject::Find(row + path);
            return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                       : std::string();
        };
        const auto description = [&] { return shownText("/Info/Description"); };
        ASSERT_TRUE(AwaitTappable(info)) << Log();
        EXPECT_EQ(description(), "") << "the description waits for Info";

        Tap(info);
        const std::string shown = Services()
                                      .GetProvider<ILocalizationService>()
                                      ->Translate(entry->TryGetModel<PrimitiveModel>("Description")->AsString())
                                      .Str();
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(Await([&] { return description() == shown; })) << "shows \"" << description() << "\"" << Log();
        // Under it, what the building's levels raise, as its definition words it.
        const std::string action = Services()
                                       .GetProvider<ILocalizationService>()
                                       ->Translate(entry->TryGetModel<ModelBase>("ActionData")
                                                       ->TryGetModel<PrimitiveModel>("PrimaryAction")
                                                       ->AsString())
                                       .Str();
        EXPECT_FALSE(action.empty() || action.starts_with("txt_")) << action;
        EXPECT_EQ(shownText("/Info/Action"), action);
        AwaitRest(info);
        const auto card = ScreenBox("PurchaseBuildingMenu/Card");
        const auto button = ScreenBox(info);
        EXPECT_TRUE(card.Contains(button.Min()) && card.Contains(button.Max())) << "Info stays on the card";
        for (const char* other : {"/BuildingCost/RequirementsButton", "/BuildingCost/ActionButton"})
            EXPECT_FALSE(button.Overlaps(ScreenBox(row + other))) << other;
        SaveScreenshot(fmt::format("base_build_menu_info_{}x{}", size.first, size.second));

        Tap(info);
        EXPECT_TRUE(Await([&] { return description().empty(); })) << "Info hides it again" << Log();
        EXPECT_EQ(shownText("/Info/Action"), "");
        Close();
    }
}

// The requirement panel of a building whose requirements are met counts the buildings as the build menu does and offers
// the same toggle: Info hides the building's description under its name and shows it again, and Back returns to the
// build menu.
TEST_F(BaseBuildings, TheRequirementPanelsInfoHidesAndShowsTheBuildingsDescription) {
    OpenBuildMenuOn("client", "Kestrel", {1280, 720});
    if (HasFatalFailure()) return;
    const auto entry = Model<PurchasableBuildingModel>("PurchasableBuildings.Building[0]");
    ASSERT_TRUE(entry) << Log();
    ASSERT_TRUE(entry->TryGetModel<PrimitiveModel>("RequirementMet")->AsBool());
    const std::string row = fmt::format("PurchaseBuildingMenu/Card/List/Buildings/TAFBuild_{}",
                                        entry->TryGetModel<PrimitiveModel>("Name")->AsString().Str());
    ASSERT_TRUE(AwaitTappable(row + "/BuildingCost/RequirementsButton")) << Log();
    const std::string menuCount = Engine::SceneObject::Find("PurchaseBuildingMenu/Card/Count/Value")
                                      ->GetComponent<Engine::CanvasText>()
                                      ->Text()
                                      .Str();
    ASSERT_NE(menuCount.find('/'), std::string::npos) << menuCount;
    Tap(row + "/BuildingCost/RequirementsButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingRequirements"); })) << Log();
    ReadGuidance();
    const auto shown = Model<PurchasableBuildingModel>("BuildingRequirements.Building");
    ASSERT_TRUE(shown) << Log();
    const auto description = [] {
        const auto label = Engine::SceneObject::Find("PurchaseBuildingRequirementsMenu/Card/Description");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    // The panel counts the player's buildings and open slots as the menu does.
    const auto count = [](const char* screen) {
        const auto label = Engine::SceneObject::Find(fmt::format("{}/Card/Count/Value", screen));
        return label ? label->GetComponent<Engine::CanvasText>()->Text().Str() : std::string();
    };
    EXPECT_TRUE(Await([&] { return !count("PurchaseBuildingRequirementsMenu").empty(); })) << Log();
    EXPECT_EQ(count("PurchaseBuildingRequirementsMenu"), menuCount);
    const std::string info = "PurchaseBuildingRequirementsMenu/Card/Buttons/InfoButton";
    const std::string text = Services()
                                 .GetProvider<ILocalizationService>()
                                 ->Translate(shown->TryGetModel<PrimitiveModel>("Description")->AsString())
                                 .Str();
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(AwaitTappable(info)) << Log();
    // The panel's entry was a slab until it was handed its building, so it opens with its information shown.
    EXPECT_EQ(description(), text);

    Tap(info);
    EXPECT_TRUE(Await([&] { return description().empty(); })) << "Info hides it" << Log();
    Tap(info);
    EXPECT_TRUE(Await([&] { return description() == text; })) << "shows \"" << description() << "\"" << Log();
    AwaitRest(info);
    SaveScreenshot("base_building_requirements_info");

    Tap("PurchaseBuildingRequirementsMenu/Card/Buttons/BackButton");
    EXPECT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
}

// A notch of the mouse wheel over the build list moves it by a whole row at least, not by a sliver of one.
// A slot's requirements stay open as another slot is chosen and follow it with the camera; choosing nothing leaves.
// The redirect to a slot's screen, entered with no slot chosen, goes back.
TEST_F(BaseBuildings, ASlotsRequirementsFollowTheNextSlotChosenAndLeaveWhenNoneIs) {
    EnterBase();
    const auto focused = [] {
        const auto camera = IGameCamera::Active()->GetTouchCamera().As<TouchCamera>();
        const auto target = camera ? camera->FocusMode()->FocusTarget() : nullptr;
        return target ? target->Name().Str() : std::string("nothing");
    };
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_16"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SlotRequirements"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return focused() == "bld_taf_slot_16"; })) << focused();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_10"));
    EXPECT_TRUE(Await([&] { return focused() == "bld_taf_slot_10"; })) << focused();
    EXPECT_TRUE(IsIn("base", "SlotRequirements")) << StateOf("base");
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

    // The slot redirect with no slot chosen has nowhere to pass on to, and goes back.
    ASSERT_TRUE(Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_building_slot_redirect"));
    Step(5);
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");
}

TEST_F(BaseBuildings, AWheelNotchMovesTheBuildListByAWholeRow) {
    EnterBase("Kestrel");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card/CloseButton")) << Log();
    AwaitRest("PurchaseBuildingMenu/Card/CloseButton");
    const auto rows = Engine::SceneObject::Find("PurchaseBuildingMenu/Card/List/Buildings");
    ASSERT_TRUE(rows && rows->ChildCount() > 3) << "a list longer than its view";
    const auto content = Engine::RectTransform::Of(rows);
    ASSERT_TRUE(content);
    Ref<Engine::RectTransform> first;
    for (int i = 0; i < rows->ChildCount() && !first; ++i) {
        if (rows->GetChild(i)->ActiveSelf()) first = Engine::RectTransform::Of(rows->GetChild(i));
    }
    ASSERT_TRUE(first) << "a row is shown";
    const float row = first->GetRect().Height;
    ASSERT_TRUE(Engine::SceneObject::Find("PurchaseBuildingMenu/Card/List"));
    const float before = content->AnchoredPosition().y;
    Ui().Wheel("PurchaseBuildingMenu/Card/List", -1);
    Step(3);
    // As far as the list goes: a notch near its end stops at the end.
    const float view =
        Engine::RectTransform::Of(Engine::SceneObject::Find("PurchaseBuildingMenu/Card/List"))->GetRect().Height;
    const float room = content->GetRect().Height - view - before;
    EXPECT_GT(room, 50) << "the list scrolls further than a sliver";
    EXPECT_GE(content->AnchoredPosition().y - before + 0.5f, std::min(row, room)) << "a row is " << row << " high";
    // The next row's top stands at the list's top, or the list has come to its end.
    const float moved = content->AnchoredPosition().y - before;
    EXPECT_TRUE(std::abs(moved - (row + 8)) < 1 || std::abs(moved - room) < 1)
        << "moved " << moved << " over a row of " << row << " and room of " << room;
}

// The shipyard's card shrinks once its order is placed, and the inventory opens on its speed-ups over it: each keeps
// its "Close" inside its own card, at 16:9 and at 21:9 alike, not over what lies beside it.
TEST_F(BaseBuildings, TheShipyardAndTheInventoryKeepTheirCloseOnTheirCards) {
    for (const auto& [device, name, size] :
         {std::tuple{"client", "Kestrel", std::pair{1280, 720}}, std::tuple{"wide", "Corvid", std::pair{2520, 1080}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        EnterBase(name);
        ASSERT_NO_FATAL_FAILURE(OrderShipsAtTheShipyard());
        AwaitRest(ShipyardSpeedUp);
        ASSERT_EQ(Engine::Screen::Size(), Vector2(size.first, size.second));
        EXPECT_FALSE(ButtonsReading("Close").empty());
        EXPECT_THAT(ClosesOffTheCard("UnitTrainingMenu", "Header"), testing::IsEmpty());
        SaveScreenshot(fmt::format("base_shipyard_close_{}x{}", size.first, size.second));

        TapThrough(ShipyardSpeedUp);
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
        ReadGuidance();
        ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Items")) << Log();
        AwaitRest("InventoryMenu/Header/Items");
        EXPECT_THAT(ClosesOffTheCard("InventoryMenu", "Header"), testing::IsEmpty());
        SaveScreenshot(fmt::format("base_inventory_close_{}x{}", size.first, size.second));
    }
}

// A ship's order open beside a queue that trains: the shipyard's card still fits a screen 720 high, title and Close and
// all, at 16:9 and at 21:9 alike.
TEST_F(BaseBuildings, TheShipyardFitsTheScreenWithAnOrderOpenAndAQueueTraining) {
    for (const auto& [device, name, size] :
         {std::tuple{"client", "Kestrel", std::pair{1280, 720}}, std::tuple{"wide", "Corvid", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        EnterBase(name);
        ASSERT_NO_FATAL_FAILURE(OrderShipsAtTheShipyard());
        TapThrough("UnitTrainingMenu/Header/Body/Units/TAFInventoryItem_txt_ship_dominion_starfighter_name/UnitButton");
        ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
        AwaitRest("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
        ASSERT_EQ(Engine::Screen::Size(), Vector2(size.first, size.second));
        const auto card = ScreenBox("UnitTrainingMenu/Header");
        EXPECT_GE(card.Y, 0) << "bottom edge";
        EXPECT_LE(card.YMax(), float(size.second)) << "top edge";
        EXPECT_LE(ScreenBox("UnitTrainingMenu/Header/Title").YMax(), float(size.second)) << "the title";
        EXPECT_TRUE(CanSee("UnitTrainingMenu/Header/btn_Close"));
        EXPECT_GE(ScreenBox(ShipyardSpeedUp).Y, 0) << "the queue";
        SaveScreenshot(fmt::format("base_shipyard_order_{}x{}", size.first, size.second));
    }
}

// Opened from a busy queue of the shipyard, the inventory says what its speed-ups would finish: the ship in training,
// its icon and how many, beside the time left; its name and count from the first frame that the store is shown.
TEST_F(BaseBuildings, TheInventoryNamesTheQueueThatItsSpeedUpsWouldFinish) {
    EnterBase();
    ASSERT_NO_FATAL_FAILURE(OrderShipsAtTheShipyard());
    TapThrough(ShipyardSpeedUp);
    constexpr const char* timer = "InventoryMenu/Header/Context/HeaderRow/Countdown/HeaderTimer";
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/Items")) << Log();
    constexpr const char* queue = "InventoryMenu/Header/Context/HeaderRow/Subject/ShipQueue";
    const auto text = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto label = object ? object->GetComponent<Engine::CanvasText>() : nullptr;
        return label && object->ActiveInHierarchy() ? label->Text().Str() : std::string("(none)");
    };
    const auto shown = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto image = object ? object->GetComponent<Engine::CanvasImage>() : nullptr;
        return image && object->ActiveInHierarchy() && image->Enabled() && image->GetSprite() != nullptr;
    };
    const auto firstRow = [] {
        const auto rows = UiDriver::Find("InventoryMenu/Header/Items/Rows");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (row->ActiveInHierarchy()) return row->Path().Str();
        }
        return std::string("(no row)");
    };
    // The store's panel holds back until its first bindings are made: its first frame on the screen names the queue.
    const auto panel = UiDriver::Find("InventoryMenu/Header")->Parent()->GetComponent<Engine::CanvasGroup>();
    ASSERT_TRUE(panel);
    for (int frame = 0; frame < 100 && panel->Alpha() < 1; ++frame) Step();
    ASSERT_EQ(panel->Alpha(), 1);
    EXPECT_EQ(text(std::string(queue) + "/Name"), "Lancet");
    EXPECT_EQ(text(std::string(queue) + "/Count"), "1");
    EXPECT_NE(text(timer), "") << "the time left";
    // The pictures load as the panel shows.
    EXPECT_TRUE(Await([&] { return shown(std::string(queue) + "/Icon"); })) << "the ship's icon";
    EXPECT_TRUE(Await([&] { return shown(firstRow() + "/Icon"); })) << "the speed-up's icon";
    ReadGuidance();
    Step(10);
    SaveScreenshot("base_inventory_names_the_queue");
    // The list's window holds whole rows, so that no row shows cut in half at its edge.
    const float window = ScreenBox("InventoryMenu/Header/Items").Height, row = ScreenBox(firstRow()).Height;
    constexpr float spacing = 8;
    ASSERT_GT(row, 0);
    const float rows = (window + spacing) / (row + spacing);
    EXPECT_NEAR(rows, std::round(rows), 0.05f) << window << " px for rows of " << row << " px";
    EXPECT_GE(std::round(rows), 3) << "at least three rows";
}

// A construction that is free to finish offers it over the building itself.
TEST_F(BaseBuildings, ABuildingFreeToFinishOffersItOverItself) {
    EnterBase();
    // A free slot in the open, clear of the HUD's panels.
    constexpr int Slot = 13;
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot(fmt::format("bld_taf_slot_{}", Slot)));
    // It takes the tech workshop alone, so its build screen is the upgrade screen.
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
    ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(Slot) != nullptr; })) << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    const auto button = [] {
        const auto building = Base()->GetBuildingInSlot(Slot);
        const auto view = building ? building->Current<SceneObjectData>() : nullptr;
        const auto found =
            view && view->SceneObject ? view->SceneObject->FindChild("UpgradeIndicator/FreeRush/Button") : nullptr;
        return found && found->ActiveInHierarchy() ? found->Path().Str() : std::string();
    };
    ASSERT_TRUE(Await([&] { return !button().empty() && CanSee(button()); }))
        << (button().empty() ? "no button" : UiDriver::WhatIsHit(button())) << Log();
    AwaitRest(button());
    SaveScreenshot("base_free_rush_over_building");
    Tap(button());
    ASSERT_TRUE(Await([] {
        const auto standing = Base()->GetBuildingInSlot(Slot);
        return standing && Base()->GetBuildingLevel(standing) == 1 && !Base()->BuildingIsUpgrading(standing);
    })) << "the building stands at level 1"
        << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(BaseBuildings, ADimBuildSaysWhy) {
    EnterBase();
    SpendEveryCredit();

    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card")) << Log();
    const auto entry = Model<PurchasableBuildingModel>("PurchasableBuildings.Building[0]");
    ASSERT_TRUE(entry) << Log();
    EXPECT_EQ(entry->TryGetOwnActionContext("Purchase")->Context(), ActionContextValue::Invalid);
    const std::string reasonPath = fmt::format("PurchaseBuildingMenu/Card/List/Buildings/TAFBuild_{}/Header/Reason",
                                               entry->TryGetModel<PrimitiveModel>("Name")->AsString().Str());
    const auto says = [&] {
        const auto reason = Engine::SceneObject::Find(reasonPath);
        return reason && reason->ActiveInHierarchy() ? reason->GetComponent<Engine::CanvasText>()->Text().Str() : "";
    };
    EXPECT_TRUE(Await([&] { return says() == "You do not have enough resources to build it."; }))
        << "the dim button says why: \"" << says() << "\"" << Log();
    SaveScreenshot("base_build_menu_too_poor");
}

// The headquarters' next level costs credits that the player no longer has: its card greys out Upgrade, and its
// requirement rows mark the credits as short.
TEST_F(BaseBuildings, ADimUpgradeSaysWhy) {
    EnterBase();
    SpendEveryCredit();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("BuildingUpgradeMenu/BuildingInfoPanel/Items")) << Log();
    EXPECT_TRUE(Await([] {
        const auto model = Model<ModelBase>("BuildingUpgrade");
        const auto upgrade = model ? model->TryGetOwnActionContext("Upgrade") : nullptr;
        return upgrade && upgrade->Context() == ActionContextValue::Invalid;
    })) << Log();
    const auto shortRows = [] {
        std::vector<std::string> rows;
        for (const auto& row : UiDriver::Find("BuildingUpgradeMenu/BuildingInfoPanel/Items")->Children()) {
            const auto unmet = row->FindChild("Unmet");
            if (row->ActiveInHierarchy() && unmet && unmet->ActiveInHierarchy())
                rows.push_back(row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return rows;
    };
    EXPECT_TRUE(Await([&] { return Contains(shortRows(), "Credits"); })) << Describe(shortRows()) << Log();
    // Under the dim button the card says why, as the build list does.
    const auto reason = [] {
        const auto label = Engine::SceneObject::Find("BuildingUpgradeMenu/BuildingInfoPanel/Reason");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(none)");
    };
    EXPECT_TRUE(Await([&] { return reason() == "Not enough Credits"; })) << reason();
    Step(30);
    SaveScreenshot("base_upgrade_too_poor");

    // The shipyard's next level waits for the headquarters first, which its dim Upgrade and Finish now say.
    TapThrough("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Step(30);
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_shipyard_1"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    EXPECT_TRUE(Await([&] { return reason() == "Needs Headquarters level 2 first"; })) << reason();
    const auto model = Model<ModelBase>("BuildingUpgrade");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->TryGetOwnActionContext("Instant")->Context(), ActionContextValue::Invalid);

    // Sent anyway, as a screen from before the change might, the upgrade is refused for the reason the card gives, and
    // so is the upgrade bought at once; neither changes the shipyard or takes a crystal.
    const auto shipyard = Base()->GetBuildingInSlot(1);
    ASSERT_TRUE(shipyard);
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    struct OnServer {
        int64_t Crystals = 0;
        int32_t Level = 0;
        bool Upgrading = false;
        bool operator==(const OnServer&) const = default;
    };
    const auto onServer = [&] {
        OnServer found;
        m_server.Invoke([&] {
            const auto player = m_server.Game().Live().FindPlayer(playerId);
            const auto building = player->GetBuilding(shipyard->UniqueId().ToString());
            found = {player->Inventory->GetItemStack("crystals")->Count, building->Level,
                     building->PointProgress != nullptr};
        });
        return found;
    };
    const OnServer before = onServer();
    ASSERT_EQ(before.Level, 1);
    const char* message = "GenericMessageBox_Styled(Clone)/Message";
    const std::string said = reason();
    const auto says = [&] {
        const auto box = Engine::SceneObject::Find(message);
        return box && box->ActiveInHierarchy() ? UiDriver::Find<Engine::CanvasText>(message)->Text().Str()
                                               : std::string("(no box)");
    };
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "bought at once" : "upgraded");
        Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(shipyard->UniqueId(), instant);
        ASSERT_TRUE(Await([&] { return says().find(said) != std::string::npos; }))
            << "the card says \"" << said << "\", the server \"" << says() << "\"; " << Log();
        EXPECT_TRUE(onServer() == before) << "the refused order changed the world";
        if (instant) break;
        Step(10);
        SaveScreenshot("base_upgrade_refused_for_its_requirement");
        // The box's OK reloads the game's data.
        Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");
        ASSERT_TRUE(Await([&] { return !CanSee(message) && IsIn("base", "DefaultBase"); })) << Log();
    }
}

// Every building's card shows the building's own icon before its name, as its bar does, whether it produces or not:
// each kind that either side's base holds, the repair dock among them.
TEST_F(BaseBuildings, EveryBuildingsCardShowsItsOwnIconBeforeItsName) {
    for (const auto& [device, name, faction] :
         {std::tuple{"client", "Kestrel", "Dominion"}, std::tuple{"other", "Corvid", "Insurgency"}}) {
        SCOPED_TRACE(faction);
        UseDevice(device);
        EnterBase(name, faction);
        const auto buildings = Base()->GetAllBuildings();
        ASSERT_GE(buildings.size(), 10u) << "the base's buildings of every kind";
        std::set<std::string> kinds;
        for (const auto& building : buildings) {
            SCOPED_TRACE(building->TemplateName().Str());
            kinds.insert(building->TemplateName().Str());
            const auto display = Base()->GetBuildingDisplayData(building->TemplateName());
            ASSERT_TRUE(display && display->UIDisplayFields && display->UIDisplayFields->ImageSet);
            String own;
            for (const auto& [size, image] : display->UIDisplayFields->ImageSet->Images) own = image;
            const auto drawn = building->Current<SceneObjectData>();
            ASSERT_TRUE(drawn && drawn->SceneObject);
            ASSERT_TRUE(Root()->TAFClickOnBuldingSlot(drawn->SceneObject->Name().Str()));
            ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
            TapThrough("ViewButton/btn_Neutral_pfb");
            ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
            EXPECT_TRUE(Await([&] { return ShownImage("BuildingInfoPanel/HeaderBar/Icon") == own; }))
                << ShownImage("BuildingInfoPanel/HeaderBar/Icon") << ", not " << own;
            if (building->TemplateName().Contains("repair"))
                SaveScreenshot(fmt::format("base_repair_dock_card_{}", faction));
            TapThrough("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
            ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
            Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
            ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        }
        EXPECT_TRUE(std::ranges::any_of(kinds, [](const auto& kind) {
            return kind.find("repair") != std::string::npos;
        })) << testing::PrintToString(kinds);
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }
}

TEST_F(BaseBuildings, EachSideBuildsATechWorkshopWhoseCraftButtonOpensTheTechShop) {
    for (const auto& [device, name, faction, side] : {std::tuple{"client", "Kestrel", "Dominion", "dominion"},
                                                      std::tuple{"second", "Corvid", "Insurgency", "insurgent"}}) {
        SCOPED_TRACE(faction);
        UseDevice(device);
        EnterBase(name, faction);
        // Its slot takes the workshop alone, so its build screen is the upgrade screen.
        ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_13"));
        ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
        TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
        ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(13) != nullptr; })) << Log();
        EXPECT_EQ(Base()->GetBuildingInSlot(13)->TemplateName(), fmt::format("bld_{}_materials", side));
        m_server.AdvanceClock(std::chrono::seconds(11));
        ASSERT_TRUE(Await([] { return Base()->GetBuildingLevel(Base()->GetBuildingInSlot(13)) == 1; })) << Log();
        if (IsIn("base", "UpgradeBuilding"))
            Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");

        const std::string workshop = fmt::format("bld_{}_materials_13", side);
        ASSERT_TRUE(Await([&] { return View(workshop) != nullptr; })) << Log();
        ASSERT_TRUE(Root()->TAFClickOnBuldingSlot(String(workshop)));
        ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
        ReadGuidance();
        ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/CraftButton/btn_SelectBuildingCircle_Secondary_pfb"))
            << "the building offers crafting; " << Log();
        Step(30);
        SaveScreenshot(String(fmt::format("tech_workshop_{}", side)));
        TapThrough("BuildingSelectMenu/Bar/Buttons/CraftButton/btn_SelectBuildingCircle_Secondary_pfb");
        EXPECT_TRUE(Await([] { return IsIn("base", "TechShopMenu"); })) << StateOf("base") << Log();
        Close();
    }
}

// Each next level's gain is what that level brings: the headquarters opens a plot at every level, and each level of
// the tech workshop earns a blueprint, which comes to the inventory as the level is reached.
TEST_F(BaseBuildings, EachNextLevelsGainIsWhatThatLevelBrings) {
    EnterBase();
    const auto says = [](const std::string& path) {
        const auto label = Engine::SceneObject::Find(path);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(none)");
    };
    const auto held = [](const char* item) {
        return Services().GetProvider<IInventoryService>()->GetItemCount(
            Services().GetProvider<ILocalPlayerService>()->InventoryId(), String(item));
    };
    // The workshop stands once its construction, the step to its first level, is done.
    const int64_t cannons = held("bp_cannon");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_13"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
    ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(13) != nullptr; })) << Log();
    m_server.AdvanceClock(std::chrono::seconds(11));
    ASSERT_TRUE(Await([] { return Base()->GetBuildingLevel(Base()->GetBuildingInSlot(13)) == 1; })) << Log();
    EXPECT_TRUE(Await([&] { return held("bp_cannon") == cannons + 1; })) << "the first level's blueprint";
    if (IsIn("base", "UpgradeBuilding")) Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");

    const struct {
        const char* Building;
        const char* Action;
        const char* Now;
        const char* Next;
    } cases[] = {{"bld_dominion_headquarters_0", "Building slots", "15", "16"},
                 {"bld_dominion_materials_13", "Blueprints earned", "1", "2"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Building);
        ASSERT_TRUE(Await([&] { return View(each.Building) != nullptr; })) << Log();
        ASSERT_TRUE(Root()->TAFClickOnBuldingSlot(String(each.Building)));
        ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
        ReadGuidance();
        TapThrough("ViewButton/btn_Neutral_pfb");
        ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
        const std::string row = "BuildingInfoPanel/Items/LevelRow(Clone)/";
        ASSERT_TRUE(Await([&] { return says(row + "Action") == each.Action; })) << says(row + "Action") << Log();
        EXPECT_EQ(says(row + "Current"), each.Now);
        EXPECT_EQ(says(row + "Next"), each.Next);
        EXPECT_EQ(says(row + "Gain"), "+1");
        Step(20);
        SaveScreenshot(fmt::format("next_level_gain_{}", each.Building));
        Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base");
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The shipyard's space taken is what its rows add up to: each kind's ships by the space that one of them takes.
TEST_F(BaseBuildings, TheShipyardsSpaceTakenIsWhatItsRowsAddUpTo) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    const auto says = [](const Ref<Engine::SceneObject>& object, const char* child) {
        const auto label = object ? object->FindChild(child) : nullptr;
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    const auto used = Engine::SceneObject::Find("UnitTrainingMenu/Header/CapacityUse/Used");
    ASSERT_TRUE(used);
    ASSERT_TRUE(Await([&] { return says(used, "Value") != "0" && !says(used, "Value").empty(); })) << Log();
    EXPECT_EQ(says(used, "Caption"), "Taken by your ships");
    const auto units = Engine::SceneObject::Find("UnitTrainingMenu/Header/Body/Units");
    ASSERT_TRUE(units);
    int64_t total = 0;
    std::vector<std::string> rows;
    for (const auto& row : units->Children()) {
        if (!row->ActiveInHierarchy()) continue;
        const std::string count = says(row, "Count");
        const std::string space = says(row, "Space");
        rows.push_back(count + " x " + space);
        ASSERT_FALSE(count.empty() || space.empty()) << row->Name().Str() << ": " << count << " x " << space;
        total += std::stoll(count) * std::stoll(space.substr(space.find_first_of("0123456789")));
    }
    EXPECT_EQ(says(used, "Value"), std::to_string(total)) << testing::PrintToString(rows);
    Step(20);
    SaveScreenshot("shipyard_space_taken");
}

// Shipyard level 2 trains 10 % faster: the order panel shows the shorter time of a Lancet, and the server trains it in
// that time.
TEST_F(BaseBuildings, TheShipyardsTrainingSpeedBonusShortensTraining) {
    EnterBase();
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    const auto shipyard = [&](DevServer::LiveWorld& world) {
        for (const auto& building : world.FindPlayer(playerId)->Buildings) {
            if (building->Template == "bld_dominion_shipyard") return building;
        }
        return Ref<FTUEBuilding>();
    };
    // The upgrade to level 2 ends as the world steps on.
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        const auto building = shipyard(world);
        ASSERT_TRUE(building);
        ASSERT_EQ(building->Level, 1);
        building->PointProgress =
            FTUEPointProgressState::CreateNew(world.CurrentTime() - 1000, world.CurrentTime(), 1, 1);
    });
    ASSERT_TRUE(Await([&] { return Base()->GetBuildingLevelByType(BuildingType::Shipyard) == 2; })) << Log();

    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    const auto time = Services().GetProvider<ITimeProvider>();
    const auto shown = [] {
        const auto model = Model<PrimitiveModel>("UnitTraining.BuildShips.Time");
        return model ? model->AsString().Str() : std::string("(none)");
    };
    // 2000 points at 100 a second, sped up by 10 %: 18 s rather than 20.
    EXPECT_TRUE(Await([&] { return shown() == time->TimeString(18).Str(); }))
        << shown() << " for " << time->TimeString(18).Str() << Log();
    TapThrough("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    ASSERT_TRUE(AwaitWidget(ShipyardSpeedUp)) << Log();
    int64_t took = 0;
    m_server.Invoke([&] {
        const auto& progress = shipyard(m_server.Game().Live())->UnitTrainer->PointProgress;
        ASSERT_TRUE(progress);
        took = progress->Timeline.back()->UniverseTime - progress->Timeline.front()->UniverseTime;
    });
    EXPECT_EQ(took, 2000 * 1000 / 110) << "the server trains it in the time shown";
}

// Forty Lancets train while the shipyard goes up to level 2, which trains 10 % faster. Once the upgrade has ended, the
// rest of the training goes on at the new rate: the queue and the HUD's row show the earlier end, the rush is priced by
// the shorter time left, and the last ship comes at the end shown. The server's clock moves only as the test moves it.
TEST_F(BaseBuildings, ATrainingUnderWayEndsSoonerOnceTheShipyardsUpgradeSpeedsItUp) {
    EnterBase();
    RaiseHeadquartersOnServer(2);
    m_server.HoldClock();
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    const auto shipyard = Base()->GetBuildingInSlot(1);
    ASSERT_TRUE(shipyard && Base()->GetBuildingLevel(shipyard) == 1);
    // The server's time, and the training's end there.
    const auto onServer = [&] {
        std::pair<int64_t, int64_t> found;
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            found.first = world.CurrentTime();
            const auto building = world.FindPlayer(playerId)->GetBuilding(shipyard->UniqueId().ToString());
            const auto& progress = building ? building->UnitTrainer->PointProgress : nullptr;
            found.second = progress ? progress->Timeline.back()->UniverseTime : 0;
        });
        return found;
    };
    const auto lancets = [] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), "ship_dominion_starfighter");
    };
    const auto shownEnd = [](std::string_view timer) {
        const auto model = Model<BoundedTimerModel>(timer);
        return model ? model->EndTimestamp() : int64_t{0};
    };
    const auto hudEnd = [] {
        const auto items = Model<ListModelCollection>("GeneralTimers.Items");
        for (const auto& item : items ? items->GetIndexedModels() : std::vector<Ref<ModelBase>>()) {
            const auto type = item->TryGetModel<PrimitiveModel>("TemplateType");
            const auto timer = item->TryGetModel<BoundedTimerModel>("Timer");
            if (type && type->AsString() == "ShipConstruction" && timer) return timer->EndTimestamp();
        }
        return int64_t{0};
    };
    const int64_t owned = lancets();

    // 40 of 2000 points at 100 a second: 800 s. The upgrade takes 3000 points at 100 a second.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    Type("UnitTrainingMenu/Header/Body/Order/OrderBody/Count/Value", "40");
    TapThrough("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    ASSERT_TRUE(AwaitWidget(ShipyardSpeedUp)) << Log();
    const auto [ordered, firstEnd] = onServer();
    ASSERT_EQ(firstEnd - ordered, 800'000) << "40 Lancets ordered";
    ASSERT_TRUE(Await([&] { return shownEnd("UnitTraining.BuildQueue[0].Timer") == firstEnd; })) << Log();
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(shipyard->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return Base()->BuildingIsUpgrading(shipyard); })) << Log();

    // The world steps next 40 s on, past the upgrade's end: two Lancets are done, 4000 points at the old rate, and the
    // other 76,000 take 690.9 s at 110 a second.
    m_server.AdvanceClock(std::chrono::seconds(40));
    ASSERT_TRUE(Await([&] { return Base()->GetBuildingLevel(shipyard) == 2; })) << Log();
    const auto [now, end] = onServer();
    EXPECT_EQ(end - now, 690'909);
    EXPECT_TRUE(Await([&] { return shownEnd("UnitTraining.BuildQueue[0].Timer") == end; }))
        << "the queue shows " << shownEnd("UnitTraining.BuildQueue[0].Timer") - now << " ms left";
    EXPECT_TRUE(Await([&] { return lancets() == owned + 2; })) << lancets();
    // Priced by the time left to that end; the old one, 760 s, would cost more.
    const auto price = [&](int64_t until) {
        return RushUtils::GetRushCost(Services(), static_cast<float>(until - now) / 1000.0f,
                                      RushType::ShipConstruction);
    };
    ASSERT_LT(price(end), price(firstEnd));
    EXPECT_EQ(Model<PrimitiveModel>("UnitTraining.BuildQueue[0].RushCost")->AsLong(), price(end));
    ReadGuidance();
    Step(30);
    SaveScreenshot("shipyard_training_sped_up");

    // The base's HUD lists the training with the same end.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return hudEnd() == end; })) << "the HUD's row shows " << hudEnd() - now << " ms left";

    // The last Lancet comes at that end, not a moment before.
    m_server.AdvanceClock(std::chrono::milliseconds(end - now - 1));
    ASSERT_TRUE(Await([&] { return lancets() == owned + 39; })) << lancets();
    Step(30);
    EXPECT_EQ(lancets(), owned + 39);
    m_server.AdvanceClock(std::chrono::milliseconds(1));
    EXPECT_TRUE(Await([&] { return lancets() == owned + 40; })) << lancets();
}

// "Build" on a free slot's card: the card stays, moves on to the new building and shows its construction running, with
// the time it has left, and the base shows the building under construction behind it.
TEST_F(BaseBuildings, BuildOnAFreeSlotsCardShowsTheConstructionRunning) {
    EnterBase("Corvid", "Insurgency");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_13"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("Build/VisibilityContainer/btn_Primary_pfb")) << Log();
    EXPECT_FALSE(CanSee("BuildingInfoPanel/Progress"));
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");

    const char* timeLeft = "BuildingInfoPanel/Progress/TimeLeft/Value";
    const auto says = [](std::string_view path) {
        const auto label = Engine::SceneObject::Find(path);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    EXPECT_TRUE(Await([&] { return !says(timeLeft).empty(); })) << "the card says that building began; " << Log();
    Step(30);
    SaveScreenshot("base_build_started");
    EXPECT_TRUE(IsIn("base", "UpgradeBuilding")) << StateOf("base");
    EXPECT_EQ(says("BuildingInfoPanel/HeaderBar/Name"), "Tech Shop");
    // A building going up from level 0 is under construction, not upgrading; it produces nothing, so its own icon
    // stands before its name and none after it.
    EXPECT_EQ(says("BuildingInfoPanel/Progress/TimeLeft/ConstructionCaption"), "Construction");
    const auto shown = [](std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown("BuildingInfoPanel/Progress/TimeLeft/Caption"));
    EXPECT_TRUE(Await([] {
        return ShownImage("BuildingInfoPanel/HeaderBar/Icon") == "icon_bld_insurgent_tech_workshop";
    })) << ShownImage("BuildingInfoPanel/HeaderBar/Icon");
    EXPECT_FALSE(shown("BuildingInfoPanel/HeaderBar/Produces")) << "an empty icon keeps its room after the name";
    const auto building = Base()->GetBuildingInSlot(13);
    ASSERT_TRUE(building);
    EXPECT_TRUE(Base()->BuildingIsUpgrading(building));
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(), building)
        << "the selection follows the card to the new building";
    const auto buttons = Engine::SceneObject::Find("ConstructionAvailableGroup/LayoutGroupRight");
    const auto starting = buttons ? buttons->FindChild("Starting") : nullptr;
    const auto spinner = starting ? starting->FindChild("Spinner") : nullptr;
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->ActiveInHierarchy()) << "the spinner goes once the card has moved on";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The server is slow to start a construction: until the building stands, the card says that it is being started, with
// a turning spinner, where the Build button was.
TEST_F(BaseBuildings, BuildOnAFreeSlotsCardSaysSoWhileTheServerHasNotStartedIt) {
    EnterBase("Corvid", "Insurgency");
    m_server.IgnoreFrames("SEND", "/brask/player/building/create");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_13"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("Build/VisibilityContainer/btn_Primary_pfb")) << Log();
    const char* starting = "ConstructionAvailableGroup/LayoutGroupRight/Starting";
    const auto shown = [&] {
        const auto label = Engine::SceneObject::Find(starting);
        return label && label->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown());
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
    EXPECT_TRUE(Await(shown)) << "the card says that building is being started";
    ASSERT_NO_FATAL_FAILURE(
        ExpectStartingWithATurningSpinner(starting, "Starting construction…", "base_build_starting"));
    EXPECT_FALSE(CanSee("Build/VisibilityContainer/btn_Primary_pfb")) << "it is not sent twice";
    EXPECT_TRUE(IsIn("base", "UpgradeBuilding")) << StateOf("base");
}

// The server refuses to start a construction: the error box says why, and the card behind it offers Build again rather
// than saying for good that the construction is being started.
TEST_F(BaseBuildings, BuildThatTheServerRefusesIsOfferedAgain) {
    EnterBase("Corvid", "Insurgency");
    m_server.RefuseFrames("SEND", "/brask/player/building/create", "The base has no room for another building");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_13"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    const char* build = "Build/VisibilityContainer/btn_Primary_pfb";
    ASSERT_TRUE(AwaitWidget(build)) << Log();
    TapThrough(build);
    ExpectTheRefusalAndTheButtonBack("The base has no room for another building", build,
                                     "ConstructionAvailableGroup/LayoutGroupRight/Starting", "base_build_refused");
}

// The server refuses to start an upgrade: the error box says why, and the card behind it offers Upgrade again in the
// spinner's place.
TEST_F(BaseBuildings, UpgradeThatTheServerRefusesIsOfferedAgain) {
    EnterBase();
    m_server.RefuseFrames("SEND", "/brask/player/building/upgrade", "Not enough credits");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    const char* upgrade = "Build/VisibilityContainer/btn_Primary_pfb";
    ASSERT_TRUE(AwaitWidget(upgrade)) << Log();
    TapThrough(upgrade);
    ExpectTheRefusalAndTheButtonBack("Not enough credits", upgrade,
                                     "ConstructionAvailableGroup/LayoutGroupRight/Build/StartingUpgrade/Spinning",
                                     "base_upgrade_refused");
}

// The server is slow to start an upgrade: from the tap, the card says that it is being started, with a turning spinner,
// where the Upgrade button was, and once the server takes it, the card shows the upgrade running and its time left.
TEST_F(BaseBuildings, UpgradeSaysSoWhileTheServerHasNotStartedIt) {
    EnterBase();
    m_server.IgnoreFrames("SEND", "/brask/player/building/upgrade");
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    const char* upgrade = "Build/VisibilityContainer/btn_Primary_pfb";
    ASSERT_TRUE(AwaitWidget(upgrade)) << Log();
    const char* starting = "ConstructionAvailableGroup/LayoutGroupRight/Build/StartingUpgrade/Spinning";
    const auto shown = [](std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown(starting));
    TapThrough(upgrade);
    EXPECT_TRUE(Await([&] { return shown(starting); })) << "the card says that the upgrade is being started";
    ASSERT_NO_FATAL_FAILURE(
        ExpectStartingWithATurningSpinner(starting, "Starting the upgrade…", "base_upgrade_starting"));
    EXPECT_FALSE(CanSee(upgrade)) << "it is not sent twice";
    EXPECT_FALSE(CanSee("BuildingInfoPanel/Progress"));
    EXPECT_FALSE(CanSee("ConstructionAvailableGroup/LayoutGroupRight/Starting")) << "it is no construction";

    // The server dropped the request; the same one, sent again, gets through.
    m_server.ClearFaults();
    const auto headquarters = Base()->GetBuildingInSlot(0);
    ASSERT_TRUE(headquarters);
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters->UniqueId(), false);
    const char* timeLeft = "BuildingInfoPanel/Progress/TimeLeft/Value";
    EXPECT_TRUE(Await([&] {
        return shown(timeLeft) && !UiDriver::Find<Engine::CanvasText>(timeLeft)->Text().IsNullOrEmpty();
    })) << "the card shows the upgrade running; "
        << Log();
    Step(30);
    SaveScreenshot("base_upgrade_started");
    EXPECT_TRUE(Base()->BuildingIsUpgrading(headquarters));
    EXPECT_TRUE(shown("BuildingInfoPanel/Progress/TimeLeft/Caption")) << "a building of level 1 is upgrading";
    EXPECT_FALSE(shown("BuildingInfoPanel/Progress/TimeLeft/ConstructionCaption"));
    EXPECT_FALSE(shown(starting)) << "the spinner goes once the upgrade runs";
    EXPECT_TRUE(IsIn("base", "UpgradeBuilding")) << StateOf("base");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(BaseBuildings, AFreeSlotsBuildScreenNamesItsBuildingAndTheLevelItStartsAt) {
    EnterBase();
    // Slot 11 takes the research lab alone, so its build screen is the upgrade screen.
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_11"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close")) << Log();
    auto text = [](const char* path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto label = object ? object->GetComponent<Engine::CanvasText>() : nullptr;
        return label ? label->Text().Str() : std::string("(none)");
    };
    const std::string name =
        Services().GetProvider<ILocalizationService>()->Translate("txt_bld_research_lab_name").Str();
    EXPECT_TRUE(Await([&] { return text("BuildingInfoPanel/HeaderBar/Name") == name; }))
        << "shows " << text("BuildingInfoPanel/HeaderBar/Name") << ", not " << name;
    EXPECT_EQ(text("BuildingInfoPanel/HeaderBar/Level"), "0");
    EXPECT_EQ(text("BuildingInfoPanel/HeaderBar/NextLevel"), "1");
    EXPECT_EQ(Model<PrimitiveModel>("BuildingUpgrade.ButtonText")->AsString(), "txt_btn_actionbuttons_build");
    Step(30);
    SaveScreenshot("base_build_screen_of_a_free_slot");
}

TEST_F(BaseBuildings, ANewResearchLabsQueueJoinsTheHudWithoutARestart) {
    EnterBase();
    EXPECT_FALSE(Contains(FreeQueues(), "Research Lab free")) << Describe(FreeQueues());
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_11"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("Build/VisibilityContainer/btn_Primary_pfb")) << Log();
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
    ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(11) != nullptr; })) << Log();
    TapThrough("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    // Built at once, as a rush from the queue list does.
    ASSERT_TRUE(Await([] { return RushableTimer() >= 0; })) << Log();
    TapAction(fmt::format("GeneralTimers.Items[{}]", RushableTimer()), "Rush");
    ASSERT_TRUE(Await([] {
        const auto lab = Base()->GetBuildingInSlot(11);
        return lab && Base()->GetBuildingLevel(lab) == 1;
    })) << Log();
    EXPECT_TRUE(Await([] { return Contains(FreeQueues(), "Research Lab free"); })) << Describe(FreeQueues());
}

TEST_F(BaseBuildings, AnUpgradeRunsOnWhileItsMenuIsClosedAndReopened) {
    EnterBase();
    const auto entities = Services().EntityManager();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("Build/VisibilityContainer/btn_Primary_pfb")) << Log();
    Step(30);
    SaveScreenshot("base_upgrade_menu");
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
    // Closed while the request is out; the model and its processor go with the panel.
    TapThrough("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    const auto headquarters = Base()->GetBuildingInSlot(0);
    ASSERT_TRUE(Await([&] { return Base()->BuildingIsUpgrading(headquarters); })) << Log();
    Step(3);
    const size_t processors = entities->Processors().size();

    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    EXPECT_TRUE(Await([] { return Flag("BuildingUpgrade.IsUpgrading"); })) << Log();
    const auto timer = Model<BoundedTimerModel>("BuildingUpgrade.Timer");
    ASSERT_TRUE(timer);
    EXPECT_GT(timer->EndTimestamp(), 0);
    EXPECT_GT(timer->Duration(), 0);
    Step(30);
    SaveScreenshot("base_upgrade_menu_reopened");
    TapThrough("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    Step(3);
    EXPECT_EQ(entities->Processors().size(), processors) << "the screens let go of their processors";

    // The upgrade is finished at once.
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("Rush/VisibilityContainer/btn_Boost_pfb")) << Log();
    TapThrough("Rush/VisibilityContainer/btn_Boost_pfb");
    // A paid rush asks first ("yes" is the question's first option); a free one is sent at once.
    const char* yes = "RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb";
    ASSERT_TRUE(Await([&] { return CanSee(yes) || IsIn("base", "DefaultBase"); })) << Log();
    if (CanSee(yes)) {
        Step(30);
        SaveScreenshot("base_rush_prompt");
        Tap(yes);
    }
    EXPECT_TRUE(Await([&] { return Base()->GetBuildingLevel(headquarters) == 2; })) << Log();
}

TEST_F(BaseBuildings, ATapAnywhereOnAFreeQueueOfTheHudGoesToIt) {
    EnterBase();
    const auto rowReading = [](const std::string& text) -> Ref<Engine::SceneObject> {
        const auto items = Engine::SceneObject::Find("GeneralTimersHud/Room/Timers/List/Items");
        for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto idle = row->ActiveInHierarchy() ? row->FindChild("Idle") : nullptr;
            if (idle && idle->ActiveInHierarchy() && idle->GetComponent<Engine::CanvasText>()->Text().Str() == text)
                return row;
        }
        return nullptr;
    };
    // A player taps the words of the row, not the arrow at its end, and the arrow as well.
    for (const auto& [row, where, fraction] :
         {std::tuple{"Shipyard free", "TrainUnitsMenu", 0.2f}, std::tuple{"Shipyard free", "TrainUnitsMenu", 0.95f}}) {
        SCOPED_TRACE(fmt::format("{} at {}", row, fraction));
        ASSERT_TRUE(Await([&] { return rowReading(row) != nullptr; })) << Describe(FreeQueues());
        Step(30);
        Ui().Tap(*rowReading(row), Vector2(fraction, 0.5f));
        EXPECT_TRUE(Await([&] { return IsIn("base", where); })) << StateOf("base") << Log();
        Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        ReadGuidance();
    }
}

// The queues' heading counts the free ones among its rows, and says so: a busy row is no free queue.
TEST_F(BaseBuildings, TheQueuesHeadingCountsTheFreeRowsItShows) {
    EnterBase();
    const auto heading = [] {
        const auto label = Engine::SceneObject::Find("GeneralTimersHud/Room/Timers/Header/IdleCount");
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(none)");
    };
    const auto rows = [] {
        int count = 0;
        const auto items = Engine::SceneObject::Find("GeneralTimersHud/Room/Timers/List/Items");
        for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>())
            count += row->ActiveInHierarchy();
        return count;
    };
    ASSERT_TRUE(Await([&] {
        return !FreeQueues().empty() && heading() == fmt::format("{} free", FreeQueues().size());
    })) << heading()
        << " over " << Describe(FreeQueues());
    // An upgrade takes the builders: one busy row more, one free fewer.
    const auto headquarters = Base()->GetBuildingInSlot(0);
    ASSERT_TRUE(headquarters);
    const size_t free = FreeQueues().size();
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return FreeQueues().size() == free - 1; })) << Describe(FreeQueues());
    EXPECT_TRUE(Await([&] { return heading() == fmt::format("{} free", free - 1); })) << heading();
    EXPECT_EQ(rows(), static_cast<int>(free)) << "the busy row stands among them";
}

// A busy queue's row says what it works on in one line beside its timer, at 16:9 and at 21:9, also once the free
// rush's check mark takes room from it, and a name too long for the rest ends in an ellipsis rather than breaking
// the phrase ("Researching Hull / plating").
TEST_F(BaseBuildings, ABusyQueuesRowReadsOnOneLine) {
    for (const auto& [device, name, size] :
         {std::tuple{"client", "Kestrel", std::pair{1280, 720}}, std::tuple{"wide", "Corvid", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        EnterBase(name, "Dominion");
        const auto headquarters = Base()->GetBuildingInSlot(0);
        ASSERT_TRUE(headquarters);
        Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters->UniqueId(), false);
        const auto busyRow = [] {
            const auto items = Engine::SceneObject::Find("GeneralTimersHud/Room/Timers/List/Items");
            for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
                const auto description = row->FindChild("Busy/Description");
                if (row->ActiveInHierarchy() && description && description->ActiveInHierarchy()) return row;
            }
            return Ref<Engine::SceneObject>();
        };
        const auto rushShown = [&] {
            const auto row = busyRow();
            return row && row->FindChild("RushButton")->ActiveInHierarchy();
        };
        ASSERT_TRUE(PassUntil(rushShown, 600)) << "the upgrade's last minutes are free to finish" << Log();
        Step(5);
        const auto description = busyRow()->FindChild("Busy/Description")->GetComponent<Engine::CanvasText>();
        const auto timer = busyRow()->FindChild("Busy/Timer")->GetComponent<Engine::CanvasText>();
        // Its own, and the longest that the HUD shows, a research of the lab's longest name.
        for (const String& text : {description->Text(), String("Researching Hull plating")}) {
            SCOPED_TRACE(text.Str());
            description->SetText(text);
            Step(2);
            EXPECT_LE(description->PreferredHeight(), timer->PreferredHeight() + 0.5f) << "on more than one line";
        }
        SaveScreenshot(fmt::format("hud_busy_queue_{}", size.first));
        Close();
    }
}

// A member of an alliance has a free queue for the alliance's operations beside the player's own, and the HUD says
// which is which rather than "Operations free" twice.
TEST_F(BaseBuildings, TheHudsFreeOperationQueuesSayWhoseOperationsTheyTake) {
    EnterBase();
    const auto count = [](const std::string& text) { return std::ranges::count(FreeQueues(), text); };
    ASSERT_TRUE(Await([&] { return count("Operations free") == 1; })) << Describe(FreeQueues());
    EXPECT_EQ(count("Alliance operations free"), 0) << "a player in no alliance has no queue for its operations";

    m_server.Invoke([&] {
        CreateAllianceRequestData request;
        request.DisplayName = "WREN";
        request.Description = "The player's own";
        m_server.Game()
            .AlliancesOf(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str())
            .Create(request);
    });
    ASSERT_TRUE(Await([] { return Services().GetProvider<ILocalPlayerService>()->IsInAlliance(); })) << Log();
    EXPECT_TRUE(Await([&] { return count("Alliance operations free") == 1; })) << Describe(FreeQueues());
    EXPECT_EQ(count("Operations free"), 1) << Describe(FreeQueues());
}

TEST_F(BaseBuildings, AnUnmetRequirementOffersAWayToMeetIt) {
    EnterBase();
    // The player builds the research lab and watches it finish: the screen turns to its second level, which waits for
    // the headquarters' second.
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_11"));
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    TapThrough("Build/VisibilityContainer/btn_Primary_pfb");
    ASSERT_TRUE(Await([] { return Base()->GetBuildingInSlot(11) != nullptr; })) << Log();
    m_server.AdvanceClock(std::chrono::seconds(11));
    ASSERT_TRUE(Await([] { return Base()->GetBuildingLevel(Base()->GetBuildingInSlot(11)) == 1; })) << Log();
    ASSERT_TRUE(IsIn("base", "UpgradeBuilding")) << StateOf("base");
    const std::string headquarters =
        Services().GetProvider<ILocalizationService>()->Translate("txt_req_headquarters_2_name").Str();
    // The requirement's row, as it reads on screen.
    const auto row = [&]() -> Ref<Engine::SceneObject> {
        const auto items = Engine::SceneObject::Find("BuildingInfoPanel/Items");
        for (const auto& child : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto name = child->ActiveInHierarchy() ? child->FindChild("Name") : nullptr;
            if (name && name->GetComponent<Engine::CanvasText>()->Text().Str() == headquarters) return child;
        }
        return nullptr;
    };
    ASSERT_TRUE(Await([&] { return row() != nullptr; })) << "no row reads \"" << headquarters << "\"" << Log();
    // Unmet, it shows a cross in place of the tick and offers its button, which leads to where it is met.
    EXPECT_FALSE(row()->FindChild("Met")->ActiveInHierarchy());
    EXPECT_TRUE(Await([&] {
        const auto cross = row()->FindChild("Unmet");
        return cross && cross->ActiveInHierarchy();
    })) << "no cross on the unmet row";
    const auto button = row()->FindChild("Button");
    const auto go = button ? button->FindChild("GotoButton") : nullptr;
    ASSERT_TRUE(go);
    ASSERT_TRUE(Await([&] { return go->ActiveInHierarchy(); }))
        << "the unmet requirement's row offers no way to meet it" << Log();
    SaveScreenshot("base_upgrade_unmet_requirement");
    const auto items = Model<ListModelCollection>("BuildingUpgrade.Items");
    ASSERT_TRUE(items);
    int index = -1;
    for (int i = 0; i < items->Count() && index < 0; ++i) {
        const auto name = items->Item(i)->TryGetModel<PrimitiveModel>("Name");
        if (name && name->AsString().Str() == "txt_req_headquarters_2_name") index = i;
    }
    ASSERT_GE(index, 0);
    // While the server works out a way there, as it does for some requirements, the row's Go spins; this one has its
    // link at hand.
    const auto spinner = go->FindChild("Spinner");
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->ActiveInHierarchy());
    items->Item(index)->SetActionContextValue("Goto", ActionContextValue::Spinning);
    Step();
    EXPECT_TRUE(spinner->ActiveInHierarchy()) << "the row spins while its link is on its way";
    items->Item(index)->SetActionContextValue("Goto", ActionContextValue::Valid);
    Step();
    EXPECT_FALSE(spinner->ActiveInHierarchy());
    TapAction(fmt::format("BuildingUpgrade.Items[{}]", index), "Goto");
    EXPECT_TRUE(Await([] { return !IsIn("base", "UpgradeBuilding"); })) << Log();
}

TEST_F(BaseBuildings, TheUpgradeMenuNamesWhatTheNextLevelBrings) {
    EnterBase();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    // Each shown row under "Next level" says what its numbers count, as its labels read on screen.
    std::vector<std::string> rows;
    ASSERT_TRUE(Await([&] {
        rows.clear();
        const auto items = Engine::SceneObject::Find("BuildingInfoPanel/Items");
        for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto action = row->ActiveInHierarchy() ? row->FindChild("Action") : nullptr;
            const auto next = row->FindChild("Next");
            if (!action || !next) continue;
            rows.push_back(action->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                           next->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return !rows.empty();
    })) << Log();
    const std::string slots =
        Services().GetProvider<ILocalizationService>()->Translate("txt_bld_action_building_slots").Str();
    ASSERT_EQ(rows.size(), 1u) << Describe(rows);
    EXPECT_THAT(rows[0], testing::StartsWith(slots + " ")) << Describe(rows);

    // The instant price says how much of what it takes.
    constexpr const char* instant = "Instant/VisibilityContainer/btn_Boost_pfb";
    ASSERT_TRUE(AwaitWidget(instant)) << Log();
    const auto button = Engine::SceneObject::Find(instant);
    const auto icon = button->FindChild("Icon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(Await([&] {
        const auto image = icon->GetComponent<Engine::CanvasImage>();
        return image->Enabled() && image->ShownSprite();
    })) << "the price shows no currency";
    const auto cost = Model<PrimitiveModel>("BuildingUpgrade.Instant.Cost");
    ASSERT_TRUE(cost);
    EXPECT_GT(cost->AsLong(), 0);
    EXPECT_THAT(button->FindChild("Label")->GetComponent<Engine::CanvasText>()->Text().Str(),
                testing::EndsWith(" " + cost->AsString().Str()));
}

// The credits plant's bar counts the credits held; its card shows the credits' icon, what the next level adds, and
// a boost of its production that opens the inventory store on the production boosts of credits.
TEST_F(BaseBuildings, AProducersCardShowsItsGainAndBoostsItsProduction) {
    EnterBase();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_credits_6"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ReadGuidance();
    const auto text = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy() ? found->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string("(hidden)");
    };
    // The plant goes on producing, so the count that the bar read may since have grown.
    const auto player = Services().GetProvider<ILocalPlayerService>();
    const auto held = [&] {
        return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), "credits");
    };
    const auto count = Model<PrimitiveModel>("SelectedBuilding.ResourceCount");
    ASSERT_TRUE(count) << Log();
    EXPECT_TRUE(Await([&] { return text("Bar/Header/Production/Held") == count->AsString().Str(); }))
        << text("Bar/Header/Production/Held") << " credits shown, " << count->AsString() << " counted" << Log();
    EXPECT_GT(count->AsLong(), 0);
    EXPECT_LE(count->AsLong(), held());
    // The selection's own figures, which the bar leaves to the card: the rate now, a level up and the gain, and the
    // room left for the resource, the same a level up.
    const auto figure = [](const char* key) {
        const auto model = Model<PrimitiveModel>((std::string("SelectedBuilding.") + key).c_str());
        return model ? model->AsFloat() : -1.0f;
    };
    const float rate = figure("TotalProductionRate"), nextRate = figure("NextProductionRate"),
                rateGain = figure("IncreasingProductionRate");
    EXPECT_FLOAT_EQ(rate, figure("CurrentProductionRate"));
    EXPECT_GT(rate, 0);
    EXPECT_FLOAT_EQ(rateGain, nextRate - rate);
    EXPECT_EQ(figure("NextCapacity"), figure("Capacity"));
    EXPECT_GE(figure("Capacity"), 0) << "a producer's, where a building that produces nothing has -1";

    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("BuildingInfoPanel/Items")) << Log();
    const auto gain = [] {
        const auto items = Engine::SceneObject::Find("BuildingInfoPanel/Items");
        for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto found = row->ActiveInHierarchy() ? row->FindChild("Gain") : nullptr;
            if (found) return found->GetComponent<Engine::CanvasText>()->Text().Str();
        }
        return std::string();
    };
    // The card's one row of production.
    Ref<PrimitiveModel> current, next, increase;
    const auto items = Model<ListModelCollection>("BuildingUpgrade.Items");
    for (int i = 0; items && i < items->Count(); ++i) {
        if (const auto found = items->Item(i)->TryGetModel<PrimitiveModel>("IncreasingProductionRate")) {
            increase = found;
            current = items->Item(i)->TryGetModel<PrimitiveModel>("CurrentProductionRate");
            next = items->Item(i)->TryGetModel<PrimitiveModel>("NextProductionRate");
        }
    }
    ASSERT_TRUE(current && next && increase) << Log();
    EXPECT_GT(next->AsFloat(), current->AsFloat());
    EXPECT_FLOAT_EQ(increase->AsFloat(), next->AsFloat() - current->AsFloat());
    EXPECT_FLOAT_EQ(current->AsFloat(), rate) << "the card's rate now is the selection's";
    EXPECT_FLOAT_EQ(next->AsFloat(), nextRate) << "and so is the next level's";
    EXPECT_TRUE(Await([&] { return gain() == "+" + increase->AsString().Str(); })) << gain() << Log();
    EXPECT_TRUE(Await([] {
        const auto icon = Engine::SceneObject::Find("BuildingInfoPanel/HeaderBar/Produces");
        const auto image = icon ? icon->GetComponent<Engine::CanvasImage>() : nullptr;
        return image && image->Enabled() && image->ShownSprite();
    })) << "the card shows no icon of what the building produces"
        << Log();

    TapThrough("ProductionBoost/VisibilityContainer/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    const auto store = Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    ASSERT_TRUE(store && store->StoreData) << Log();
    EXPECT_EQ(store->StoreData->Category, "category_base_production");
    EXPECT_EQ(store->StoreData->Providers, std::vector<String>{"credits_production"});
    SaveScreenshot("base_production_boost_store");
}

TEST_F(BaseBuildings, ARushItemFromTheUpgradeTimerFinishesItAndTheStoreClosesItself) {
    EnterBase();
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // Three rush items of a minute each, bought on the server; the headquarters' next level takes 90 seconds. The
    // server's clock stands still, so that a slow machine does not eat into the upgrade before the items are used.
    m_server.HoldClock();
    m_server.Invoke([&] {
        DevServer::StoreOrders(m_server.Game().Live(), player).PurchaseItem("store_rush_1m", 3);
        m_server.Game().Live().Flush();
    });
    const auto headquarters = Base()->GetBuildingInSlot(0);
    // The running queue's row offers its speed-up.
    ASSERT_NO_FATAL_FAILURE(OpenTheStoreOnTheUpgradeOf(headquarters));
    ReadGuidance();
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    ASSERT_TRUE(Await([&] { return store() && store()->GetItemByName("con_rush_1m"); })) << Log();
    // The header counts down the upgrade that the store was opened for.
    const auto countdown = Model<BoundedTimerModel>("InventoryStore.Timer");
    const auto upgrade = headquarters->Current<BuildingUpgradeInProgressData>();
    ASSERT_TRUE(countdown && upgrade && upgrade->ProgressState && !upgrade->ProgressState->ProgressTimeline.empty());
    EXPECT_EQ(countdown->EndTimestamp(), upgrade->ProgressState->ProgressTimeline.back()->UniverseTime);
    EXPECT_GT(countdown->EndTimestamp(), Services().GetProvider<ITimeProvider>()->NowMillis());
    Step(30);
    SaveScreenshot("base_rush_item_store");
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(store()->GetItemByName("con_rush_1m"))});
    TapThrough("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global").Str() << Log();
    TapThrough("UseMultipleItemsMenu/Card/Buttons/UseAllButton");

    // Two of the three take the 90 seconds off; the third stays.
    EXPECT_TRUE(Await([&] { return Base()->GetBuildingLevel(headquarters) == 2; })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "the store closes itself" << StateOf("global").Str();
    EXPECT_TRUE(Await([] {
        const auto& services = Services();
        return services.GetProvider<IInventoryService>()->GetItemCount(
                   services.GetProvider<ILocalPlayerService>()->InventoryId(), "con_rush_1m") == 1;
    })) << Log();
}

// The store opened on an upgrade offers to finish it from its header. While the time left costs something the button
// leaves the upgrade running; once it is free to finish, the button finishes it and the store closes itself.
TEST_F(BaseBuildings, TheStoresHeaderFinishesItsUpgradeOnlyOnceItIsFree) {
    EnterBase();
    m_server.HoldClock();
    const auto headquarters = Base()->GetBuildingInSlot(0);
    ASSERT_NO_FATAL_FAILURE(OpenTheStoreOnTheUpgradeOf(headquarters));
    constexpr const char* rush = "InventoryMenu/Header/Context/HeaderRow/Countdown/InstantRushButton";
    ASSERT_TRUE(AwaitWidget(rush)) << Log();
    TapThrough(rush);
    Step(60);
    EXPECT_TRUE(Base()->BuildingIsUpgrading(headquarters)) << "90 seconds left cost crystals";
    EXPECT_TRUE(IsIn("global", "Inventory Store"));

    m_server.AdvanceClock(std::chrono::seconds(45));
    Pass(45);
    TapThrough(rush);
    EXPECT_TRUE(Await([&] { return Base()->GetBuildingLevel(headquarters) == 2; })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << "the store closes itself" << StateOf("global").Str();
}

/// The same screens on a 21:9 screen.
class WideBaseBuildings : public BaseBuildings {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = 2520;
        options.Runtime.Height = 1080;
    }
};

TEST_F(WideBaseBuildings, EveryBuildingScreenFitsAWideScreen) {
    EnterBase();
    const auto show = [&](const char* name) {
        Step(30);
        SaveScreenshot(name);
    };
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card")) << Log();
    show("wide_build_menu");
    TapThrough("RequirementsButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingRequirements"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingRequirementsMenu/Card")) << Log();
    EXPECT_TRUE(Await([] { return Model<ListModelCollection>("BuildingRequirements.Requirements")->Count() > 0; }));
    {
        // The panel opens on the building's description; for a building whose requirements are met, Info closes
        // and opens it again.
        const auto building = Model<PurchasableBuildingModel>("BuildingRequirements.Building");
        ASSERT_TRUE(building);
        ASSERT_TRUE(building->TryGetModel<PrimitiveModel>("RequirementMet")->AsBool());
        const auto description = [] {
            const auto label = Engine::SceneObject::Find("PurchaseBuildingRequirementsMenu/Card/Description");
            return label && label->ActiveInHierarchy();
        };
        EXPECT_TRUE(Await(description));
        ASSERT_TRUE(AwaitTappable("PurchaseBuildingRequirementsMenu/Card/Buttons/InfoButton")) << Log();
        TapThrough("PurchaseBuildingRequirementsMenu/Card/Buttons/InfoButton");
        EXPECT_TRUE(Await([&] { return !description(); }));
        TapThrough("PurchaseBuildingRequirementsMenu/Card/Buttons/InfoButton");
        EXPECT_TRUE(Await(description));
    }
    show("wide_building_requirements");
    TapThrough("PurchaseBuildingRequirementsMenu/Card/Buttons/BackButton");
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PurchaseBuildingMenu/Card/CloseButton")) << Log();
    TapThrough("PurchaseBuildingMenu/Card/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_10"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SlotRequirements"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("SlotRequirementsMenu/Card")) << Log();
    show("wide_slot_requirements");
    TapThrough("SlotRequirementsMenu/Card/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar")) << Log();
    show("wide_selected_building");
    TapThrough("InfoButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "BuildingInfo"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("BuildingInfoMenu/Card")) << Log();
    EXPECT_GT(Model<IIndexedModelCollection>("BuildingInfo.Levels")->Count(), 1);
    show("wide_building_info");
    TapThrough("BuildingInfoMenu/Card/CloseButton");
    EXPECT_TRUE(Await([] { return !IsIn("base", "BuildingInfo"); })) << Log();

    // The move bar, over the exchange, which the free slot 8 also takes; cancelling it leaves the exchange selected.
    if (IsIn("base", "SelectedBuilding")) Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << Log();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_credits_6"));
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/MoveButton")) << Log();
    TapThrough("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("BuildingMoveHud/Bar/CancelButton")) << Log();
    show("wide_move_bar");
    TapThrough("BuildingMoveHud/Bar/CancelButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    EXPECT_TRUE(Base()->GetBuildingInSlot(6));

    // The upgrade menu.
    if (IsIn("base", "SelectedBuilding")) Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << Log();
    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("ViewButton/btn_Neutral_pfb")) << Log();
    TapThrough("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("Build/VisibilityContainer/btn_Primary_pfb")) << Log();
    show("wide_upgrade_menu");
    TapThrough("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
}

// The icons of every list stay at hand: the sweep of unused assets that a long play brings keeps the bundle of icons
// loaded, so that a list opened after it, such as the shipyard's ships, shows its icons as soon as their pictures are
// read, without first loading the whole bundle again.
TEST_F(BaseBuildings, TheIconsOutlastTheSweepOfUnusedAssetsAndTheShipyardShowsEachShipsIcon) {
    EnterBase("Corvid", "Insurgency");
    const auto bundles = Services().GetProvider<IAssetBundleManager>();
    const auto* icons = bundles->AssetManifestInstance()->AssetBundles.Find("icons");
    ASSERT_TRUE(icons && (*icons)->Status() == AssetStatus::Loaded);
    bundles->InitiateUnloadUnusedAssets();
    Step(30);
    EXPECT_EQ((*icons)->Status(), AssetStatus::Loaded) << "the sweep unloaded the icons";

    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    const auto icon = [](const Ref<Engine::SceneObject>& row) { return ShownImage(row->FindChild("Icon")).Str(); };
    const auto rows = [] {
        std::vector<Ref<Engine::SceneObject>> shown;
        const auto units = Engine::SceneObject::Find("UnitTrainingMenu/Header/Body/Units");
        for (const auto& row : units ? units->Children() : shown) {
            if (row->ActiveInHierarchy()) shown.push_back(row);
        }
        return shown;
    };
    ASSERT_TRUE(Await([&] { return rows().size() == 5; })) << "the side's five ships";
    EXPECT_TRUE(Await([&] {
        return std::ranges::all_of(rows(),
                                   [&](const auto& row) { return icon(row).starts_with("icon_ship_insurgent_"); });
    }));
}

TEST_F(BaseBuildings, TheShipyardSaysWhatAShipBeatsAndLosesToOrWhatAMinerBringsIn) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    const std::string role = "UnitTrainingMenu/Header/Body/Order/OrderBody/Role/";
    const std::string heading = "UnitTrainingMenu/Header/Body/Order/OrderBody/Heading/";
    const auto text = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto label = object ? object->GetComponent<Engine::CanvasText>() : nullptr;
        return label ? label->Text().Str() : std::string("<missing>");
    };
    const auto visible = [](const std::string& path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    // The starfighter, offered first, beats bombers and loses to capital ships.
    ASSERT_TRUE(Await([&] { return text(role + "Strong/Value") == "Bomber"; })) << text(role + "Strong/Value");
    EXPECT_EQ(text(role + "Weak/Value"), "Capital Ship");
    EXPECT_TRUE(visible(heading + "Combat"));
    EXPECT_FALSE(visible(role + "Mining"));
    Step(10);
    SaveScreenshot("train_units_role");
    // A miner beats nothing: the card says what it mines in an hour, two a second.
    Tap("UnitTrainingMenu/Header/Body/Units/TAFInventoryItem_txt_ship_dominion_miner_name/UnitButton");
    ASSERT_TRUE(Await([&] { return visible(role + "Mining"); })) << Log();
    EXPECT_EQ(text(role + "Mining/Value"), "7200");
    EXPECT_FALSE(visible(role + "Strong"));
    EXPECT_FALSE(visible(role + "Weak"));
    EXPECT_FALSE(visible(heading + "Combat"));
}

// The capital ship waits for the headquarters at level 3: its order says what it needs and offers no order until then.
TEST_F(BaseBuildings, ALockedShipSaysWhatItNeedsAndCannotBeOrdered) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    const std::string body = "UnitTrainingMenu/Header/Body/Order/OrderBody/";
    const auto shown = [&](const std::string& path) {
        const auto object = Engine::SceneObject::Find(body + path);
        return object && object->ActiveInHierarchy();
    };
    ASSERT_TRUE(AwaitWidget(body + "Buttons/OrderButton")) << Log();
    EXPECT_FALSE(shown("Locked")) << "the starfighter, offered first, is open to all";
    EXPECT_TRUE(shown("Most"));
    Tap("UnitTrainingMenu/Header/Body/Units/TAFInventoryItem_txt_ship_dominion_capitalship_name/UnitButton");
    ASSERT_TRUE(Await([&] { return shown("Locked"); })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(body + "Locked")->Text(), "Locked: needs Headquarters level 3");
    EXPECT_FALSE(shown("Buttons/OrderButton"));
    EXPECT_FALSE(shown("Buttons/InstantButton"));
    EXPECT_FALSE(shown("Count"));
    EXPECT_FALSE(shown("Most")) << "no count to order of a ship that may not be ordered";
    Step(10);
    // The card with the lock's line keeps its margins on a screen 720 high, as it does without it.
    ASSERT_EQ(Engine::Screen::Size(), Vector2(1280, 720));
    const auto corners = UiDriver::Find<Engine::RectTransform>("UnitTrainingMenu/Header")->WorldCorners();
    const auto card = Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    EXPECT_GE(card.Y, 8.0f);
    EXPECT_LE(card.YMax(), 720.0f - 8);
    EXPECT_GE(card.X, 8.0f);
    EXPECT_LE(card.XMax(), 1280.0f - 8);
    SaveScreenshot("train_units_locked");
}

// An order that the credits no longer cover: Order is dim and the credits of its cost are in red, while the costs that
// the player holds are not.
TEST_F(BaseBuildings, ADimOrderShowsWhichCostIsShort) {
    EnterBase();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
    ReadGuidance();
    const std::string body = "UnitTrainingMenu/Header/Body/Order/OrderBody/";
    ASSERT_TRUE(AwaitWidget(body + "Buttons/OrderButton")) << Log();
    const auto danger = *Engine::Color::Parse("#d04a4a");
    // The colour of each cost's amount, by the cost's name.
    const auto amounts = [&] {
        std::map<std::string, Engine::Color> colours;
        for (const auto& row : UiDriver::Find(body + "Cost")->Children()) {
            if (!row->ActiveInHierarchy()) continue;
            colours[row->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str()] =
                row->FindChild("Amount")->GetComponent<Engine::CanvasText>()->GetColor();
        }
        return colours;
    };
    const auto orderIsOffered = [&] {
        return UiDriver::Find(body + "Buttons/OrderButton")->GetComponent<Engine::Selectable>()->IsInteractable();
    };
    ASSERT_TRUE(Await([&] { return amounts().contains("Credits"); })) << Log();
    EXPECT_TRUE(orderIsOffered());
    for (const auto& [name, colour] : amounts()) EXPECT_NE(colour, danger) << name << " is short";

    SpendEveryCredit();
    EXPECT_TRUE(Await([&] { return !orderIsOffered(); })) << "Order is offered without credits";
    EXPECT_TRUE(Await([&] { return amounts()["Credits"] == danger; })) << "the credits are not marked short";
    for (const auto& [name, colour] : amounts()) {
        if (name != "Credits") EXPECT_NE(colour, danger) << name << " is marked short";
    }
    Step(10);
    SaveScreenshot("train_units_credits_short");
}

// Every ship's order, of either side and at 16:9 and at 21:9: its name and role read on one line each, with no word
// broken over two ("Strong against Bomb / er").
TEST_F(BaseBuildings, TheShipyardSaysEachShipsNameAndRoleOnOneLine) {
    for (const auto& [device, name, faction, size] :
         {std::tuple{"client", "Kestrel", "Dominion", std::pair{1280, 720}},
          std::tuple{"wide", "Corvid", "Insurgency", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{} at {}x{}", faction, size.first, size.second));
        UseDevice(device);
        m_size = size;
        EnterBase(name, faction);
        Services().GetProvider<INavigationService>()->HandleNavigationRequest("enter_train_units");
        ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnitsMenu"); })) << Log();
        ReadGuidance();
        const auto units = Engine::SceneObject::Find("UnitTrainingMenu/Header/Body/Units");
        ASSERT_TRUE(units);
        std::vector<std::string> ships;
        for (const auto& row : units->Children()) {
            if (row->ActiveInHierarchy()) ships.push_back(row->Path().Str());
        }
        EXPECT_GE(ships.size(), 3u);
        for (const auto& ship : ships) {
            TapThrough(ship + "/UnitButton");
            Step(10);
            if (ship == ships.front()) SaveScreenshot(fmt::format("train_units_role_{}x{}", size.first, size.second));
            const std::string shown =
                UiDriver::Find<Engine::CanvasText>("UnitTrainingMenu/Header/Body/Order/OrderBody/Heading/ShipName")
                    ->Text()
                    .Str();
            for (const char* part : {"Heading", "Role"}) {
                const auto line =
                    Engine::SceneObject::Find(std::string("UnitTrainingMenu/Header/Body/Order/OrderBody/") + part);
                ASSERT_TRUE(line);
                for (const auto& label : line->GetComponentsInChildren<Engine::CanvasText>()) {
                    if (!label->GetSceneObject()->ActiveInHierarchy() || label->Text().IsNullOrEmpty()) continue;
                    const float room = Engine::RectTransform::Of(label->GetSceneObject())->GetRect().Width;
                    EXPECT_LE(label->PreferredWidth(), room + 0.5f)
                        << shown << ": \"" << label->Text() << "\" needs " << label->PreferredWidth() << " of " << room;
                }
            }
        }
        Close();
    }
}

}  // namespace
}  // namespace Brask
