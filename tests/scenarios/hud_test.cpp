/*
 * Runs the game client against an in-process server and checks the HUD and the menus it leads to.
 * A scenario enters the game through the first-run screens, drives widgets by their scene path,
 * and polls with Await until a state machine, an action or a model reaches the expected value.
 * Server-side setup and readings go through m_server.Invoke, and the client then has to catch up
 * by itself, so a check on its side waits for that first. The state named "global" tells which
 * menu is open, with "Closed" for none, while "base" tells which place the player is in. The
 * scenarios that take a screen size share the same helpers and repeat their checks at two widths.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "components/definitions/buildings.h"
#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/power_scores.h"
#include "devserver/game/relocation_orders.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/http/user_agent_service.h"
#include "screens/store/inventory_store_data_provider.h"
#include "server_api/requests/consumable_requests_service.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_gateway.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/entity_util.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/ui_action_registry.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask {
namespace {

/// The HUD over the base, and the settings of its "more" hub.
class HudScenario : public GameScenario {
protected:
    // Plays through the whole first run as a new Dominion player named Kestrel, and ends when the
    // base is up. Later checks rest on those choices: the profile's Dominion title and the name
    // "Kestrel" on the name screen. A scenario that saves screenshots passes Offscreen; the
    // default, None, serves those that read only state. A fatal assertion in a helper returns from
    // that helper alone, so a caller that must stop with it wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void EnterTheGame(Engine::DisplayMode display = Engine::DisplayMode::None) {
        Start(display);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        Tap("DominionButton");
        Tap("NextButton");
        Type("Name/InputField", "Kestrel");
        Tap("NextButtonContainer");
        // The base's state is the proof that every step before it was taken, and on a timeout the
        // message gives the state reached and the log.
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    }
    /// Into the game and down to the home sector's map: the sector opens on its overview, and its zoom button goes
    /// down to the map.
    void EnterTheHomeSectorsMap() {
        EnterTheGame();
        // The action turns valid some time after the base is up, so the navigation button is
        // pressed only once it would lead somewhere.
        ASSERT_TRUE(Await([] { return IsValid("EnterHomeSector"); })) << Log();
        Tap("MainHudBottom/Modes/NavButton_Sector");
        ASSERT_TRUE(AwaitWidget("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)"))
            << StateOf("base").Str();
        Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
        // Callers select planets right after this, which needs the map and not the overview, so
        // the helper returns only in the map's state.
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base").Str() << Log();
    }
    /// The inventory store's provider while the store is open, else null.
    static Ref<InventoryStoreDataProvider> Store() {
        // Asked for afresh on each call and not kept, because the provider comes and goes with the
        // store. Scenarios use the null both to wait for the store and to prove that it has
        // closed.
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    }
    /// Gives the local player one more of the item on the server, as a purchase or a prize would.
    void GiveItem(const char* item) {
        // The id is read on the client's side first and then captured, so that the server's lambda
        // touches nothing but the server's own world.
        const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        m_server.Invoke([&] {
            auto& live = m_server.Game().Live();
            MessageBuffers bytes;
            MessageTypeList types;
            // AddItem changes the inventory and writes the messages that tell of it into two lists
            // that run in parallel: the type at an index belongs to the bytes at the same index.
            live.FindPlayer(me)->Inventory->AddItem(item, 1, bytes, types);
            const auto host = live.HostOf(me);
            // Without these messages the server would own the item and the client would not hear
            // of it. The bytes are moved out, so the buffers are spent after this loop.
            for (size_t i = 0; i < bytes.size(); ++i) host->AddPlayerMessage(std::move(bytes[i]), types[i]);
            live.Flush();
        });
    }
    /// Gives the player one of the item while the store is open, and chooses it there once the store holds it.
    void GiveAndChooseInTheStore(const char* item) {
        GiveItem(item);
        // Needs a player who owns none of the item beforehand: the wait is for an amount of
        // exactly 1, so a player who held one already would reach 2 and the wait would run out.
        ASSERT_TRUE(Await([&] {
            // The store is looked up on every poll and may be null on one of them, hence the check
            // before the item is asked for.
            const auto held = Store() ? Store()->GetItemByName(item) : nullptr;
            return held && held->GetAmountOwned() == 1;
        })) << Log();
        // The choice goes through the action registry and not through a tap on the item's tile, so
        // it does not depend on where the list is scrolled.
        Services().GetProvider<IUIActionRegistry>()->TriggerAction(
            "Select", {Value(String("*")), Value(Store()->GetItemByName(item))});
    }
    /// Shown, whether or not it takes touches.
    static bool Shown(std::string_view path) {
        // A path that finds no object counts as not shown. A check that something is not shown
        // therefore holds for a hidden object and for an absent one alike.
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    }
    // Whether the action can be triggered now. Any other context counts as not valid, the Spinning
    // of an action under way among them, so the scenarios also use a false result to see that a
    // mode has been entered or that a menu waits.
    static bool IsValid(std::string_view action) {
        return Services().GetProvider<IUIActionRegistry>()->GetActionContext(action)->Context() ==
               ActionContextValue::Valid;
    }
    /// The HUD's buttons that can be pressed but do not show their whole face, as "path (alpha of the face)".
    static std::vector<std::string> ButtonsWithoutTheirFace() {
        // A panel that is not in the scene adds nothing to the list, so an empty result says
        // something only once the HUD is known to be up.
        std::vector<std::string> found;
        for (const char* panel : {"Hud", "MainHudBottom"}) {
            const auto root = Engine::SceneObject::Find(panel);
            for (const auto& button :
                 root ? root->GetComponentsInChildren<Engine::Button>() : std::vector<Ref<Engine::Button>>()) {
                const auto face = button->TargetGraphic();
                // A hidden button, one that cannot be pressed and one with no target graphic are
                // passed over: a face may be faint while its button waits, but not while it takes
                // a press.
                if (!button->GetSceneObject()->ActiveInHierarchy() || !button->IsInteractable() || !face) continue;
                // The tint is what a fade changes. A face halfway through one, at an alpha of 0.5,
                // is listed as its path followed by "(0.50)"; a full 1 is not listed.
                if (face->Tint().A < 1)
                    found.push_back(fmt::format("{} ({:.2f})", button->GetSceneObject()->Path().Str(), face->Tint().A));
            }
        }
        return found;
    }
    /// Taps a switch of the open more hub at the end of its slider that turns it on or off.
    void Switch(std::string_view row, bool on) {
        const std::string slider = fmt::format("MoreMenu/Buttons Container/Buttons/{}/Switch", row);
        ASSERT_TRUE(AwaitTappable(slider)) << Log();
        // The point is a fraction of the slider's box, so 0.99 lies just inside its far end and
        // 0.01 just inside its near one. Tapping the end that stands for the wanted value names
        // the outcome, where a plain toggle would depend on the value before.
        Ui().Tap(slider, {on ? 0.99f : 0.01f, 0.5f});
    }
    // Waits for the state and then for a row's switch: the state tells that the right menu was
    // opened, the widget that its rows are there to be used by Switch.
    void OpenMoreMenu() {
        Tap("Hud/Menus/MoreButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "More Hub"); })) << StateOf("global").Str() << Log();
        ASSERT_TRUE(AwaitWidget("MoreMenu/Buttons Container/Buttons/Music/Switch"));
    }
};

TEST_F(HudScenario, TheHudKeepsItsButtonsInStepWithTheBase) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget("MainHudBottom/Modes/NavButton_Galaxy")) << Log();
    // Both actions are asked for in one poll, so they have to be valid at the same time and not
    // merely one after the other.
    EXPECT_TRUE(Await([] { return IsValid("EnterGalaxy") && IsValid("OpenMoreMenu"); }));
    // Read once and without waiting, since the line above has already settled the HUD's actions
    // for the base.
    EXPECT_FALSE(IsValid("EnterBase")) << "the player is in the base already";
    // These frames are for the picture, so that it shows the HUD at rest; the checks do not need
    // them.
    Step(30);
    SaveScreenshot("hud_base");

    OpenMoreMenu();
    Step(30);
    SaveScreenshot("more_menu");
    Tap("MoreMenu/Buttons Container/Links/CloseButton");
    // The next tap is on the HUD itself, so the hub has to be gone before it.
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));

    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/OwnButtons/MoreButton"));
    // The card's binders take its models in the frame after it is made.
    // Hidden, not only out of reach: a touch on the row's middle may fall between two of its buttons.
    const auto friendButtons = Engine::SceneObject::Find("PlayerProfileMenu/Card/FriendButtons");
    // The group has to exist before it can be said to be hidden, otherwise a renamed object would
    // pass for one that is rightly out of sight.
    ASSERT_TRUE(friendButtons);
    EXPECT_TRUE(Await([&] { return !friendButtons->ActiveInHierarchy(); })) << "no friendship with oneself";
    Step(30);
    SaveScreenshot("profile");
    Tap("PlayerProfileMenu/Card/OwnButtons/MoreButton");
    // The profile's own button leads straight to the hub, with no need to close the profile first.
    EXPECT_TRUE(Await([] { return IsIn("global", "More Hub"); }));
}

TEST_F(HudScenario, ThePowerShowsWhatThePlayerOwnsAndGrowsWithTheShipsTheyGet) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // The result leaves the lambda through a captured reference and is read on the next line,
    // which relies on Invoke having run the lambda by the time it returns. The score is worked out
    // again on each call, so it follows what the player owns at that moment.
    const auto serverPower = [&] {
        int64_t power = 0;
        m_server.Invoke([&] { power = DevServer::PowerScores(m_server.Game().Live()).Of(me).Total(); });
        return power;
    };
    const auto shownText = [] { return UiDriver::Find<Engine::CanvasText>("Hud/TopBar/Power")->Text().Str(); };
    // The figure as drawn, whatever separates its thousands.
    const auto shown = [&] {
        std::string digits;
        for (const char c : shownText()) {
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        }
        // A text of "1,234" gives 1234. A text without a digit, as before the figure is set, gives
        // -1, which equals no score here because the score is asserted to be above 0.
        return digits.empty() ? int64_t{-1} : std::stoll(digits);
    };
    const int64_t before = serverPower();
    // A score of 0 would let an unfilled HUD that shows "0" pass the comparison that follows.
    ASSERT_GT(before, 0) << "a new player owns a base and ships";
    EXPECT_TRUE(Await([&] { return shown() == before; }))
        << "shows " << shownText() << ", the server scores " << before << Log();

    // Ships that arrive raise it by their strength, without the HUD opening again.
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        // This call takes the player's host and passes the news on itself, unlike AddItem in
        // GiveItem, which hands the messages back for the caller to send.
        world.FindPlayer(me)->Inventory->AddItemForPlayer("ship_dominion_starfighter", 10, *world.HostOf(me));
        m_server.Game().Step();
    });
    const int64_t after = serverPower();
    // If the score had not risen, the wait below would be met at once by the old figure and would
    // say nothing about the HUD following along.
    ASSERT_GT(after, before);
    EXPECT_TRUE(Await([&] { return shown() == after; }))
        << "shows " << shownText() << ", the server scores " << after << Log();
    Step(30);
    SaveScreenshot("hud_power");
}

TEST_F(HudScenario, EachResourcesPlusStandsClearOfItsNameAndAmountOnA16By9Screen) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    // The scenario measures six resources but waits for one of them; the frames after it give the
    // bar's layout time to settle before corners are read.
    ASSERT_TRUE(AwaitWidget("Hud/TopBar/CurrencyBar/xenthar_gas/ResourcesButton")) << Log();
    Step(30);
    // Turns a transform into an upright rectangle in world units. Corners 0 and 2 lie opposite
    // each other, the least and the greatest, so these two are enough for a box that is not
    // turned.
    const auto flat = [](const Ref<Engine::RectTransform>& transform) {
        const auto corners = transform->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    for (const char* item : {"credits", "ferralloy", "Chromium", "polymerite", "xenthar_gas", "crystals"}) {
        const std::string resource = std::string("Hud/TopBar/CurrencyBar/") + item;
        const auto plus = flat(UiDriver::Find(resource + "/ResourcesButton")->GetComponent<Engine::RectTransform>());
        for (const char* line : {"Caption", "Amount"}) {
            // The text as drawn: from the label's left edge, as wide as it is set.
            const auto label = UiDriver::Find<Engine::CanvasText>(resource + "/" + line);
            const auto box = flat(label->GetSceneObject()->GetComponent<Engine::RectTransform>());
            // PreferredWidth is in the label's own units and the corners are in world units, so
            // their ratio converts one to the other. A label 100 wide by its own measure that
            // covers 150 in the world has a scale of 1.5.
            const float scale =
                box.Width / label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
            // The box of the label can be far wider than its words, so the right edge is taken
            // from the text. With a left edge at 200, a preferred width of 60 and a scale of 1.5,
            // the text ends at 290. This holds for text set from the left.
            const auto text =
                Engine::Rect::FromMinMax(box.Min(), {box.Min().x + label->PreferredWidth() * scale, box.Max().y});
            EXPECT_FALSE(text.Overlaps(plus)) << item << "'s " << line << " \"" << label->Text() << "\" reaches "
                                              << text.Max().x << ", its + starts at " << plus.Min().x;
        }
    }
    // And the bar ends inside the screen.
    const auto sector = flat(UiDriver::Find("Hud/TopBar/ActiveSector")->GetComponent<Engine::RectTransform>());
    const auto top = flat(UiDriver::Find("Hud/TopBar")->GetComponent<Engine::RectTransform>());
    // The active sector's box is held against the top bar's right edge, so room given to the
    // resources may not push it out at the far end.
    EXPECT_LE(sector.Max().x, top.Max().x);
    SaveScreenshot("hud_resources");
}

/// The HUD on a screen of a given size.
class HudOnScreen : public HudScenario, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The parameter is a pair of width and height, in that order, and std::tie writes both options
    // in one assignment: the pair 1680 and 720 gives a screen 1680 wide and 720 high.
    void Configure(ApplicationOptions& options) override {
        std::tie(options.Runtime.Width, options.Runtime.Height) = GetParam();
    }
};

TEST_P(HudOnScreen, TheTasksEntrysNameLaysOutOnOneLine) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    constexpr const char* entry = "TasksOperationsHUD/Background";
    ASSERT_TRUE(AwaitWidget(entry)) << Log();
    Step(5);
    SaveScreenshot(fmt::format("hud_tasks_entry_{}x{}", GetParam().first, GetParam().second));
    const auto label = UiDriver::Find<Engine::CanvasText>(std::string(entry) + "/Label");
    // Pins the wording first. A shorter text, or an untranslated one, could fit the room and make
    // the measurements below pass for the wrong reason.
    ASSERT_EQ(label->Text(), String("Tasks and Operations"));
    const auto room = label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect();
    // Shaped for this screen's pixels, with a tenth of its room to spare, and as high as one line of its size.
    EXPECT_LE(label->PreferredWidth(), room.Width * 0.9f)
        << "\"" << label->Text() << "\" needs " << label->PreferredWidth() << " of " << room.Width;
    // The bound of 1.8 lies between one line and two: at a font size of 20 it is 36, which leaves
    // a single line its spacing, while two lines would take at least about 40.
    EXPECT_LT(label->PreferredHeight(), label->FontSize() * 1.8f) << "two lines high";
    EXPECT_LE(label->PreferredHeight(), room.Height);
}

// Each resource's "+" reads as its own: a wide screen gives the resources no more room than a 16:9 one, so the "+"
// stays beside the end of its name or amount, nearer it than its own width, and the room left goes to the bar's end.
TEST_P(HudOnScreen, EachResourcesPlusStaysBesideItsNameOrAmount) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget("Hud/TopBar/CurrencyBar/crystals/ResourcesButton")) << Log();
    Step(30);
    SaveScreenshot(fmt::format("hud_resources_{}x{}", GetParam().first, GetParam().second));
    // The same flattening as for the transforms above, but from the scene object, so that callers
    // can pass what UiDriver::Find returns.
    const auto flat = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    for (const char* item : {"credits", "ferralloy", "Chromium", "polymerite", "xenthar_gas", "crystals"}) {
        const std::string resource = std::string("Hud/TopBar/CurrencyBar/") + item;
        const auto plus = flat(UiDriver::Find(resource + "/ResourcesButton"));
        // Where its text ends, as drawn: the longer of the name and the amount.
        float textEnd = 0;
        for (const char* line : {"Caption", "Amount"}) {
            const auto label = UiDriver::Find<Engine::CanvasText>(resource + "/" + line);
            const auto box = flat(label->GetSceneObject());
            const float scale =
                box.Width / label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
            // Scaled from the label's units to the world's before it is added to the left edge, so
            // that the two labels can be compared with each other and with the button.
            textEnd = std::max(textEnd, box.Min().x + label->PreferredWidth() * scale);
        }
        // The gap has to be smaller than the button itself. For a button 24 wide and a text that
        // ends at 300, a start at 310 passes and one at 330 fails. An overlap gives a negative gap
        // and passes here; that the two stand clear is the concern of the 16:9 scenario.
        EXPECT_LT(plus.Min().x - textEnd, plus.Width)
            << item << "'s + stands " << plus.Min().x - textEnd << " beyond the end of its text";
    }
}

// The More menu's links along its foot: each name lies on one line inside its button, none spills over its edge.
TEST_P(HudOnScreen, TheMoreMenusLinksHoldTheirNamesInsideTheirButtons) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    Tap("Hud/Menus/MoreButton");
    constexpr const char* Links = "MoreMenu/Buttons Container/Links";
    // Waits for the links' last button and not only for the hub's state, because the labels along
    // this row are what gets measured.
    ASSERT_TRUE(AwaitWidget(std::string(Links) + "/CloseButton")) << Log();
    Step(5);
    SaveScreenshot(fmt::format("more_menu_{}x{}", GetParam().first, GetParam().second));
    for (const char* button : {"SupportTicketButton", "CreditsButton", "AboutMenu", "CloseButton"}) {
        const auto label = UiDriver::Find<Engine::CanvasText>(fmt::format("{}/{}/Label", Links, button));
        // The room is the label's own rectangle inside the button, and the preferred size is in
        // the same units, so the two compare directly at either screen size.
        const auto room = label->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect();
        EXPECT_LE(label->PreferredWidth(), room.Width)
            << button << ": \"" << label->Text() << "\" needs " << label->PreferredWidth() << " of " << room.Width;
        // A name that wraps to fit the width would pass the check before this one, so the height
        // is held as well.
        EXPECT_LE(label->PreferredHeight(), room.Height) << button << " spills over its button";
    }
}

// However many queues there are, their panel ends above the commanders' strip: once they fill the room between the
// tasks and the strip, the rest scroll into view, down to the last.
TEST_P(HudOnScreen, TheQueuesStandClearOfTheCommandersHoweverManyThereAre) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    constexpr const char* Panel = "GeneralTimersHud/Room/Timers";
    constexpr const char* Rows = "GeneralTimersHud/Room/Timers/List/Items";
    // Reads the list anew on each call and keeps the rows that are switched on. Before the panel
    // exists it gives an empty list, which lets the waits below poll it from the start.
    const auto rows = [] {
        std::vector<Ref<Engine::SceneObject>> shown;
        const auto items = Engine::SceneObject::Find(Rows);
        for (const auto& row : items ? items->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (row->ActiveSelf()) shown.push_back(row);
        }
        return shown;
    };
    ASSERT_TRUE(Await([&] { return rows().size() >= 3; })) << "the shipyard, the builders, the operations" << Log();
    // The count of a new player's queues is taken from the screen and not fixed, so that the later
    // check speaks only of the queues added here.
    const size_t before = rows().size();
    // Four kinds of damaged ship at the repair dock: a queue each.
    const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        DevServer::BaseOrders orders(live, me);
        // Each kind of ship makes a queue of its own, which is why four kinds are sent and not
        // four ships of one kind. A refusal is reported by the ship's name and the rest are still
        // tried.
        for (const char* ship :
             {"ship_dominion_starfighter", "ship_dominion_miner", "ship_dominion_bomber", "ship_dominion_cargo"})
            EXPECT_TRUE(orders.AdmitForRepair(ship, 2, 600)) << ship;
        live.Flush();
    });
    // One new row for each kind: a player who began with 3 rows now has to show 7. This also
    // guarantees a last row that lies beyond the five that are checked for being whole.
    ASSERT_TRUE(Await([&] { return rows().size() == before + 4; })) << rows().size() << Log();
    ASSERT_TRUE(AwaitWidget("CommandersStrip/Strip")) << Log();
    Step(10);
    SaveScreenshot(fmt::format("hud_many_queues_{}x{}", GetParam().first, GetParam().second));
    const auto flat = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto panel = flat(UiDriver::Find(Panel));
    const auto strip = flat(UiDriver::Find("CommandersStrip/Strip"));
    // World y grows upwards, so the panel ends above the strip when its least y is greater than
    // the strip's greatest.
    EXPECT_GT(panel.Min().y, strip.Max().y)
        << "the queues end at " << panel.Min().y << ", the commanders reach " << strip.Max().y;
    EXPECT_LT(panel.Max().y, flat(UiDriver::Find("TasksOperationsHUD/Background")).Min().y)
        << "and they start below the tasks' entry";
    // Five rows show whole, as many as the room has; the last is beyond it until the list is scrolled.
    for (size_t i = 0; i < 5; ++i) {
        // Tries a point just inside the row's lower edge and one just inside its upper edge. A row
        // that the panel cuts, or that something covers at either end, fails one of them although
        // its middle might still be reached.
        EXPECT_TRUE(UiDriver::CanReach(*rows()[i], {0.5f, 0.05f}) && UiDriver::CanReach(*rows()[i], {0.5f, 0.95f}))
            << "row " << i << " is cut by the panel or covered";
    }
    // Holds the row itself and not its index, so the checks before and after the drag speak of the
    // same row.
    const auto last = rows().back();
    // Without this check the one after the drag could pass for a list that had room for everything
    // and did not need to scroll.
    EXPECT_FALSE(UiDriver::CanReach(*last)) << "below the panel's edge";
    // The drag moves the content upwards, which brings the lower rows into the panel. It names the
    // list and not a row, since the rows move along with it.
    Ui().Drag("GeneralTimersHud/Room/Timers/List", Vector2(0, 300));
    Step(30);
    EXPECT_TRUE(UiDriver::CanReach(*last)) << "scrolled into view";
    // The row's own box is checked and not the panel's, because a list that scrolled past the
    // panel's foot could show its last row over the commanders.
    EXPECT_GT(flat(last).Min().y, strip.Max().y) << "and still above the commanders";
}

// The HUD's texts stand on a backing of their own, so that whatever the base or the map shows behind them they read;
// the name of the offer put forward under the offers' button among them.
TEST_P(HudOnScreen, EveryTextOfTheHudStandsOnABacking) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    // A new player has no offer put forward, so the headquarters go to level 2 first; otherwise
    // the wait for the offer's name would run out. The wrapper stops the scenario if the helper
    // itself fails.
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    // The object, its being shown and its text are checked in this order within one poll, so the
    // text is read only from a label that is there.
    ASSERT_TRUE(Await([] {
        const auto name = Engine::SceneObject::Find("Hud/Menus/PromotedOffer/Name");
        return name && name->ActiveInHierarchy() && !name->GetComponent<Engine::CanvasText>()->Text().IsNullOrEmpty();
    })) << "an offer is put forward"
        << Log();
    Step(10);
    SaveScreenshot(fmt::format("hud_backings_{}x{}", GetParam().first, GetParam().second));
    const auto flat = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    // How opaquely the most solid of the pictures around the text that cover its lines is drawn.
    const auto backing = [&](const Ref<Engine::CanvasText>& text) {
        const auto rect = flat(text->GetSceneObject());
        const float own = text->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
        // Lines can need more height than the label's rectangle has. The preferred height is
        // brought to world units by the ratio of the widths, and a label of no width falls back to
        // a ratio of 1 to avoid dividing by zero.
        const float height = std::max(rect.Height, text->PreferredHeight() * (own > 0 ? rect.Width / own : 1));
        const float top = rect.YMax() - (rect.Height - height) * Engine::AlignmentFraction(text->GetAlignment(), 1);
        const Engine::Rect box{rect.X, top - height, rect.Width, height};
        float alpha = 0;
        // Starts at the parent, so an image on the text's own object is not looked at, and goes up
        // to the root, since the backing may belong to a whole panel.
        for (auto at = text->GetSceneObject()->Parent(); at; at = at->Parent()) {
            const auto image = at->GetComponent<Engine::CanvasImage>();
            if (!image || !image->Enabled()) continue;
            const auto behind = flat(at);
            // The picture has to hold the text on all four sides. Half a unit of slack on each
            // keeps rounding from turning an exact fit into a failure.
            if (behind.X <= box.X + 0.5f && behind.Y <= box.Y + 0.5f && behind.XMax() >= box.XMax() - 0.5f &&
                behind.YMax() >= box.YMax() - 0.5f)
                alpha = std::max(alpha, image->GetColor().A * image->Tint().A);
        }
        return alpha;
    };
    std::vector<std::string> bare;
    for (const char* panel : {"Hud", "MainHudBottom", "GeneralTimersHud", "CommandersStrip"}) {
        const auto root = Engine::SceneObject::Find(panel);
        ASSERT_TRUE(root) << panel;
        for (const auto& text : root->GetComponentsInChildren<Engine::CanvasText>()) {
            // A text that draws nothing needs no backing: one that is hidden, disabled or empty is
            // passed over.
            if (!text->GetSceneObject()->ActiveInHierarchy() || !text->Enabled() || text->Text().IsNullOrEmpty())
                continue;
            // The bound leaves room for a slightly see-through backing, at 0.8 or above. Labels
            // below it are gathered and not asserted one by one, so that a single run names all of
            // them with their alpha.
            if (backing(text) < 0.8f)
                bare.push_back(fmt::format("{} \"{}\" ({:.2f})", text->GetSceneObject()->Path().Str(),
                                           text->Text().Str(), backing(text)));
        }
    }
    EXPECT_THAT(bare, testing::IsEmpty());
}

// A resource's tooltip says how much of it the player's unopened rewards hold, with the crate that has just come: a
// supply crate holds 1,000 ferralloy. It lists the buffs that add to its production, of which a new player has none,
// and stays on the screen.
TEST_P(HudOnScreen, TheResourceTooltipCountsWhatUnopenedRewardsHoldAndListsItsBuffs) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    const auto& player = *Services().GetProvider<ILocalPlayerService>();
    // Counts the crates as the client knows them. The wait after the grant is on this count, so
    // the tooltip is opened only when the news of the new crate has arrived.
    const auto crates = [&] {
        return Services().GetProvider<IInventoryService>()->GetItemCount(player.InventoryId(), "con_supply_crate");
    };
    const int64_t before = crates();
    const std::string me = player.LocalPlayerId().Id().Str();
    m_server.Invoke(
        [&] { DevServer::DebugOrders(m_server.Game().Live(), me).GrantItem(String("con_supply_crate"), 1); });
    ASSERT_TRUE(Await([&] { return crates() == before + 1; })) << Log();

    constexpr const char* Body = "ResourceTooltip(Clone)/Anchor/Body";
    // Gives an empty string while the label is absent or hidden, which makes an empty result mean
    // "not on the screen yet" for the wait below.
    const auto text = [](const std::string& path) {
        const auto label = Engine::SceneObject::Find(path);
        return label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>()->Text().Str()
                                                   : std::string();
    };
    const std::string count = std::string(Body) + "/InRewards/Value";
    Tap("Hud/TopBar/CurrencyBar/ferralloy");
    ASSERT_TRUE(Await([&] { return !text(count).empty(); })) << Log();
    EXPECT_EQ(text(std::string(Body) + "/InRewards/Caption"), "In unopened rewards");
    const auto shown = [&] {
        std::string digits = text(count);
        // Drops the commas that separate the thousands, so "2,000" becomes "2000" and compares
        // with the plain number.
        std::erase(digits, ',');
        return digits;
    };
    // Counts all the crates held and not just the new one. A player who had 1 before now has 2, so
    // the line has to read 2000. The wait is on the number, since the label may show an earlier
    // figure first.
    EXPECT_TRUE(Await([&] { return shown() == std::to_string((before + 1) * 1000); }))
        << "shows \"" << text(count) << "\" for " << before + 1 << " crates" << Log();
    const auto value = UiDriver::Find<Engine::CanvasText>(count);
    EXPECT_LT(value->PreferredHeight(), value->FontSize() * 1.8f) << "the count on one line";
    const auto caption = UiDriver::Find<Engine::CanvasText>(std::string(Body) + "/InRewards/Caption");
    EXPECT_LT(caption->PreferredHeight(), caption->FontSize() * 1.8f) << "its caption on one line";
    int buffs = 0;
    // Adds 1 for a row that is switched on and 0 for one that is not, so rows kept in the list but
    // switched off do not count as buffs.
    for (const auto& row : UiDriver::Find(std::string(Body) + "/BuffList")->Children()) buffs += row->ActiveSelf();
    EXPECT_EQ(buffs, 0) << "no buff adds to a new player's ferralloy";
    // Comes before the corners are read: a tooltip that still moved would give the bounds of a
    // passing position and not of the one where it stays.
    AwaitRest(count);
    const auto corners = UiDriver::Find(Body)->GetComponent<Engine::RectTransform>()->WorldCorners();
    EXPECT_GE(corners[0].x, 0);
    EXPECT_GE(corners[0].y, 0);
    // The corners are compared with the size given as the parameter, which Configure made the
    // screen's size, so the upper bounds change with each run.
    EXPECT_LE(corners[2].x, float(GetParam().first));
    EXPECT_LE(corners[2].y, float(GetParam().second));
    SaveScreenshot(fmt::format("resource_tooltip_rewards_{}x{}", GetParam().first, GetParam().second));
}

// Runs each of the HudOnScreen scenarios twice, at 16:9 and at 21:9 with the same height. The
// generator makes the suffix, such as "1680x720", and has to give a distinct name of letters,
// digits or underscores for each value.
INSTANTIATE_TEST_SUITE_P(Sizes, HudOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

TEST_F(HudScenario, TheResourceTooltipsGetMoreLeadsToTheStoreThatSellsIt) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    constexpr const char* GetMore = "ResourceTooltip(Clone)/Anchor/Body/GetMoreButton";
    // Crystals are bought for money, in the premium store.
    Tap("Hud/TopBar/CurrencyBar/crystals");
    Tap(GetMore);
    EXPECT_TRUE(Await([] { return IsIn("global", "Premium Store"); })) << StateOf("global").Str() << Log();
    // The store as the player sees it, once its panel has come.
    ASSERT_TRUE(AwaitWidget("MtxStoreMenu/Card/CloseButton")) << Log();
    Step(30);
    SaveScreenshot("crystal_store_from_the_tooltip");
    // The packs' prices stand in one column, whatever their length.
    std::set<float> edges;
    for (const auto& row : UiDriver::Find("MtxStoreMenu/Card/Packs")->Children()) {
        // Rows that are not shown may keep any position, so they are left out of the comparison.
        if (!row->ActiveInHierarchy()) continue;
        edges.insert(
            std::round(row->FindChild("BuyButton")->GetComponent<Engine::RectTransform>()->WorldCorners()[0].x));
    }
    // Exactly 1 also rules out a store with no visible pack, which would leave the set empty.
    EXPECT_EQ(edges.size(), 1u) << "the buy buttons' left edges: " << testing::PrintToString(edges);
    // No pack is marked out from the others.
    const auto packs = Model<ListModelCollection>("MtxStore.CrystalStoreItems");
    // The loop after this would pass without checking anything if the list were empty.
    ASSERT_TRUE(packs && packs->Count() > 0) << Log();
    for (int i = 0; i < packs->Count(); ++i)
        EXPECT_FALSE(packs->Item(i)->TryGetModel<PrimitiveModel>("IsHighlighted")->AsBool()) << i;
    Tap("MtxStoreMenu/Card/CloseButton");
    // The store has to be closed before the HUD's bar is tapped again for the second half.
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str() << Log();
    // The other resources in the inventory's store, on their category.
    Tap("Hud/TopBar/CurrencyBar/ferralloy");
    Tap(GetMore);
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("InventoryMenu/Header/CloseButton")) << Log();
    // It marks and chooses the supplies that hold ferralloy, the crates the player owns first.
    const auto chosen = [] {
        const auto store =
            Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
        const auto item = store ? store->SelectedItem() : nullptr;
        return item && item->IsHighlighted() ? item->Name().Str() : std::string();
    };
    EXPECT_TRUE(Await([&] { return chosen() == "con_supply_crate"; })) << chosen() << Log();
    Tap("InventoryMenu/Header/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str() << Log();

    // The bar's "+" beside an amount gets more of it the same way: crystals where they are sold, a resource on the
    // inventory store's supplies.
    ReadGuidance();
    Tap("Hud/TopBar/CurrencyBar/crystals/ResourcesButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Premium Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("MtxStoreMenu/Card/CloseButton")) << Log();
    Tap("MtxStoreMenu/Card/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str() << Log();
    Tap("Hud/TopBar/CurrencyBar/ferralloy/ResourcesButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    const auto category = [] {
        const auto name = Engine::SceneObject::Find("InventoryMenu/Header/CategoryName");
        return name ? name->GetComponent<Engine::CanvasText>()->Text() : String("(none)");
    };
    EXPECT_TRUE(Await([&] { return category() == "Supplies"; })) << category();
    // Compared with an empty list and not by its size, so that a failure prints the errors
    // themselves.
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(HudScenario, AnotherPlayersProfileShowsThatPlayerAsTheServerKnowsThemAndNoWayToChangeThem) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    // The second player exists on the server alone and belongs to the other side, which lets the
    // profile be told apart from the own one by name, side and buttons.
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer("meridian", "Insurgency", "Meridian", ""); });
    const auto navigation = Services().GetProvider<INavigationService>();
    // Nothing may be open when the request is made, because what a request does is decided from
    // the menu's present state.
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    // As the player tooltip opens it: the shown player's id, then the profile.
    navigation->PropertyBlock()->SetProperty("SelectedPlayer", String("meridian"));
    navigation->HandleNavigationRequest(String("open_player_profile"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    // An absent model reads as an empty text, so the wait on the name goes on polling until the
    // profile has supplied one.
    const auto shown = [](std::string_view key) {
        const auto model = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<PrimitiveModel>(
            *UIDataKey::CreateDataKey(key));
        return model ? model->AsString() : String();
    };
    EXPECT_TRUE(Await([&] { return shown("PlayerProfile.Name") == "Meridian"; }))
        << shown("PlayerProfile.Name") << Log();
    EXPECT_EQ(shown("PlayerProfile.IsPlayer"), "False");
    EXPECT_EQ(shown("PlayerProfile.CanEditProfile"), "False");
    // The other side's commander, with the headquarters that the server's summary of them gives.
    const auto text = [](std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    // Both titles are judged in one poll, because before the summary comes the card may show
    // neither or the wrong one.
    EXPECT_TRUE(Await([] {
        return Shown("PlayerProfileMenu/Card/Titles/Insurgency") && !Shown("PlayerProfileMenu/Card/Titles/Dominion");
    })) << "once the summary is in";
    EXPECT_TRUE(Shown("PlayerProfileMenu/Card/Titles/OtherPlayer"));
    EXPECT_TRUE(Await([] { return !Shown("PlayerProfileMenu/Card/Titles/OtherPlayer/AllianceMate"); }))
        << "no alliance shared";
    // The row switches between two labels, one for a name and one for none, and exactly the second
    // has to be on.
    EXPECT_TRUE(Await([] {
        return Shown("PlayerProfileMenu/Card/Facts/Alliance/NoAlliance") &&
               !Shown("PlayerProfileMenu/Card/Facts/Alliance/Value");
    })) << "in no alliance, and the row says so";
    EXPECT_EQ(text("PlayerProfileMenu/Card/Facts/Alliance/NoAlliance"), "None");
    ASSERT_TRUE(Shown("PlayerProfileMenu/Card/Facts/Headquarters"));
    EXPECT_TRUE(Await([&] { return text("PlayerProfileMenu/Card/Facts/Headquarters/Value") == "1"; }))
        << "a starting base: " << text("PlayerProfileMenu/Card/Facts/Headquarters/Value");
    Step(30);
    SaveScreenshot("profile_remote");
    navigation->HandleNavigationRequest(String("global_menu_close"));
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(HudScenario, TheModeButtonsGoToTheGalaxyAHomeSectorAndBack) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsValid("EnterGalaxy"); })) << Log();
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    // The action of the place that the player is in is not valid while the other places' actions
    // are. The pair of conditions therefore tells that the move is complete, without naming the
    // state.
    ASSERT_TRUE(Await([] { return !IsValid("EnterGalaxy") && IsValid("EnterBase"); }))
        << StateOf("base").Str() << Log();
    Step(30);
    SaveScreenshot("hud_galaxy");

    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(Await([] { return !IsValid("EnterHomeSector") && IsValid("EnterGalaxy"); }))
        << StateOf("base").Str() << Log();
    // From a sector both other ways stay open, back to the base and to the hub.
    EXPECT_TRUE(IsValid("EnterBase") && IsValid("OpenMoreMenu"));
    Step(30);
    SaveScreenshot("hud_sector");

    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return !IsValid("EnterBase") && IsValid("EnterHomeSector"); }))
        << StateOf("base").Str() << Log();
    // Actions alone would not tell one state of the base from another, so the arrival is confirmed
    // by the state's name too.
    EXPECT_TRUE(IsIn("base", "DefaultBase"));
}

// The HUD's menus wait while the base loads. Back in the base from the galaxy, each comes back whole from the first
// frame on which it can be pressed again, not as its label over a face that fades in after it.
TEST_F(HudScenario, ButtonsThatComeBackWithTheBaseShowTheirFacesAtOnce) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsValid("EnterGalaxy"); })) << Log();
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsValid("EnterBase") && IsValid("OpenMoreMenu"); })) << Log();
    Tap("MainHudBottom/Modes/NavButton_Base");
    // The menus have to be seen to go first. Without this wait the next one could be met before
    // the base had begun to load, and the frames checked would be those from before the return.
    ASSERT_TRUE(Await([] { return !IsValid("OpenMoreMenu"); })) << "the menus wait while the base loads";
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && IsValid("OpenMoreMenu"); })) << Log();
    std::vector<std::string> faceless;
    // Looks at the frames one at a time from the first on which the menus can be pressed. A fade
    // would be over after a longer wait, so the list is made while it would still be under way.
    for (int frame = 1; frame <= 12; ++frame) {
        Step();
        for (const auto& button : ButtonsWithoutTheirFace())
            faceless.push_back(fmt::format("frame {}: {}", frame, button));
    }
    // The failure prints each button with its frame and alpha, which shows whether a face came
    // late or faded in.
    EXPECT_EQ(faceless, std::vector<std::string>());
    SaveScreenshot("hud_back_in_the_base");
}

// The HUD's mail button opens the mailbox from the sector map as it does over the base.
TEST_F(HudScenario, TheMailboxOpensFromTheSectorMap) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsValid("EnterHomeSector"); })) << Log();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(AwaitWidget("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)")) << StateOf("base").Str();
    Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
    // The mail button is also there over the base, so the sector map's state is settled first;
    // otherwise the tap could show nothing new.
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base").Str() << Log();
    ASSERT_TRUE(AwaitWidget("Hud/Menus/Mail/HudButton_Mail")) << Log();
    Tap("Hud/Menus/Mail/HudButton_Mail");
    ASSERT_TRUE(Await([] { return IsIn("global", "Mailbox"); })) << StateOf("global").Str() << Log();
    // The state tells that the mailbox was asked for, and the list that it was really built over
    // the map.
    ASSERT_TRUE(AwaitWidget("MailListMenu")) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The player's name and id are stamped where the watermark moves about; no button of the HUD lies there, at 16:9 or at
// 21:9.
TEST_F(HudScenario, TheWatermarkMovesWhereNoHudButtonIs) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget("MainHudBottom/Modes/NavButton_Galaxy")) << Log();
    const auto flat = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    // The two sizes are set in the running game, one after the other, so the overlay and the HUD
    // also have to follow a change of resolution.
    for (const auto& [width, height] : {std::pair(1280, 720), std::pair(2560, 1080)}) {
        Engine::Screen::SetResolution(width, height);
        // The layout needs frames to follow the new size; read at once, the boxes would still be
        // those of the old one.
        Step(3);
        int buttons = 0;
        // Every button under these panels is held against every area, whether or not it is shown
        // at the moment, since it may come up while the watermark is there.
        for (const char* panel : {"Hud", "PinnedTaskHud", "CommandersStrip"}) {
            for (const auto& button : UiDriver::Find(panel)->GetComponentsInChildren<Engine::Button>()) {
                ++buttons;
                // Every area that it may move to, which are the overlay's children but the watermark itself.
                for (const auto& area : UiDriver::Find("WatermarkOverlay")->Children()) {
                    if (area->Name() == "Watermark") continue;
                    EXPECT_FALSE(flat(area).Overlaps(flat(button->GetSceneObject())))
                        << area->Name() << " covers " << button->GetSceneObject()->Path() << " at " << width << "x"
                        << height;
                }
            }
        }
        // Guards against a check of nothing: panels with few or no buttons would otherwise pass
        // without one comparison.
        EXPECT_GT(buttons, 10);
    }
    // The menus' own buttons lie anywhere, so every menu and popup is drawn over it.
    EXPECT_LT(UiDriver::Find("WatermarkOverlay")->SiblingIndex(), UiDriver::Find("UIRoot/MainLayer")->SiblingIndex());
}

TEST_F(HudScenario, MusicTurnedOffStaysOffAfterARestart) {
    EnterTheGame();
    OpenMoreMenu();
    Switch("Music", false);
    EXPECT_FALSE(Services().GetProvider<IAudioService>()->ShouldMusicBePlaying());

    // Starts the client again while the server and the stored preferences stay. The player is
    // known by now, so the base is reached without the first-run questions that EnterTheGame
    // answers.
    Start();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    // Checked in three places after the restart: the stored preference, the audio service that
    // acts on it, and the model that the switch shows. Each could go wrong while the others are
    // right.
    EXPECT_FALSE(Services().GetProvider<IUserPreferenceService>()->PlayMusic());
    EXPECT_FALSE(Services().GetProvider<IAudioService>()->ShouldMusicBePlaying());
    OpenMoreMenu();
    const auto music = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoundedNumberModel>(
        *UIDataKey::CreateDataKey("MoreMenu.SettingsPlayMusic"));
    ASSERT_TRUE(music);
    // The switch is a slider over a bounded number, and 0 is its off end.
    EXPECT_EQ(music->AsInt(), 0);
}

TEST_F(HudScenario, OptingOutOfUsageSharingStopsTelemetryAtOnce) {
    EnterTheGame();
    const auto telemetry = BraskTelemetryController::Instance().GetTelemetryService();
    ASSERT_TRUE(telemetry);
    // The state found at the start is the yardstick and is not presumed. Telemetry has to agree
    // with the consent now, stop when it is withdrawn, and return to this same state when it is
    // given again.
    const bool sharedBefore = HasUsageSharingConsent();
    EXPECT_EQ(telemetry->IsEnabled(), sharedBefore);
    OpenMoreMenu();
    Switch("UsageSharing", false);
    EXPECT_FALSE(HasUsageSharingConsent());
    // Read straight after the switch with no wait between, because the point is that the service
    // stops in the same step and not at some later one.
    EXPECT_FALSE(telemetry->IsEnabled()) << "not at the next configuration, but now";
    Switch("UsageSharing", true);
    EXPECT_EQ(telemetry->IsEnabled(), sharedBefore);
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

// The own profile, with every row of buttons that it gives a new player, fits a screen 720 high: its title and its
// last buttons are on the screen.
TEST_F(HudScenario, TheOwnProfileFitsTheScreen) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton")) << Log();
    Pass(1);
    // Looks the object up on each call, so each bound is read from the layout as it stands at that
    // moment.
    const auto box = [](std::string_view path) {
        const auto corners = Engine::SceneObject::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const float height = Engine::Screen::Size().y;
    // The card as a whole, its title at the top and the two groups of buttons are checked one by
    // one, because children may stick out of a card that itself fits.
    for (const char* part : {"PlayerProfileMenu/Card", "PlayerProfileMenu/Card/Title",
                             "PlayerProfileMenu/Card/OwnButtons", "PlayerProfileMenu/Card/ChangeButtons"}) {
        EXPECT_GE(box(part).Y, 0) << part;
        EXPECT_LE(box(part).YMax(), height) << part;
    }
    SaveScreenshot("own_profile_fits");
}

// The name change is offered on the own profile only while the store shows its item: an item that the store keeps
// back until the fifth level of the headquarters leaves a new player's profile without it.
TEST_F(HudScenario, TheOwnProfileOffersNoNameChangeWhileTheStoreHidesItsItem) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    // Found by what it does and not by its name, which is how this scenario keeps to the item that
    // renames the player whatever it is called.
    const auto item =
        ConsumableRequestsService::GetConsumableByFunction(Services(), FunctionalConsumableType::NameChange);
    ASSERT_TRUE(item);
    const auto tags = item->Current<UITagData>();
    ASSERT_TRUE(tags && tags->UICustomTags);
    auto hidden = Make<UITagElementData>();
    hidden->Key = "req_headquarters_5";
    hidden->Type = UITagType::VisibilityRequirement;
    // Changes the tags in the client's own data, and the server is not told. It is done before the
    // profile opens, so that the profile finds the requirement when it decides what to offer.
    tags->UICustomTags->TagElements.push_back(hidden);

    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    // The title of the player's side shows that the card has been filled. Without this wait, a
    // "False" or an absent button could simply be the state of a profile that has no data yet.
    ASSERT_TRUE(Await([] { return Shown("PlayerProfileMenu/Card/Titles/Dominion"); })) << Log();
    const auto editable = Model<PrimitiveModel>("PlayerProfile.CanEditProfile");
    ASSERT_TRUE(editable);
    EXPECT_EQ(editable->AsString(), "False");
    EXPECT_TRUE(Await([] { return !Shown("PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton"); }));
}

TEST_F(HudScenario, TheOwnProfileLeadsToTheNameAndPortraitChangesAndToFactionLeadership) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    // Succeeds only when the state and the buttons are both there; if the state does not come, the
    // widget is not waited for.
    const auto openProfile = [this] {
        Tap("Hud/TopBar/btn_PlayerActions");
        return Await([] { return IsIn("global", "Player Profile"); }) &&
               AwaitWidget("PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton");
    };
    ASSERT_TRUE(openProfile()) << Log();
    const auto text = [](std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    // The player as the galaxy sees them: no alliance tag yet, and their side.
    EXPECT_TRUE(Await([&] { return Shown("PlayerProfileMenu/Card/Titles/Dominion"); }));
    EXPECT_FALSE(Shown("PlayerProfileMenu/Card/TaggedName")) << "no alliance, so no tag";
    EXPECT_EQ(text("PlayerProfileMenu/Card/Titles/Dominion"), "The Dominion");
    EXPECT_FALSE(Shown("PlayerProfileMenu/Card/Titles/Insurgency"));
    EXPECT_FALSE(Shown("PlayerProfileMenu/Card/Titles/OtherPlayer")) << "the own profile is no one else's";
    EXPECT_FALSE(Shown("PlayerProfileMenu/Card/Titles/FactionLeader"));
    EXPECT_FALSE(Shown("PlayerProfileMenu/Card/Facts/Deployment")) << "not deployed away from home";
    EXPECT_TRUE(Shown("PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton")) << "the store offers the name change";
    // A new player has no buffs, and the box says so rather than stand empty under its heading.
    EXPECT_TRUE(Await([] { return Shown("PlayerProfileMenu/Card/Buffs/Empty"); }));
    EXPECT_EQ(text("PlayerProfileMenu/Card/Buffs/Empty"), "No buffs are active now.");
    EXPECT_FALSE(Shown("PlayerProfileMenu/Card/Buffs/Summary")) << "no summary of nothing";
    Step(30);
    SaveScreenshot("own_profile");
    // The profile shows the player's portrait, the one the player chose.
    const auto portrait = [] {
        const auto object = Engine::SceneObject::Find("PlayerProfileMenu/Card/Portrait");
        const auto image = object ? object->GetComponent<Engine::CanvasImage>() : nullptr;
        return image && object->ActiveInHierarchy() && image->Enabled() && image->ShownSprite()
                   ? image->ShownSprite()->Name()
                   : String("(none)");
    };
    const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    std::string avatar;
    // The portrait to compare with is taken from the server's account and not from the client, so
    // the check covers the way from the account to the card.
    m_server.Invoke([&] { avatar = m_server.Game().Accounts().Find(me)->Avatar; });
    EXPECT_FALSE(avatar.empty());
    EXPECT_TRUE(Await([&] { return portrait() == String(avatar); })) << portrait().Str() << " for " << avatar;
    Step(10);
    SaveScreenshot("profile_portrait");
    Tap("PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Name Change"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("NameChangeMenu/Card/TitleBar/ConfirmButton"));
    const auto name = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<StringModel>(
        *UIDataKey::CreateDataKey("ChangeName.Name"));
    ASSERT_TRUE(name);
    // The name typed in EnterTheGame: the screen opens with the present name in its field.
    EXPECT_EQ(name->AsString(), "Kestrel");
    // Editing is begun and then left by the close button without a confirmation, so this visit
    // changes no name and needs no item.
    Tap("NameChangeMenu/Card/EditButtons/EditButton");
    Step(30);
    SaveScreenshot("name_change");
    Tap("NameChangeMenu/Card/TitleBar/CloseButton");
    // Closing the name screen goes back to the profile and not to the HUD, so the next change is
    // reached without opening the profile again. The portrait screen behaves the same way.
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global").Str();

    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/ChangeButtons/ChangeAvatarButton"));
    Tap("PlayerProfileMenu/Card/ChangeButtons/ChangeAvatarButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Avatar Change"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("AvatarChangeMenu/Card/Avatars/AvatarTile(Clone)")) << "the side's portraits";
    Step(30);
    SaveScreenshot("avatar_change");
    Tap("AvatarChangeMenu/Card/TitleBar/CloseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << StateOf("global").Str();

    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/ChangeButtons/FactionLeadershipButton"));
    Tap("PlayerProfileMenu/Card/ChangeButtons/FactionLeadershipButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Faction Leadership"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("FactionLeadershipMenu/Card/TitleBar/CloseButton"));
    Step(30);
    SaveScreenshot("faction_leadership");
    Tap("FactionLeadershipMenu/Card/TitleBar/CloseButton");
    // Unlike the name and portrait screens, leaving the leadership screen ends with no menu open.
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A player who holds name-change items renames themself on the name screen: a name that the server's rules refuse is
// shown with the server's reason and spends nothing; a good one spends an item, and the player is known by it.
TEST_F(HudScenario, ANameChangeItemRenamesThePlayerAndARefusedNameSpendsNothing) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    const auto& services = Services();
    const std::string me = services.GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke([&] {
        auto& world = m_server.Game().Live();
        // Two items and not one, so that three outcomes can be told apart: 2 when nothing was
        // spent, 1 after one rename, and 0 had the refused name cost one as well.
        world.FindPlayer(me)->Inventory->AddItemForPlayer("con_name_change", 2, *world.HostOf(me));
        world.Flush();
    });
    // Counts on the client's side, from the inventory service, while the screen's own counter is
    // read separately from its model.
    const auto held = [&] {
        return services.GetProvider<IInventoryService>()->GetItemCount(
            services.GetProvider<ILocalPlayerService>()->InventoryId(), "con_name_change");
    };
    ASSERT_TRUE(Await([&] { return held() == 2; })) << Log();
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    Tap("PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Name Change"); })) << StateOf("global").Str() << Log();
    // Gives "(none)" while the model is not there, so it can be polled before the screen has
    // supplied its data.
    const auto value = [](const char* key) {
        const auto model = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<PrimitiveModel>(
            *UIDataKey::CreateDataKey(key));
        return model ? model->AsString() : String("(none)");
    };
    const auto flag = [](const char* key) {
        return Services()
            .GetProvider<IUIDataProvidingService>()
            ->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))
            ->AsBool();
    };
    // The screen has to know of both items before anything is typed, or a later count could not be
    // told from one that had not arrived.
    ASSERT_TRUE(Await([&] { return value("ChangeName.ConsumableCount") == "2"; }))
        << value("ChangeName.ConsumableCount");

    Tap("NameChangeMenu/Card/EditButtons/EditButton");
    // The player's own name with a space in it, which the server's rules refuse.
    Type("NameChangeMenu/Card/NameField", "Kes trel");
    Tap("NameChangeMenu/Card/TitleBar/ConfirmButton");
    constexpr const char* Ok = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const auto message = [] { return UiDriver::Find<Engine::CanvasText>("GenericMessageBox_Styled(Clone)/Message"); };
    // The box is looked for first and its message read only if it is there, in the wait as well as
    // in the failure text, because the message has no object to be found on before that.
    ASSERT_TRUE(Await([&] { return CanSee(Ok) && message()->Text() == "That name is not allowed"; }))
        << (CanSee(Ok) ? message()->Text().Str() : "no box") << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("GenericMessageBox_Styled(Clone)/Title")->Text(),
              Services().GetProvider<ILocalizationService>()->Translate("txt_err_invalid_displayname_title"));
    EXPECT_FALSE(flag("ChangeName.IsDisplayNameValid"));
    // The refusal has come back by now, so a spent item would already be missing from the count.
    EXPECT_EQ(held(), 2);
    Step(10);
    SaveScreenshot("name_change_refused");
    Tap(Ok);

    // Typed without a second tap on the edit button: the refusal leaves the field open, so the
    // player can correct the name at once.
    Type("NameChangeMenu/Card/NameField", "Kestrel_Two");
    Tap("NameChangeMenu/Card/TitleBar/ConfirmButton");
    // The counter going from 2 to 1 is the sign that the server took the name. What follows relies
    // on that and reads the editing flag without a wait.
    ASSERT_TRUE(Await([&] { return value("ChangeName.ConsumableCount") == "1"; })) << Log();
    EXPECT_FALSE(flag("ChangeName.IsEditable"));
    EXPECT_TRUE(IsIn("global", "Name Change")) << "the screen stays open";
    // The summary reaches the client by a way of its own, perhaps later than the counter. The
    // entity, its data and the contents are each checked, since any of them may be absent during
    // the wait.
    EXPECT_TRUE(Await([&] {
        const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
        const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
        return summary && summary->Contents && summary->Contents->DisplayName == "Kestrel_Two";
    })) << "the player's summary carries the new name";
    EXPECT_TRUE(Await([&] { return held() == 1; }));
    std::string name;
    // Last, the account on the server is asked, so the name is known to be kept there and not only
    // shown by the client.
    m_server.Invoke([&] { name = m_server.Game().Accounts().Find(me)->Name; });
    EXPECT_EQ(name, "Kestrel_Two");
}

TEST_F(HudScenario, TheOwnProfileShowsTheLevelOfTheHeadquartersAndFollowsItsUpgrade) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    constexpr const char* Level = "PlayerProfileMenu/Card/Facts/Headquarters/Value";
    const auto text = [](std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text().Str(); };
    // Whether the row is shown is asked before its text is read, so that a hidden row is waited
    // for and does not count as a wrong level.
    ASSERT_TRUE(Await([&] { return Shown(Level) && text(Level) == "1"; }))
        << "a starting base: " << (Shown(Level) ? text(Level) : "(hidden)") << Log();

    // The headquarters rise at once, as the upgrade card's instant button orders it; the open profile follows.
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto headquarters = base->GetBuildingsByType(BuildingType::Headquarters);
    // The scenario upgrades the first building of this type, so there has to be exactly one for it
    // to be the right one.
    ASSERT_EQ(headquarters.size(), 1u);
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(headquarters.front()->UniqueId(), true);
    // First the level in the player's data and then the label. If only the second fails, the
    // upgrade arrived but the open profile did not follow it.
    EXPECT_TRUE(Await([&] { return base->GetHeadquartersLevel() == 2; })) << Log();
    EXPECT_TRUE(Await([&] { return text(Level) == "2"; })) << text(Level) << Log();
    Step(10);
    SaveScreenshot("own_profile_headquarters");
}

TEST_F(HudScenario, TheAboutPageShowsTheDeviceAndTheConnectionAsTheServerHearsOfThem) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    OpenMoreMenu();
    Tap("MoreMenu/Buttons Container/Links/AboutMenu");
    ASSERT_TRUE(Await([] { return IsIn("global", "About"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([] { return Shown("AboutMenu/Card/Columns/Device/Cores/Value"); })) << Log();
    const auto text = [](std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); };
    // The expected values are those of the client's own user agent description, so the page is
    // held to what the client reports of itself and not to fixed values of one machine.
    const auto& agent = Services().GetProvider<IUserAgentService>()->UserAgent();
    // The core count is waited for and stands for the page being filled; the rows after it are
    // then compared once.
    EXPECT_TRUE(Await([&] {
        return text("AboutMenu/Card/Columns/Device/Cores/Value") == std::to_string(agent.NumCores);
    })) << text("AboutMenu/Card/Columns/Device/Cores/Value");
    EXPECT_EQ(text("AboutMenu/Card/Columns/Device/ClientVersion/Value"), agent.ClientVersion);
    EXPECT_EQ(text("AboutMenu/Card/Columns/Device/ScreenWidth/Value"), std::to_string(agent.ScreenWidth));
    EXPECT_EQ(text("AboutMenu/Card/Columns/Device/Platform/Value"), agent.Platform);
    EXPECT_FALSE(Shown("AboutMenu/Card/Columns/Device/AppleGames")) << "not a phone of either kind";
    EXPECT_EQ(text("AboutMenu/Card/Columns/Status/Age/PlayerAge/Value"),
              std::to_string(TesselUtil::Instance().GetPlayerAge()));
    EXPECT_TRUE(Await([] { return Shown("AboutMenu/Card/Columns/Status/Connection/Connected"); }))
        << "in the game, the push channel is up";
    // The row has a label for each case, so the one that does not apply has to be off as well as
    // the other on.
    EXPECT_FALSE(Shown("AboutMenu/Card/Columns/Status/Connection/Disconnected"));
    EXPECT_TRUE(Shown("AboutMenu/Card/Columns/Status/Connection/Online"));
    Step(30);
    SaveScreenshot("about");
}

TEST_F(HudScenario, TheHomePlanetShowsItsResidentsAndTheWayToMoveTheBase) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsValid("EnterHomeSector"); })) << Log();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    // The home sector opens on its overview, and its zoom button goes down to the map.
    ASSERT_TRUE(AwaitWidget("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)")) << StateOf("base").Str();
    Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base").Str() << Log();
    // Reads the planet anew on each call and is null until the client has it, which the next line
    // waits for.
    const auto home = [] { return Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity(); };
    ASSERT_TRUE(Await([&] { return home() != nullptr; })) << Log();
    // Selects the planet through the selection service and not with a tap on the map, so the
    // scenario does not depend on where the planet is drawn.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(home());
    ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel/ResidentsButton")) << Log();
    Tap("POIInspectMenu/Panel/ResidentsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "POI Residents"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("ResidentsMenu/RelocateButton"));
    const auto isHome = Services().GetProvider<IUIDataProvidingService>()->TryGetModel<BoolModel>(
        *UIDataKey::CreateDataKey("IsHomePoi"));
    ASSERT_TRUE(isHome);
    // The screen was opened on the player's own planet, and this flag is what tells it apart from
    // the residents of some other one.
    EXPECT_TRUE(isHome->AsBool());
    Step(30);
    SaveScreenshot("poi_residents");

    Tap("ResidentsMenu/RelocateButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Relocate Base"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("RelocationBaseMenu/POIRelocationContainer/Relocate/RelocateButton"));
    Step(30);
    SaveScreenshot("relocation_confirm");
    // Leaves by the back button, so nothing is moved and the residents are shown again.
    Tap("RelocationBaseMenu/POIRelocationContainer/BackButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "POI Residents"); })) << StateOf("global").Str();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(HudScenario, TheBaseMovesToAnotherPlanetOfItsSectorAndTheServerKeepsItThere) {
    ASSERT_NO_FATAL_FAILURE(EnterTheHomeSectorsMap());
    auto& services = Services();
    const auto home = [&] { return services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity(); };
    ASSERT_TRUE(Await([&] { return home() != nullptr; })) << Log();
    // The id is copied before the move, because home() follows the base and will name the new
    // planet afterwards.
    const auto from = home()->UniqueId();
    // The sector's other planet: its capital, where a base may stand too.
    Ref<RuntimeEntity> target;
    // The map's planets come to the client over time, so the search is repeated until one fits:
    // not the present home, one of the two capitals, a planet, and in the home's sector.
    ASSERT_TRUE(Await([&] {
        for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            // Two names, because the home sector can be either of two, each with its own capital.
            const bool capital =
                node->TemplateName() == "pln_aurelon_prime" || node->TemplateName() == "pln_tarnhollow";
            if (node->UniqueId() != from && capital && EntityUtil::IsPlanetSpaceNode(node, services) &&
                EntityUtil::AreSpaceNodesInSameSector(node, home())) {
                target = node;
            }
        }
        return target != nullptr;
    })) << Log();
    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(target);
    ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel/ResidentsButton")) << Log();
    Tap("POIInspectMenu/Panel/ResidentsButton");
    ASSERT_TRUE(AwaitWidget("ResidentsMenu/RelocateButton")) << Log();
    Tap("ResidentsMenu/RelocateButton");
    ASSERT_TRUE(AwaitWidget("RelocationBaseMenu/POIRelocationContainer/Relocate/RelocateButton")) << Log();
    Tap("RelocationBaseMenu/POIRelocationContainer/Relocate/RelocateButton");
    // The home may be null for a moment while the base moves, hence the check in front of the
    // comparison.
    ASSERT_TRUE(Await([&] { return home() && home()->UniqueId() == target->UniqueId(); })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("global", "POI Residents"); })) << "the screen goes back";

    // Moving back needs another item.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(services.EntityManager()->GetEntity(from));
    // The residents screen is still open from the first move; selecting the old planet turns it to
    // that one, and the same button now offers the way back.
    Tap("ResidentsMenu/RelocateButton");
    ASSERT_TRUE(AwaitWidget("RelocationBaseMenu/POIRelocationContainer/Relocate/RelocateButton")) << Log();
    Tap("RelocationBaseMenu/POIRelocationContainer/Relocate/RelocateButton");
    // The one relocation item is spent: the store opens on it instead, and nothing is sent.
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    // The base stays on the new planet: opening the store is all that the second confirmation did.
    EXPECT_EQ(home()->UniqueId(), target->UniqueId());

    // A charter that comes while the store is open, once the hour between two moves has passed, is used from it on
    // that planet: once the base has landed there, the store closes and goes back.
    m_server.AdvanceClock(std::chrono::minutes(61));
    ASSERT_NO_FATAL_FAILURE(GiveAndChooseInTheStore("con_relocate_base"));
    // The charter moves the whole base, so the inventory asks first; Cancel sends nothing and offers the use again.
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/";
    // In this box the button named GoodButton cancels and the one named SecondButton agrees, so
    // the two paths get names for what they do here.
    const std::string cancel = std::string(Box) + "ButtonLayoutGroup/GoodButton/btn_neutral";
    const std::string yes = std::string(Box) + "ButtonLayoutGroup/SecondButton/btn_neutral";
    const auto says = [&](const char* part) {
        return UiDriver::Find<Engine::CanvasText>(std::string(Box) + part)->Text().Str();
    };
    const auto useContext = [&] {
        return services.GetProvider<IUIActionRegistry>()->GetActionContext("UseItem")->Context();
    };
    // Counts the requests that reached the server for using an item, which shows whether anything
    // was sent even when the client's state looks unchanged.
    const auto uses = [&] {
        return std::ranges::count_if(m_server.Requests(),
                                     [](const auto& request) { return request.Path() == "/player/useConsumable"; });
    };
    // Earlier steps may have made such requests too, so later checks compare with this count and
    // not with 0.
    const auto usesBefore = uses();
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(AwaitTappable(yes)) << Log();
    EXPECT_EQ(says("Title"), "Relocation Charter");
    EXPECT_EQ(says("Message"), "Use this item now?");
    // While the question is open the action is neither valid nor refused but under way, so the
    // item cannot be used a second time meanwhile.
    EXPECT_EQ(useContext(), ActionContextValue::Spinning);
    Tap(cancel);
    EXPECT_TRUE(Await([&] { return useContext() == ActionContextValue::Valid; })) << Log();
    // A request sent in spite of the cancel would need some frames to arrive; counted at once, it
    // could be missed.
    Step(10);
    EXPECT_EQ(uses(), usesBefore) << "nothing is sent";
    EXPECT_EQ(home()->UniqueId(), target->UniqueId());
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(AwaitTappable(yes)) << Log();
    Tap(yes);
    // The planet selected last is the old home, so the charter takes the base back there and the
    // id kept at the start has to match again.
    EXPECT_TRUE(Await([&] { return home() && home()->UniqueId() == from; })) << Log();
    EXPECT_TRUE(Await([] { return !IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    EXPECT_FALSE(Store()) << "the store closes once the base has landed";
}

// A remote deployment into a conflict of the home sector that finds no beacon opens the store on its tab; once a beacon
// that came is used from the store and the deployment has landed, the store closes and goes back.
TEST_F(HudScenario, ARemoteDeploymentUsedFromTheStoreClosesItAndGoesBackOnceItLands) {
    ASSERT_NO_FATAL_FAILURE(EnterTheHomeSectorsMap());
    auto& services = Services();
    const auto home = [&] { return services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity(); };
    ASSERT_TRUE(Await([&] { return home() != nullptr; })) << Log();
    Ref<RuntimeEntity> target;
    // The same search as for a move of the base, but narrowed to the one capital whose sector gets
    // the conflict below.
    ASSERT_TRUE(Await([&] {
        for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            if (node->UniqueId() != home()->UniqueId() && node->TemplateName() == "pln_aurelon_prime" &&
                EntityUtil::AreSpaceNodesInSameSector(node, home())) {
                target = node;
            }
        }
        return target != nullptr;
    })) << "the home sector's capital; "
        << Log();
    // The conflict is started on the server before the planet is inspected, since the button for a
    // remote deployment is waited for right after.
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        DevServer::ConflictOrders(live).Start(live.Galaxy()->GetSectorByTemplate("sec_aurelon")->Id.Str(),
                                              "conflict_aurelon");
        live.Flush();
    });

    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(target);
    ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel/ResidentsButton")) << Log();
    Tap("POIInspectMenu/Panel/ResidentsButton");
    ASSERT_TRUE(AwaitWidget("ResidentsMenu/Buttons/RemoteDeploymentButton")) << Log();
    Tap("ResidentsMenu/Buttons/RemoteDeploymentButton");
    ASSERT_TRUE(AwaitWidget("RemoteDeploymentConfirmMenu/Card/Buttons/ConfirmButton")) << Log();
    // The player holds no beacon yet, so the confirmation opens the store and deploys nothing.
    Tap("RemoteDeploymentConfirmMenu/Card/Buttons/ConfirmButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();

    // A deployment that lands on another planet of the sector meanwhile is not the one the store serves: it stays.
    Ref<RuntimeEntity> elsewhere;
    for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
        // Any planet that is neither the home nor the target will do; when several fit, the last
        // one found is taken.
        if (node->UniqueId() != home()->UniqueId() && node->UniqueId() != target->UniqueId() &&
            node->TemplateName().StartsWith("pln_") && EntityUtil::AreSpaceNodesInSameSector(node, home())) {
            elsewhere = node;
        }
    }
    ASSERT_TRUE(elsewhere) << "another planet of the home sector";
    const std::string player = services.GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        // The order goes to the server directly, without the client's screen. It returns nothing
        // when it is accepted and the reason when it is refused, so a value here is a failure and
        // is printed.
        const auto refused = DevServer::RelocationOrders(live, player).DeployRemotely(elsewhere->UniqueId().Id().Str());
        EXPECT_FALSE(refused) << refused.value_or("");
        live.Flush();
    });
    // The client has to have heard of this deployment before the store is checked, otherwise the
    // store would stay open merely because no news had come.
    EXPECT_TRUE(Await([&] {
        const auto deployed = services.GetProvider<ILocalPlayerService>()->RemoteDeploymentSpaceNodeEntity();
        return deployed && deployed->UniqueId() == elsewhere->UniqueId();
    })) << Log();
    // Gives the store time to close wrongly, so that its still being open afterwards means
    // something.
    Step(30);
    EXPECT_TRUE(IsIn("global", "Inventory Store")) << StateOf("global").Str();

    ASSERT_NO_FATAL_FAILURE(GiveAndChooseInTheStore("con_remote_deployment"));
    ASSERT_TRUE(AwaitTappable("InventoryMenu/Header/Selected/SelectedButtons/UseButton")) << Log();
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    // The same question as before, now for the planet that was chosen: the beacon moves the
    // deployment from the other planet to the target.
    EXPECT_TRUE(Await([&] {
        const auto deployed = services.GetProvider<ILocalPlayerService>()->RemoteDeploymentSpaceNodeEntity();
        return deployed && deployed->UniqueId() == target->UniqueId();
    })) << Log();
    // The store closes, and going back leaves the planet's inspection for the sector map.
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed") && IsIn("base", "DefaultSectorMap"); }))
        << StateOf("global").Str() << " " << StateOf("base").Str() << Log();
    EXPECT_FALSE(Store()) << "the store closes once the deployment has landed";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(HudScenario, AGalaxyTransferFromTheInventoryListsTheServersGalaxiesWithThePlayersOwnMarked) {
    EnterTheGame(Engine::DisplayMode::Offscreen);
    // Given before the store is opened, unlike in GiveAndChooseInTheStore, so the provider has to
    // be waited for as well as the item in it.
    GiveItem("con_galaxy_switch");
    Tap("Hud/Menus/InventoryMenu");
    ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(Await([&] { return Store() && Store()->GetItemByName("con_galaxy_switch"); })) << Log();
    Services().GetProvider<IUIActionRegistry>()->TriggerAction(
        "Select", {Value(String("*")), Value(Store()->GetItemByName("con_galaxy_switch"))});
    Tap("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Galaxy Switch"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("GalaxySwitchMenu/Card/Galaxies/GalaxyRow(Clone)")) << Log();
    // Two conditions in one poll: the mark of the current galaxy is there and the button to move
    // is not, so a row still being built does not pass.
    EXPECT_TRUE(Await([] {
        return Engine::SceneObject::Find("GalaxySwitchMenu/Card/Galaxies/GalaxyRow(Clone)/Current") &&
               !Engine::SceneObject::Find("GalaxySwitchMenu/Card/Galaxies/GalaxyRow(Clone)/SelectSlot/SelectButton");
    })) << "the player's own galaxy is marked, and offers no move";
    // The server names no friends in a galaxy, so each row counts none.
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("GalaxySwitchMenu/Card/Galaxies/GalaxyRow(Clone)/FriendCount")->Text(),
              "0");
    Step(30);
    SaveScreenshot("galaxy_switch");
    Tap("GalaxySwitchMenu/Card/Buttons/CloseButton");
    // The screen was reached from the inventory, yet closing it ends with no menu open and not
    // back in the store.
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); }));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
