#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/world/i_game_camera.h"
#include "devserver/dev_server.h"
#include "devserver/game/live_world.h"
#include "engine/animation/animator.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/math/rect.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/game/game_scenario.h"
#include "world/player_base/building_views.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {
namespace {

/// What the base's buildings show of their state, against the dev server: scaffolding while one is built or upgraded,
/// a beacon while it works, and in move mode the lift of the moved building and the rings round the others.
class BuildingStates : public GameScenario {
protected:
    /// The window's size in pixels for the clients started from now on; the default one while unset.
    std::optional<std::pair<int, int>> m_size;
    void Configure(ApplicationOptions& options) override {
        if (m_size) std::tie(options.Runtime.Width, options.Runtime.Height) = *m_size;
    }
    void EnterBase(const String& name = "Kestrel") {
        ASSERT_NO_FATAL_FAILURE(EnterGameAs(name, "Dominion"));
        ASSERT_TRUE(Await([] { return View(Headquarters) != nullptr; })) << Log();
        ReadGuidance();
    }
    /// A player of each client, one at 16:9 and one at 21:9.
    static constexpr std::tuple<const char*, const char*, std::pair<int, int>> Screens[] = {
        {"client", "Kestrel", {1280, 720}}, {"wide", "Corvid", {1680, 720}}};
    void EnterBaseOn(const char* device, const char* name, std::pair<int, int> size) {
        UseDevice(device);
        m_size = size;
        EnterBase(name);
    }
    static constexpr const char* Headquarters = "bld_dominion_headquarters_0";
    static constexpr const char* Exchange = "bld_dominion_credits_8";

    static Ref<BuildingController> View(const std::string& name) {
        const auto object = Engine::SceneObject::Find(name);
        const auto view = object ? object->GetComponent<BuildingController>() : nullptr;
        return view && view->IsInitialized() ? view : nullptr;
    }
    /// Which of the building's state parts show, as "Scaffold Sparks WorkLamp" and the like.
    static std::string Shown(const std::string& building) {
        const auto state = Engine::SceneObject::Find(building + "/State");
        std::string shown;
        for (const auto& part : state ? state->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (!part->ActiveInHierarchy()) continue;
            shown += (shown.empty() ? "" : " ") + part->Name().Str();
        }
        return shown;
    }
    static float ModelHeight(const std::string& building) {
        return Engine::SceneObject::Find(building + "/Model")->GetTransform()->LocalScale().y;
    }
    static float ModelLift(const std::string& building) {
        return Engine::SceneObject::Find(building + "/Model")->GetTransform()->LocalPosition().y;
    }
    static Ref<PlayerBaseNavState> Root() {
        return Services().GetProvider<INavigationService>()->GetActiveNavigationState<PlayerBaseNavState>();
    }
    void TapThrough(std::string_view path) {
        ReadGuidance();
        Tap(path);
    }
    /// Where a flat part of a building that faces the camera (its badge, its countdown) lies on the screen: the
    /// box's corners on the side of its top, and on the other side those of its bottom, are the corners of what it
    /// draws.
    static Engine::Rect ScreenBoxOf(const std::string& path) { return ScreenBoxOf(Engine::SceneObject::Find(path)); }
    static Engine::Rect ScreenBoxOf(const Ref<Engine::SceneObject>& object) {
        const auto drawn = object ? object->GetComponent<Engine::Drawable>() : nullptr;
        if (!drawn) return {};
        const auto camera = IGameCamera::Active()->Camera();
        const Engine::Bounds box = drawn->WorldBounds();
        const bool topLeansBack = object->GetTransform()->Up().z > 0;
        const Vector3 bottom(box.Min().x, box.Min().y, topLeansBack ? box.Min().z : box.Max().z);
        const Vector3 top(box.Max().x, box.Max().y, topLeansBack ? box.Max().z : box.Min().z);
        const Vector3 first = camera->WorldToScreenPoint(bottom), second = camera->WorldToScreenPoint(top);
        return Engine::Rect::FromMinMax(glm::min(Vector2(first), Vector2(second)),
                                        glm::max(Vector2(first), Vector2(second)));
    }
    static std::string Describe(const Engine::Rect& box) {
        return fmt::format("({:.0f}, {:.0f}) {:.0f}x{:.0f}", box.X, box.Y, box.Width, box.Height);
    }
    /// The server fills the player's stores, so that every building may be upgraded at once.
    void FillTheStores() {
        const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(playerId);
            for (const char* resource : {"credits", "ferralloy", "chromium", "polymerite", "xenthar_gas"})
                player->Inventory->AddItemForPlayer(resource, 100000, *world.HostOf(playerId));
            world.Flush();
        });
    }
    /// Starts an upgrade of every building of the player on the server at once, as a base with a builder for each
    /// would; the player's own orders start one at a time, as the base's one builder takes them.
    void UpgradeEveryBuildingOnServer() {
        const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(playerId);
            const auto host = world.HostOf(playerId);
            for (const auto& building : player->Buildings) {
                if (building->PointProgress) continue;
                building->StartUpgrade(world.Services(), *host);
                host->AddPlayerMessage(
                    BuildMessage(256, [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, *building); }),
                    MessageTypes::BuildingUpdate);
            }
            world.Flush();
        });
    }
    static Ref<PlayerBaseUtilityService> Base() { return Services().GetProvider<IPlayerBaseUtilityService>(); }
    static Ref<IBuildingRequestService> Buildings() { return Services().GetProvider<IBuildingRequestService>(); }
};

