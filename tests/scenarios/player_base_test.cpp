#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/world/i_building_slot_manager.h"
#include "contracts/world/i_game_camera.h"
#include "core/crypto.h"
#include "core/files.h"
#include "devserver/dev_server.h"
#include "engine/animation/animator.h"
#include "engine/assets/model.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/world_text.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/account/local_push_notification_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "world/cameras/target_camera_modes.h"
#include "world/cameras/user_camera_mode.h"
#include "world/common/waypoint_agent.h"
#include "world/geometry/procedural_grid.h"
#include "world/player_base/building_slot_deformer.h"
#include "world/player_base/building_slots.h"
#include "world/player_base/building_views.h"
#include "world/player_base/terrain_system.h"

namespace Brask {
namespace {

using Json = nlohmann::json;

/// A new player of the Dominion in their base, drawn offscreen.
class PlayerBase : public GameScenario {
protected:
    void EnterBase(const char* faction = "Dominion") {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", faction);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        const String headquarters =
            String(faction) == "Dominion" ? "bld_dominion_headquarters_0" : "bld_insurgent_headquarters_0";
        ASSERT_TRUE(Await([&] { return View(headquarters.CStr()) != nullptr; })) << Log();
    }

    static Ref<BuildingController> View(const char* name) {
        const auto object = Engine::SceneObject::Find(name);
        const auto view = object ? object->GetComponent<BuildingController>() : nullptr;
        return view && view->IsInitialized() ? view : nullptr;
    }
    static Ref<Engine::SceneObject> SceneObjectOf(const Ref<RuntimeEntity>& entity) {
        const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
        return data ? data->SceneObject : nullptr;
    }
    static String TextAt(const char* path) {
        const auto object = Engine::SceneObject::Find(path);
        const auto text = object ? object->GetComponent<Engine::WorldText>() : nullptr;
        return text ? text->Text() : String("(none)");
    }
    static Ref<BuildingSlotController> Slot(int id) {
        return Services().GetProvider<IBuildingSlotManager>()->GetBuildingSlotController(id);
    }
    /// Runs frames of a tenth of a second, as the world moves, until the condition holds or the seconds are up.
    bool Fly(const std::function<bool()>& condition, double seconds) {
        for (double passed = 0; passed < seconds; passed += 0.1) {
            if (condition()) return true;
            Pass(0.1);
        }
        return condition();
    }
    /// A finger's tap on the screen, in pixels from the bottom left.
    void TapScreen(const Vector2& point) {
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, point});
        Step(2);
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, point});
        Step(2);
    }
    /// A point of the screen where the world object shows and no panel lies over it, as a finger would find one.
    static std::optional<Vector2> ClearPointOn(const char* name) {
        const auto target = Engine::SceneObject::Find(name);
        const auto camera = IGameCamera::Active()->Camera();
        const Vector3 base = target->GetTransform()->Position();
        for (float up : {5.0f, 2.0f, 8.0f}) {
            for (float across : {0.0f, 3.0f, -3.0f, 6.0f, -6.0f}) {
                const Vector3 screen = camera->WorldToScreenPoint(base + Vector3(across, up, across));
                const Vector2 point(screen.x, screen.y);
                if (Engine::EventSystem::Raycast(point)) continue;
                const auto hit = Engine::Physics::Raycast(camera->ScreenPointToRay(point),
                                                          camera->FarClipPlane - camera->NearClipPlane,
                                                          Engine::RenderLayers::Everything);
                const auto object = hit && hit->Collider ? hit->Collider->GetSceneObject() : nullptr;
                const auto view = object ? object->GetComponentInParent<BuildingController>() : nullptr;
                if (view && view->GetSceneObject() == target) return point;
            }
        }
        return std::nullopt;
    }
    std::string PlayerId() const { return Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(); }
    /// The headquarters as the server pushes it, with an upgrade running for `seconds` when that is above 0.
    void PushHeadquarters(int level, int64_t seconds) {
        const std::string player = PlayerId();
        // The id that the server gave the headquarters, as the view knows it.
        const std::string id = View("bld_dominion_headquarters_0")->Entity()->UniqueId().Id().Str();
        Json building = {{"message_template", {{"identifier", id}, {"template", "bld_dominion_headquarters"}}},
                         {"owner", player},
                         {"slot_id", 0},
                         {"level", level}};
        if (seconds > 0) {
            const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
            building["progress_state"] = {{"progress_timeline",
                                           {{{"universe_time", now}, {"completed_value", 0}},
                                            {{"universe_time", now + seconds * 1000}, {"completed_value", 100}}}}};
        }
        m_server.Push(player, {{"BuildingUpdate", building}});
    }
};

