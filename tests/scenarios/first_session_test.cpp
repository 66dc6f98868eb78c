#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "automation/helpers/ftue_test_helper.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/objectives.h"
#include "components/definitions/tasks.h"
#include "components/messages/rallies.h"
#include "components/messages/sectors.h"
#include "contracts/cinematics/i_activity_view_service.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/screens/i_hud_element_control.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_tooltip_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/world/camera_data.h"
#include "contracts/world/camera_modes.h"
#include "contracts/world/i_camera_service.h"
#include "contracts/world/i_game_camera.h"
#include "core/clock.h"
#include "core/format.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/quad_mesh.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/video/video_player.h"
#include "first_session/ftue_service.h"
#include "first_session/script/ftue_trigger_helpers.h"
#include "first_session/script/hyperspace_effect_controller.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "network/connectivity/network_controller.h"
#include "network/connectivity/network_status_overlay.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "network/view/i_view_service.h"
#include "screens/alliance/rally_providers.h"
#include "screens/governance/governance_card_providers.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/store/inventory_store_data_provider.h"
#include "screens/store/inventory_store_item_model.h"
#include "screens/tasks/guide_element.h"
#include "services/account/auth/brask_account.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/presentation/layers/scrims.h"
#include "world/cameras/target_camera_modes.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask {
namespace {

constexpr const char* DialogueNext = "DialogueMenu/Box/Buttons/NextButton";
constexpr const char* IntroNext = "FTUE_IntroDialogue/Dialogue/Buttons/NextButton";
constexpr const char* VictoryNext = "FTUE_VictoryThenDialogue_AvatarOnLeft/Dialogue/Buttons/AdvanceTutorialButton";
constexpr const char* GoToBase = "FTUE_BaseButtonHighlight_WithHeader/Hint/AdvanceTutorialButton";
constexpr const char* NameField = "PlayerNameSelectMenu/Card/Name/InputField";
constexpr const char* Confirm = "PlayerNameSelectMenu/Card/Steps/NextButtonContainer";
constexpr const char* TrainMore = "UnitTrainingMenu/Header/Body/Order/OrderBody/Count/PlusButton";
constexpr const char* JoinRally = "RallyTemplate(Clone)/Buttons/JoinRally_VISBOUND/btn_primary(Clone)";
constexpr const char* RallyShips = "RallyTemplate(Clone)/Slots/Ships";
constexpr const char* SendToRally = "FleetTemplate_VISBOUND/Buttons/btn_SelectFleetRally/btn_primary_and_icon(Clone)";
constexpr const char* NewFleetForRally = "FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create";
constexpr const char* DeployToRally = "FleetStats/Buttons/btn_Deploy_Rally/btn_primary_and_icon(Clone)";
constexpr const char* TutorialNext = "FTUE_Dialogue_AvatarOnLeft/Dialogue/Buttons/AdvanceTutorialButton";
/// The game's question whether to leave, in the message box of the player's side.
constexpr const char* Stay = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";

/// The slabs that the adviser points at, each of which takes one kind alone: the step, the slab, and the building that
/// stands on it afterwards, after the side's prefix.
struct Slab {
    const char* Task;
    int32_t SlotId;
    const char* Building;
};
constexpr Slab Slabs[] = {
    {"tsk_ftue_offline_06_01_selectChromiumSlab", 9, "chromium"},
    {"tsk_ftue_offline_08_01_selectSlab", 7, "ferralloy"},
    {"tsk_ftue_offline_09_01_selectSlab", 5, "repair"},
    {"tsk_ftue_offline_10_01_selectSlab", 12, "flagshipplatform"},
    {"tsk_ftue_offline_11_01_selectSlab", 13, "materials"},
};
const Slab* SlabOf(const String& task) {
    const auto found = std::ranges::find_if(Slabs, [&](const Slab& slab) { return task == slab.Task; });
    return found == std::end(Slabs) ? nullptr : &*found;
}

/// A newcomer plays the offline first session from a cold start to the live game.
class FirstSession : public GameScenario {
protected:
    FirstSession() { PlayFirstSession(); }