TEST_F(BuildingStates, ABuildingStandsInScaffoldingWhileItIsBuiltOrUpgradedAndShowsItsBeaconAtWork) {
    EnterBase();
    EXPECT_TRUE(Await([] { return Shown(Headquarters) == "Beacon"; })) << Shown(Headquarters);

    // A new credit exchange rises, low, out of its cage, with sparks flying and the work lamp blinking.
    Buildings()->CreateBuilding("bld_dominion_credits", 8);
    ASSERT_TRUE(Await([] { return View(Exchange) != nullptr; })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Exchange) == "Scaffold Sparks WorkLamp"; })) << Shown(Exchange);
    EXPECT_LT(ModelHeight(Exchange), 1.0f) << "a building under construction stands low";
    Step(40);
    SaveScreenshot("base_building_scaffolding");

    // Finished, it stands at full height and its beacon pulses.
    const auto exchange = Base()->GetBuildingInSlot(8);
    Buildings()->RushUpgradeBuilding(exchange->UniqueId());
    ASSERT_TRUE(Await([&] {
        return Base()->GetBuildingLevel(exchange) == 1 && !Base()->BuildingIsUpgrading(exchange);
    })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Exchange) == "Beacon"; })) << Shown(Exchange);
    EXPECT_FLOAT_EQ(ModelHeight(Exchange), 1.0f);

    // An upgrade puts the standing headquarters back in its cage, at full height.
    const auto headquarters = Engine::SceneObject::Find(Headquarters);
    const auto entity = Base()->GetBuildingInSlot(0);
    Buildings()->UpgradeBuilding(entity->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return Base()->BuildingIsUpgrading(entity); })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Headquarters) == "Scaffold Sparks WorkLamp"; })) << Shown(Headquarters);
    EXPECT_FLOAT_EQ(ModelHeight(Headquarters), 1.0f);
    Step(40);
    SaveScreenshot("base_building_upgrading");
    // Its countdown stands clear of its level badge.
    const auto countdown = ScreenBoxOf(std::string(Headquarters) + "/UpgradeIndicator/Countdown");
    const auto badge = ScreenBoxOf(std::string(Headquarters) + "/Badge");
    EXPECT_GT(countdown.Width, 0) << "the countdown shows";
    EXPECT_FALSE(countdown.Overlaps(badge)) << Describe(countdown) << " over " << Describe(badge);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The player builds on a free slot at the edge of the base, under the HUD's queues: as the building is placed the