TEST_F(PlayerBase, BuildingsStandInTheirSlotsAndSlotsShowWhatTheyAllow) {
    EnterBase();
    const auto headquarters = Engine::SceneObject::Find("bld_dominion_headquarters_0");
    const auto slot = Engine::SceneObject::Find("bld_taf_slot_0");
    ASSERT_TRUE(slot);
    EXPECT_LT(glm::distance(headquarters->GetTransform()->Position(), slot->GetTransform()->Position()), 0.01f);
    EXPECT_TRUE(Engine::SceneObject::Find("bld_dominion_shipyard_1"));
    EXPECT_EQ(TextAt("bld_dominion_headquarters_0/Badge/Level"), "1");
    EXPECT_EQ(View("bld_dominion_headquarters_0")->State(), BuildingState::Active);

    // A filled slot hides its decorations; slot 10 waits for a higher headquarters; slot 11 is free.
    EXPECT_EQ(Slot(0)->SlotState(), BuildingSlotState::None);
    EXPECT_FALSE(Slot(0)->FootprintObject->ActiveSelf());
    EXPECT_TRUE(Slot(10)->Locked());
    EXPECT_TRUE(Slot(10)->LockedGameObject->ActiveSelf());
    EXPECT_FALSE(Slot(10)->UnlockedGameObject->ActiveSelf());
    EXPECT_EQ(Slot(11)->SlotState(), BuildingSlotState::Idle);
    EXPECT_TRUE(Slot(11)->UnlockedGameObject->ActiveSelf());
    EXPECT_FALSE(Slot(11)->LockedGameObject->ActiveSelf());
    // A change of the requirement that slot 10 waits for shows its look again; another requirement's does not.
    const auto dispatcher = Services().EventDispatcher();
    Slot(10)->LockedGameObject->SetActive(false);
    dispatcher->TriggerEvent(Make<RequirementStatusChangeEvent>("req_headquarters_2", true));
    EXPECT_FALSE(Slot(10)->LockedGameObject->ActiveSelf());
    dispatcher->TriggerEvent(Make<RequirementStatusChangeEvent>("req_headquarters_3", false));
    EXPECT_TRUE(Slot(10)->LockedGameObject->ActiveSelf());
    Pass(0.5);
    SaveScreenshot("base_dominion");
}

TEST_F(PlayerBase, TheLoadingScreenStaysUpWhileAnyPartOfTheGameReportsLoading) {
    Start(Engine::DisplayMode::Offscreen);
    // Some part of the game is still loading when the base is entered, and for a while after.
    const auto loading = std::make_shared<bool>(true);
    const auto stillLoading = TAFBrask::IsLoadingInProgress.Subscribe([loading] { return *loading; });
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode("Kestrel", "Dominion");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    const auto transitions = Services().GetProvider<ITransitionCoordinatorService>();
    Pass(3);
    EXPECT_TRUE(IsIn("base", "DefaultBase"));
    EXPECT_TRUE(transitions->IsAnyLoadingScreenActive()) << "the base waits for the loading to end";

    *loading = false;
    EXPECT_TRUE(Await([&] { return !transitions->IsAnyLoadingScreenActive(); })) << Log();
    stillLoading();
}

// A player taps as soon as the base shows, not once its panels have settled: the first tap on a bright button is
// taken, with nothing of the base still loading behind it to swallow the press.
TEST_F(PlayerBase, ATapTheMomentTheBaseShowsIsTaken) {
    ReadGuidanceMyself();
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode("Kestrel", "Dominion");
    constexpr const char* Profile = "Hud/TopBar/btn_PlayerActions";
    ASSERT_TRUE(Await([&] { return IsIn("base", "DefaultBase") && CanSee(Profile); })) << Log();
    Ui().Tap(Profile);
    EXPECT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << "the first tap was dropped; " << Log();
}

TEST_F(PlayerBase, APushedUpgradeShowsItsCountdownUntilTheNewLevelArrives) {
    EnterBase();
    PushHeadquarters(1, 65);
    ASSERT_TRUE(Await([] { return View("bld_dominion_headquarters_0")->State() == BuildingState::Upgrading; }))
        << Log();
    const auto indicator = Engine::SceneObject::Find("bld_dominion_headquarters_0/UpgradeIndicator");
    ASSERT_TRUE(indicator && indicator->ActiveSelf());
    EXPECT_TRUE(
        Await([] { return !TextAt("bld_dominion_headquarters_0/UpgradeIndicator/Countdown").IsNullOrEmpty(); }));
    const String first = TextAt("bld_dominion_headquarters_0/UpgradeIndicator/Countdown");
    Pass(2);
    EXPECT_NE(TextAt("bld_dominion_headquarters_0/UpgradeIndicator/Countdown"), first) << "the countdown runs";
    SaveScreenshot("base_upgrading");

    PushHeadquarters(2, 0);
    EXPECT_TRUE(Await([] { return TextAt("bld_dominion_headquarters_0/Badge/Level") == "2"; })) << Log();
    EXPECT_TRUE(Await([] { return View("bld_dominion_headquarters_0")->State() == BuildingState::Active; }));
    EXPECT_FALSE(Engine::SceneObject::Find("bld_dominion_headquarters_0/UpgradeIndicator"))
        << "only active objects are found by name";
}