    void FirstRun() {
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
    }
    bool InFirstSession() const { return IsRunning() && Services().TryGetServiceProvider<IFTUEService>() != nullptr; }
    Ref<FTUEPlayerContent> LocalPlayer() const {
        const auto service = InFirstSession() ? Services().GetProvider<IFTUEService>().As<FTUEService>() : nullptr;
        return service ? service->FtuePlayer() : nullptr;
    }
    String CurrentTask() const {
        const auto player = LocalPlayer();
        return player && !player->InProgressTasks.empty() ? player->InProgressTasks.front()->Template : String("");
    }
    /// Waits on real time as well as frames, for as long as the script's travels and battles take.
    [[nodiscard]] bool AwaitLong(const std::function<bool()>& condition, int rounds = 8) {
        for (int round = 0; round < rounds; ++round) {
            if (Await(condition)) return true;
        }
        return false;
    }
    /// Through the advisers' lines to the side's choice; `crest` takes the image shown over the chosen side.
    void PlayIntro(const char* factionButton, String* crest = nullptr) {
        ASSERT_TRUE(AwaitLong([] { return CanSee(IntroNext); })) << Log();
        Step(60);
        SaveScreenshot("intro");
        while (CanSee(IntroNext)) {
            Tap(IntroNext);
            Step(30);
        }
        SaveScreenshot("faction_choice");
        // The two sides are offered alike: their cards are as wide as each other, whatever their texts say.
        EXPECT_FLOAT_EQ(WidthOf("FTUE_IntroDialogue/FactionChoice/Dominion"),
                        WidthOf("FTUE_IntroDialogue/FactionChoice/Insurgency"));
        if (crest) {
            const std::string side(factionButton);
            *crest = ShownImage(side.substr(0, side.rfind('/')) + "/Crest");
        }
        Tap(factionButton);
    }
    /// A new Dominion player's first session up to the hyperspace jump to the raiders' planet: its effect, or null if
    /// the advisers' lines end without one.
    Ref<HyperspaceEffectController> PlayToTheJump() {
        Start(Engine::DisplayMode::Offscreen);
        FirstRun();
        PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
        Ref<HyperspaceEffectController> jump;
        for (int round = 0; round < 20 && !jump; ++round) {
            (void)Await([&] {
                jump = Engine::Scenes::FindComponent<HyperspaceEffectController>();
                return jump || CanSee(DialogueNext);
            });
            if (!jump && CanSee(DialogueNext)) Tap(DialogueNext);
        }
        return jump;
    }
    static float WidthOf(std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
        return rect ? rect->GetRect().Width : -1;
    }
    /// The value at a data key of the open screens, as its label would show it.
    /// Where a label's words lie across the screen: its rectangle narrowed to the text by its alignment.
    struct InkSpan {
        String Text;
        float Left = 0;
        float Right = 0;
        float Scale = 1;
    };
    static InkSpan Ink(std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto text = object ? object->GetComponent<Engine::CanvasText>() : nullptr;
        if (!text || !object->ActiveInHierarchy()) return {};
        const auto rect = object->GetComponent<Engine::RectTransform>();
        const auto corners = rect->WorldCorners();
        const float scale = (corners[2].x - corners[0].x) / rect->GetRect().Width;
        const float width = text->PreferredWidth() * scale;
        const auto align = text->GetAlignment();
        const bool left = align == Engine::Alignment::UpperLeft || align == Engine::Alignment::MiddleLeft ||
                          align == Engine::Alignment::LowerLeft;
        const bool right = align == Engine::Alignment::UpperRight || align == Engine::Alignment::MiddleRight ||
                           align == Engine::Alignment::LowerRight;
        const float start = left    ? corners[0].x
                            : right ? corners[2].x - width
                                    : (corners[0].x + corners[2].x - width) / 2;
        return {text->Text(), start, start + width, scale};
    }
    static String ValueAt(std::string_view key) {
        const auto providers = Services().TryGetServiceProvider<IUIDataProvidingService>();
        const auto dataKey = UIDataKey::CreateDataKey(key);
        const auto model = providers && dataKey ? providers->TryGetModel<PrimitiveModel>(*dataKey) : nullptr;
        return model ? model->AsString() : String("(none)");
    }
    /// How many of an item the local player holds in the local world.
    int64_t Held(const char* item) const {
        const auto player = LocalPlayer();
        int64_t count = 0;
        if (player && player->Inventory) {
            for (const auto& stack : player->Inventory->Items) {
                if (stack->Template == item) count += stack->Count;
            }
        }
        return count;
    }
    /// In the inventory that a rush opened: picks its first speed-up and uses one, as a player would.
    void UseSpeedUp(const char* screenshot) {
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
        const int64_t held = Held("con_rush_1h");
        // The store's tabs, its entries and the Use of the one picked are the step's own choice, as much as the row.
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("speed-ups", "InventoryMenu/Header/Items/Rows/ItemRow(Clone)", false,
                                                {"InventoryMenu/Header/Selected/SelectedButtons/UseButton",
                                                 "InventoryMenu/Header/Categories", "InventoryMenu/Header/Items"}));
        Step(30);
        SaveScreenshot(screenshot);
        // A training has no instant rush of its own: the store shows its countdown, and offers no Finish now that
        // would finish nothing.
        EXPECT_FALSE(ShownText("InventoryMenu/Header/Context/HeaderRow/Countdown/HeaderTimer").IsNullOrEmpty());
        EXPECT_FALSE(CanSee("InventoryMenu/Header/Context/HeaderRow/Countdown/InstantRushButton"));
        // "Pick one": a ring round each entry that finishes the training, the hour's speed-up among them, and round
        // no other entry.
        const auto rows = UiDriver::Find("InventoryMenu/Header/Items/Rows")->Children();
        const auto rowOf = [&](const char* name) {
            const auto found = std::ranges::find_if(rows, [&](const auto& row) {
                return row->ActiveInHierarchy() && ShownText(row->Path().Str() + "/Name") == name;
            });
            return found == rows.end() ? nullptr : *found;
        };
        const auto hour = rowOf("Rush: 1 Hour");
        ASSERT_TRUE(hour) << "the hour's speed-up is listed";
        EXPECT_TRUE(Await([&] { return IsRinged(*hour); })) << "no ring round the hour's speed-up";
        for (const auto& row : rows) {
            if (!row->ActiveInHierarchy()) continue;
            const auto serves = row->FindChild("Highlight");
            EXPECT_EQ(IsRinged(*row), serves && serves->ActiveInHierarchy()) << ShownText(row->Path().Str() + "/Name");
        }
        Ui().Tap(*hour);
        constexpr const char* Use = "InventoryMenu/Header/Selected/SelectedButtons/UseButton";
        ASSERT_TRUE(AwaitTappable(Use)) << Log();
        EXPECT_TRUE(IsMarked(Use)) << "the Use of the speed-up picked has no ring";
        EXPECT_FALSE(IsRinged(*hour)) << "the ring stays on the entry picked beside its Use's";
        Tap(Use);
        // With more than one held, the store asks how many: one is enough.
        if (held > 1) {
            ASSERT_TRUE(Await([] { return IsIn("global", "Use Multiple Items Menu"); })) << StateOf("global") << Log();
            constexpr const char* UseOne = "UseMultipleItemsMenu/Card/Buttons/UseXButton";
            ASSERT_TRUE(AwaitTappable(UseOne)) << Log();
            EXPECT_TRUE(IsMarked(UseOne)) << "the Use of the box that asks how many has no ring";
            Tap(UseOne);
        }
        EXPECT_TRUE(Await([&] { return Held("con_rush_1h") == held - 1; })) << "one speed-up spent: " << held;
    }
    /// The buttons in view that ask the navigation to go back or to close what is open: the arrows and Close buttons
    /// of the screens.
    static std::vector<Ref<Engine::SceneObject>> BackArrows() {
        static const std::set<std::string> back = {"back", "global_menu_close", "global_menu_back", "inventory_close",
                                                   "inventory_back"};
        std::vector<Ref<Engine::SceneObject>> arrows;
        for (const auto& control : Engine::Scenes::FindComponents<ButtonControl>()) {
            const auto object = control->GetSceneObject();
            if (control->Result == ButtonResult::Navigation && back.contains(control->TransitionName.Str()) &&
                object->ActiveInHierarchy() && UiDriver::CanReach(*object))
                arrows.push_back(object);
        }
        return arrows;
    }
    /// The buttons that a player could tap now: shown, live and not covered, other than the step's prompt and what lies
    /// inside it.
    static std::vector<Ref<Engine::SceneObject>> LiveControls(const std::string& prompt,
                                                              const std::vector<std::string>& alsoAsked = {}) {
        std::vector<Ref<Engine::SceneObject>> asked;
        for (const auto& path : alsoAsked) {
            if (const auto found = Engine::SceneObject::Find(path)) asked.push_back(found);
        }
        if (const auto found = Engine::SceneObject::Find(prompt)) asked.push_back(found);
        std::vector<Ref<Engine::SceneObject>> controls;
        for (const auto& button : Engine::Scenes::FindComponents<Engine::Button>()) {
            const auto object = button->GetSceneObject();
            if (!object->ActiveInHierarchy() || !button->IsInteractable() || !UiDriver::CanReach(*object)) continue;
            if (std::ranges::any_of(asked, [&](const auto& each) {
                    return object->IsDescendantOf(*each) || each->IsDescendantOf(*object);
                }))
                continue;
            controls.push_back(object);
        }
        return controls;
    }
    /// Every other button in view at a step either leaves the step as it was, or opens something with a way back to
    /// it: nothing that a newcomer taps strands the first session on a screen that its script did not ask for. Where
    /// one does, the fault is recorded and the test itself takes the navigation back, so that the walk goes on.
    void TryEveryControl(const std::string& screen, const std::string& prompt, const String& task,
                         const std::function<bool()>& backAtTheStep, const std::vector<std::string>& alsoAsked) {
        std::set<std::string> tried;
        for (int round = 0; round < 40; ++round) {
            Ref<Engine::SceneObject> control;
            for (const auto& each : LiveControls(prompt, alsoAsked)) {
                if (!tried.contains(each->Path().Str())) {
                    control = each;
                    break;
                }
            }
            if (!control) return;
            const std::string path = control->Path().Str();
            tried.insert(path);
            m_controlsTried.push_back(screen + ": " + path);
            Ui().Tap(*control);
            Step(40);
            if (CurrentTask() != task) {
                m_strandedBy.push_back(screen + ": " + path + " took the script on to " + CurrentTask().Str());
                return;
            }
            // A tooltip that opened closes with a tap beside it, on the scrim under it, as a player closes it.
            for (const auto& scrim : Engine::Scenes::FindComponents<TooltipScrim>()) {
                const Vector2 beside(0.02f, 0.5f);
                if (!UiDriver::CanReach(*scrim->GetSceneObject(), beside)) continue;
                Ui().Tap(*scrim->GetSceneObject(), beside);
                Step(40);
            }
            if (backAtTheStep()) continue;
            // Something opened: its own way back, if any, must lead to the step again. A tooltip's is a tap beside
            // it, on the scrim under it.
            auto ways = BackArrows();
            for (const auto& scrim : Engine::Scenes::FindComponents<TooltipScrim>()) {
                if (UiDriver::CanReach(*scrim->GetSceneObject())) ways.push_back(scrim->GetSceneObject());
            }
            // Another entry of the same row of tabs or list, for one that chose another tab or item there.
            if (const auto entry = control->Parent(); entry && entry->Parent()) {
                for (const auto& button : entry->Parent()->GetComponentsInChildren<Engine::Button>()) {
                    if (button->GetSceneObject() != control) ways.push_back(button->GetSceneObject());
                }
            }
            // A box's OK, or its Cancel where it asks.
            if (const auto box = Engine::SceneObject::Find(Stay)) ways.push_back(box);
            // A panel's own Close, such as the one that a card beside the view shows.
            const String close = Services().GetProvider<ILocalizationService>()->Translate("txt_btn_close");
            for (const auto& each : ButtonsReading(close.View())) {
                const auto found = Engine::SceneObject::Find(each);
                if (found && UiDriver::CanReach(*found)) ways.push_back(found);
            }
            bool back = false;
            for (const auto& way : ways) {
                if (back || !way->ActiveInHierarchy() || !UiDriver::CanReach(*way)) continue;
                Ui().Tap(*way);
                Step(40);
                back = backAtTheStep();
            }
            if (back) continue;
            SaveScreenshot(Format("{0}_stranded_{1}", LocalPlayer()->Faction, m_strandedBy.size()));
            m_strandedBy.push_back(screen + ": " + path + " left the step " + task.Str() + " for " +
                                   StateOf("base").Str() + " and " + StateOf("global").Str());
            // The test takes the way back that the player lacks.
            const auto navigation = Services().GetProvider<INavigationService>();
            Services().GetProvider<ITooltipService>()->DeactivateAllTooltips();
            for (int back = 0; back < 8 && !backAtTheStep(); ++back) {
                if (CanSee(Stay)) Tap(Stay);
                static const char* const closes[] = {"back", "global_menu_close", "inventory_close"};
                navigation->HandleNavigationRequest(String(closes[back % 3]));
                Step(40);
            }
            ASSERT_TRUE(Await(backAtTheStep)) << "no way back even for the test after " << path;
        }
    }
    /// Whether the control that a step waits on shows the player so: it stands on the adviser's own page (a line, a
    /// victory, a hint with its ring), or a guide's ring stands round it. A prompt that is no button waits on no tap.
    static bool IsMarked(const std::string& prompt) {
        const auto object = Engine::SceneObject::Find(prompt);
        if (!object || !object->GetComponent<Engine::Button>()) return true;
        if (IsRinged(*object)) return true;
        for (auto each = object; each; each = each->Parent()) {
            const String name = each->Name();
            if (name == "DialogueMenu" || name.StartsWith("FTUE_")) return true;
            for (const auto& guide : each->GetComponents<GuideElement>()) {
                if (guide->IsShown() && guide->Overlay() && guide->Overlay()->ActiveInHierarchy()) return true;
            }
        }
        return false;
    }
    /// Whether a guide's ring stands in view round the control or a part of it, as round a row of a list.
    static bool IsRinged(const Engine::SceneObject& control) {
        return std::ranges::any_of(control.GetComponentsInChildren<GuideElement>(), [](const auto& guide) {
            return guide->IsShown() && guide->Overlay() && guide->Overlay()->ActiveInHierarchy();
        });
    }
    /// Where the first session waits for the player on a screen, with `prompt` the widget that its step asks for:
    /// the screen's own back arrow, if it has one, then the back key, leave the step where it was, its screen and
    /// prompt in view again. Only while `m_backOnEachScreen`. An adviser's line may stand over a screen that its step
    /// is still on its way to (`onTheWay`): then only the line and the step are to stay.
    void BackOnTheScreen(const std::string& screen, const std::string& prompt, bool onTheWay = false,
                         const std::vector<std::string>& alsoAsked = {}) {
        if (!m_backOnEachScreen) return;
        SCOPED_TRACE(screen);
        // A line that comes as its step moves the view on is read once the view has got there.
        if (onTheWay) Step(100);
        ASSERT_TRUE(AwaitTappable(prompt)) << "the step's prompt; " << Log();
        const String base = StateOf("base"), global = StateOf("global");
        const String task = CurrentTask();
        const auto backAtTheStep = [&] {
            return (onTheWay || (IsIn("base", base.View()) && IsIn("global", global.View()))) && CanSee(prompt) &&
                   !CanSee(Stay);
        };
        const std::string shot = Format("{0}_back_{1}", LocalPlayer()->Faction, m_backChecked++).Str();
        if (!IsMarked(prompt)) m_unmarked.push_back(screen + ": " + prompt + " at " + task.Str());
        for (const auto& arrow : BackArrows()) {
            const std::string path = arrow->Path().Str();
            m_backArrows.push_back(screen + ": " + path);
            Ui().Tap(*arrow);
            Step(60);
            SaveScreenshot(shot + "_arrow");
            ASSERT_TRUE(Await(backAtTheStep)) << "the arrow " << path << " left the step " << task.Str() << " for "
                                              << StateOf("base").Str() << " and " << StateOf("global").Str();
        }
        ASSERT_NO_FATAL_FAILURE(TryEveryControl(screen, prompt, task, backAtTheStep, alsoAsked));
        // The marker stays for as long as the step waits, whatever else was tapped meanwhile.
        if (!IsMarked(prompt))
            m_unmarked.push_back(screen + ": " + prompt + " after the other controls at " + task.Str());
        // The back key only offers to leave the game; staying leaves everything as it was.
        bool asked = false;
        for (int press = 0; press < 3 && !asked; ++press) {
            // A press while a panel moves goes unheard; one heard brings its question, once it can be read.
            if (!Engine::SceneObject::Find(Stay)) Ui().Press(Engine::Key::Escape);
            asked = AwaitTappable(Stay);
        }
        ASSERT_TRUE(asked) << "the question to leave; " << Log();
        AwaitRest(Stay);
        SaveScreenshot(shot + "_key");
        Tap(Stay);
        const bool stayed = Await(backAtTheStep);
        if (!stayed) SaveScreenshot(shot + "_left");
        ASSERT_TRUE(stayed) << "the back key left the step " << task.Str() << " for " << StateOf("base").Str()
                            << " and " << StateOf("global").Str();
        EXPECT_EQ(CurrentTask(), task);
    }
    /// While the priority target's card shows in the first session, it offers no strike of the player's own: the
    /// strike goes through the ally's rally, so its Send and Create rally stay hidden until the hand-over.
    static void ExpectThePriorityTargetOffersNoStrike(const std::string& when) {
        const auto card = Engine::SceneObject::Find("PriorityTargetMenu/Prioritytarget");
        if (!card || !card->ActiveInHierarchy()) return;
        for (const char* path : {"PriorityTargetMenu/Prioritytarget/SendButton/btn_tertiary(Clone)",
                                 "PriorityTargetMenu/Prioritytarget/RallyButton"}) {
            const auto object = Engine::SceneObject::Find(path);
            EXPECT_FALSE(object && object->ActiveInHierarchy()) << path << " " << when;
        }
    }
    /// The rows of a list model of a screen's provider, once the screen is open; -1 while it is not.
    template <class Provider>
    static int RowsOf(const std::function<Ref<ListModelCollection>(Provider&)>& list) {
        const auto providers = Services().TryGetServiceProvider<IUIDataProvidingService>();
        const auto provider = providers ? providers->GetDataProvider<Provider>() : nullptr;
        const auto rows = provider ? list(*provider) : nullptr;
        return rows ? static_cast<int>(rows->Count()) : -1;
    }
    /// The alliance's rallies that the rally list shows.
    static int ListedRallies() {
        return RowsOf<RallyDataProvider>([](RallyDataProvider& provider) {
            const auto rallies = provider.TryGetNamedModel("Rallies");
            return rallies ? rallies->TryGetModel<ListModelCollection>("AllianceRallies") : nullptr;
        });
    }
    /// The shared model of the local world's first rally, which the rally screens show.
    Ref<RallyModel> SharedRally() {
        const auto& rallies = Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->RallyList;
        if (rallies.empty()) return nullptr;
        m_rally = Services().GetProvider<ISharedModelService>()->GetEntityModelProxy<RallyModel>(
            "Rally", EntityId(rallies.front()->Id));
        return m_rally->ReferencedModel().As<RallyModel>();
    }
    /// A fleet's ships, each counted once, whatever hangar space it takes.
    static int64_t ShipsOf(const FTUEFleet& fleet) {
        int64_t ships = 0;
        for (const auto& stack : fleet.Units) ships += stack->ActiveCount;
        return ships;
    }
    /// The ships of the rally as its row shows them, once the row shows what the rally's model counts.
    String RallyRowShips() {
        const auto rally = SharedRally();
        const auto size = rally ? rally->TryGetModel<PrimitiveModel>("Ships") : nullptr;
        const String shown = Ink(RallyShips).Text;
        return size && size->AsInt() > 0 && shown == String(std::to_string(size->AsInt())) ? shown : String("");
    }
    /// Told of the ally's rally, the player joins it from the list with the squadron, as the adviser says: the rally
    /// then counts the squadron's ships with the ally's.
    void JoinTheRallyWithTheSquadron(const String& task) {
        ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Rallies") && ListedRallies() == 1; }))
            << StateOf("global") << Log();
        ASSERT_TRUE(AwaitLong([&] { return !RallyRowShips().IsNullOrEmpty(); })) << Ink(RallyShips).Text.Str();
        const int64_t before = SharedRally()->TryGetModel<PrimitiveModel>("Ships")->AsInt();
        const auto& rally = Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->RallyList.front();
        ASSERT_EQ(rally->Fleets.size(), 1u) << "the ally's fleet alone";
        EXPECT_EQ(before, ShipsOf(*rally->Fleets.front()));
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("rallies", JoinRally));
        Step(20);
        SaveScreenshot(Format("{0}_{1}_rallies", LocalPlayer()->Faction, task));
        Tap(JoinRally);
        ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
        ASSERT_TRUE(AwaitWidget(SendToRally)) << "the squadron may join; " << Log();
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("rally's fleets", SendToRally));
        Step(20);
        SaveScreenshot(Format("{0}_{1}_fleets", LocalPlayer()->Faction, task));
        Tap(SendToRally);
        ASSERT_TRUE(AwaitLong([&] { return rally->Fleets.size() == 2; })) << "the squadron joined; " << Log();
        const int64_t squadron = ShipsOf(*rally->Fleets.back());
        EXPECT_EQ(rally->Fleets.back()->OwnerId, LocalPlayer()->Id);
        EXPECT_GT(squadron, 0);
        EXPECT_TRUE(AwaitLong([&] {
            return SharedRally()->TryGetModel<PrimitiveModel>("Ships")->AsInt() == before + squadron;
        })) << "the rally counts "
            << SharedRally()->TryGetModel<PrimitiveModel>("Ships")->AsInt() << " ships";
    }
    /// The conflict cards of the conflicts' hub.
    static int ConflictCards() {
        return RowsOf<ConflictEventsHubDataProvider>([](ConflictEventsHubDataProvider& hub) { return hub.Cards(); });
    }
    /// Told where the raiders are, the player sends the squadron from the planet's view: its Send fleet, then Send
    /// beside the commander, as the adviser says.
    void SendTheFleetFromTheView(const char* dialogue) {
        constexpr const char* SendFleet = "ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb";
        // The adviser's line comes first, a frame or two after the task.
        const auto read = [&, dialogue] {
            return LocalPlayer()->HasEventHistory(PlayerHistoryEvent::Tutorial, dialogue) && IsIn("global", "Closed");
        };
        ASSERT_TRUE(AwaitLong([&] {
            if (CanSee(DialogueNext)) Ui().Tap(DialogueNext);
            return read() && CanSee(SendFleet);
        })) << Log();
        const auto label = [](const std::string& button) {
            return UiDriver::Find(button)->GetComponentInChildren<Engine::CanvasText>()->Text().Str();
        };
        const std::string first = label(SendFleet);
        // The view offers no rally in the first session, nor a line on what a rally would lack, which would stand
        // beside a Send fleet that can act and under the adviser's box.
        for (const char* hidden :
             {"ActivityViewShipsMenu/RallyRefusal/RallyRefusalText", "ActivityViewShipsMenu/Buttons/RallyButton",
              "ActivityViewShipsMenu/FactionRallyButton"}) {
            const auto object = Engine::SceneObject::Find(hidden);
            EXPECT_FALSE(object && object->ActiveInHierarchy()) << hidden;
        }
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("planet's view", SendFleet));
        Tap(SendFleet);
        ASSERT_TRUE(Await([] { return IsIn("base", "SendFleet"); })) << StateOf("base") << Log();
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("send fleet", "SendButtonContainer/btn_Send"));
        Step(20);
        SaveScreenshot(Format("{0}_{1}", LocalPlayer()->Faction, dialogue));
        // The adviser's last line names the two buttons as they read.
        ASSERT_FALSE(m_said.empty());
        EXPECT_THAT(m_said.back(), testing::HasSubstr(fmt::format("Tap {}, then {} beside your commander", first,
                                                                  label("SendButtonContainer/btn_Send"))));
        Tap("SendButtonContainer/btn_Send");
        EXPECT_TRUE(Await([&] { return !LocalPlayer()->GetTravellingFleets().empty(); })) << "the squadron sets out";
        EXPECT_TRUE(AwaitLong([] { return IsIn("base", "Default"); })) << "back to the view: " << StateOf("base");
    }
    static bool IsScreenStep(const String& task) {
        return task == "tsk_ftue_offline_00_06_playVideo" || task == "tsk_ftue_offline_01_06_sendFleet" ||
               task == "tsk_ftue_offline_04_02_baseCommand" || task == "tsk_ftue_offline_07_02_selectAsteroid" ||
               task == "tsk_ftue_offline_07_05_sendFleet" || task == "tsk_ftue_offline_07_07_mining" ||
               task == "tsk_ftue_offline_12_01_miningComplete" || task == "tsk_ftue_offline_02_04_joinRally" ||
               task == "tsk_ftue_offline_03_04_joinRally" || task == "tsk_ftue_offline_03_13_displayVictory" ||
               task == "tsk_ftue_offline_15_05_joinRally" || task == "tsk_ftue_offline_15_07_sendFleet" ||
               task == "tsk_ftue_offline_17_01_conflictHub" || task == "tsk_ftue_offline_16_01b_rushFleet" ||
               task == "tsk_ftue_offline_12_06_5ships" || task == "tsk_ftue_offline_13_03_rushTraining" ||
               SlabOf(task) != nullptr;
    }
    /// The building that stands on a slot of the local world's base, or null.
    Ref<FTUEBuilding> StandingOn(int32_t slotId) const {
        const auto player = LocalPlayer();
        if (!player) return nullptr;
        const auto found =
            std::ranges::find_if(player->Buildings, [&](const auto& building) { return building->SlotId == slotId; });
        return found == player->Buildings.end() ? nullptr : *found;
    }
    /// The text of a label in view, or "" where there is none.
    static String ShownText(const std::string& path) {
        const auto label = Engine::SceneObject::Find(path);
        const auto text = label && label->ActiveInHierarchy() ? label->GetComponent<Engine::CanvasText>() : nullptr;
        return text ? text->Text() : String("");
    }
    /// The view in which the first session opens again while the step is the first one in progress, as the base
    /// graph names it.
    static const char* StartScreenOf(const String& task) {
        const auto definition = Services().GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(task);
        return definition && definition->FtueInitialState == TaskDefinitionData::FtueInitialStateEnum::Sector
                   ? "DefaultSectorMap"
                   : "DefaultBase";
    }
    /// The words with which the step asks for the player, on the player's side: its tutorial's first page, or else its
    /// dialogue's first line; empty for a step that asks nothing.
    String PromptOf(const String& task) const {
        const auto definitions = Services().GetProvider<IDefinitionDatabase>();
        const auto definition = definitions->FindData<TaskDefinitionData>(task);
        const bool dominion = LocalPlayer()->Faction == "Dominion";
        String words;
        if (!definition) return words;
        if (!definition->Tutorial.IsNullOrEmpty()) {
            const auto tutorial = definitions->FindData<TutorialDefinitionData>(definition->Tutorial);
            const auto& pages = dominion ? tutorial->DominionPages : tutorial->CommonwealthPages;
            if (!pages.empty() && pages.front()) words = pages.front()->Text.GetOrDefault("Body");
        } else if (definition->Dialogue) {
            const auto& lines =
                dominion ? definition->Dialogue->DominionEntries : definition->Dialogue->InsurgentEntries;
            if (!lines.empty() && lines.front()) words = lines.front()->Text;
        }
        return words.IsNullOrEmpty() ? words : Services().GetProvider<ILocalizationService>()->Translate(words.View());
    }
    /// Whether a label in view reads the words.
    static bool Reads(const String& words) {
        return std::ranges::any_of(Engine::Scenes::FindComponents<Engine::CanvasText>(), [&](const auto& text) {
            return text->GetSceneObject()->ActiveInHierarchy() && text->Text() == words;
        });
    }
    /// The adviser rings the slab that takes the step's kind alone. Its Select opens that kind's construction card,
    /// not the build menu, and the card's Build and free Rush leave the building standing on the slab at level 1. The
    /// adviser's hint names the building as the card does.
    void BuildOnTheSlab(const String& task, const Slab& slab) {
        constexpr const char* Page = "FTUE_SlabHighlight_WithHeader";
        constexpr const char* Select = "FTUE_SlabHighlight_WithHeader/Marker/Hint/AdvanceTutorialButton";
        constexpr const char* Build =
            "ConstructionAvailableGroup/LayoutGroupRight/Build/VisibilityContainer/btn_Primary_pfb";
        constexpr const char* Rush =
            "ConstructionAvailableGroup/LayoutGroupRight/Rush/VisibilityContainer/btn_Boost_pfb";
        const String faction = LocalPlayer()->Faction;
        const String building =
            Format("bld_{0}_{1}", faction == "Insurgency" ? "insurgent" : "dominion", slab.Building);
        // A client that came back at the step home finds the adviser's word on the base still to be read first.
        ASSERT_TRUE(AwaitLong([&] {
            if (CanSee(DialogueNext)) Ui().Tap(DialogueNext);
            return CanSee(Select);
        })) << "the adviser's page; "
            << Log();
        EXPECT_FALSE(StandingOn(slab.SlotId)) << "the slab is free";
        Step(30);
        const auto object = Engine::SceneObject::Find(Format("bld_taf_slot_{0}", slab.SlotId).View());
        ASSERT_TRUE(object);
        const Vector3 onScreen =
            IGameCamera::Active()->Camera()->WorldToScreenPoint(object->GetTransform()->Position());
        EXPECT_LT(glm::length(UiDriver::PointOn(std::string(Page) + "/Marker/Highlight") - Vector2(onScreen)), 8.0f)
            << "the ring is round the slab";
        SaveScreenshot(Format("{0}_{1}_slab", faction, slab.Building));
        const String hint = ShownText(std::string(Page) + "/Header/Body");
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("slab", Select));
        Tap(Select);
        ASSERT_TRUE(AwaitLong([] { return IsIn("base", "UpgradeBuilding"); })) << StateOf("base") << Log();
        const auto selected = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
        const auto slot = selected ? selected->Current<BuildingSlotDefinitionData>() : nullptr;
        ASSERT_TRUE(slot && slot->SlotData) << "the card of a slab";
        EXPECT_EQ(slot->SlotData->Id, slab.SlotId);
        ASSERT_TRUE(AwaitWidget(Build)) << Log();
        // The adviser names the building as its card does.
        String name;
        EXPECT_TRUE(Await([&] { return !(name = ShownText("BuildingInfoPanel/HeaderBar/Name")).IsNullOrEmpty(); }))
            << "the card's name";
        EXPECT_TRUE(hint.Contains(name.Str())) << "\"" << hint.Str() << "\" for " << name.Str();
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("construction card", Build));
        Step(10);
        SaveScreenshot(Format("{0}_{1}_card", faction, slab.Building));
        Tap(Build);
        ASSERT_TRUE(Await([] { return CanSee(Rush); })) << "a construction to rush; " << Log();
        ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("construction", Rush));
        Step(10);
        SaveScreenshot(Format("{0}_{1}_construction", faction, slab.Building));
        // Its price reads on one line of the button.
        const auto price = UiDriver::Find<Engine::CanvasText>(std::string(Rush) + "/Label");
        ASSERT_TRUE(price);
        EXPECT_LE(price->PreferredWidth(),
                  price->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width)
            << price->Text().Str();
        Tap(Rush);
        EXPECT_TRUE(Await([&] {
            const auto standing = StandingOn(slab.SlotId);
            return standing && standing->Level == 1 && !standing->PointProgress;
        })) << "built and rushed; "
            << Log();
        const auto standing = StandingOn(slab.SlotId);
        ASSERT_TRUE(standing);
        EXPECT_EQ(standing->Template, building);
        // The base shows it so: the client's building stands on the slab at level 1.
        const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
        EXPECT_TRUE(Await([&] {
            const auto shown = base->GetBuildingInSlot(slab.SlotId);
            return shown && shown->TemplateName() == building && base->GetBuildingLevel(shown) == 1;
        })) << "the base's "
            << building.Str();
        EXPECT_TRUE(AwaitLong([&] { return CurrentTask() != task && !CurrentTask().Contains("_02_build"); }))
            << "at " << CurrentTask().Str();
    }
    /// The steps that open a screen over the base: the screen shows the local world's rally, conflict or items.
    void CheckScreenOfStep(const String& task) {
        if (const Slab* slab = SlabOf(task)) {
            BuildOnTheSlab(task, *slab);
        } else if (task == "tsk_ftue_offline_00_06_playVideo") {
            // Back on the sector map after the scouts' fight, the side's own film plays once.
            ASSERT_TRUE(AwaitLong([] { return IsIn("base", "FTUE Sector Video"); })) << StateOf("base") << Log();
            constexpr const char* Picture = "FTUE_VideoCanvas(Clone)/Picture";
            ASSERT_TRUE(Await([] { return Engine::SceneObject::Find(Picture) != nullptr; })) << Log();
            const auto video = UiDriver::Find<Engine::VideoPlayer>(Picture);
            const char* film =
                LocalPlayer()->Faction == "Insurgency" ? "ftue_intro_insurgency.mp4" : "ftue_intro_dominion.mp4";
            EXPECT_TRUE(video->Url.EndsWith(film)) << video->Url;
            EXPECT_TRUE(AwaitLong([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
            EXPECT_FALSE(Engine::SceneObject::Find(Picture)) << "the film's canvas goes with its end";
        } else if (task == "tsk_ftue_offline_01_06_sendFleet") {
            SendTheFleetFromTheView("ftue_send_fleet_done");
        } else if (task == "tsk_ftue_offline_07_02_selectAsteroid") {
            // From the base, the view goes to the home sector's asteroid, selected, with its card.
            ASSERT_TRUE(AwaitLong([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
            EXPECT_TRUE(Await([] { return Engine::SceneObject::Find("POIInspectMenu") != nullptr; })) << "its card";
            const auto selected = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
            ASSERT_TRUE(selected);
            const auto ftue = Services().GetProvider<IFTUEService>().As<FTUEService>();
            const bool insurgent = LocalPlayer()->Faction == "Insurgency";
            const auto asteroid =
                ftue->Galaxy()
                    ->GetSectorByTemplate(insurgent ? "sec_tarnhollow" : "sec_aurelon")
                    ->GetSpaceNodeByTemplate(insurgent ? "poi_asteroid_polymerite" : "poi_asteroid_ferralloy");
            EXPECT_EQ(selected->UniqueId().Id(), asteroid->Id);
            // Nobody mines the field yet: its card tells what is left in it, and no time at which it is mined out.
            const std::string mining = "POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/";
            const auto shows = [&](const char* row) {
                const auto object = Engine::SceneObject::Find(mining + row);
                return object && object->ActiveInHierarchy();
            };
            EXPECT_TRUE(Await([&] { return shows("Remaining"); })) << "its mining facts";
            Step(10);
            EXPECT_FALSE(shows("Depletes"))
                << "mined out in " << UiDriver::Find<Engine::CanvasText>(mining + "Depletes/Value")->Text().Str();
        } else if (task == "tsk_ftue_offline_07_05_sendFleet") {
            SendTheFleetFromTheView("ftue_mine_send_done");
        } else if (task == "tsk_ftue_offline_07_07_mining") {
            EXPECT_TRUE(Await([&] { return !LocalPlayer()->GetMiningFleets().empty(); })) << "the squadron mines";
        } else if (task == "tsk_ftue_offline_12_01_miningComplete") {
            // Back at the field, the view shows the pin of the player's fleets over it. Drawn in one flat colour, only
            // its outline shows, so it must be a clean one: every corner of its mesh on the inner side of every face.
            constexpr const char* Pin = "poi_StandalonePlayerFleets_UI(Clone)/Pin";
            ASSERT_TRUE(AwaitLong([&] { return Engine::SceneObject::Find(Pin) != nullptr; })) << "its pin; " << Log();
            Step(30);
            SaveScreenshot(Format("{0}_mined_field", LocalPlayer()->Faction));
            const auto pin = Engine::SceneObject::Find(Pin);
            const auto mesh = pin->GetComponent<Engine::MeshRenderer>()->GetMesh();
            ASSERT_TRUE(mesh && !mesh->Triangles().empty());
            const auto& corners = mesh->Vertices();
            const auto& triangles = mesh->Triangles();
            int dents = 0;
            for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
                const Vector3 a = corners[triangles[i]], b = corners[triangles[i + 1]], c = corners[triangles[i + 2]];
                const Vector3 normal = glm::normalize(glm::cross(b - a, c - a));
                const auto above =
                    std::ranges::count_if(corners, [&](const Vector3& p) { return glm::dot(p - a, normal) > 1e-3f; });
                const auto below =
                    std::ranges::count_if(corners, [&](const Vector3& p) { return glm::dot(p - a, normal) < -1e-3f; });
                if (above > 0 && below > 0) ++dents;
            }
            EXPECT_EQ(dents, 0) << "faces of the pin with its corners on both sides: a jagged outline";
            // Its holds filled at once, the squadron lands its load at home.
            const char* resource = LocalPlayer()->Faction == "Insurgency" ? "polymerite" : "ferralloy";
            const int64_t before = Held(resource);
            ASSERT_TRUE(AwaitLong([&] {
                if (CanSee(DialogueNext)) Ui().Tap(DialogueNext);
                return CurrentTask() == "tsk_ftue_offline_12_03_toBase" ||
                       CurrentTask() == "tsk_ftue_offline_12_06_shipyard";
            })) << "at "
                << CurrentTask().Str() << "; " << Log();
            EXPECT_GT(Held(resource), before) << "the mined " << resource << " is in the stores";
        } else if (task == "tsk_ftue_offline_04_02_baseCommand") {
            // Back on the sector map, a ring round the HUD's Base button shows the way home.
            ASSERT_TRUE(AwaitLong([] { return CanSee(GoToBase); })) << Log();
            EXPECT_TRUE(AwaitLong([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base");
            const Vector2 ring = UiDriver::PointOn("FTUE_BaseButtonHighlight_WithHeader/Highlight");
            const Vector2 base = UiDriver::PointOn("MainHudBottom/Modes/NavButton_Base");
            EXPECT_LT(glm::length(ring - base), 8.0f) << "the ring is round the Base button";
            // The Base button that the ring stands round takes the player on as well as the hint's own button.
            constexpr const char* BaseButton = "MainHudBottom/Modes/NavButton_Base";
            EXPECT_TRUE(UiDriver::Find<Engine::Button>(BaseButton)->IsInteractable()) << "the Base button it points at";
            constexpr const char* Ring = "FTUE_BaseButtonHighlight_WithHeader/Highlight";
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("sector map", GoToBase, false, {BaseButton, Ring}));
            Step(20);
            SaveScreenshot(Format("{0}_base_command", LocalPlayer()->Faction));
            // The hint stands over its ring, clear of the commanders' strip beside the modes and its All.
            const auto box = [](const char* path) {
                const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
                return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
            };
            EXPECT_FALSE(
                box("FTUE_BaseButtonHighlight_WithHeader/Hint").Overlaps(box("CommandersStrip/Strip/Top/ListToggle")))
                << "the hint lies over the commanders' All";
            // Home, the base loads behind the adviser's word on it, and the view moves on to the first slab once both
            // the load and the word are done: every frame is watched, whoever steps it.
            ComingHome home(*this);
            // The ringed Base button takes the player home as the hint's button does, and the page goes with either:
            // one side takes the one, the other side the other.
            if (LocalPlayer()->Faction == "Insurgency") {
                Ui().TapAt(base);
            } else {
                Tap(GoToBase);
            }
            ASSERT_TRUE(AwaitLong([&] { return home.Loading && IsIn("base", "DefaultBase"); }))
                << StateOf("base") << " at " << CurrentTask().Str()
                << ", showing a tutorial: " << Services().GetProvider<ITutorialService>()->IsShowingTutorial(String())
                << "; " << Log();
            EXPECT_FALSE(home.Moved) << "the view moved on before the base had loaded";
            EXPECT_TRUE(home.OpenAsItLoads) << "nothing on its way to be said as the base loaded";
            EXPECT_TRUE(AwaitLong([] { return !CanSee(GoToBase); })) << "the page stays over the base";
            ASSERT_TRUE(AwaitLong([&] { return home.Says(); })) << "the adviser says nothing of the base";
            // The script then waits on the word alone, and the view stays until the word is read.
            ASSERT_TRUE(AwaitLong([&] { return home.WaitsOnTheWordAlone(); }))
                << "the script waits on " << CurrentTask().Str() << " with the word up: " << home.Says();
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("adviser's line", DialogueNext, true));
            EXPECT_TRUE(home.Says()) << "the word went before it was read";
            EXPECT_FALSE(home.Dropped) << "the word went before it was read";
            EXPECT_FALSE(home.Moved) << "the view moved on before the word was read";
            Tap(DialogueNext);
            ASSERT_FALSE(home.Dropped) << "the word went before it was read";
            ASSERT_TRUE(AwaitLong([&] { return home.Moved; })) << "the view stays at " << CurrentTask().Str();
            // Read, the word lets the slab's step come at once, which moves the view: no wait of its own between.
            EXPECT_EQ(home.StepsAfterTheWord, std::vector<String>{"tsk_ftue_offline_06_01_selectChromiumSlab"});
        } else if (task == "tsk_ftue_offline_02_04_joinRally" || task == "tsk_ftue_offline_03_04_joinRally") {
            JoinTheRallyWithTheSquadron(task);
        } else if (task == "tsk_ftue_offline_03_13_displayVictory") {
            // The rally fought at the raiders' planet and won: a banner says so over the map, with the adviser's
            // word, and no raider is left there.
            ASSERT_TRUE(AwaitLong([] { return CanSee(VictoryNext); })) << Log();
            const auto text = [](const char* path) {
                return UiDriver::Find<Engine::CanvasText>(std::string("FTUE_VictoryThenDialogue_AvatarOnLeft/") + path)
                    ->Text();
            };
            const bool insurgent = LocalPlayer()->Faction == "Insurgency";
            EXPECT_TRUE(Await([&] {
                return text("Victory/Title") == "Victory" &&
                       text("Dialogue/Line").Contains(insurgent ? "Kethra" : "Drossmere");
            })) << text("Victory/Title").Str()
                << ": " << text("Dialogue/Line").Str();
            const auto ftue = Services().GetProvider<IFTUEService>().As<FTUEService>();
            const auto raided = ftue->Galaxy()
                                    ->GetSectorByTemplate(insurgent ? "sec_tarnhollow" : "sec_aurelon")
                                    ->GetSpaceNodeByTemplate(insurgent ? "pln_kethra" : "pln_drossmere");
            EXPECT_FALSE(raided->HasFleet(insurgent ? "Dominion" : "Insurgency")) << "the raiders are gone";
            Step(20);
            SaveScreenshot(Format("{0}_rally_victory", LocalPlayer()->Faction));
        } else if (task == "tsk_ftue_offline_15_05_joinRally") {
            // The strike's rally takes a new fleet: Join, then the commander's new fleet.
            ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Rallies") && ListedRallies() == 1; }))
                << StateOf("global") << Log();
            ASSERT_TRUE(AwaitLong([&] { return !RallyRowShips().IsNullOrEmpty(); })) << Ink(RallyShips).Text.Str();
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("strike's rallies", JoinRally));
            Tap(JoinRally);
            ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
            ASSERT_TRUE(AwaitWidget(NewFleetForRally)) << "the commander at home makes up a fleet; " << Log();
            // Here the walk keeps to the arrows and the back key: a tap among the rally's fleets takes the step on to
            // its own new fleet a moment later, which the walk cannot yet tell from a way out of the step.
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("strike rally's fleets", NewFleetForRally, false, {"UIRoot"}));
            Step(20);
            SaveScreenshot(Format("{0}_strike_rally_fleets", LocalPlayer()->Faction));
            Tap(NewFleetForRally);
            ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join New Fleet"); })) << StateOf("global") << Log();
        } else if (task == "tsk_ftue_offline_15_07_sendFleet") {
            // Over the new fleet, the adviser's page puts the five trained starfighters aboard; the player sends it,
            // and the rally counts its ships with the ally's while the fleets to send show it on its way.
            ASSERT_TRUE(AwaitLong([] { return CanSee(TutorialNext); })) << Log();
            Step(20);
            SaveScreenshot(Format("{0}_strike_rally_new_fleet", LocalPlayer()->Faction));
            EXPECT_EQ(ValueAt("Fleet.Size"), "0") << "empty before the page is read";
            EXPECT_THAT(ShownText("FTUE_Dialogue_AvatarOnLeft/Dialogue/Line").Str(),
                        testing::HasSubstr("Your five new " + m_starfighter));
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("new fleet", TutorialNext));
            Tap(TutorialNext);
            ASSERT_TRUE(Await([] { return ValueAt("Fleet.Size") == "5"; })) << ValueAt("Fleet.Size").Str();
            const char* fighter =
                LocalPlayer()->Faction == "Dominion" ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
            EXPECT_EQ(ValueAt(std::string("AssignedUnits[0].Unit.Name")), fighter) << "the starfighters are aboard";
            Step(20);
            SaveScreenshot(Format("{0}_strike_rally_fleet_aboard", LocalPlayer()->Faction));
            const auto rally = SharedRally();
            ASSERT_TRUE(rally);
            const int64_t before = rally->TryGetModel<PrimitiveModel>("Ships")->AsInt();
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("new fleet aboard", DeployToRally));
            Tap(DeployToRally);
            ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
            const auto& joined = Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->RallyList.front();
            ASSERT_TRUE(AwaitLong([&] { return joined->Fleets.size() == 2; })) << "the new fleet joined; " << Log();
            const int64_t brought = ShipsOf(*joined->Fleets.back());
            EXPECT_EQ(brought, 6) << "the flagship and the five starfighters";
            EXPECT_TRUE(AwaitLong([&] {
                return rally->TryGetModel<PrimitiveModel>("Ships")->AsInt() == before + brought;
            })) << "the rally counts "
                << rally->TryGetModel<PrimitiveModel>("Ships")->AsInt() << " ships";
            EXPECT_TRUE(Await([] { return !CanSee(NewFleetForRally); })) << "the commander leads the new fleet";
            Step(20);
            SaveScreenshot(Format("{0}_strike_rally_fleet_sent", LocalPlayer()->Faction));
        } else if (task == "tsk_ftue_offline_17_01_conflictHub") {
            ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Conflict Events Hub"); })) << StateOf("global") << Log();
            EXPECT_TRUE(Await([] { return ConflictCards() == 1; }))
                << "the local conflict has its card: " << ConflictCards();
            // The card counts down to the phase's end, which comes before the adviser says that it is over; the
            // defenders' time and the attackers' points both end it.
            const auto ftue = Services().GetProvider<IFTUEService>().As<FTUEService>();
            const auto velmora = ftue->Galaxy()->GetSectorByTemplate("sec_velmora");
            const auto hub =
                Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<ConflictEventsHubDataProvider>();
            ASSERT_TRUE(hub && hub->Cards()->Count() == 1);
            const auto ends = hub->Cards()->Item(0)->TryGetModel<ModelBase>("Conflict");
            const auto endsAt = ends ? ends->TryGetModel<LongModel>("NextStateChangeTime") : nullptr;
            ASSERT_TRUE(endsAt);
            EXPECT_LE(endsAt->Get() - ftue->CurrentTime(), 20'000) << "the card's time left";
            // The card's prize track is the conflict's own: the points the script gave the player's side, the
            // thresholds and the tiers of its prize track.
            const auto track = hub->Cards()->Item(0)->TryGetModel<ModelBase>("PrizeTrack");
            ASSERT_TRUE(track);
            const auto number = [&](const char* key) { return track->TryGetModel<PrimitiveModel>(key)->AsInt(); };
            EXPECT_GE(number("Contribution"), 80) << "the points the script set";
            EXPECT_LT(number("Contribution"), 100);
            EXPECT_EQ(number("NextPrizeTierThreshold"), 100);
            EXPECT_EQ(number("FinalPrizeTierThreshold"), 1000);
            const auto tiers = track->TryGetModel<ListModelCollection>("PrizeTiers");
            ASSERT_TRUE(tiers && tiers->Count() == 4);
            std::vector<int> amounts;
            for (int i = 0; i < tiers->Count(); ++i) {
                const auto tier = tiers->Item(i).As<ProxyModel>()->ReferencedModel();
                amounts.push_back(tier->TryGetModel<PrimitiveModel>("Amount")->AsInt());
            }
            EXPECT_EQ(amounts, (std::vector<int>{100, 300, 600, 1000}));
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("conflict hub", "GovernanceHubMenu"));
            Step(20);
            SaveScreenshot(Format("{0}_conflict_card", LocalPlayer()->Faction));
            EXPECT_FALSE(velmora->IsConflictFinished(*ftue)) << "the hub opens on a running conflict";
            // Once the card has counted down to nothing, the step moves on within a few frames: the hub does not sit
            // on a phase that has ended.
            int framesAtNothing = 0;
            EXPECT_TRUE(AwaitLong([&] {
                if (ftue->CurrentTime() >= endsAt->Get()) ++framesAtNothing;
                return CurrentTask() != task;
            })) << Log();
            EXPECT_LE(framesAtNothing, 10) << "frames of \"Phase ends in 00s\"";
            EXPECT_TRUE(velmora->IsConflictFinished(*ftue)) << "the step ends with the phase";
        } else if (task == "tsk_ftue_offline_16_01b_rushFleet") {
            // Asked to rush the fleet that joined the strike rally, the player finds it still on its way, the view
            // following it beside the adviser's page. The step waits for the page's Rush, which brings the fleet
            // there; the next ends with the target destroyed.
            constexpr const char* Rush = "FTUE_RushFleetDialogue_AvatarOnLeft/Dialogue/Buttons/RushButton";
            ASSERT_TRUE(AwaitLong([] { return CanSee(Rush); })) << "the adviser's page has a Rush; " << Log();
            const auto travelling = [&] {
                const auto player = LocalPlayer();
                return player && !player->GetTravellingFleets().empty();
            };
            // Where a fleet's card shows beside the page, its lines each say something: the player, who has no name
            // yet, leaves no empty line above the commander.
            for (const char* line : {"SelectedFleetHud/Panel/Name", "SelectedFleetHud/Panel/Commander"}) {
                const auto object = Engine::SceneObject::Find(line);
                if (!object || !object->ActiveInHierarchy()) continue;
                EXPECT_NE(object->GetComponent<Engine::CanvasText>()->Text(), "") << line;
            }
            // A second of reading: nothing done yet, so the page and its step stay, and the fleet flies on.
            Step(100);
            EXPECT_EQ(CurrentTask(), task) << "the step waits for the player's rush";
            EXPECT_TRUE(CanSee(Rush));
            EXPECT_TRUE(travelling()) << "the strike fleet is still on its way";
            SaveScreenshot(Format("{0}_strike_fleet_to_rush", LocalPlayer()->Faction));
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("strike fleet", Rush));
            Tap(Rush);
            EXPECT_TRUE(AwaitLong([&] { return !travelling(); })) << "rushed there";
            EXPECT_TRUE(AwaitLong([&] {
                const String now = CurrentTask();
                return now != task && now != "tsk_ftue_offline_16_01b_inventorySelect";
            })) << "the target destroyed; at "
                << CurrentTask().Str() << "; " << Log();
        } else if (task == "tsk_ftue_offline_12_06_5ships") {
            // The shipyard opened on the side's starfighter; the player reads the adviser, asks for five and orders
            // them at once: no page comes between the count and the Order to take that tap.
            ASSERT_TRUE(AwaitLong([] { return IsIn("base", "TrainUnitsMenu"); })) << StateOf("base") << Log();
            ASSERT_TRUE(AwaitLong([] { return CanSee(DialogueNext); })) << "the adviser's pages first; " << Log();
            while (CanSee(DialogueNext)) {
                Tap(DialogueNext);
                Step(30);
            }
            ASSERT_TRUE(AwaitWidget(TrainMore)) << Log();
            // The adviser asks for the ship by the name the shipyard shows it under, as the rally's lines do later.
            m_starfighter = ShownText("UnitTrainingMenu/Header/Body/Order/OrderBody/Heading/ShipName").Str();
            EXPECT_THAT(m_said, testing::Contains(testing::HasSubstr("ask it for five " + m_starfighter)));
            // The shipyard stays on the ship that the step counts: an order of another kind would leave the player
            // waiting on five ships never ordered.
            const auto units = Engine::SceneObject::Find("UnitTrainingMenu/Header/Body/Units");
            ASSERT_TRUE(units && !units->Children().empty());
            for (const auto& row : units->Children())
                EXPECT_FALSE(CanSee(row->Path().Str() + "/UnitButton")) << row->Name().Str() << " can be chosen";
            ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("shipyard", TrainMore));
            constexpr const char* Order = "UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton";
            EXPECT_TRUE(IsMarked(TrainMore));
            EXPECT_FALSE(IsMarked(Order)) << "a ring on the Order while it is dim";
            for (int taps = 0; taps < 8 && ValueAt("UnitTraining.BuildShips.NumToTrain.Current") != "5"; ++taps)
                Tap(TrainMore);
            EXPECT_EQ(ValueAt("UnitTraining.BuildShips.NumToTrain.Current"), "5");
            Step(2);
            EXPECT_FALSE(CanSee(DialogueNext)) << "a page over the shipyard's Order";
            // The Order lights up at the count; the crystals' button stays dim, since the first session's world
            // trains the five over time whichever is pressed.
            constexpr const char* Buttons = "UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/";
            const auto live = [](const std::string& button) {
                return UiDriver::Find(button)->GetComponent<Engine::Selectable>()->IsInteractable();
            };
            EXPECT_TRUE(live(std::string(Buttons) + "OrderButton"));
            EXPECT_FALSE(live(std::string(Buttons) + "InstantButton/btn_Premium_pfb")) << "a training at once offered";
            EXPECT_THAT(ValueAt("UnitTraining.BuildShips.NumTrainableReason").Str(),
                        testing::Not(testing::HasSubstr("Instant")));
            // The ring goes from the count to the Order, which the step now waits on.
            EXPECT_TRUE(Await([&] { return IsMarked(Order); })) << "the Order lit without a ring";
            Step(10);
            SaveScreenshot(Format("{0}_shipyard_five_to_order", LocalPlayer()->Faction));
            Tap(Order);
            EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; }))
                << "the five ordered at the first tap; " << Log();
        } else if (task == "tsk_ftue_offline_13_03_rushTraining") {
            // Ordered, then finished with a speed-up that the training queue finds in the inventory.
            const char* fighter =
                LocalPlayer()->Faction == "Dominion" ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
            const int64_t fighters = Held(fighter);
            if (ValueAt("UnitTraining.BuildQueue[0].IsTraining") != "True") {
                Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
            }
            ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();
            // The first session's world finishes a training with a speed-up alone: the queue offers no crystals'
            // rush, whose question would be answered by nothing.
            EXPECT_FALSE(CanSee("UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/RushButton"))
                << "a rush for crystals that the first session never takes";
            Tap("UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/SpeedUpButton");
            UseSpeedUp("speed_ups_training");
            // The five are done at the shipyard's next update, which ends the step.
            EXPECT_TRUE(AwaitLong([&] { return CurrentTask() != task; })) << Log();
            EXPECT_EQ(Held(fighter), fighters + 5);
        }
    }
    /// Reads each dialogue to its end until the first session hands over, and records the tasks it went through.
    /// `atTask` runs once for each new task, after its screen is checked; `beforeTask` as the step comes, before that.
    /// Stops early once the task `until` has begun.
    /// What each frame shows from the tap that takes the player home to the view's move to the first slab: whether the
    /// base loads, whether the adviser's word on it is up meanwhile and stays up, whether the view has set out for the
    /// slab, and the steps of the script from the word's read on. It watches from its making to its end.
    struct ComingHome {
        explicit ComingHome(FirstSession& test) : m_test(test), m_before(test.m_eachFrame) {
            const auto definitions = Services().GetProvider<IDefinitionDatabase>();
            // The word comes with the step home, or with the base's next.
            for (const char* step : {"tsk_ftue_offline_04_05_gotoBase", "tsk_ftue_offline_06_00_baseLoads"}) {
                const auto task = definitions->FindData<TaskDefinitionData>(String(step));
                if (!task || !task->Dialogue || !m_read.IsNullOrEmpty()) continue;
                m_word = test.PromptOf(String(step));
                m_read = task->Dialogue->HistoryEvent;
            }
            const auto slab =
                definitions->FindData<TaskDefinitionData>(String("tsk_ftue_offline_06_01_selectChromiumSlab"));
            // Where the slab's step sends the view.
            const bool dominion = test.LocalPlayer()->Faction == "Dominion";
            for (const auto& trigger : slab->FtueTriggers) {
                if (!trigger || trigger->Type != "gotoBasePosition") continue;
                m_slab = {ParseFloat(trigger->Parameters.GetOrDefault(dominion ? "dominionX" : "insurgentX").View()),
                          ParseFloat(trigger->Parameters.GetOrDefault(dominion ? "dominionY" : "insurgentY").View())};
            }
            test.m_eachFrame = [this] {
                if (m_before) m_before();
                Watch();
            };
        }
        ~ComingHome() { m_test.m_eachFrame = m_before; }
        ComingHome(const ComingHome&) = delete;
        ComingHome& operator=(const ComingHome&) = delete;

        /// The adviser's word on the base is up.
        bool Says() const { return !m_word.IsNullOrEmpty() && ShownText("DialogueMenu/Box/Line") == m_word; }
        /// The step in progress ends with the word's read and with nothing else.
        bool WaitsOnTheWordAlone() const {
            const auto definitions = Services().GetProvider<IDefinitionDatabase>();
            const auto task = definitions->FindData<TaskDefinitionData>(m_test.CurrentTask());
            if (!task) return false;
            const auto job = definitions->FindData<JobObjectiveDefinitionData>(
                m_test.LocalPlayer()->Faction == "Dominion" ? task->DominionJob : task->InsurgencyJob);
            return job && job->ObjectiveType == JobObjectiveDefinitionData::ObjectiveTypeEnum::ViewDialogue &&
                   job->ViewDialogueObjective && job->ViewDialogueObjective->PlayerHistoryEvent == m_read;
        }

        /// The base has been loading.
        bool Loading = false;
        /// The adviser's box was open as the base's load ended.
        bool OpenAsItLoads = false;
        /// The box closed once the base had loaded, before its word was read.
        bool Dropped = false;
        /// The view has set out for the slab.
        bool Moved = false;
        std::vector<String> StepsAfterTheWord;

    private:
        void Watch() {
            const auto player = m_test.LocalPlayer();
            const bool read = player && player->HasEventHistory(PlayerHistoryEvent::Tutorial, m_read);
            if (IsIn("base", "BaseLoading")) {
                Loading = true;
                // As the load ends: the base's own entry closes what is open before it asks for the word again.
                OpenAsItLoads = IsIn("global", "Dialogue");
            } else if (Loading && !read && !IsIn("global", "Dialogue")) {
                Dropped = true;
            }
            // A step of the script that comes with the read, up to the one that moves the view.
            if (read && !Moved) {
                const String task = m_test.CurrentTask();
                if (StepsAfterTheWord.empty() || StepsAfterTheWord.back() != task) StepsAfterTheWord.push_back(task);
            }
            const auto game = IGameCamera::Active();
            const auto touch = game ? game->GetTouchCamera() : nullptr;
            const auto move = touch ? touch->CurrentCameraMode().As<AnimateToCameraMode>() : nullptr;
            if (move && m_slab && std::abs(move->DestinationPosition.x - m_slab->x) < 0.5f &&
                std::abs(move->DestinationPosition.z - m_slab->y) < 0.5f)
                Moved = true;
        }

        FirstSession& m_test;
        std::function<void()> m_before;
        String m_word;
        String m_read;
        std::optional<Vector2> m_slab;
    };
    void PlayScript(std::vector<String>& tasks, const std::function<void(const String&)>& atTask = nullptr,
                    std::string_view until = {}, const std::function<void(const String&)>& beforeTask = nullptr) {
        // The task at hand is recorded at every frame, whoever steps it: a dialogue's last tap may carry the script
        // through several steps, up to the hand-over, in frames of its own, and a step that waits is cut short when
        // the heartbeat sets the server's time forward, as it does by seconds once a loaded machine has run fewer
        // frames than the dev server's real time allowed.
        const auto record = [&] {
            const String task = CurrentTask();
            if (!task.IsNullOrEmpty() && (tasks.empty() || tasks.back() != task)) tasks.push_back(task);
            const auto line = Engine::SceneObject::Find("DialogueMenu/Box/Line");
            const std::string words =
                line && line->ActiveInHierarchy() ? line->GetComponent<Engine::CanvasText>()->Text().Str() : "";
            if (!words.empty() && (m_said.empty() || m_said.back() != words)) m_said.push_back(words);
        };
        struct Recording {
            std::function<void()>& EachFrame;
            ~Recording() { EachFrame = nullptr; }
        } recording{m_eachFrame};
        m_eachFrame = record;
        // The task at hand when the last wait ended, which its tap, its screen's check and `atTask` go with.
        String atHand;
        while (!IsIn("base", "FTUE Avatar Select")) {
            if (!until.empty() && std::ranges::any_of(tasks, [&](const String& task) { return task == until; })) return;
            if (!atHand.IsNullOrEmpty()) {
                if (beforeTask) beforeTask(atHand);
                if (HasFatalFailure()) return;
                // A step's screen is checked as soon as the step comes, before anything else steps the game: the
                // script may put the screen away again within a few frames.
                if (std::exchange(m_checkedStep, atHand) != atHand) CheckScreenOfStep(atHand);
                if (HasFatalFailure()) return;
                if (atTask) atTask(atHand);
                if (HasFatalFailure()) return;
            }
            const bool moved = AwaitLong([&] {
                const String task = CurrentTask();
                return CanSee(DialogueNext) || CanSee(VictoryNext) || IsIn("base", "FTUE Avatar Select") ||
                       (IsScreenStep(task) && task != m_checkedStep) || (!until.empty() && task == until);
            });
            ASSERT_TRUE(moved) << "stuck at " << CurrentTask().Str() << "; " << Log();
            if (const String task = CurrentTask(); !task.IsNullOrEmpty()) atHand = task;
            // A step whose screen is still to be checked comes first: its own page may already show.
            if (IsScreenStep(atHand) && atHand != m_checkedStep) continue;
            if (CanSee(DialogueNext)) {
                ExpectThePriorityTargetOffersNoStrike("before the walk at " + atHand.Str());
                ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("adviser's line", DialogueNext, true));
                ExpectThePriorityTargetOffersNoStrike("after the walk at " + atHand.Str());
                Tap(DialogueNext);
            }
            if (CanSee(VictoryNext)) {
                ASSERT_NO_FATAL_FAILURE(BackOnTheScreen("victory", VictoryNext, true));
                Tap(VictoryNext);
            }
        }
    }

    /// From a cold start of the Dominion's first session, the script's triggers that make the ally and call the
    /// strike's rally, and open the list of rallies, without playing up to them, once the greeting is put away; then
    /// the rally's join and a new fleet for it.
    void OpenTheRallysNewFleet() {
        ASSERT_NO_FATAL_FAILURE(OpenTheRallyList());
        Tap(JoinRally);
        ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
        Tap(NewFleetForRally);
        ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join New Fleet"); })) << StateOf("global") << Log();
    }
    /// A Dominion newcomer's first session, in its base once the greeting is put away, without playing on.
    void EnterTheBase(Engine::DisplayMode display = Engine::DisplayMode::None) {
        Start(display);
        FirstRun();
        PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
        ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
        ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Dialogue"); })) << StateOf("global") << Log();
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    }
    void OpenTheRallyList() {
        FirstRun();
        PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
        ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
        auto& services = Services();
        ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Dialogue"); })) << StateOf("global") << Log();
        services.GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
        const auto ftue = services.GetProvider<IFTUEService>().As<FTUEService>();
        const auto definitions = services.GetProvider<IDefinitionDatabase>();
        const std::pair<const char*, const char*> steps[] = {{"tsk_ftue_offline_02_01_allyRally", "createRallyOwner"},
                                                             {"tsk_ftue_offline_15_01_strikeRally", "createRally"},
                                                             {"tsk_ftue_offline_15_05_joinRally", "navigate"}};
        for (const auto& [task, trigger] : steps) {
            const auto definition = definitions->FindData<TaskDefinitionData>(task);
            ASSERT_TRUE(definition) << task;
            std::vector<Ref<TaskFtueTriggerData>> triggers;
            for (const auto& each : definition->FtueTriggers) {
                if (each && each->Type == trigger) triggers.push_back(each);
            }
            ASSERT_FALSE(triggers.empty()) << task << " " << trigger;
            FTUETriggerHelpers::ResolveTriggers(services, *ftue, triggers);
        }
        ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Rallies") && ListedRallies() == 1; }))
            << StateOf("global") << Log();
    }

    Ref<ProxyModel> m_rally;
    String m_checkedStep;
    /// Each screen at which the player is awaited is tried with its back arrow and the back key.
    bool m_backOnEachScreen = false;
    int m_backChecked = 0;
    /// The back arrows met, by screen.
    std::vector<std::string> m_backArrows;
    /// Every other control tapped, by screen, and those that left a step with no way back to it or took it on.
    std::vector<std::string> m_controlsTried;
    std::vector<std::string> m_strandedBy;
    /// The controls that a step waited on with nothing to show the player that it did.
    std::vector<std::string> m_unmarked;
    /// The adviser's lines in the order shown, once each, as the script recorder saw them.
    std::vector<std::string> m_said;
    /// The side's starfighter, by the name the shipyard shows it under.
    std::string m_starfighter;
    /// A new player of the side whose button is given plays the script up to the task named; the client stops there
    /// and starts again, into the first session's world as it was saved.
    void PlayUpToAndStartAgain(const char* factionButton, const char* upTo) {
        Start();
        FirstRun();
        PlayIntro(factionButton);
        ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
        std::vector<String> tasks;
        PlayScript(tasks, nullptr, upTo);
        ASSERT_THAT(tasks, testing::Contains(String(upTo))) << Join(", ", tasks).Str();
        Close();
        Start();
        ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && LocalPlayer() != nullptr; })) << Log();
    }
};