// base turns to it, and the countdown that starts with it stands in the clear, under no panel of the HUD and clear of
// its level badge, at 16:9 and at 21:9 alike.
TEST_F(BuildingStates, ANewBuildingsCountdownShowsInTheClear) {
    for (const auto& [device, name, size] : Screens) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        EnterBaseOn(device, name, size);
        ASSERT_TRUE(Root()->TAFClickOnBuldingSlot("bld_taf_slot_8"));
        ASSERT_TRUE(Await([] { return IsIn("base", "PurchaseBuildingMenu"); })) << Log();
        TapThrough("TAFBuild_txt_bld_credits_name/BuildingCost/ActionButton/btn_Primary_pfb");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && View(Exchange) != nullptr; })) << Log();
        const std::string countdown = std::string(Exchange) + "/UpgradeIndicator/Countdown";
        ASSERT_TRUE(Await([&] { return ScreenBoxOf(countdown).Width > 0; })) << "the countdown shows; " << Log();
        // The base turns to the slot: the camera comes to rest looking at the new building.
        const auto touch = IGameCamera::Active()->GetTouchCamera();
        const auto heading = [&] {
            const auto pose = touch->CurrentPose();
            const Vector3 at = View(Exchange)->GetTransform()->Position();
            return pose ? glm::distance(Vector2(pose->Position.x, pose->Position.z), Vector2(at.x, at.z)) : -1.0f;
        };
        EXPECT_TRUE(Await([&] { return !touch->IsAnimating() && heading() >= 0 && heading() < 1; }))
            << "the camera looks " << heading() << " away from the building";
        SaveScreenshot(fmt::format("base_new_building_countdown_{}x{}", size.first, size.second));
        const auto box = ScreenBoxOf(countdown);
        for (const Vector2& at :
             {box.Center(), box.Min(), box.Max(), Vector2(box.X, box.YMax()), Vector2(box.XMax(), box.Y)}) {
            const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(at);
            EXPECT_FALSE(hit) << "the countdown " << Describe(box) << " lies under " << hit->GetSceneObject()->Path();
        }
        EXPECT_GT(box.X, 0) << Describe(box);
        EXPECT_LT(box.XMax(), float(size.first)) << Describe(box);
        const auto badge = ScreenBoxOf(std::string(Exchange) + "/Badge");
        EXPECT_FALSE(box.Overlaps(badge)) << Describe(box) << " over " << Describe(badge);
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }
}

// Every building the base holds is upgraded at once, the low and the tall, those at the front of the view and those at
// its back: each one's countdown stands clear of its own level badge, at 16:9 and at 21:9 alike.
TEST_F(BuildingStates, EveryUpgradingBuildingsCountdownStandsClearOfItsLevelBadge) {
    for (const auto& [device, name, size] : Screens) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        EnterBaseOn(device, name, size);
        FillTheStores();
        const auto buildings = Base()->GetAllBuildings();
        ASSERT_GE(buildings.size(), 10u) << "the base's buildings of every kind";
        const auto player = Services().GetProvider<ILocalPlayerService>();
        ASSERT_TRUE(Await([&] {
            return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), "xenthar_gas") >=
                   100000;
        })) << Log();
        UpgradeEveryBuildingOnServer();
        const auto part = [](const Ref<RuntimeEntity>& building, const char* path) {
            const auto drawn = building->Current<SceneObjectData>();
            return drawn && drawn->SceneObject ? drawn->SceneObject->FindChild(path) : nullptr;
        };
        ASSERT_TRUE(Await([&] {
            return std::ranges::all_of(buildings, [&](const auto& building) {
                return Base()->BuildingIsUpgrading(building) &&
                       ScreenBoxOf(part(building, "UpgradeIndicator/Countdown")).Width > 0;
            });
        })) << "every building upgrades and shows its countdown; "
            << Log();
        Step(60);
        SaveScreenshot(fmt::format("base_every_building_upgrading_{}x{}", size.first, size.second));
        for (const auto& building : buildings) {
            const auto countdown = ScreenBoxOf(part(building, "UpgradeIndicator/Countdown"));
            const auto badge = ScreenBoxOf(part(building, "Badge"));
            EXPECT_GT(badge.Width, 0) << building->TemplateName();
            EXPECT_FALSE(countdown.Overlaps(badge))
                << building->TemplateName() << ": " << Describe(countdown) << " over " << Describe(badge);
        }
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }
}