TEST_F(PlayerBase, TapsSelectABuildingOrASlotAndLeadToTheirStates) {
    EnterBase();
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto root = navigation->GetActiveNavigationState<PlayerBaseNavState>();
    ASSERT_TRUE(root);

    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    EXPECT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    // Tapping empty ground lets go of the building.
    ASSERT_TRUE(root->TAFDeselect());
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    // A tap on the rim of a slot that holds a building, around the building, stands for no screen of its own: the
    // base lets it pass on, with nothing selected.
    const auto filled = Engine::SceneObject::Find("bld_taf_slot_0")->GetComponentInParent<EntityComponent>();
    ASSERT_TRUE(filled && filled->Entity);
    const auto rim = Make<SelectionChangedEvent>(nullptr, filled->Entity);
    EXPECT_FALSE(navigation->TriggerHierarchicalStateEvent(rim));
    EXPECT_FALSE(rim->CurrentSelection);

    // With a building selected, a tap on a free slot opens the slot's screen: slot 8 takes two kinds, so the
    // purchase screen.
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    EXPECT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
    navigation->HandleNavigationRequest("back");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    // Slot 11 takes one kind of building: its screen is the upgrade screen, whether it is free or not.
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_taf_slot_11"));
    EXPECT_TRUE(Await([] { return IsIn("base", "UpgradeBuilding"); })) << Log();
    navigation->HandleNavigationRequest("back");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    // Slot 8 takes two kinds and is free: the purchase screen.
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    EXPECT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
}

TEST_F(PlayerBase, ATapOnTheGroundLetsGoAndATapOnAnotherBuildingOpensItsPanel) {
    EnterBase();
    // Taps on the screen, as a finger makes them; the traffic is held so that no ship takes them.
    for (const auto& agent : Engine::SceneObject::Find("Traffic")->GetComponentsInChildren<WaypointAgent>())
        agent->SetEnabled(false);
    Pass(5);
    auto tapOn = [&](const char* name) {
        const auto point = ClearPointOn(name);
        ASSERT_TRUE(point) << name << " is hidden behind the HUD";
        TapScreen(*point);
    };
    // The building's panel is open with its bar shown, and names the building that was tapped.
    auto panelShows = [](const char* building) {
        const auto bar = Engine::SceneObject::Find("BuildingSelectMenu/Bar");
        const auto selection = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
        const auto view = View(building);
        return IsIn("base", "SelectedBuilding") && bar && bar->ActiveInHierarchy() && selection && view &&
               selection == view->Entity();
    };
    for (int round = 0; round < 2; ++round) {
        tapOn("bld_dominion_headquarters_0");
        ASSERT_TRUE(Await([&] { return panelShows("bld_dominion_headquarters_0"); })) << "round " << round << "\n"
                                                                                      << Log();
        // Bare ground half way between the headquarters and the shipyard.
        const auto camera = IGameCamera::Active()->Camera();
        const Vector3 ground = glm::mix(Engine::SceneObject::Find("bld_taf_slot_0")->GetTransform()->Position(),
                                        Engine::SceneObject::Find("bld_taf_slot_1")->GetTransform()->Position(), 0.5f);
        const Vector3 point = camera->WorldToScreenPoint(ground);
        TapScreen({point.x, point.y});
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << "round " << round << "\n" << Log();
        Pass(0.5);
        tapOn("bld_dominion_shipyard_1");
        ASSERT_TRUE(Await([&] { return panelShows("bld_dominion_shipyard_1"); })) << "round " << round << "\n" << Log();
        tapOn("bld_dominion_headquarters_0");
        ASSERT_TRUE(Await([&] { return panelShows("bld_dominion_headquarters_0"); })) << "round " << round << "\n"
                                                                                      << Log();
        TapScreen({point.x, point.y});
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << "round " << round << "\n" << Log();
    }
}

TEST_F(PlayerBase, TheCameraFramesTheSelectedBuildingInTheWorldItsBarLeavesFree) {
    EnterBase();
    for (const auto& agent : Engine::SceneObject::Find("Traffic")->GetComponentsInChildren<WaypointAgent>())
        agent->SetEnabled(false);
    Pass(1);
    const auto touchCamera = IGameCamera::Active()->GetTouchCamera();
    const auto camera = IGameCamera::Active()->Camera();
    // Where the selected building's box shows on the screen, against the middle of the panel's free area.
    auto offCentre = [&] {
        const auto focus = touchCamera->CurrentCameraMode().As<FocusCameraMode>();
        const auto area = Engine::SceneObject::Find("BuildingSelectMenu/FocusArea");
        if (!focus || !focus->FocusTarget() || !area) return 1e9f;
        const auto corners = area->GetComponent<Engine::RectTransform>()->WorldCorners();
        const Vector2 middle = (Vector2(corners[0]) + Vector2(corners[2])) * 0.5f;
        return glm::distance(Vector2(camera->WorldToScreenPoint(focus->GetBounds().Center)), middle);
    };
    const auto root = Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    // The second is picked while the camera frames the first, where it may lie off the screen.
    for (const char* building : {"bld_dominion_headquarters_0", "bld_dominion_shipyard_1"}) {
        ASSERT_TRUE(root->TAFClickOnBuldingSlot(building));
        ASSERT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
        EXPECT_TRUE(Await([&] { return offCentre() < 4; })) << building << " is " << offCentre() << " px off";
        const auto focus = touchCamera->CurrentCameraMode().As<FocusCameraMode>();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->FocusTarget(), Engine::SceneObject::Find(building));
        Pass(0.5);
        SaveScreenshot(String("base_framed_") + building);
    }
    // Letting go of the building gives the camera back to the player.
    root->TAFDeselect();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    EXPECT_TRUE(Await([&] { return touchCamera->CurrentCameraMode().As<UserCameraMode>() != nullptr; }));
}