/// A side that a newcomer picks, and the name the player takes at the hand-over.
struct ColdStart {
    const char* Button;
    const char* Faction;
    const char* Name;
};
void PrintTo(const ColdStart& side, std::ostream* out) {
    *out << side.Faction;
}

// The film before the choice of side shows each subtitle over its frames and nothing between them; two quick taps on
// it end it, its canvas goes, and the first session moves on to the choice of side once.
TEST_F(FirstSession, TheIntroFilmShowsItsSubtitlesOverTheirFramesAndTwoTapsSkipIt) {
    Start();
    FirstRun();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "Pre Select Video"); })) << Log();
    constexpr const char* Canvas = "FTUE_VideoCanvas(Clone)";
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find(Canvas) != nullptr; })) << Log();
    const auto video = UiDriver::Find<Engine::VideoPlayer>("FTUE_VideoCanvas(Clone)/Picture");
    const auto line = UiDriver::Find<Engine::CanvasText>("FTUE_VideoCanvas(Clone)/Picture/Subtitles/Line");
    const auto subtitles = Engine::SceneObject::Find("FTUE_VideoCanvas(Clone)/Picture/Subtitles");
    ASSERT_TRUE(video && line && subtitles);
    // The first line stands from frame 12 to 84, the second from 96.
    ASSERT_TRUE(Await([&] { return video->Frame() > 12 && video->Frame() < 84; })) << video->Frame();
    EXPECT_TRUE(subtitles->ActiveSelf());
    EXPECT_EQ(line->Text(), "The frontier is coming apart.");
    ASSERT_TRUE(AwaitLong([&] { return video->Frame() > 85 && video->Frame() < 95; })) << video->Frame();
    EXPECT_FALSE(subtitles->ActiveSelf()) << "between the lines";

    // Two taps a tenth of a second apart.
    const Vector2 middle(Engine::Screen::Width() / 2.0F, Engine::Screen::Height() / 2.0F);
    Ui().TapAt(middle);
    Step(8);
    Ui().TapAt(middle);
    ASSERT_TRUE(Await([&] { return !Engine::SceneObject::Find(Canvas); })) << "skipped; " << Log();
    EXPECT_LT(video->Frame(), 180) << "before its end";
    ASSERT_TRUE(AwaitLong([] { return CanSee(IntroNext); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The whole first session of one side, from a cold start: each side is a case of its own, so that the two play side
/// by side.
class FirstSessionColdStart : public FirstSession, public testing::WithParamInterface<ColdStart> {};

TEST_P(FirstSessionColdStart, PlaysFromAColdStartToTheLiveBase) {
    const ColdStart& each = GetParam();
    // Drawing every step is slow: only when someone asks for the screenshots.
    Start(std::getenv("BRASK_TEST_SCREENSHOTS") ? Engine::DisplayMode::Offscreen : Engine::DisplayMode::None);
    FirstRun();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "Pre Select Video"); })) << Log();
    Step(120);
    SaveScreenshot(Format("{0}_00_video", each.Faction));
    // No side is chosen yet, so the intro shows neither side's world.
    const auto video = UiDriver::Find<Engine::VideoPlayer>("FTUE_VideoCanvas(Clone)/Picture");
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->Url.EndsWith("ftue_intro.mp4")) << video->Url;
    PlayIntro(each.Button);
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    // The HUD of the first session leaves out the player's box, which has no name to show before the hand-over.
    const auto shows = [](const char* path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    constexpr const char* PlayerBox = "Hud/TopBar/btn_PlayerActions";
    ASSERT_TRUE(AwaitLong([&] { return shows("Hud/TopBar/CurrencyBar"); })) << Log();
    EXPECT_FALSE(shows(PlayerBox)) << "an empty player box";
    // Nor a power, which only the game server reckons, nor a chat, which has no server to reach yet.
    constexpr const char* Power = "Hud/TopBar/Power";
    constexpr const char* Chat = "ChatMenu/ChatAnchor";
    EXPECT_FALSE(shows(Power)) << "a power of 0 whatever the player owns";
    EXPECT_FALSE(shows(Chat)) << "a chat that is never connected";
    // Each free queue says which work it takes: the alliance's operations slot does not read as the player's own.
    std::vector<String> idle;
    EXPECT_TRUE(Await([&] {
        idle.clear();
        const auto rows = Engine::SceneObject::Find("GeneralTimersHud/Room/Timers/List/Items");
        for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            const auto label = row->ActiveInHierarchy() ? row->FindChild("Idle") : nullptr;
            if (label && label->ActiveInHierarchy()) idle.push_back(label->GetComponent<Engine::CanvasText>()->Text());
        }
        return std::ranges::find(idle, String("Alliance operations free")) != idle.end();
    })) << "the alliance's operations slot: "
        << Join(", ", idle).Str();
    std::ranges::sort(idle);
    EXPECT_EQ(std::ranges::adjacent_find(idle), idle.end()) << "two queues alike: " << Join(", ", idle).Str();
    m_server.ForgetReceived();
    std::vector<String> tasks;
    // Each step is drawn, for whoever looks at the screenshots.
    PlayScript(tasks, [&](const String& task) {
        static String last;
        if (task == last) return;
        last = task;
        Step(30);
        SaveScreenshot(Format("{0}_{1}", each.Faction, task));
    });
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_13_02b_rushShips")));
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_16_01b_rushFleet")));
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_02_01_allyRally")));
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_03_01_rallyMoved")));
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_15_01_strikeRally")));
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_17_00_conflict")));
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_17_01_conflictHub")));
    ASSERT_FALSE(m_starfighter.empty());
    EXPECT_THAT(m_said, testing::Contains(testing::HasSubstr("a new fleet of your five " + m_starfighter)));
    // Each task at which the test helper acts comes in play as well.
    for (const String& step : Automation::FTUETestHelper::StepTaskNames()) EXPECT_THAT(tasks, testing::Contains(step));
    EXPECT_EQ(tasks.back(), "tsk_ftue_offline_21_00_end") << Join(", ", tasks).Str();
    EXPECT_FALSE(InFirstSession()) << "the hand-over ends the first session";
    // The local world answered everything: the server heard only the session's heartbeat, and the name screen of
    // the hand-over asking for suggestions.
    std::vector<std::string> asked;
    for (const auto& path : m_server.RequestPaths()) {
        if (!path.starts_with("/ping/") && !path.starts_with("/player/suggestedNames/")) asked.push_back(path);
    }
    EXPECT_EQ(asked, std::vector<std::string>()) << "no game endpoint before the hand-over";
    EXPECT_TRUE(m_server.Frames().empty()) << "no push channel before the hand-over";

    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    Type(NameField, each.Name);
    EXPECT_EQ(UiDriver::Find<Engine::InputField>(NameField)->Text(), each.Name) << "the name as typed";
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "DefaultBase"); })) << Log();
    Step(60);
    SaveScreenshot(Format("{0}_99_live", each.Faction));
    const auto player = Services().GetProvider<ILocalPlayerService>();
    EXPECT_TRUE(AwaitLong([&] { return player->PlayerName() == each.Name; })) << player->PlayerName() << "; " << Log();
    EXPECT_EQ(player->PlayerFaction(), each.Faction);
    EXPECT_TRUE(HudElementControl::IsPostFTUE()) << "taps reach the world of the live game";
    EXPECT_TRUE(AwaitLong([&] { return shows(PlayerBox); })) << "the live game's player box";
    EXPECT_TRUE(shows(Power) && shows(Chat)) << "the live game's power and chat";
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(PlayerBox) + "/Label")->Text(), each.Name);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(
    EachFaction, FirstSessionColdStart,
    testing::Values(ColdStart{"FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion", "Dominion", "Halvard"},
                    ColdStart{"FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth", "Insurgency", "Brisk"}),
    [](const testing::TestParamInfo<ColdStart>& info) { return std::string(info.param.Faction); });