// An idle building, a generator that stands still, blinks its amber lamp slowly: lit 1.2 s of every 2. The lamp only
// switches, so that a base of idle buildings changes what it shows at each blink and at no other frame.
TEST_F(BuildingStates, AnIdleBuildingBlinksItsAmberLampSlowly) {
    EnterBase();
    static constexpr const char* Idle = "bld_dominion_credits_6";
    ASSERT_TRUE(Await([] { return Shown(Idle) == "Beacon"; })) << Shown(Idle);
    // The world's generators hardly ever stand still, so the state's trigger is fired as the view fires it.
    Engine::SceneObject::Find(Idle)->GetComponent<Engine::Animator>()->SetTrigger("Inactive");
    EXPECT_TRUE(Await([] { return Shown(Idle) == "IdleLamp"; })) << Shown(Idle);
    const auto light = Engine::SceneObject::Find(Idle)->FindChild("State/IdleLamp/Light");
    ASSERT_TRUE(light);
    // Every idle lamp blinks in step with the others, wherever the game's clock stands in the blink.
    bool wasLit = light->ActiveInHierarchy();
    std::vector<std::pair<int, bool>> switches;  // The frame and whether the lamp came on.
    for (int frame = 0; frame < 450; ++frame) {
        Step();
        if (std::exchange(wasLit, light->ActiveInHierarchy()) != wasLit) switches.emplace_back(frame, wasLit);
    }
    ASSERT_GE(switches.size(), 4u) << "four and a half seconds of frames; " << Shown(Idle);
    for (size_t i = 1; i < switches.size(); ++i) {
        const bool lit = switches[i - 1].second;
        EXPECT_NEAR(switches[i].first - switches[i - 1].first, lit ? 120 : 80, 2)
            << (lit ? "lit for 1.2 s" : "dark for 0.8 s");
    }
    SaveScreenshot("base_building_idle");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(BuildingStates, InMoveModeTheMovedBuildingLiftsOverItsRingAndTheOthersSayWhetherItMayTakeTheirPlace) {
    EnterBase();
    // The new base's exchange in slot 6, which the free slot 8 also takes.
    static constexpr const char* Moved = "bld_dominion_credits_6";
    ASSERT_TRUE(Await([] { return Shown(Moved) == "Beacon"; })) << Shown(Moved);

    ASSERT_TRUE(Root()->TAFClickOnBuldingSlot(Moved));
    ASSERT_TRUE(AwaitWidget("BuildingSelectMenu/Bar/Buttons/MoveButton")) << Log();
    TapThrough("BuildingSelectMenu/Bar/Buttons/MoveButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "MoveBuilding"); })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Moved) == "MoveRing"; })) << Shown(Moved);
    Step(20);
    EXPECT_GT(ModelLift(Moved), 1.0f) << "the moved exchange hovers over its slot";
    EXPECT_EQ(Shown(Headquarters), "BlockRing") << "the headquarters' slot takes no exchange";
    SaveScreenshot("base_move_mode");

    // Leaving move mode sets every building down at work again.
    TapThrough("BuildingMoveHud/Bar/CancelButton");
    EXPECT_TRUE(Await([] { return Shown(Moved) == "Beacon" && Shown(Headquarters) == "Beacon"; }))
        << Shown(Moved) << " / " << Shown(Headquarters);
    EXPECT_FLOAT_EQ(ModelLift(Moved), 0.0f);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