TEST_F(PlayerBase, AProducerThatAFreeSlotTakesIsMovedThereFromItsBar) {
    EnterBase();
    for (const auto& agent : Engine::SceneObject::Find("Traffic")->GetComponentsInChildren<WaypointAgent>())
        agent->SetEnabled(false);
    const auto root = Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    auto moveOffered = [] {
        const auto button = Engine::SceneObject::Find("BuildingSelectMenu/Bar/Buttons/MoveButton");
        return button && button->ActiveInHierarchy();
    };
    // The headquarters produces nothing and stays where it is.
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_dominion_headquarters_0"));
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/InfoButton")) << Log();
    Step(5);  // The bar follows its model a frame later.
    EXPECT_FALSE(moveOffered());
    root->TAFDeselect();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();

    // The exchange produces credits, and the free slot 8 takes it.
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_dominion_credits_6"));
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/MoveButton")) << Log();
    const auto exchange = base->GetBuildingInSlot(6);
    Pass(0.5);
    SaveScreenshot("base_exchange_offers_move");
    Tap("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("BuildingMoveHud/Bar/CancelButton")) << Log();
    for (int frame = 0; frame < 20; ++frame) Pass(0.1);  // The camera goes back to the player's view.
    SaveScreenshot("base_move_mode");
    // The exchange's own slot shows nothing while it plays its moving look; the free slot 8 may take it, and a
    // locked slot shows its lock.
    const auto moving = SceneObjectOf(exchange)->GetComponentInChildren<BuildingController>();
    EXPECT_EQ(Slot(6)->SlotState(), BuildingSlotState::None);
    EXPECT_EQ(moving->MoveState(), BuildingMoveState::Moving);
    EXPECT_EQ(Slot(8)->SlotState(), BuildingSlotState::Valid);
    EXPECT_TRUE(Slot(8)->ValidGameObject->ActiveSelf());
    EXPECT_TRUE(Slot(10)->LockedGameObject->ActiveSelf());
    const auto camera = IGameCamera::Active()->Camera();
    const auto onScreen = [&](int slotId) {
        const auto slot = Engine::SceneObject::Find("bld_taf_slot_" + std::to_string(slotId));
        const Vector3 screen = camera->WorldToScreenPoint(slot->GetTransform()->Position());
        return Vector2(screen.x, screen.y);
    };
    // A tap on a slot that another building takes moves nothing, and the mode stays.
    int taken = -1;
    for (int slotId = 0; slotId < 19 && taken < 0; ++slotId) {
        if (slotId != 6 && base->GetBuildingInSlot(slotId) && !Engine::EventSystem::Raycast(onScreen(slotId)))
            taken = slotId;
    }
    ASSERT_GE(taken, 0) << "no taken slot lies clear of the panels";
    // The building there shows whether the exchange could go there, as its slot does.
    const bool fits = Slot(taken)->SlotState() == BuildingSlotState::Valid;
    EXPECT_EQ(SceneObjectOf(base->GetBuildingInSlot(taken))->GetComponentInChildren<BuildingController>()->MoveState(),
              fits ? BuildingMoveState::PlacementValid : BuildingMoveState::PlacementInvalid);
    TapScreen(onScreen(taken));
    Step(10);
    EXPECT_TRUE(IsIn("base", "MoveBuilding")) << StateOf("base") << " after a tap on slot " << taken;
    EXPECT_EQ(base->GetBuildingInSlot(6), exchange);
    // A finger that slides as it lifts drags the view and moves nothing, even when it lifts over the free slot.
    const Vector2 dragged = onScreen(8);
    ASSERT_FALSE(Engine::EventSystem::Raycast(dragged)) << "slot 8 lies under a panel";
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, dragged + Vector2(3, 0)});
    Step(2);
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, dragged});
    Step(10);
    EXPECT_TRUE(IsIn("base", "MoveBuilding")) << StateOf("base") << " after a drag";
    EXPECT_EQ(base->GetBuildingInSlot(6), exchange);
    // A tap on bare ground, where no slot is, moves nothing either.
    std::optional<Vector2> bare;
    for (float dx = -120; dx <= 120 && !bare; dx += 40) {
        for (float dy = -120; dy <= 120 && !bare; dy += 40) {
            const Vector2 point = dragged + Vector2(dx, dy);
            if (!Engine::EventSystem::Raycast(point) &&
                !Engine::Physics::Raycast(camera->ScreenPointToRay(point), camera->FarClipPlane - camera->NearClipPlane,
                                          PlayerBaseBuildingMoveNavState::SLOT_LAYER_MASK))
                bare = point;
        }
    }
    ASSERT_TRUE(bare) << "no bare ground lies clear of the panels";
    TapScreen(*bare);
    Step(10);
    EXPECT_TRUE(IsIn("base", "MoveBuilding")) << StateOf("base") << " after a tap on the ground";
    EXPECT_EQ(base->GetBuildingInSlot(6), exchange);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
    const Vector2 slot = onScreen(8);
    ASSERT_FALSE(Engine::EventSystem::Raycast(slot)) << "slot 8 lies under a panel";
    TapScreen(slot);
    EXPECT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    EXPECT_TRUE(Await([&] { return base->GetBuildingInSlot(8) == exchange; })) << Log();
    EXPECT_FALSE(base->GetBuildingInSlot(6));
    // Out of the mode, the slots rest again and no building plays a move.
    EXPECT_TRUE(Await([&] { return moving->MoveState() == BuildingMoveState::None; })) << Log();
    EXPECT_EQ(Slot(6)->SlotState(), BuildingSlotState::Idle);
    EXPECT_EQ(Slot(8)->SlotState(), BuildingSlotState::None);
    EXPECT_FALSE(Slot(8)->ValidGameObject->ActiveSelf());
    // Its view stands on its new slot.
    const Vector3 target = Engine::SceneObject::Find("bld_taf_slot_8")->GetTransform()->Position();
    EXPECT_TRUE(Await([&] {
        const auto view = SceneObjectOf(exchange);
        return view && glm::distance(view->GetTransform()->Position(), target) < 0.01f;
    })) << Log();
}