/// A side played on a phone's screen of that width, 720 pixels high.
struct SideOnScreen {
    ColdStart Side;
    int Width;
};
void PrintTo(const SideOnScreen& each, std::ostream* out) {
    *out << each.Side.Faction << " at " << each.Width;
}
/// The Dominion on a narrow screen, the Insurgency on a wide one.
const SideOnScreen SidesOnScreens[] = {
    {{"FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion", "Dominion", "Halvard"}, 1280},
    {{"FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth", "Insurgency", "Brisk"}, 1680}};
std::string SideOnScreenName(const testing::TestParamInfo<SideOnScreen>& info) {
    return std::string(info.param.Side.Faction) + "_" + std::to_string(info.param.Width) + "x720";
}
class FirstSessionOfASide : public FirstSession, public testing::WithParamInterface<SideOnScreen> {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = GetParam().Width;
        options.Runtime.Height = 720;
    }
};
class FirstSessionBack : public FirstSessionOfASide {};

// The first session keeps the player to its steps, and nothing on its screens leads away from one: wherever it waits
// for the player, a back arrow of the screen and the back key leave the step's screen and its prompt in view. The back
// key only asks whether to leave the game.
TEST_P(FirstSessionBack, NoScreenOfTheFirstSessionLeadsAwayFromItsStep) {
    const SideOnScreen& each = GetParam();
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro(each.Side.Button);
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    m_backOnEachScreen = true;
    std::vector<String> tasks;
    PlayScript(tasks);
    if (HasFatalFailure()) return;
    EXPECT_EQ(tasks.back(), "tsk_ftue_offline_21_00_end") << Join(", ", tasks).Str();
    EXPECT_GE(m_backChecked, 30) << "the screens tried";
    EXPECT_THAT(m_backArrows, testing::IsEmpty()) << "arrows on the first session's screens";
    EXPECT_THAT(m_strandedBy, testing::IsEmpty()) << "of the controls tapped: " << m_controlsTried.size();
    EXPECT_THAT(m_unmarked, testing::IsEmpty()) << "controls waited on without a marker";

    // The live game's screens have their ways back again.
    m_backOnEachScreen = false;
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    Type(NameField, each.Side.Name);
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] {
        return IsIn("base", "DefaultBase") && !Services().TryGetServiceProvider<IFTUEService>();
    })) << Log();
    ReadGuidance();
    for (const auto& [transition, arrow] : {std::pair{"open_rallies", "RallyMenu/TopBar/BackButton"},
                                            std::pair{"open_inventory", "InventoryMenu/Header/CloseButton"}}) {
        SCOPED_TRACE(transition);
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
        ASSERT_TRUE(AwaitTappable(arrow)) << StateOf("global") << Log();
        Step(20);
        SaveScreenshot(Format("{0}_live_{1}", each.Side.Faction, transition));
        Tap(arrow);
        EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(EachFaction, FirstSessionBack, testing::ValuesIn(SidesOnScreens), SideOnScreenName);

class FirstSessionResumed : public FirstSessionOfASide {};

// The client is killed while the first battle's Victory shows over the planet's view. The step saved as it began, so
// the game comes back at it, and opens on the sector map where the battle was fought, not in the base: the page that
// the player sees there is the step's own Victory, and reading it plays on to the ally's rally.
TEST_P(FirstSessionResumed, AClientKilledAtTheFirstVictoryComesBackToItOverTheSectorNotTheBase) {
    const SideOnScreen& each = GetParam();
    constexpr const char* Won = "tsk_ftue_offline_01_08_winBattle";
    constexpr const char* Title = "FTUE_VictoryThenDialogue_AvatarOnLeft/Victory/Title";
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro(each.Side.Button);
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    std::vector<String> tasks;
    PlayScript(tasks, nullptr, "tsk_ftue_offline_01_07_attack");
    ASSERT_TRUE(AwaitLong([&] { return CurrentTask() == Won && CanSee(VictoryNext); })) << CurrentTask().Str() << Log();
    const String prompt = PromptOf(Won);
    EXPECT_TRUE(Await([&] { return Reads(prompt); })) << prompt.Str();
    Close();

    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && LocalPlayer() != nullptr; })) << Log();
    EXPECT_EQ(CurrentTask(), Won) << "the session resumes at the task that saved";
    ASSERT_TRUE(AwaitLong([&] { return AwaitTappable(VictoryNext) && Reads(prompt); })) << Log();
    Step(30);
    SaveScreenshot(Format("{0}_victory_resumed", each.Side.Faction));
    EXPECT_EQ(StateOf("base"), "DefaultSectorMap") << "the Victory stands over the sector of the battle";
    EXPECT_EQ(ShownText(Title), Services().GetProvider<ILocalizationService>()->Translate("txt_ftue_victory_title"));
    Tap(VictoryNext);
    tasks = {CurrentTask()};
    PlayScript(tasks, nullptr, "tsk_ftue_offline_02_04_joinRally");
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_02_04_joinRally"))) << Join(", ", tasks).Str();
    EXPECT_TRUE(AwaitLong([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(EachFaction, FirstSessionResumed, testing::ValuesIn(SidesOnScreens), SideOnScreenName);

// Each slab task of the script points the adviser's ring at the one open slab that takes its kind alone, and its build
// task opens that slab's own construction card, whatever order the base's slabs arrived in and however long the
// camera took to get there: no open slab of several kinds competes.
TEST_F(FirstSession, EachSlabOfTheScriptOpensItsOwnConstructionCard) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase());
    auto& services = Services();
    const auto ftue = services.GetProvider<IFTUEService>().As<FTUEService>();
    const auto definitions = services.GetProvider<IDefinitionDatabase>();
    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    for (const Slab& slab : Slabs) {
        SCOPED_TRACE(slab.Task);
        ASSERT_TRUE(AwaitLong([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        const auto select = definitions->FindData<TaskDefinitionData>(slab.Task);
        ASSERT_TRUE(select && !select->Children.empty());
        const auto build = definitions->FindData<TaskDefinitionData>(select->Children.front());
        ASSERT_TRUE(build);
        FTUETriggerHelpers::ResolveTriggers(services, *ftue, select->FtueTriggers);
        Step(200);
        EXPECT_EQ(ftue->TutorialTargetSlotId(), std::optional<int32_t>(slab.SlotId)) << "the ring's slab";
        FTUETriggerHelpers::ResolveTriggers(services, *ftue, build->FtueTriggers);
        ASSERT_TRUE(AwaitLong([] { return IsIn("base", "UpgradeBuilding"); })) << StateOf("base") << Log();
        const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
        const auto slot = selected ? selected->Current<BuildingSlotDefinitionData>() : nullptr;
        ASSERT_TRUE(slot && slot->SlotData) << "a slab's card";
        EXPECT_EQ(slot->SlotData->Id, slab.SlotId);
        EXPECT_FALSE(base->DoesSlotSupportMultipleBuildingTypes(slot->SlotData->Id));
        services.GetProvider<INavigationService>()->HandleNavigationRequest(String("back"));
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The first session declines upgrades without an answer, so a building's card offers none: its headquarters' card
// shows the building with no Upgrade to tap and wait on for good.
TEST_F(FirstSession, ABuildingsCardOffersNoUpgradeInTheFirstSession) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase());
    ASSERT_TRUE(Services()
                    .GetProvider<INavigationService>()
                    ->GetActiveNavigationState<PlayerBaseNavState>()
                    ->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << StateOf("base") << Log();
    Tap("ViewButton/btn_Neutral_pfb");
    ASSERT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return ValueAt("BuildingUpgrade.Level") == "1"; }))
        << ValueAt("BuildingUpgrade.Level").Str();
    Step(10);
    EXPECT_EQ(ValueAt("BuildingUpgrade.Upgrade"), "False");
    EXPECT_FALSE(CanSee("Build/VisibilityContainer/btn_Primary_pfb")) << "an Upgrade that nothing answers";
    EXPECT_FALSE(CanSee("Instant/VisibilityContainer/btn_Boost_pfb"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The script's inventory steps act on the store while it is open, and on nothing else: the first picks the list's
// first entry when it is one that the opener asked for, the second spends one of the picked item at once, without the
// question of how many, as the training queue's speed-up asks.
TEST_F(FirstSession, TheScriptsInventoryStepsPickTheStoresFirstSpeedUpAndSpendOneOfIt) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase());
    auto& services = Services();
    const auto ftue = services.GetProvider<IFTUEService>().As<FTUEService>();
    const auto resolve = [&](const char* type, Map<String, String> parameters = {}) {
        auto trigger = Make<TaskFtueTriggerData>();
        trigger->Type = type;
        trigger->Parameters = std::move(parameters);
        FTUETriggerHelpers::ResolveTriggers(services, *ftue, {trigger});
    };
    const auto store = [] {
        return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<InventoryStoreDataProvider>();
    };
    const int64_t speedUps = Held("con_rush_1h");
    ASSERT_EQ(speedUps, 2);
    ASSERT_NO_THROW(resolve("selectInventoryItem"));
    ASSERT_NO_THROW(resolve("useInventoryItem"));
    Step(30);
    EXPECT_EQ(Held("con_rush_1h"), speedUps) << "no store open";

    // Opened from its menu, the store highlights nothing, so its first entry is not picked.
    services.GetProvider<INavigationService>()->HandleNavigationRequest(String("open_inventory"));
    ASSERT_TRUE(Await([&] { return IsIn("global", "Inventory Store") && store() && store()->ItemList()->Count() > 0; }))
        << StateOf("global") << Log();
    resolve("selectInventoryItem");
    EXPECT_FALSE(store()->SelectedItem()) << "the first entry was not asked for";
    services.GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global");

    // Five fighters in training, and their queue opens the store on the speed-ups that finish them.
    constexpr const char* Fighter = "ship_dominion_starfighter";
    const int64_t fighters = Held(Fighter);
    resolve("enterShipyard", {{"dominionUnit", Fighter}});
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "TrainUnitsMenu"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget(TrainMore)) << Log();
    for (int taps = 0; taps < 8 && ValueAt("UnitTraining.BuildShips.NumToTrain.Current") != "5"; ++taps) Tap(TrainMore);
    Tap("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();
    Tap("UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/SpeedUpButton");
    ASSERT_TRUE(Await([&] { return IsIn("global", "Inventory Store") && store() && store()->ItemList()->Count() > 0; }))
        << StateOf("global") << Log();

    resolve("useInventoryItem");
    Step(30);
    EXPECT_EQ(Held("con_rush_1h"), speedUps) << "nothing picked yet";
    resolve("selectInventoryItem");
    const auto picked = store()->SelectedItem();
    ASSERT_TRUE(picked) << "the first speed-up";
    EXPECT_EQ(picked, store()->ItemList()->Item(0));
    EXPECT_EQ(picked->Name(), "con_rush_1h");
    resolve("useInventoryItem");
    ASSERT_TRUE(Await([&] { return Held("con_rush_1h") == speedUps - 1; })) << Log();
    EXPECT_TRUE(AwaitLong([&] { return Held(Fighter) == fighters + 5; })) << "the training finished";
    EXPECT_FALSE(IsIn("global", "Use Multiple Items Menu")) << "two held, and no question of how many";
    EXPECT_EQ(Held("con_rush_1h"), speedUps - 1) << "one spent";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The adviser's round portrait over the base keeps its proportions in its frame, which is taller than wide, as it does
// on the intro's and the victory's pages: stretched to the frame, the face came out long.
TEST_F(FirstSession, TheAdvisersPortraitOverTheBaseKeepsItsProportions) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    Ref<Engine::CanvasImage> portrait;
    ASSERT_TRUE(AwaitLong([&] {
        portrait =
            IsIn("global", "Dialogue") ? UiDriver::Find<Engine::CanvasImage>("DialogueMenu/LeftAvatar") : nullptr;
        return portrait && portrait->GetSceneObject()->ActiveInHierarchy() && portrait->ShownSprite();
    })) << "the adviser's face; "
        << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("adviser_over_the_base");
    const Engine::Rect area = portrait->ShownSprite()->Area();
    const Engine::Rect drawn = Engine::BoundsOf(portrait->BuiltMesh().Quads);
    ASSERT_GT(area.Height, 0.0f);
    ASSERT_GT(drawn.Height, 0.0f) << "a portrait drawn";
    EXPECT_NEAR(drawn.Width / drawn.Height, area.Width / area.Height, 0.01f)
        << "drawn " << drawn.Width << "x" << drawn.Height << " from " << area.Width << "x" << area.Height;
}

// The hand-over asks for a portrait of the side the first session played, and keeps each pick on the first session's
// account at once; the name screen then makes the live profile with it.
TEST_F(FirstSession, TheHandOverKeepsThePortraitPickedOnTheFirstSessionsAccount) {
    Start();
    FirstRun();
    // The adviser's face stands for the side on its choice; it is nobody's portrait to pick.
    String adviser;
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion", &adviser);
    EXPECT_NE(adviser, "(none)");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    // The script's end, without playing it through.
    Services().GetProvider<IFTUEService>().As<FTUEService>()->EndFTUE();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "FTUE Avatar Select"); })) << StateOf("base") << Log();
    const auto account = [] { return Services().GetProvider<IAuthService>()->GetCurrentFTUEAccount(); };

    // The tiles share a name: the second is named apart, to be tapped.
    Ref<Engine::SceneObject> second;
    ASSERT_TRUE(Await([&] {
        const auto avatars = Engine::SceneObject::Find("PlayerAvatarSelectMenu/Card/Avatars");
        int shown = 0;
        for (const auto& tile : avatars ? avatars->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (tile->ActiveInHierarchy() && ++shown == 2) second = tile;
        }
        return second != nullptr;
    })) << "the side's portraits";
    std::vector<String> portraits;
    ASSERT_TRUE(Await([&] {
        portraits.clear();
        for (const auto& tile : Engine::SceneObject::Find("PlayerAvatarSelectMenu/Card/Avatars")->Children()) {
            if (tile->ActiveInHierarchy()) portraits.push_back(ShownImage(tile->FindChild("Portrait")));
        }
        return std::ranges::find(portraits, String("(none)")) == portraits.end();
    })) << "each tile's portrait";
    EXPECT_TRUE(std::ranges::find(portraits, adviser) == portraits.end()) << "the adviser's face, " << adviser.Str();
    ASSERT_TRUE(account());
    EXPECT_EQ(account()->Avatar, "avatar_dominion_1") << "the side's first portrait to begin with";
    second->SetName("SecondTile");
    Tap("PlayerAvatarSelectMenu/Card/Avatars/SecondTile");
    EXPECT_TRUE(Await([&] { return account()->Avatar == "avatar_dominion_2"; })) << account()->Avatar.Str();

    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    Type(NameField, "Halvard");
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] {
        return IsIn("base", "DefaultBase") && !Services().TryGetServiceProvider<IFTUEService>();
    })) << Log();
    const std::string avatar = [&] {
        std::string found;
        m_server.Invoke([&] {
            const auto id = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
            if (const auto player = m_server.Game().Accounts().Find(id)) found = player->Avatar;
        });
        return found;
    }();
    EXPECT_EQ(avatar, "avatar_dominion_2") << "the live profile has the portrait";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The first session plays in the same sector scenes as the live game, and the camera keeps the pose it leaves in one.