// An exchange that the server is still building is moved to the free slot 8, and the server has not yet answered the
// move: its "built" notification goes with it at once, under the new slot and with the same text, and still falls
// due in the whole seconds left of the construction.
TEST_F(PlayerBase, ABuildingMovedWhileItIsBuiltTakesItsBuiltNotificationToItsNewSlot) {
    EnterBase();
    for (const auto& agent : Engine::SceneObject::Find("Traffic")->GetComponentsInChildren<WaypointAgent>())
        agent->SetEnabled(false);
    // A second exchange on slot 16, pushed first as it is placed and then with a minute and a half of its
    // construction to go.
    const std::string player = PlayerId();
    Json exchange = {{"message_template", {{"identifier", "exchange-2"}, {"template", "bld_dominion_credits"}}},
                     {"owner", player},
                     {"slot_id", 16},
                     {"level", 0}};
    m_server.Push(player, {{"BuildingUpdate", exchange}});
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    ASSERT_TRUE(Await([&] { return View("bld_dominion_credits_16") != nullptr; })) << Log();
    const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
    exchange["progress_state"] = {{"progress_timeline",
                                   {{{"universe_time", now}, {"completed_value", 0}},
                                    {{"universe_time", now + 90500}, {"completed_value", 100}}}}};
    m_server.Push(player, {{"BuildingUpdate", exchange}});
    const auto building = base->GetBuildingInSlot(16);
    ASSERT_TRUE(Await([&] { return base->BuildingIsUpgrading(building); })) << Log();

    // The device's notification of one of the player's notes, by the note's name.
    const auto note = [&](std::string_view name) -> std::optional<Engine::ScheduledNotification> {
        const auto id = static_cast<int32_t>(
            Crc32(AsBytes(LocalPushNotificationService::ComposeIdentifier(String(player), String(name)))));
        for (const auto& scheduled : Engine::Device::Notifications().Scheduled()) {
            if (scheduled.Id == id && scheduled.Tag == player) return scheduled;
        }
        return std::nullopt;
    };
    const auto built = note("build_16");
    ASSERT_TRUE(built) << "the construction has its note";
    ASSERT_FALSE(note("build_8"));

    m_server.IgnoreFrames("SEND", "/brask/player/building/move");
    const auto root = Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_dominion_credits_16"));
    Tap("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("BuildingMoveHud/Bar/CancelButton")) << Log();
    for (int frame = 0; frame < 20; ++frame) Pass(0.1);  // The camera goes back to the player's view.
    const auto camera = IGameCamera::Active()->Camera();
    const Vector3 at =
        camera->WorldToScreenPoint(Engine::SceneObject::Find("bld_taf_slot_8")->GetTransform()->Position());
    const Vector2 slot(at.x, at.y);
    ASSERT_FALSE(Engine::EventSystem::Raycast(slot)) << "slot 8 lies under a panel";
    // The finger lifts with most of a second over the whole seconds left, where a delay rounded to the nearest
    // second would fall due a second later than one cut down.
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, slot});
    Step(2);
    const auto left = static_cast<int64_t>(base->GetBuildingUpgradeTimeRemaining(building));
    Pass(static_cast<double>((left % 1000 + 1000 - 850) % 1000) / 1000.0);
    Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, slot});
    // The time left is read again in the frame that takes the tap: the game's clock follows the server's, and an
    // answer from a busy server may set it back or on between frames by more than a second's fraction.
    float leftAtTap = 0;
    DateTime tappedAt;
    ASSERT_TRUE(Await([&] {
        tappedAt = Clock::UtcNow();
        leftAtTap = base->GetBuildingUpgradeTimeRemaining(building);
        return note("build_8").has_value();
    })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    EXPECT_EQ(base->GetBuildingInSlot(16), building) << "the server has not moved it yet";

    EXPECT_FALSE(note("build_16")) << "the old slot's note is cancelled";
    const auto moved = note("build_8");
    ASSERT_TRUE(moved) << "the new slot has the note";
    EXPECT_EQ(moved->Body, built->Body);
    // Scheduled in the frame that ended at `tappedAt`, for the whole seconds left, cut down.
    const DateTime cut = tappedAt.AddSeconds(static_cast<double>(static_cast<int64_t>(leftAtTap) / 1000));
    EXPECT_LE(moved->DueUtc, cut) << "whole seconds, cut down";
    EXPECT_GT(moved->DueUtc, cut.AddSeconds(-0.1));

    // A construction whose end the device's clock has passed before the server tells it done has no time left to
    // carry: moving it schedules nothing, and nothing fails.
    const int64_t later = Services().GetProvider<ITimeProvider>()->NowMillis();
    exchange["progress_state"] = {{"progress_timeline",
                                   {{{"universe_time", later - 90000}, {"completed_value", 0}},
                                    {{"universe_time", later - 5000}, {"completed_value", 100}}}}};
    m_server.Push(player, {{"BuildingUpdate", exchange}});
    ASSERT_TRUE(Await([&] { return base->GetBuildingUpgradeTimeRemaining(building) < -1000; })) << Log();
    ASSERT_TRUE(base->BuildingIsUpgrading(building));
    Tap("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    for (int frame = 0; frame < 20; ++frame) Pass(0.1);
    TapScreen(slot);
    EXPECT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The device's notification of one of the local player's notes, by the note's name.
std::optional<Engine::ScheduledNotification> NoteOf(const std::string& player, std::string_view name) {
    const auto id = static_cast<int32_t>(
        Crc32(AsBytes(LocalPushNotificationService::ComposeIdentifier(String(player), String(name)))));
    for (const auto& scheduled : Engine::Device::Notifications().Scheduled()) {
        if (scheduled.Id == id && scheduled.Tag == player) return scheduled;
    }
    return std::nullopt;
}

// A credit exchange bought from the build menu of the free slot 8 gets its "built" note as it goes up, however seldom
// the server tells of it, falling due as the construction ends.
TEST_F(PlayerBase, ABuildingBoughtFromTheBuildMenuHasItsBuiltNote) {
    EnterBase();
    const std::string player = PlayerId();
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto root = Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_taf_slot_8"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
    ReadGuidance();
    const DateTime tapped = Clock::UtcNow();
    Tap("TAFBuild_txt_bld_credits_name/BuildingCost/ActionButton/btn_Primary_pfb");
    ASSERT_TRUE(Await([&] {
        const auto building = base->GetBuildingInSlot(8);
        return building && base->BuildingIsUpgrading(building);
    })) << Log();
    const auto building = base->GetBuildingInSlot(8);
    Step(10);
    const auto built = NoteOf(player, "build_8");
    ASSERT_TRUE(built) << "the construction has its note";
    EXPECT_EQ(built->Body, "Exchange is built.");
    // Scheduled as the order goes, for the construction's whole time, which ends where the server counts from the
    // order's arrival, a busy machine's moment later. What is left is counted on the server's clock as the frame
    // began, and the device schedules on its own, so the two agree only to within a busy frame: half the time left.
    const double left = base->GetBuildingUpgradeTimeRemaining(building) / 1000.0;
    EXPECT_LE(built->DueUtc, Clock::UtcNow().AddSeconds(left * 1.5));
    EXPECT_GE(built->DueUtc, tapped.AddSeconds(left / 2));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The credit exchange moves to the free slot 8 while it is being upgraded, as its card offers: the server moves it, and
// the upgrade goes on there.
TEST_F(PlayerBase, ABuildingMovesWhileItIsUpgraded) {
    EnterBase();
    for (const auto& agent : Engine::SceneObject::Find("Traffic")->GetComponentsInChildren<WaypointAgent>())
        agent->SetEnabled(false);
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
    ASSERT_TRUE(Await([&] { return base->GetHeadquartersLevel() == 2; })) << Log();
    const auto exchange = base->GetBuildingInSlot(6);
    ASSERT_TRUE(exchange);
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(exchange->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return base->BuildingIsUpgrading(exchange); })) << Log();

    const auto root = Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    ASSERT_TRUE(root->TAFClickOnBuldingSlot("bld_dominion_credits_6"));
    Tap("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    ASSERT_TRUE(AwaitWidget("BuildingMoveHud/Bar/CancelButton")) << Log();
    for (int frame = 0; frame < 20; ++frame) Pass(0.1);  // The camera goes back to the player's view.
    const Vector3 at = IGameCamera::Active()->Camera()->WorldToScreenPoint(
        Engine::SceneObject::Find("bld_taf_slot_8")->GetTransform()->Position());
    const Vector2 slot(at.x, at.y);
    ASSERT_FALSE(Engine::EventSystem::Raycast(slot)) << "slot 8 lies under a panel";
    TapScreen(slot);
    EXPECT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
    EXPECT_TRUE(Await([&] { return base->GetBuildingInSlot(8) == exchange && !base->GetBuildingInSlot(6); }))
        << "the server moves it; " << Log();
    EXPECT_TRUE(base->BuildingIsUpgrading(exchange)) << "and its upgrade goes on";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

/// The base of each side, whose slots and landing pads share the ground.
class PlayerBaseLayout : public PlayerBase, public testing::WithParamInterface<const char*> {};

TEST_P(PlayerBaseLayout, NoSlotOrLandingPadStandsOnAnother) {
    EnterBase(GetParam());
    // Each placed thing as the circle on the ground that holds its model, whether it is shown at the moment or not
    // (a slot's footprint hides under its building).
    struct Placed {
        std::string name;
        Vector2 centre;
        float radius;
    };
    const auto placed = [](const Ref<Engine::ModelInstance>& model, const std::string& name) {
        const auto& transform = *model->GetSceneObject()->GetTransform();
        const Engine::Bounds& bounds = model->GetModel()->GetBounds();
        const Vector3 centre = transform.TransformPoint(bounds.Center);
        const Vector3 scale = transform.WorldScale();
        return Placed{name, {centre.x, centre.z}, std::max(bounds.Extents.x * scale.x, bounds.Extents.z * scale.z)};
    };
    const auto modelOf = [](const Ref<Engine::SceneObject>& object,
                            std::string_view part) -> Ref<Engine::ModelInstance> {
        for (const auto& model : object->GetComponentsInChildren<Engine::ModelInstance>(Engine::Include::Inactive)) {
            if (model->GetSceneObject()->Name() == String(part) && model->GetModel()) return model;
        }
        return nullptr;
    };
    std::vector<Placed> all;
    for (int slot = 0; slot < 19; ++slot) {
        const auto name = "bld_taf_slot_" + std::to_string(slot);
        const auto object = Engine::SceneObject::Find(name);
        const auto footprint = object ? modelOf(object, "Footprint") : nullptr;
        ASSERT_TRUE(footprint) << name;
        all.push_back(placed(footprint, name));
    }
    const auto pads = Engine::SceneObject::Find("Traffic/Pads");
    ASSERT_TRUE(pads && pads->ChildCount() > 0);
    for (int i = 0; i < pads->ChildCount(); ++i) {
        const auto pad = pads->GetChild(i);
        const auto model = pad->GetComponent<Engine::ModelInstance>();
        ASSERT_TRUE(model && model->GetModel()) << pad->Name();
        all.push_back(placed(model, pad->Name().Str()));
    }
    for (size_t a = 0; a < all.size(); ++a) {
        for (size_t b = a + 1; b < all.size(); ++b) {
            EXPECT_GT(glm::distance(all[a].centre, all[b].centre), all[a].radius + all[b].radius)
                << all[a].name << " and " << all[b].name << " overlap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachFaction, PlayerBaseLayout, testing::Values("Dominion", "Insurgency"));

TEST_F(PlayerBase, TrafficFliesOverTheBaseAndLetsTapsThroughToTheBuildings) {
    EnterBase();
    const auto traffic = Engine::SceneObject::Find("Traffic");
    ASSERT_TRUE(traffic);
    int agents = 0;
    for (const auto& agent : traffic->GetComponentsInChildren<WaypointAgent>()) {
        EXPECT_FALSE(agent->WaypointPositions().empty()) << agent->Name() << " found its path";
        ++agents;
    }
    EXPECT_GE(agents, 4);
    const auto escorts = Engine::SceneObject::Find("Traffic/Escorts")->GetComponent<FormationController>();
    EXPECT_EQ(escorts->SpawnList().size(), 4u);

    // The shuttle stands on a pad with its gear down, then takes off with its engines lit.
    const auto shuttle = Engine::SceneObject::Find("Traffic/Shuttle");
    const auto agent = shuttle->GetComponent<WaypointAgent>();
    const auto animator = shuttle->GetComponent<Engine::Animator>();
    ASSERT_TRUE(Fly([&] { return !agent->IsPathing(); }, 40));
    EXPECT_FALSE(animator->GetBool(WaypointAgent::PathingParameter));
    EXPECT_TRUE(Fly([] { return Engine::SceneObject::Find("Traffic/Shuttle/Body/Gear") != nullptr; }, 1));
    const Vector3 pad = shuttle->GetTransform()->Position();
    ASSERT_TRUE(Fly([&] { return glm::distance(shuttle->GetTransform()->Position(), pad) > 10; }, 12));
    EXPECT_TRUE(animator->GetBool(WaypointAgent::PathingParameter));
    EXPECT_TRUE(Engine::SceneObject::Find("Traffic/Shuttle/Body/Engines"));
    EXPECT_FALSE(Engine::SceneObject::Find("Traffic/Shuttle/Body/Gear"));

    // Held between the camera and the headquarters, the shuttle does not take the tap meant for the building.
    agent->SetEnabled(false);
    const auto camera = IGameCamera::Active()->Camera();
    const Vector3 headquarters =
        Engine::SceneObject::Find("bld_dominion_headquarters_0")->GetTransform()->Position() + Vector3(0, 5, 0);
    shuttle->GetTransform()->SetPosition(glm::mix(camera->GetTransform()->Position(), headquarters, 0.7f));
    const Vector3 point = camera->WorldToScreenPoint(headquarters);
    TapScreen({point.x, point.y});
    EXPECT_TRUE(Await([] { return IsIn("base", "SelectedBuilding"); })) << Log();
}

// The ground rolls into mounds past the outer road ring, and the slot deformer levels it under each slot to the
// height of what lay there, lifting the slot with it, so that a building stands level on it.
TEST_F(PlayerBase, TheGroundUnderEachSlotIsLevelledAndTheSlotStandsOnIt) {
    EnterBase();
    const auto terrain = Engine::SceneObject::Find("Terrain")->GetComponent<TerrianSystem>();
    ASSERT_TRUE(terrain && terrain->Grid() && terrain->Grid()->MeshData());
    // The scene brings the terrain's slot deformer with it: the terrain adds no second one for the same slots.
    EXPECT_EQ(terrain->GetSceneObject()->GetComponentsInChildren<BuildingSlotDeformer>().size(), 1u);
    const Vector3 origin = terrain->Grid()->GetTransform()->Position();
    const auto& verts = terrain->Grid()->MeshData()->Verts();
    // Slot 12 stands on a mound's flank; slot 1, between the road rings, on flat ground.
    for (const auto& [id, raised] : {std::pair{12, true}, std::pair{1, false}}) {
        const auto slot = Slot(id)->GetSceneObject()->GetTransform()->Position();
        int under = 0;
        for (const auto& vert : verts) {
            const Vector3 world = vert + origin;
            if (std::abs(world.x - slot.x) > 4 || std::abs(world.z - slot.z) > 4) continue;
            ++under;
            EXPECT_NEAR(world.y, slot.y, 1e-3f) << "slot " << id << " at " << world.x << ", " << world.z;
        }
        EXPECT_GE(under, 4) << "slot " << id;
        if (raised)
            EXPECT_GT(slot.y, origin.y + 0.3f) << "slot " << id;
        else
            EXPECT_NEAR(slot.y, origin.y, 1e-3f) << "slot " << id;
    }
    // A building stands at its slot's height, on the levelled ground, from the moment the base shows it.
    const auto playerBase = Services().GetProvider<IPlayerBaseUtilityService>();
    int standing = 0;
    for (int id = 0; id < 19; ++id) {
        const auto building = playerBase->GetBuildingInSlot(id);
        const auto data = building ? building->Current<SceneObjectData>() : nullptr;
        if (!data || !data->SceneObject) continue;
        ++standing;
        EXPECT_NEAR(data->SceneObject->GetTransform()->Position().y,
                    Slot(id)->GetSceneObject()->GetTransform()->Position().y, 0.01f)
            << "the building in slot " << id;
    }
    EXPECT_GE(standing, 2);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The base's ground is its terrain, which blends its layers by the map that the base hands the shaders: the soil that
// each slot stands on is darker and browner than the bare dust between the road rings.
TEST_F(PlayerBase, TheGroundBlendsPackedSoilUnderTheSlotsIntoTheDust) {
    EnterBase();
    // The traffic is put away, so that no craft flies over a point of the ground that is read.
    Engine::SceneObject::Find("Traffic")->SetActive(false);
    Step(30);
    const auto picture = Engine::Texture::Decode(ReadFile(SaveScreenshot("base_ground")));
    const auto camera = IGameCamera::Active()->Camera();
    // The ground's colour at a point of it where nothing stands or hangs over it, if the screen shows one there.
    const auto ground = [&](const Vector3& world) -> std::optional<Engine::Color> {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        const Vector2 point(screen.x, screen.y);
        if (point.x < 0 || point.y < 0 || point.x >= picture->Width() || point.y >= picture->Height()) return {};
        if (Engine::EventSystem::Raycast(point)) return {};
        const auto hit =
            Engine::Physics::Raycast(camera->ScreenPointToRay(point), camera->FarClipPlane - camera->NearClipPlane,
                                     Engine::RenderLayers::Everything);
        if (hit && hit->Collider) return {};
        return picture->GetPixel(ToInt(point.x), ToInt(point.y)).ToColor();
    };
    struct Look {
        float Brightness = 0, Warmth = 0;
        int Count = 0;
        void Add(const Engine::Color& c) {
            Brightness += (c.R + c.G + c.B) / 3;
            Warmth += c.R / std::max(c.B, 0.01f);
            ++Count;
        }
    };
    Look dust, soil;
    for (int k = 0; k < 8; ++k) {
        const float angle = glm::radians(45.0f * k);
        if (const auto c = ground({14 * std::cos(angle), 0, 14 * std::sin(angle)})) dust.Add(*c);
    }
    const auto playerBase = Services().GetProvider<IPlayerBaseUtilityService>();
    for (int id = 0; id < 16; ++id) {
        if (playerBase->IsBuildingSlotFilled(id) || !Slot(id)) continue;
        const Vector3 centre = Slot(id)->GetSceneObject()->GetTransform()->Position();
        for (const Vector3& side : {Vector3(8, 0, 0), Vector3(-8, 0, 0), Vector3(0, 0, 8), Vector3(0, 0, -8)}) {
            if (const auto c = ground(centre + side)) soil.Add(*c);
        }
    }
    ASSERT_GE(dust.Count, 4);
    ASSERT_GE(soil.Count, 4) << "the free slots' ground is in view";
    EXPECT_LT(soil.Brightness / soil.Count, 0.85f * dust.Brightness / dust.Count);
    EXPECT_GT(soil.Warmth / soil.Count, 1.15f * dust.Warmth / dust.Count);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