// The live game's home sector still opens on the player's base, as a first visit does, not where the first session
// last looked.
/// The first session and the hand-over on a phone's screen of that width, 720 pixels high.
class FirstSessionOnScreen : public FirstSession, public testing::WithParamInterface<int> {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = GetParam();
        options.Runtime.Height = 720;
    }
};

// The first session's choice of a side says what each side stands for, whole in its column, above its button.
TEST_P(FirstSessionOnScreen, TheFactionChoiceSaysWhatEachSideStandsFor) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    ASSERT_TRUE(AwaitLong([] { return CanSee(IntroNext); })) << Log();
    while (CanSee(IntroNext)) {
        Tap(IntroNext);
        Step(30);
    }
    ASSERT_TRUE(AwaitTappable("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion")) << Log();
    Step(20);
    SaveScreenshot(fmt::format("faction_choice_{}", GetParam()));
    const auto box = [](const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    for (const auto& [side, opening, button] :
         {std::tuple{"Dominion", "Order held the inner worlds", "SelectDominion"},
          std::tuple{"Insurgency", "The rim worlds paid", "SelectCommonwealth"}}) {
        SCOPED_TRACE(side);
        const std::string column = std::string("FTUE_IntroDialogue/FactionChoice/") + side;
        const auto words = Engine::SceneObject::Find(column + "/Description");
        ASSERT_TRUE(words && words->ActiveInHierarchy());
        const auto text = words->GetComponent<Engine::CanvasText>();
        EXPECT_TRUE(text->Text().StartsWith(opening)) << text->Text();
        EXPECT_LE(text->PreferredHeight(), box(words).Height + 0.5f) << "the words fit their place";
        const auto inside = box(UiDriver::Find(column)), own = box(words),
                   below = box(UiDriver::Find(column + "/" + button));
        EXPECT_TRUE(own.X >= inside.X && own.XMax() <= inside.XMax() && own.Y >= inside.Y &&
                    own.YMax() <= inside.YMax());
        EXPECT_GE(own.Y, below.YMax()) << "above the button";
    }
}

// The intro film shows whole at its own shape, with bars beside it on a wide screen, and what stands on it, the hint
// that two taps skip it and the subtitles, lies on its picture, not across its edge on the bars.
TEST_P(FirstSessionOnScreen, TheIntroFilmsHintAndSubtitlesStandOnItsPicture) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "Pre Select Video"); })) << Log();
    ASSERT_TRUE(Await([] { return Engine::SceneObject::Find("FTUE_VideoCanvas(Clone)/Picture") != nullptr; })) << Log();
    const auto video = UiDriver::Find<Engine::VideoPlayer>("FTUE_VideoCanvas(Clone)/Picture");
    ASSERT_TRUE(Await([&] { return video->Frame() > 12 && video->Frame() < 84; })) << video->Frame();
    Step(2);
    SaveScreenshot(fmt::format("intro_film_{}", GetParam()));
    // Where the film's frames are drawn: as large as the screen holds at the film's shape, centred.
    const auto sprite = UiDriver::Find<Engine::CanvasImage>("FTUE_VideoCanvas(Clone)/Picture")->GetSprite();
    ASSERT_TRUE(sprite);
    const Vector2 screen = Engine::Screen::Size(), film = sprite->Area().Size();
    const Vector2 drawn = film * std::min(screen.x / film.x, screen.y / film.y);
    const auto picture = Engine::Rect::FromMinMax((screen - drawn) / 2.0f, (screen + drawn) / 2.0f);
    if (GetParam() > 1280) EXPECT_GT(picture.X, 100) << "bars beside the film on a wide screen";
    for (const char* part : {"SkipHint", "Subtitles"}) {
        const auto object = Engine::SceneObject::Find(std::string("FTUE_VideoCanvas(Clone)/Picture/") + part);
        ASSERT_TRUE(object && object->ActiveInHierarchy()) << part;
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        const auto own = Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
        EXPECT_TRUE(own.X >= picture.X - 0.5f && own.XMax() <= picture.XMax() + 0.5f && own.Y >= picture.Y - 0.5f &&
                    own.YMax() <= picture.YMax() + 0.5f)
            << part << " " << own.X << "-" << own.XMax() << " on a picture " << picture.X << "-" << picture.XMax();
    }
}

TEST_P(FirstSessionOnScreen, TheLiveHomeSectorOpensOnThePlayersBaseWhereverTheFirstSessionLeftItsCamera) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    // The pose that the home sector's camera records as the first session leaves the sector: far from the base.
    CameraPositionData away;
    away.Zoom = 0.55f;
    away.Rotation = 90;
    away.Tilt = 55;
    away.Fov = 50;
    away.Position = Vector3(-140, 0, 160);
    Services().GetProvider<ICameraService>()->RecordCameraData("SectorMap_Aurelon", away);
    Services().GetProvider<IFTUEService>().As<FTUEService>()->EndFTUE();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "FTUE Avatar Select"); })) << StateOf("base") << Log();
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    Type(NameField, "Halvard");
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] {
        return IsIn("base", "DefaultBase") && !Services().TryGetServiceProvider<IFTUEService>();
    })) << Log();

    // The live game's first lines and tutorial, read as a player does, then the HUD's way to the home sector.
    ReadGuidance();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "DefaultSectorOverview"); })) << StateOf("base") << Log();
    const auto home = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    ASSERT_TRUE(home);
    ASSERT_TRUE(Await([&] {
        const auto object = home->Current<SceneObjectData>();
        return object && object->SceneObject && IGameCamera::Active();
    })) << Log();
    Step(60);
    SaveScreenshot(Format("live_home_sector_first_framing_{0}", GetParam()));
    const Vector3 at = IGameCamera::Active()->Camera()->WorldToScreenPoint(
        home->Current<SceneObjectData>()->SceneObject->GetTransform()->Position());
    // The middle of the screen, between the HUD's side panels and clear of its bars.
    EXPECT_NEAR(at.x, GetParam() / 2.0f, 80) << at.y;
    EXPECT_NEAR(at.y, 360, 80) << at.x;
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The first battle won: the banner that says so stands over the fight's own box, clear of the two sides below it,
// whose headers name who fought.
TEST_P(FirstSessionOnScreen, TheVictoryBannerStandsClearOfTheSidesHeaders) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    bool sent = false;
    for (int round = 0; round < 60 && !CanSee(VictoryNext); ++round) {
        (void)AwaitLong([] { return CanSee(DialogueNext) || CanSee(VictoryNext); });
        if (!sent && CurrentTask() == "tsk_ftue_offline_01_06_sendFleet") {
            constexpr const char* SendFleet = "ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb";
            ASSERT_TRUE(AwaitLong([&] {
                if (CanSee(DialogueNext)) Ui().Tap(DialogueNext);
                return IsIn("global", "Closed") && CanSee(SendFleet);
            })) << Log();
            Tap(SendFleet);
            ASSERT_TRUE(Await([] { return IsIn("base", "SendFleet"); })) << StateOf("base") << Log();
            Tap("SendButtonContainer/btn_Send");
            ASSERT_TRUE(AwaitLong([] { return IsIn("base", "Default"); })) << StateOf("base");
            sent = true;
        }
        if (CanSee(DialogueNext)) Tap(DialogueNext);
    }
    ASSERT_TRUE(CanSee(VictoryNext)) << "at " << CurrentTask().Str() << "; " << Log();
    Step(20);
    SaveScreenshot(Format("first_victory_{0}", GetParam()));
    const auto box = [](const char* path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    const auto banner = box("FTUE_VictoryThenDialogue_AvatarOnLeft/Victory");
    for (const char* side : {"ActivityViewShipsMenu/LeftSide", "ActivityViewShipsMenu/RightSide"}) {
        const auto shown = Engine::SceneObject::Find(side);
        ASSERT_TRUE(shown && shown->ActiveInHierarchy()) << side;
        EXPECT_FALSE(banner.Overlaps(box(side))) << "the banner lies over " << side;
    }
    EXPECT_FALSE(banner.Overlaps(box("Hud/TopBar"))) << "the banner lies over the HUD's top bar";
}

// The server goes while a newcomer plays the first session, which needs none of it. The box that says so takes the
// back key as its OK, like its button, and stays away while the heartbeat finds the server gone again and again, so
// that the script plays on; the server back and gone once more, the next failed attempt brings it back.
TEST_P(FirstSessionOnScreen, AnOutagesBoxGoesByTheBackKeyAndComesBackOnlyWhenANewAttemptFails) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    std::vector<String> tasks = {CurrentTask()};
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const auto reachable = [] { return NetworkController::Instance()->CurrentNetworkInfo().ServerReachable; };

    m_server.Stop();
    ASSERT_TRUE(PassUntil([&] { return CanSee(Box); }, 90)) << "the heartbeat's box; " << Log();
    AwaitRest(Box);
    SaveScreenshot(Format("outage_box_{0}", GetParam()));
    Ui().Press(Engine::Key::Escape);
    EXPECT_TRUE(Await([&] { return !CanSee(Box); })) << "the back key is the box's OK";
    EXPECT_FALSE(CanSee("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/SecondButton/btn_neutral"))
        << "a question in its place";
    // The heartbeat tries every two seconds and fails each time: the box stays away, and the first session plays on.
    EXPECT_FALSE(PassUntil([&] { return CanSee(Box); }, 20)) << "the box came back with the same outage";
    EXPECT_FALSE(reachable());
    PlayScript(tasks, nullptr, "tsk_ftue_offline_01_07_attack");
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_01_07_attack"))) << Join(", ", tasks).Str();
    EXPECT_FALSE(CanSee(Box));
    Step(20);
    SaveScreenshot(Format("outage_played_on_{0}", GetParam()));

    // Back, then gone again: a new attempt fails, and the box says so once more.
    m_server.Start();
    ASSERT_TRUE(PassUntil(reachable, 60)) << Log();
    m_server.Stop();
    EXPECT_TRUE(PassUntil([&] { return CanSee(Box); }, 90)) << "the next outage's box; " << Log();
    Tap(Box);
    EXPECT_TRUE(Await([&] { return !CanSee(Box); }));
    m_server.Start();
    EXPECT_TRUE(InFirstSession());
}

// The server goes while the rally's fleets to send are open in the first session: the first press of the back key is
// the box's OK, with no question of leaving the game in its place, and the fleets stay open under it.
TEST_P(FirstSessionOnScreen, TheBackKeyIsTheOutagesBoxsOkOverTheRallysFleets) {
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    std::vector<String> tasks;
    PlayScript(tasks, nullptr, "tsk_ftue_offline_02_04_joinRally");
    ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Rallies") && ListedRallies() == 1; })) << Log();
    Tap(JoinRally);
    ASSERT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitTappable(SendToRally)) << Log();
    m_server.Stop();
    ASSERT_TRUE(PassUntil([&] { return CanSee(Box); }, 90)) << "the heartbeat's box; " << Log();
    AwaitRest(Box);
    SaveScreenshot(Format("outage_box_over_rally_fleets_{0}", GetParam()));
    Ui().Press(Engine::Key::Escape);
    EXPECT_TRUE(Await([&] { return !Engine::SceneObject::Find(Box); })) << "the back key is the box's OK";
    EXPECT_FALSE(Engine::SceneObject::Find(Stay)) << "a question to leave in its place";
    EXPECT_TRUE(IsIn("global", "Rally Join Fleets")) << StateOf("global");
    EXPECT_TRUE(Await([] { return CanSee(SendToRally); })) << "the fleets to send";
    m_server.Start();
}

// The server goes as the squadron sets out for the rally, and the box that says so comes up before the adviser's next
// line, whose step first takes the view back to the map, and before the warning that the server is gone, whose panel
// is loaded anew: the box is on top, and the back key is its OK, with no question of leaving the game in its place.
TEST_P(FirstSessionOnScreen, TheBackKeyIsTheOutagesBoxsOkWhenALineComesUpUnderIt) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    std::vector<String> tasks = {CurrentTask()};
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    constexpr const char* Question = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/SecondButton/btn_neutral";
    constexpr const char* Message = "GenericMessageBox_Styled(Clone)/Message";
    // The server goes as the rallies open, before the player's Join and Send to rally.
    PlayScript(tasks, nullptr, "tsk_ftue_offline_02_05_toRally", [&](const String& task) {
        if (task == "tsk_ftue_offline_02_04_joinRally") m_server.Stop();
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PassUntil([&] { return Engine::SceneObject::Find(Box) != nullptr; }, 90)) << "the box; " << Log();
    ASSERT_TRUE(AwaitLong([&] {
        const auto line = Engine::SceneObject::Find("DialogueMenu/Box/Line");
        return CurrentTask() == "tsk_ftue_offline_03_01_rallyMoved" && line && line->ActiveInHierarchy();
    })) << "the line after the box; at "
        << CurrentTask().Str() << "; " << Log();
    AwaitRest(Box);
    // The warning comes after the box, as it does when its load ends later or once the game has let go of the screens
    // it keeps: the panel goes on the box's layer, beneath it.
    const auto panels = Services().GetProvider<IUIPanelService>();
    panels->DeactivatePanel("NetworkWarning", true);
    ASSERT_TRUE(Await([&] { return !Engine::SceneObject::Find("NetworkWarning"); })) << Log();
    AssetBundleManagerEvents::UnloadCachedAssets().Raise();
    Services().GetProvider<INetworkStatusOverlay>()->Enable();
    ASSERT_TRUE(Await([&] { return CanSee("NetworkWarning") && !panels->AreAnyPanelsInTransition(); })) << Log();
    Step(20);
    SaveScreenshot(Format("outage_box_over_a_line_{0}", GetParam()));
    // The question of leaving the game is a box of the same kind, whose Stay sits where the outage box has its OK:
    // the message tells them apart.
    ASSERT_TRUE(CanSee(Box)) << "the box on top";
    const String outage = ShownText(Message);
    ASSERT_FALSE(outage.IsNullOrEmpty()) << "the outage box's message";
    Ui().Press(Engine::Key::Escape);
    EXPECT_TRUE(Await([&] { return !Engine::SceneObject::Find(Box); }))
        << "the back key is the box's OK; on screen: \"" << ShownText(Message).Str() << "\" in place of \""
        << outage.Str() << "\"; " << Log();
    EXPECT_FALSE(Engine::SceneObject::Find(Question)) << "a question of leaving in its place";
    m_server.Start();
}

// At the hand-over the side is the one chosen as the first session began: neither the portrait nor the name screen
// leads back to a choice of faction, and the portrait's screen says what goes on into the live game and what stays.
TEST_P(FirstSessionOnScreen, TheHandOverKeepsTheSideAndSaysWhatGoesOnIntoTheLiveGame) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    bool askedForASide = false;
    m_eachFrame = [&] { askedForASide = askedForASide || IsIn("base", "Faction Select"); };
    Services().GetProvider<IFTUEService>().As<FTUEService>()->EndFTUE();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "FTUE Avatar Select"); })) << StateOf("base") << Log();
    constexpr const char* Next = "PlayerAvatarSelectMenu/Card/Steps/NextButton";
    constexpr const char* Back = "PlayerAvatarSelectMenu/Card/Steps/BackButton";
    constexpr const char* Words = "PlayerAvatarSelectMenu/Card/CarriesOver";
    ASSERT_TRUE(AwaitTappable(Next)) << Log();
    Step(20);
    SaveScreenshot(Format("hand_over_portrait_{0}", GetParam()));
    EXPECT_FALSE(CanSee(Back)) << "a way back to the choice of a side";
    EXPECT_THAT(ShownText(Words).Str(), testing::HasSubstr("stay behind")) << "what goes on and what stays";
    // Whatever the screen offers to go back, the side stays.
    if (CanSee(Back)) {
        Tap(Back);
        Step(60);
        SaveScreenshot(Format("hand_over_back_{0}", GetParam()));
    }
    ASSERT_FALSE(askedForASide) << "the faction asked for again: " << StateOf("base");

    // The name screen's Back comes back to the portrait of the hand-over, not to that of a new profile.
    ASSERT_TRUE(AwaitTappable(Next)) << StateOf("base") << Log();
    Tap(Next);
    ASSERT_TRUE(AwaitTappable("PlayerNameSelectMenu/Card/Steps/BackButton")) << Log();
    Tap("PlayerNameSelectMenu/Card/Steps/BackButton");
    EXPECT_TRUE(Await([] { return IsIn("base", "FTUE Avatar Select"); })) << StateOf("base");
    ASSERT_TRUE(AwaitTappable(Next)) << Log();
    EXPECT_FALSE(CanSee(Back));
    Tap(Next);
    Type(NameField, "Brisk");
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] {
        return IsIn("base", "DefaultBase") && !Services().TryGetServiceProvider<IFTUEService>();
    })) << Log();
    m_eachFrame = nullptr;
    EXPECT_FALSE(askedForASide) << "the faction asked for again";
    EXPECT_EQ(Services().GetProvider<ILocalPlayerService>()->PlayerFaction(), "Insurgency");
}

// Into the live game from the hand-over, the tutorial about tasks comes once: its page stands clear of the chat, its
// hint shows only beside a pinned task that is there, and once read it does not come again when the game restarts.
TEST_P(FirstSessionOnScreen, TheTutorialAboutTasksAfterTheHandOverComesOnceAndPointsAtThePinnedTask) {
    ReadGuidanceMyself();
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    // The adviser's welcome read, the session ends there.
    ASSERT_TRUE(AwaitLong([] { return CanSee(DialogueNext); })) << Log();
    while (CanSee(DialogueNext)) {
        Tap(DialogueNext);
        Step(30);
    }
    Services().GetProvider<IFTUEService>().As<FTUEService>()->EndFTUE();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "FTUE Avatar Select"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitTappable("PlayerAvatarSelectMenu/Card/Steps/NextButton")) << Log();
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    Type(NameField, "Halvard");
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] {
        return IsIn("base", "DefaultBase") && !Services().TryGetServiceProvider<IFTUEService>();
    })) << Log();
    const auto box = [](const char* path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    constexpr const char* Page = "TutorialPanel/Card/AdvanceTutorialButton";
    constexpr const char* Hint = "TutorialHintPanel/Hint/AdvanceTutorialButton";
    constexpr const char* Pinned = "PinnedTaskHud/PinnedTask/Card";
    constexpr const char* Chat = "ChatMenu/ChatAnchor";
    ASSERT_TRUE(AwaitLong([] { return CanSee(Page); })) << Log();
    Step(30);
    SaveScreenshot(fmt::format("live_tasks_tutorial_{}", GetParam()));
    if (CanSee(Chat)) EXPECT_FALSE(box("TutorialPanel/Card").Overlaps(box(Chat))) << "the page lies over the chat";
    Tap(Page);
    ASSERT_TRUE(AwaitLong([] { return CanSee(Hint); })) << Log();
    Step(30);
    SaveScreenshot(fmt::format("live_tasks_hint_{}", GetParam()));
    EXPECT_TRUE(CanSee(Pinned)) << "the hint points at a pinned task that is not there";
    if (CanSee(Chat)) EXPECT_FALSE(box("TutorialHintPanel/Hint").Overlaps(box(Chat))) << "the hint lies over the chat";
    Tap(Hint);
    ASSERT_TRUE(Await([] { return !CanSee(Hint); })) << Log();
    Step(30);
    Close();

    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitLong([&] {
        if (CanSee(MessageBoxButton)) Ui().Tap(MessageBoxButton);
        return IsIn("base", "DefaultBase") && CanSee(Pinned);
    })) << StateOf("base")
        << Log();
    Step(150);
    EXPECT_FALSE(CanSee(Page)) << "the tutorial's page again after a restart";
    EXPECT_FALSE(CanSee(Hint)) << "the tutorial's hint again after a restart";
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstSessionOnScreen, testing::Values(1280, 1680),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x720"; });

// While the adviser keeps the player to one thing, the HUD's buttons that lead elsewhere are off; each still stands on
// its backing, as solid as when it is on, so that neither the base nor a ship behind it shows through.
TEST_P(FirstSessionOnScreen, TheHudsButtonsThatAreOffStandSolidOnTheirBackings) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase(Engine::DisplayMode::Offscreen));
    Step(20);
    SaveScreenshot(Format("first_base_hud_{0}", GetParam()));
    int off = 0;
    std::vector<std::string> seeThrough;
    for (const char* panel : {"Hud", "MainHudBottom"}) {
        const auto root = Engine::SceneObject::Find(panel);
        ASSERT_TRUE(root) << panel;
        for (const auto& button : root->GetComponentsInChildren<Engine::Button>()) {
            const auto image = button->TargetGraphic().As<Engine::CanvasImage>();
            // A clear area that only takes taps has no backing to keep.
            if (!button->GetSceneObject()->ActiveInHierarchy() || !image || !image->Enabled() ||
                image->GetColor().A == 0)
                continue;
            if (!button->IsInteractable()) ++off;
            const float alpha = image->GetColor().A * image->Tint().A;
            if (alpha < 0.99f)
                seeThrough.push_back(fmt::format("{} ({:.2f})", button->GetSceneObject()->Path().Str(), alpha));
        }
    }
    EXPECT_GT(off, 0) << "the first session's base has buttons that are off";
    EXPECT_THAT(seeThrough, testing::IsEmpty());
}

// The ally calls the first rally off and calls a new one at the planet next to the raiders': the rally list shows
// the new one alone, and its row says where it gathers, which tells it from the one called off, and counts the ally's
// fleet there as gathered, with nothing on its way.
TEST_P(FirstSessionOnScreen, ARallyCalledOffLeavesTheListForTheNewOneWhichSaysWhereItGathers) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase(Engine::DisplayMode::Offscreen));
    auto& services = Services();
    const auto ftue = services.GetProvider<IFTUEService>().As<FTUEService>();
    const auto definitions = services.GetProvider<IDefinitionDatabase>();
    const auto resolve = [&](const char* task, std::initializer_list<const char*> types) {
        const auto definition = definitions->FindData<TaskDefinitionData>(task);
        ASSERT_TRUE(definition) << task;
        std::vector<Ref<TaskFtueTriggerData>> triggers;
        for (const auto& each : definition->FtueTriggers) {
            if (each && std::ranges::any_of(types, [&](const char* type) { return each->Type == type; }))
                triggers.push_back(each);
        }
        FTUETriggerHelpers::ResolveTriggers(services, *ftue, triggers);
    };
    const auto rallies = [&] {
        std::vector<std::string> ids;
        for (const auto& entity : services.EntityManager()->GetEntitiesWithData<RallySummaryData>())
            ids.push_back(entity->UniqueId().Id().Str());
        return ids;
    };
    ASSERT_NO_FATAL_FAILURE(resolve("tsk_ftue_offline_02_01_allyRally", {"createRallyOwner", "createRally"}));
    ASSERT_NO_FATAL_FAILURE(resolve("tsk_ftue_offline_02_04_joinRally", {"navigate"}));
    ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Rallies") && ListedRallies() == 1; }))
        << StateOf("global") << Log();
    const std::string first = ftue->Galaxy()->RallyList.front()->Id.Str();
    EXPECT_EQ(rallies(), std::vector<std::string>{first});
    constexpr const char* Gathers = "RallyTemplate(Clone)/Route/GatheringPoint";
    EXPECT_TRUE(Await([] { return Ink(Gathers).Text == "Aurelon Prime"; })) << Ink(Gathers).Text.Str();
    Step(20);
    SaveScreenshot(Format("rally_list_before_called_off_{0}", GetParam()));

    ASSERT_NO_FATAL_FAILURE(resolve("tsk_ftue_offline_03_01_rallyMoved", {"disbandRally", "createRally"}));
    ASSERT_EQ(ftue->Galaxy()->RallyList.size(), 1u);
    const std::string second = ftue->Galaxy()->RallyList.front()->Id.Str();
    ASSERT_NE(first, second);
    EXPECT_TRUE(AwaitLong([&] { return rallies() == std::vector<std::string>{second}; }))
        << "the client knows " << rallies().size() << " rallies";
    EXPECT_EQ(ListedRallies(), 1);
    EXPECT_TRUE(Await([] { return Ink(Gathers).Text == "Castellan"; })) << Ink(Gathers).Text.Str();
    // On one line with the target and the countdown, none over another.
    Step(20);
    const auto target = Ink("RallyTemplate(Clone)/Route/Target");
    const auto caption = Ink("RallyTemplate(Clone)/Route/GatheringCaption");
    const auto gathers = Ink(Gathers);
    const auto departs = Ink("RallyTemplate(Clone)/Route/Departs/DepartsCaption");
    EXPECT_LT(target.Right, caption.Left) << target.Text.Str();
    EXPECT_LT(caption.Right, gathers.Left);
    EXPECT_LT(gathers.Right, departs.Left) << departs.Text.Str();
    // The ally's fleet is made at the new gathering point and the player's squadron stays put: one fleet has
    // gathered and none is on its way.
    EXPECT_EQ(Ink("RallyTemplate(Clone)/Fleets/Gathered").Text, "Fleets gathered: 1 (players: 1)");
    EXPECT_EQ(Ink("RallyTemplate(Clone)/Fleets/OnTheWay").Text, "Fleets on the way: 0 (players: 0)");
    SaveScreenshot(Format("rally_list_after_called_off_{0}", GetParam()));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The server is slow with its name suggestions: the first arrives once the player has tapped into the empty name field,
// and what the player then types is the name, with no suggestion written before it.
TEST_F(FirstSession, ASuggestedNameThatArrivesAsThePlayerBeginsToTypeLeavesTheTypedName) {
    const auto answers = std::make_shared<std::atomic<bool>>(false);
    DevServer::Response held{.Delay = std::chrono::seconds(60)};
    held.Awaited = [answers]() -> std::optional<DevServer::Response> {
        if (!*answers) return std::nullopt;
        return DevServer::Response::Json(R"({"PlayerNames": ["Vanguard2", "Corsair2", "Warden2"]})");
    };
    m_server.InjectFault("GET", "/player/suggestedNames/", held, 1);
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    Services().GetProvider<IFTUEService>().As<FTUEService>()->EndFTUE();
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "FTUE Avatar Select"); })) << StateOf("base") << Log();
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    ASSERT_TRUE(Await([] { return CanSee(NameField); })) << Log();
    const auto field = UiDriver::Find<Engine::InputField>(NameField);
    EXPECT_EQ(field->Text(), "") << "no suggestion yet";

    Tap(NameField);
    *answers = true;
    ASSERT_TRUE(AwaitLong([] { return ValueAt("ProfileCreation.Name") == "Vanguard2"; }))
        << ValueAt("ProfileCreation.Name").Str() << Log();
    Step(10);
    EXPECT_EQ(field->Text(), "") << "the suggestion waits while the player edits";
    Ui().TypeHere("Brisk");
    EXPECT_EQ(field->Text(), "Brisk");
    Tap(Confirm);
    ASSERT_TRUE(AwaitLong([] {
        return IsIn("base", "DefaultBase") && !Services().TryGetServiceProvider<IFTUEService>();
    })) << Log();
    const auto player = Services().GetProvider<ILocalPlayerService>();
    EXPECT_TRUE(AwaitLong([&] { return player->PlayerName() == "Brisk"; })) << player->PlayerName();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The ally's rally of the first session takes a new fleet of the player's: the local world answers at once, the fleets
// to send show again with the new one on its way, and the rally's row counts it.
TEST_F(FirstSession, TheAllysRallyTakesANewFleetAndItsRowCountsIt) {
    Start();
    ASSERT_NO_FATAL_FAILURE(OpenTheRallysNewFleet());
    const auto ftue = Services().GetProvider<IFTUEService>().As<FTUEService>();
    const char* fighter =
        "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb";
    for (int i = 0; i < 3; ++i) Tap(fighter);
    const auto& rallies = ftue->Galaxy()->RallyList;
    ASSERT_EQ(rallies.size(), 1u);
    EXPECT_EQ(rallies.front()->Fleets.size(), 1u) << "the ally's fleet";
    // The fleet joins the ally's rally, and its button says so.
    EXPECT_TRUE(CanSee(DeployToRally)) << "Send to rally";
    EXPECT_FALSE(CanSee("FleetStats/Buttons/btn_Deploy_Rally/btn_Open_Rally"));
    Tap(DeployToRally);
    EXPECT_TRUE(Await([] { return IsIn("global", "Rally Join Fleets"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([&] { return rallies.front()->Fleets.size() == 2; })) << "the player's new fleet joined";
    EXPECT_TRUE(Await([] { return CanSee("FleetTemplate_VISBOUND/Buttons/BoostButtonContainer"); }))
        << "the new fleet is on its way, and may be rushed";

    // Its slots read "2 of 5" as one phrase, the numbers a word's space apart.
    auto& navigation = *Services().GetProvider<INavigationService>();
    navigation.HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    navigation.HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Rallies"); })) << StateOf("global") << Log();
    constexpr const char* Used = "UsedSlots";
    constexpr const char* Max = "MaxSlots";
    ASSERT_TRUE(Await([&] { return Ink(Used).Text == "2" && !Ink(Max).Text.IsNullOrEmpty(); }))
        << Ink(Used).Text.Str() << Log();
    Step(5);
    const auto used = Ink(Used);
    const auto max = Ink(Max);
    EXPECT_LT(max.Left - used.Right, 0.4f * 20 * used.Scale) << used.Text.Str() << " " << max.Text.Str();
    EXPECT_GT(max.Left - used.Right, 0.f);
    // The new fleet: its commander's flagship and the three starfighters.
    EXPECT_EQ(ShipsOf(*rallies.front()->Fleets.back()), 4);
    EXPECT_TRUE(Await([&] { return !RallyRowShips().IsNullOrEmpty(); })) << Ink(RallyShips).Text.Str();
    EXPECT_EQ(RallyRowShips(), String(std::to_string(ShipsOf(*rallies.front()->Fleets.front()) + 4)));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The ally's rally counts the ships that its strength comes from, and says nothing of a fleet capacity that it cannot
// know: the ally's commander is none of the player's.
TEST_F(FirstSession, TheAllysRallyCountsTheShipsItsStrengthComesFrom) {
    Start(std::getenv("BRASK_TEST_SCREENSHOTS") ? Engine::DisplayMode::Offscreen : Engine::DisplayMode::None);
    ASSERT_NO_FATAL_FAILURE(OpenTheRallyList());
    const auto ftue = Services().GetProvider<IFTUEService>().As<FTUEService>();
    const auto& rallies = ftue->Galaxy()->RallyList;
    ASSERT_EQ(rallies.size(), 1u);
    int64_t ships = 0;
    for (const auto& fleet : rallies.front()->Fleets) ships += ShipsOf(*fleet);
    ASSERT_GT(ships, 0) << "the ally brings ships";
    EXPECT_TRUE(Await([&] { return Ink("Slots/Ships").Text == String(std::to_string(ships)); }))
        << Ink("Slots/Ships").Text.Str() << " ships shown of " << ships;
    EXPECT_NE(Ink("Slots/Strength").Text, "0");
    EXPECT_TRUE(Ink("Fleets/Capacity").Text.IsNullOrEmpty()) << Ink("Fleets/Capacity").Text.Str();
    Step(10);
    SaveScreenshot("rally_list_ally");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The rally's Ship list counts the ally's ships by class from the first session's own world: no request goes to the
// game server, which knows no such rally and would refuse a player who has not signed in, and no box says so.
TEST_F(FirstSession, TheAllysRallyShipListCountsItsShipsFromTheLocalWorld) {
    Start(std::getenv("BRASK_TEST_SCREENSHOTS") ? Engine::DisplayMode::Offscreen : Engine::DisplayMode::None);
    ASSERT_NO_FATAL_FAILURE(OpenTheRallyList());
    ASSERT_TRUE(AwaitLong([&] { return !RallyRowShips().IsNullOrEmpty(); })) << Ink(RallyShips).Text.Str();
    m_server.ForgetReceived();
    Tap("RallyTemplate(Clone)/Buttons/ShipsButton");
    constexpr const char* Tooltip = "RallyFleetTooltip(Clone)/Anchor/Body/";
    int64_t counted = 0;
    const auto counting = [&] {
        const auto loading = Engine::SceneObject::Find(std::string(Tooltip) + "Loading");
        return loading && loading->ActiveInHierarchy();
    };
    ASSERT_TRUE(Await([&] {
        counted = 0;
        const auto classes = Engine::SceneObject::Find(std::string(Tooltip) + "Classes");
        for (const auto& shipClass : classes ? classes->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto ships = shipClass->ActiveInHierarchy() ? shipClass->FindChild("Ships") : nullptr;
            for (const auto& ship : ships ? ships->Children() : std::vector<Ref<Engine::SceneObject>>()) {
                if (ship->ActiveInHierarchy())
                    counted +=
                        std::atoll(ship->FindChild("Value")->GetComponent<Engine::CanvasText>()->Text().Str().c_str());
            }
        }
        return !counting() && counted > 0;
    })) << "still counting: "
        << counting() << "; " << Log();
    const auto& rally = Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->RallyList.front();
    int64_t units = 0;
    for (const auto& fleet : rally->Fleets) {
        for (const auto& stack : fleet->Units) units += stack->ActiveCount;
    }
    EXPECT_EQ(counted, units) << "the ally's ships, one row a kind";
    Step(10);
    SaveScreenshot("rally_ship_list_ally");
    EXPECT_FALSE(CanSee(MessageBoxButton)) << "a box over the list";
    // A tap beside it closes it, and it opens again on the same count.
    Ui().TapAt(Engine::Screen::Size() * Vector2(0.03F, 0.5F));
    ASSERT_TRUE(Await([&] { return !Engine::SceneObject::Find(std::string(Tooltip) + "Classes"); }))
        << "the tooltip stays open";
    Step(30);
    Tap("RallyTemplate(Clone)/Buttons/ShipsButton");
    // The tooltip takes no touches itself: it is shown, not reached.
    const auto shown = [&] {
        const auto classes = Engine::SceneObject::Find(std::string(Tooltip) + "Classes");
        return classes && classes->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return shown() && !counting(); })) << "counting: " << counting();
    Ui().TapAt(Engine::Screen::Size() * Vector2(0.03F, 0.5F));
    Step(30);
    std::vector<std::string> asked;
    for (const auto& path : m_server.RequestPaths()) {
        if (!path.starts_with("/ping/")) asked.push_back(path);
    }
    EXPECT_THAT(asked, testing::IsEmpty()) << "the game server asked";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Saved just after the ally called the strike's rally, the client dies and comes back: the rally's list still counts
// the ally's ships.
TEST_F(FirstSession, AnAllysRallySavedAndResumedStillCountsItsShips) {
    Start();
    ASSERT_NO_FATAL_FAILURE(OpenTheRallyList());
    ASSERT_TRUE(AwaitLong([&] { return !RallyRowShips().IsNullOrEmpty(); })) << Ink(RallyShips).Text.Str();
    const String before = RallyRowShips();
    Services().GetProvider<IFTUEService>().As<FTUEService>()->SaveFTUEState();
    Close();
    Start();
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    // The greeting that the save was made under comes again; put away, the rallies are opened as the script does.
    ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Dialogue"); })) << StateOf("global") << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_rallies"));
    ASSERT_TRUE(AwaitLong([] { return IsIn("global", "Rallies") && ListedRallies() == 1; }))
        << StateOf("global") << Log();
    EXPECT_TRUE(AwaitLong([&] { return RallyRowShips() == before; }))
        << Ink(RallyShips).Text.Str() << " ships shown of " << before.Str();
}

// The strength that the new fleet's screen gives five starfighters and the flagship is the one that the fleet shows
// once it is made, as the map's panel of a fleet shows it: one fleet, one strength.
TEST_F(FirstSession, ANewFleetShowsTheStrengthThatItsScreenGaveIt) {
    Start();
    ASSERT_NO_FATAL_FAILURE(OpenTheRallysNewFleet());
    const char* fighter =
        "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
        "btn_Plus_pfb";
    for (int i = 0; i < 5; ++i) Tap(fighter);
    ASSERT_TRUE(Await([] { return ValueAt("Fleet.Size") == "5"; })) << ValueAt("Fleet.Size").Str();
    const String onScreen = ValueAt("Fleet.FleetStrength.Total");
    EXPECT_GT(TryParseInt(onScreen.View()).value_or(0),
              TryParseInt(ValueAt("Fleet.FlagshipStrength.Total").View()).value_or(0))
        << "the flagship's share of it";
    const auto& rallies = Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->RallyList;
    Tap(DeployToRally);
    ASSERT_TRUE(Await([&] { return rallies.front()->Fleets.size() == 2; })) << Log();
    const auto fleet = rallies.front()->Fleets.back();
    const auto proxy =
        Services().GetProvider<ISharedModelService>()->GetEntityModelProxy<FleetModel>("Fleet", EntityId(fleet->Id));
    const auto shown = [&] {
        const auto model = proxy->ReferencedModel();
        const auto strength = model ? model->TryGetModel<ModelBase>("FleetStrength") : nullptr;
        const auto total = strength ? strength->TryGetModel<PrimitiveModel>("Total") : nullptr;
        return total ? total->AsString() : String("(none)");
    };
    EXPECT_TRUE(Await([&] { return shown() == onScreen; })) << shown().Str() << " shown of " << onScreen.Str();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The rally's new fleet shows its commander by name; the details, which the live game opens from there, would
// stand over the step with no way back to it in the first session.
TEST_F(FirstSession, TheRallysNewFleetShowsItsCommanderWithoutTheLiveGamesDetails) {
    Start(std::getenv("BRASK_TEST_SCREENSHOTS") ? Engine::DisplayMode::Offscreen : Engine::DisplayMode::None);
    ASSERT_NO_FATAL_FAILURE(OpenTheRallysNewFleet());
    const auto commander = [] {
        const auto name = Engine::SceneObject::Find("CreateFleetMenu/CenterElement/Commander/CommanderName");
        return name ? name->GetComponent<Engine::CanvasText>()->Text() : String();
    };
    ASSERT_TRUE(Await([&] { return !commander().IsNullOrEmpty(); })) << Log();
    Step(20);
    SaveScreenshot("rally_new_fleet_commander");
    EXPECT_FALSE(Engine::SceneObject::Find("CreateFleetMenu/CenterElement/Commander/DetailsButton"))
        << "details with no way back to the step";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The priority target that the script spawns is shown with its fleet, and then the strike fleet sent against it is
// followed on its way: the script's links select what they name and open its inspection.
TEST_F(FirstSession, TheViewShowsThePriorityTargetAndThenFollowsTheStrikeFleet) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    const auto selected = [] { return Services().GetProvider<IEntitySelectionService>()->SelectedEntity(); };
    const auto node = [&](const char* name) {
        const auto ftue = Services().GetProvider<IFTUEService>().As<FTUEService>();
        return ftue->Galaxy()->GetSectorByTemplate("sec_aurelon")->GetSpaceNodeByTemplate(name);
    };
    std::vector<String> tasks;
    PlayScript(tasks, nullptr, "tsk_ftue_offline_15_03_priorityTarget");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "PVEFleetInspectionDefault"); })) << StateOf("base") << Log();
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->UniqueId().Id(), node("pln_castellan")->Id);
    ASSERT_TRUE(Await([] { return CanSee("PriorityTargetMenu/Prioritytarget"); })) << "its card; " << Log();
    Step(30);
    SaveScreenshot("ftue_priority_target");
    ExpectThePriorityTargetOffersNoStrike("at its step");

    PlayScript(tasks, nullptr, "tsk_ftue_offline_15_08_followFleet");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "SectorFleetInspection"); })) << StateOf("base") << Log();
    const auto fleets = LocalPlayer()->GetTravellingFleets();
    ASSERT_EQ(fleets.size(), 1u) << "the strike fleet is on its way";
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->UniqueId().Id(), fleets.front()->Id);
    ASSERT_TRUE(AwaitWidget("SelectedFleetHud/Panel/Buttons/RushButton")) << Log();
    Step(30);
    SaveScreenshot("ftue_strike_fleet");

    // Its card's Rush is free in the first session: no store opens to sell a speed-up while the fleet is rushed there.
    // (The script's next step rushes it as well, so this shows only that no store comes between.)
    const auto travel = fleets.front()->TravelInfo;
    ASSERT_TRUE(travel && !travel->Rushed);
    bool storeOpened = false;
    Tap("SelectedFleetHud/Panel/Buttons/RushButton");
    EXPECT_TRUE(Await([&] {
        storeOpened = storeOpened || IsIn("global", "Inventory Store");
        return travel->Rushed;
    })) << "rushed; "
        << Log();
    EXPECT_FALSE(storeOpened) << StateOf("global");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The camera comes close to an asteroid field of the sector, which the local world holds no view of. It still answers,
// so the next sweep of the store ends at once: a view left waiting held every sweep up until the game gave up on "the
// galaxy", told the player it "took too long to answer" and started the session again from its last save.
TEST_F(FirstSession, AnAsteroidFieldSeenUpCloseHoldsNoSweepUp) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    std::vector<String> tasks;
    PlayScript(tasks, nullptr, "tsk_ftue_offline_15_03_priorityTarget");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "PVEFleetInspectionDefault"); })) << StateOf("base") << Log();
    const auto views = Services().GetProvider<IViewService>();
    ASSERT_FALSE(views->SubscribedSectorId().IsNullOrEmpty()) << "the sector is in view";
    ASSERT_TRUE(Await([&] { return !views->IsClosingSubscriptions(); })) << Log();
    const auto fields = Services().EntityManager()->GetEntitiesWithData<AsteroidFieldSummaryData>();
    ASSERT_FALSE(fields.empty()) << "the sector has its asteroid field";
    const auto sector =
        Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->GetSectorByTemplate("sec_aurelon");
    ASSERT_TRUE(sector);
    const String node = sector->SpaceNodes.back()->Id;

    // As the camera's culling does when the field comes near; then a node is looked at and left.
    views->SubscribeAsteroidField(fields.front()->UniqueId().Id());
    views->SubscribeToSpaceNode(node);
    ASSERT_TRUE(Await([&] { return views->IsEntitySubscriptionReady(EntityId(node)); })) << Log();
    views->UnsubscribeToSpaceNode(node, true);
    ASSERT_TRUE(views->IsClosingSubscriptions()) << "leaving a view sweeps what it brought";
    EXPECT_TRUE(Await([&] { return !views->IsClosingSubscriptions(); })) << "every view still held has answered";
    Pass(BraskClientConfig::Instance().ViewServiceTimeout().TotalSeconds() + 5);
    Step(10);
    EXPECT_FALSE(CanSee(PopupButton)) << "no box about the galaxy";
    EXPECT_TRUE(InFirstSession());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FirstSession, TheFirstBattleIsToldInTheActivityViewOfItsPlanet) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    // Watched at every frame, whoever steps it: the battle's end brings the victory's dialogue in the frames of the
    // cut, and the cinematic may come and go while a tap on that dialogue waits for its panel to rest.
    bool inView = false, cutToCinematic = false;
    String cutAt;
    // The major events that the view's narrator tells, from the first narrator on.
    Ref<ICombatRoundNarratorService> narrator;
    std::vector<Ref<CombatRoundEvent>> told;
    Subscriptions listening;
    struct Watching {
        std::function<void()>& EachFrame;
        ~Watching() { EachFrame = nullptr; }
    } watching{m_eachFrame};
    m_eachFrame = [&] {
        inView = inView || (IsRunning() && Services().TryGetServiceProvider<IActivityViewService>() != nullptr);
        if (const auto now = IsRunning() ? Services().TryGetServiceProvider<ICombatRoundNarratorService>() : nullptr;
            now && !narrator) {
            narrator = now;
            listening.Add(narrator->MajorEventTriggered,
                          [&](const Ref<CombatRoundEvent>& event) { told.push_back(event); });
        }
        if (!cutToCinematic && Engine::Scenes::Find("Combat_Strafe")) {
            cutToCinematic = true;
            cutAt = CurrentTask();
        }
    };
    bool sent = false;
    for (int round = 0; round < 40 && !cutToCinematic; ++round) {
        (void)Await([&] { return cutToCinematic || CanSee(DialogueNext); });
        if (!sent && CurrentTask() == "tsk_ftue_offline_01_06_sendFleet") {
            ASSERT_NO_FATAL_FAILURE(SendTheFleetFromTheView("ftue_send_fleet_done"));
            sent = true;
        }
        if (!cutToCinematic && CanSee(DialogueNext)) Tap(DialogueNext);
    }
    EXPECT_TRUE(inView) << "the battle's planet is watched in its activity view";
    ASSERT_TRUE(cutToCinematic) << "the narrator's major event cuts to a combat cinematic; at " << CurrentTask().Str()
                                << "; " << Log();
    // The scouts' fight over the capital, which opens on the squadron's arrival.
    EXPECT_THAT(cutAt, testing::AnyOf(String("tsk_ftue_offline_00_04_triggerArrivalCinematic"),
                                      String("tsk_ftue_offline_00_05_defend")));
    // The script's arrival is what the first major event shows: the player's side's six fighters, against the other.
    ASSERT_FALSE(told.empty()) << Log();
    ASSERT_EQ(told.front()->Description.size(), 1u);
    const auto& arrival = *told.front()->Description.front();
    EXPECT_EQ(arrival.Verb, CombatEventVerb::Arrived);
    EXPECT_EQ(arrival.SubjectFaction, "Dominion");
    EXPECT_EQ(arrival.OtherFaction, "Insurgency");
    EXPECT_EQ(arrival.SubjectTemplate, "ship_dominion_starfighter");
    EXPECT_EQ(arrival.SubjectAmount, 6);
    Step(20);
    SaveScreenshot("first_battle");
    // One way to send a fleet here: the first session's own, beside the faction rally, not the live game's as well.
    EXPECT_THAT(ButtonsReading("Send fleet"),
                testing::ElementsAre(
                    testing::EndsWith("ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb")));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// On a busy machine the client's frames come slower than its clock says. The first session's world keeps the time of
// the server's answers to the heartbeat, so an answer that put that time seconds ahead would end every wait of the
// script at once: the view left for the raiders' planet in the middle of the jump to it.
TEST_F(FirstSession, TheHeartbeatOfASlowClientKeepsTheSessionsClockOnTheClientsTime) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    const auto ahead = [] {
        return ServerTimeUtil::Instance().ServerTimeMillis() - std::llround(Clock::Monotonic() * 1000);
    };
    const auto pings = [&] {
        return std::ranges::count_if(m_server.Requests(),
                                     [](const auto& request) { return request.Path() == "/ping/sessionV2"; });
    };
    int64_t last = ahead();
    int64_t largestLeap = 0;
    struct Watching {
        std::function<void()>& EachFrame;
        ~Watching() { EachFrame = nullptr; }
    } watching{m_eachFrame};
    m_eachFrame = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // each frame takes twice its time
        const int64_t now = ahead();
        largestLeap = std::max(largestLeap, std::abs(now - last));
        last = now;
    };
    const auto before = pings();
    ASSERT_TRUE(AwaitLong([&] { return pings() > before; }, 16)) << "the heartbeat goes on; " << Log();
    Step(10);
    EXPECT_LT(largestLeap, 1000) << "the answer to the heartbeat moved the session's clock by " << largestLeap << " ms";
    EXPECT_TRUE(InFirstSession());
}

TEST_F(FirstSession, TheViewJumpsToTheRaidersPlanetBeforeItIsWatched) {
    const Ref<HyperspaceEffectController> jump = PlayToTheJump();
    ASSERT_TRUE(jump) << "at " << CurrentTask().Str() << "; " << Log();
    // The HUD and the UI in the world are faded out and let touches through while the camera jumps.
    const auto hud = Engine::SceneObject::Find("UIRoot/HudLayer")->GetComponent<Engine::CanvasGroup>();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->Alpha(), 0);
    EXPECT_FALSE(hud->BlocksRaycasts());
    EXPECT_TRUE(Engine::SceneObject::Find("UIRoot/WorldLayer")->GetComponent<Engine::CanvasGroup>());
    const auto camera = IGameCamera::Active()->GetTouchCamera();
    const float usual = camera->Settings()->Fov;
    const auto fov = [&] { return camera->CurrentCameraMode()->CurrentData().Fov; };
    // The jump keeps the camera's zoom, rotation and tilt: only where it looks and how wide change.
    ASSERT_GT(jump->AdjustCameraDelay, 0) << "the cut is still to come";
    const auto pose = [&] {
        const CameraData& data = camera->CurrentCameraMode()->CurrentData();
        return std::tuple{data.Zoom(), data.Rotation(), data.Tilt()};
    };
    const auto before = pose();
    const auto expectPoseKept = [&](const char* when) {
        const auto [zoom, rotation, tilt] = pose();
        EXPECT_NEAR(zoom, std::get<0>(before), 0.01f) << when;
        EXPECT_NEAR(rotation, std::get<1>(before), 0.01f) << when;
        EXPECT_NEAR(tilt, std::get<2>(before), 0.01f) << when;
    };
    ASSERT_TRUE(Await([&] { return fov() > usual + 20; })) << "the cut is wide: " << fov() << "; " << Log();
    expectPoseKept("at the cut");
    EXPECT_NE(jump->CamPos, Vector3(0)) << "the script told it the planet's place";
    EXPECT_LT(glm::length(camera->CurrentCameraMode()->CurrentData().LookAt - jump->CamPos), 1.0f)
        << "the camera looks at the planet";
    SaveScreenshot("hyperspace_jump");
    ASSERT_TRUE(Await([&] { return jump->IsDestroyed(); })) << "the effect removes itself; " << Log();
    EXPECT_NEAR(fov(), usual, 0.5f) << "the camera settles back";
    expectPoseKept("after the way back");
    EXPECT_FALSE(Engine::SceneObject::Find("UIRoot/HudLayer")->GetComponent<Engine::CanvasGroup>())
        << "the HUD is back as it was";
    ASSERT_TRUE(AwaitLong([] { return Services().TryGetServiceProvider<IActivityViewService>() != nullptr; }))
        << "the planet is watched next; " << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FirstSession, TheHudComesBackAfterAJumpWhoseCameraGoesBeforeItSettles) {
    const Ref<HyperspaceEffectController> jump = PlayToTheJump();
    ASSERT_TRUE(jump) << "at " << CurrentTask().Str() << "; " << Log();
    const auto camera = IGameCamera::Active()->GetTouchCamera();
    const float usual = camera->Settings()->Fov;
    ASSERT_TRUE(Await([&] { return camera->CurrentCameraMode()->CurrentData().Fov > usual + 20; })) << Log();
    // On a slow device the script overtakes the jump: its camera is held or goes with its scene before it has eased
    // back, and never says that it is done.
    Step(60);
    Engine::DestroyNow(camera.As<Engine::Component>()->GetSceneObject());
    const auto hud = [] { return Engine::SceneObject::Find("UIRoot/HudLayer")->GetComponent<Engine::CanvasGroup>(); };
    ASSERT_TRUE(hud()) << "the HUD is hidden while the camera jumps";
    EXPECT_TRUE(Await([&] { return !hud(); })) << "the HUD comes back once the jump's time is up";
    EXPECT_TRUE(jump->IsDestroyed()) << "and the effect has removed itself";
}

TEST_F(FirstSession, AJumpWhoseCameraIsGoneBeforeItsCutStillEndsAndSaysNothingIsWrong) {
    const Ref<HyperspaceEffectController> jump = PlayToTheJump();
    ASSERT_TRUE(jump) << "at " << CurrentTask().Str() << "; " << Log();
    ASSERT_GT(jump->AdjustCameraDelay, 0) << "the cut is still to come";
    // On a loaded device the effect's asset can arrive while no world camera is active, as while a film plays.
    Engine::DestroyNow(IGameCamera::Active()->GetTouchCamera().As<Engine::Component>()->GetSceneObject());
    const auto hud = [] { return Engine::SceneObject::Find("UIRoot/HudLayer")->GetComponent<Engine::CanvasGroup>(); };
    EXPECT_TRUE(Await([&] { return !hud(); })) << "the HUD comes back once the jump's time is up";
    EXPECT_TRUE(jump->IsDestroyed()) << "and the effect has removed itself";
    for (const auto& error : m_log.Errors()) EXPECT_EQ(error.Str().find("hyperspace"), std::string::npos) << error;
}

// The script's steps that save the world, in the order played.
std::vector<String> SavingSteps(const IDefinitionDatabase& definitions) {
    std::vector<String> saving;
    for (const String& task : Automation::FTUETestHelper::FTUETaskNames(definitions)) {
        const auto definition = definitions.FindData<TaskDefinitionData>(task);
        if (definition && std::ranges::any_of(definition->FtueTriggers,
                                              [](const auto& each) { return each && each->Type == "saveState"; }))
            saving.push_back(task);
    }
    return saving;
}

// The client dies after every save, as the first step after it comes, and each time the game comes back at the step
// that saved, with what the player had then, and plays on from there to the end.
TEST_F(FirstSession, AClientKilledAfterEachSaveResumesThereAndStillReachesTheEnd) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    const std::vector<String> saving = SavingSteps(*Services().GetProvider<IDefinitionDatabase>());
    ASSERT_GE(saving.size(), 10u) << "a restart loses no more than a few steps";
    std::vector<String> resumedAt;
    std::vector<String> tasks;
    String restartedFrom;
    PlayScript(tasks, nullptr, {}, [&](const String&) {
        const auto accounts = Services().GetProvider<IFTUEAccountService>();
        const auto account = accounts->GetCurrentFTUEAccount();
        if (!account || account->PlayerData.IsNullOrEmpty() || account->PlayerData == restartedFrom) return;
        restartedFrom = account->PlayerData;
        Ref<FTUEPlayerContent> saved;
        Ref<FTUEGalaxyContent> galaxy;
        accounts->GetFTUEStateData(saved, galaxy);
        ASSERT_TRUE(saved && !saved->InProgressTasks.empty());
        const String savedAt = saved->InProgressTasks.front()->Template;
        resumedAt.push_back(savedAt);
        Close();
        Start();
        ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && LocalPlayer() != nullptr; })) << Log();
        EXPECT_EQ(CurrentTask(), savedAt) << "the session resumes at the task that saved";
        // It opens on the step's own view, and what the player sees there is the step's own prompt, not the page of a
        // place that the player is no longer in, such as a battle's Victory over the base.
        const char* screen = StartScreenOf(savedAt);
        EXPECT_TRUE(AwaitLong([&] { return IsIn("base", screen); })) << StateOf("base") << Log();
        if (const String prompt = PromptOf(savedAt); !prompt.IsNullOrEmpty())
            EXPECT_TRUE(AwaitLong([&] { return Reads(prompt) && IsIn("base", screen); })) << savedAt.Str() << Log();
        const auto victory = Engine::SceneObject::Find("FTUE_VictoryThenDialogue_AvatarOnLeft");
        EXPECT_FALSE(IsIn("base", "DefaultBase") && victory && victory->ActiveInHierarchy())
            << savedAt.Str() << ": Victory over the base";
    });
    // The last save comes a moment before the hand-over, which may pass before a step is at hand.
    std::vector<String> expected = saving;
    if (resumedAt.size() < expected.size()) expected.pop_back();
    EXPECT_EQ(resumedAt, expected);
    EXPECT_EQ(tasks.back(), "tsk_ftue_offline_21_00_end");
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    Type(NameField, "Ossian");
    Tap(Confirm);
    EXPECT_TRUE(AwaitLong([] { return IsIn("base", "DefaultBase"); })) << Log();
}

// The client dies once the chromium refinery stands and the view sets out for the asteroid: the restart resumes at
// the step that saved, and the adviser's line on the asteroid that follows takes its Next like any other.
TEST_F(FirstSession, AClientKilledBeforeTheAsteroidResumesAndItsLineTakesNext) {
    ASSERT_NO_FATAL_FAILURE(PlayUpToAndStartAgain("FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth",
                                                  "tsk_ftue_offline_07_02_selectAsteroid"));
    EXPECT_EQ(CurrentTask(), "tsk_ftue_offline_06_03_chromiumBuilt") << "the session resumes at the task that saved";
    std::vector<String> tasks = {CurrentTask()};
    PlayScript(tasks, nullptr, "tsk_ftue_offline_07_05_sendFleet");
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_07_04_enterActivityView")))
        << Join(", ", tasks).Str();
}

// The client dies while the squadron is on its way to the second rally: the session comes back at the ally's call of
// that rally, over the sector, with the rally there to join, and not at the first battle's Victory with both rallies
// to play again.
TEST_F(FirstSession, AClientKilledDuringTheSecondRallyResumesAtItsCall) {
    constexpr const char* Called = "tsk_ftue_offline_03_01_rallyMoved";
    ASSERT_NO_FATAL_FAILURE(PlayUpToAndStartAgain("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion",
                                                  "tsk_ftue_offline_03_05_toRally"));
    EXPECT_EQ(CurrentTask(), Called) << "the session resumes at the second rally's call";
    ASSERT_TRUE(AwaitLong([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    const auto& rallies = Services().GetProvider<IFTUEService>().As<FTUEService>()->Galaxy()->RallyList;
    ASSERT_EQ(rallies.size(), 1u) << "the second rally alone";
    EXPECT_EQ(rallies.front()->GatheringNodeId, Services()
                                                    .GetProvider<IFTUEService>()
                                                    .As<FTUEService>()
                                                    ->Galaxy()
                                                    ->GetSectorByTemplate("sec_aurelon")
                                                    ->GetSpaceNodeByTemplate("pln_castellan")
                                                    ->Id);
    std::vector<String> tasks = {CurrentTask()};
    PlayScript(tasks, nullptr, "tsk_ftue_offline_03_13_displayVictory");
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_03_13_displayVictory"))) << Join(", ", tasks).Str();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The server goes down while a newcomer plays the first session, which needs none, and comes back: the heartbeat's
// box says that it cannot be reached, and its OK leaves the first session's world as it is, not loaded again from
// its last save, and the script plays on.
TEST_F(FirstSession, TheServerGoneAndBackLeavesTheFirstSessionWhereItWasAndItPlaysOn) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    const auto session = Services().GetProvider<IFTUEService>();
    const auto player = LocalPlayer();
    ASSERT_TRUE(player);
    std::vector<String> tasks = {CurrentTask()};

    m_server.Stop();
    constexpr const char* Styled = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const auto box = []() -> const char* {
        if (CanSee(Styled)) return Styled;
        return CanSee(PopupButton) ? PopupButton : nullptr;
    };
    ASSERT_TRUE(PassUntil([&] { return box() != nullptr; }, 90)) << "the heartbeat's box; " << Log();
    m_server.Start();
    Pass(1);
    Tap(box());
    Step(100);
    EXPECT_EQ(Services().TryGetServiceProvider<IFTUEService>(), session) << "the first session was loaded again";
    EXPECT_EQ(LocalPlayer(), player) << "its world with it";
    EXPECT_FALSE(box()) << "the server answers again";
    PlayScript(tasks, nullptr, "tsk_ftue_offline_01_07_attack");
    EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_01_07_attack"))) << Join(", ", tasks).Str();
    EXPECT_EQ(LocalPlayer(), player);
}

// The first session saves its world only at its script's save points: the OK of a box that does not pass by itself,
// which elsewhere loads the game again, leaves the first session and its world where they were.
TEST_F(FirstSession, TheOkOfAnErrorsBoxLeavesTheFirstSessionWhereItWas) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    const auto session = Services().GetProvider<IFTUEService>();
    const auto player = LocalPlayer();
    ASSERT_TRUE(player);
    Services().GetProvider<IErrorHandlerService>()->HandleError(
        Make<GenericErrorInfo>(ErrorPriority::Rest, "A request was refused.", nullptr, false));
    constexpr const char* Styled = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    const auto box = []() -> const char* {
        if (CanSee(Styled)) return Styled;
        return CanSee(PopupButton) ? PopupButton : nullptr;
    };
    ASSERT_TRUE(Await([&] { return box() != nullptr; })) << Log();
    Tap(box());
    Step(100);
    EXPECT_FALSE(box());
    EXPECT_EQ(Services().TryGetServiceProvider<IFTUEService>(), session) << "the first session was loaded again";
    EXPECT_EQ(LocalPlayer(), player) << "its world with it";
    EXPECT_TRUE(IsIn("base", "DefaultBase")) << Log();
}

TEST_F(FirstSession, TheBackButtonOnlyOffersToQuitWhileItRuns) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && CanSee(DialogueNext); })) << Log();
    // The HUD's first-session model decides, so the key counts once the HUD is built over the base.
    bool asked = false;
    for (int press = 0; press < 5 && !asked; ++press) {
        Ui().Press(Engine::Key::Escape);
        asked = AwaitWidget(Stay);
    }
    ASSERT_TRUE(asked) << "the quit question; " << Log();
    Tap(Stay);
    EXPECT_TRUE(Await([&] { return !CanSee(Stay); }));
    EXPECT_TRUE(InFirstSession());
    EXPECT_TRUE(IsIn("base", "DefaultBase")) << StateOf("base");
    EXPECT_TRUE(AwaitWidget(DialogueNext)) << "the dialogue is still there";
}

TEST_F(FirstSession, ADamagedSaveStartsAfreshWithALogLine) {
    Start();
    FirstRun();
    PlayIntro("FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion");
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
    std::vector<String> tasks;
    PlayScript(tasks, nullptr, "tsk_ftue_offline_01_08_winBattle");
    if (HasFatalFailure()) return;
    Close();

    int damaged = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Root())) {
        if (entry.path().filename().string().find("brask_ftue_account_cache") == std::string::npos) continue;
        std::ofstream(entry.path(), std::ios::trunc) << "{\"AccountsPerEnvironment\": [1, 2";
        ++damaged;
    }
    ASSERT_GT(damaged, 0) << "the first session keeps its accounts in a file";
    m_log.Reattach();
    Start();
    // The account still knows its side, so the session starts again from its first task, with a new world.
    ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && LocalPlayer() != nullptr; })) << Log();
    EXPECT_EQ(CurrentTask(), "tsk_ftue_offline_00_00_intro");
    EXPECT_TRUE(LocalPlayer()->ActiveFleets.empty()) << "the world of before is gone";
    EXPECT_TRUE(m_log.Contains("could not be read")) << "the damage is logged";
}

TEST_F(FirstSession, ADamagedOrMissingVideoEndsAtOnceWithALogLineAndTheIntroGoesOn) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        UseDevice(missing ? "second" : "client");
        Start();
        FirstRun();
        // The videos are on the disk once the boot flow is over.
        ASSERT_TRUE(AwaitLong([] { return IsIn("base", "LoginCheck") || IsIn("base", "FactionSelectLoading"); }))
            << Log();
        int videos = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Root())) {
            if (entry.path().extension() != ".mp4") continue;
            if (missing) {
                std::filesystem::remove(entry.path());
            } else {
                std::ofstream(entry.path(), std::ios::trunc) << "not a video";
            }
            ++videos;
        }
        ASSERT_GT(videos, 0) << "the intro's video was downloaded";
        ASSERT_TRUE(AwaitLong([] { return CanSee(IntroNext); })) << Log();
        EXPECT_TRUE(m_log.Contains("The first session's video ends at once")) << Log();
        EXPECT_FALSE(CanSee("FTUE_VideoCanvas(Clone)/Picture"));
    }
}

}  // namespace
}  // namespace Brask
