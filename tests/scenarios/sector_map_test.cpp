#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_instantiator.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/download/file_tracker.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/sector_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/world/i_building_slot_manager.h"
#include "contracts/world/i_game_camera.h"
#include "core/clock.h"
#include "engine/assets/load_operation.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/world_text.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/game_view_state_data_util.h"
#include "navigation/sector_map/sector_map_states.h"
#include "network/view/i_view_service.h"
#include "processors/sectors/galaxy_processors.h"
#include "processors/sectors/sector_processors.h"
#include "services/game/entity_util.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"
#include "support/game/game_scenario.h"
#include "support/game/taf_test_thread.h"
#include "support/heard_sounds.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/cameras/target_camera_modes.h"
#include "world/galaxy/galaxy_map_elements.h"

namespace Brask {
namespace {

constexpr const char* Sector = "sec_aurelon";

/// A player opens a sector: its scene comes, a pushed fleet flies along its drawn path and arrives, and leaving takes
/// everything away again.
class SectorMap : public GameScenario {
protected:
    void EnterGame(Engine::DisplayMode display = Engine::DisplayMode::None) {
        Start(display);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Wren", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        m_baseProcessors = ProcessorCount();
    }

    static void OpenSector(const char* sector = Sector) {
        const auto navigation = Services().GetProvider<INavigationService>();
        navigation->PropertyBlock()->SetProperty("Sector", String(sector));
        navigation->HandleNavigationRequest(String("enter_sector"));
    }

    static size_t ProcessorCount() { return Services().EntityManager()->Processors().size(); }
    static bool Loading() { return Services().GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive(); }
    static bool Shows(const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    }

    /// The look that each sphere of the galaxy map shows, by its sector.
    static std::map<std::string, std::string> SphereLooks() {
        std::map<std::string, std::string> shown;
        const auto rotate = Engine::SceneObject::Find("Rotate");
        for (const auto& sector : rotate ? rotate->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            const auto shape = sector->FindChild("Shape");
            if (!shape || !sector->ActiveInHierarchy()) continue;
            for (const char* look : {"Dominion", "Insurgent", "Neutral", "Conflict"}) {
                const auto sphere = shape->FindChild(look);
                if (sphere && sphere->ActiveInHierarchy()) shown[sector->Name().Str()] += look;
            }
        }
        return shown;
    }
    /// Who holds each sector of the server's galaxy, as its sphere shows it.
    static std::map<std::string, std::string> SectorOwners() {
        return {{"sec_aurelon", "Dominion"},
                {"sec_velmora", "Neutral"},
                {"sec_quillan", "Neutral"},
                {"sec_tarnhollow", "Insurgent"},
                {"sec_karsek", "Neutral"}};
    }
    static bool LegendShown() { return Shows("gal_FactionLegend/Legend"); }
    /// The start's loading screen, or the one of a change of screens.
    static bool LoadingScreenShown() { return Shows("LoginDownloadingMenu") || Shows("GeneralLoading"); }
    static bool GalaxyShown() { return !SphereLooks().empty() || LegendShown(); }

    /// Lets five seconds pass, a second at a time, while the server holds back what the map waits for: the map stays
    /// in its loading state behind the loading screen, and shows nothing of what it waits for.
    void WaitsBehindTheLoadingScreen(const char* loading, const std::function<bool()>& showsAnything) {
        for (int second = 0; second < 5; ++second) {
            Pass(1);
            ASSERT_TRUE(IsIn("base", loading)) << StateOf("base") << " after " << second << " s";
            ASSERT_TRUE(LoadingScreenShown()) << "the loading screen after " << second << " s";
            ASSERT_FALSE(showsAnything()) << "what the map waits for shows after " << second << " s";
        }
    }

    /// The galaxy map, on its way while the server holds the galaxy back, waits for it behind the loading screen with
    /// no sphere and no legend; once the sectors come, the loading screen goes, each sphere takes its owner's colour
    /// (the sides' capitals theirs, the front unaligned) and the legend shows.
    void GalaxyMapShowsTheLateSectors() {
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyMapLoading"); })) << StateOf("base") << Log();
        ASSERT_NO_FATAL_FAILURE(WaitsBehindTheLoadingScreen("GalaxyMapLoading", GalaxyShown));
        // The map's scene is held back until the galaxy is ready, and so are the map's processors.
        EXPECT_FALSE(Engine::Scenes::Find("GalaxyMap"));
        EXPECT_FALSE(Services().EntityManager()->GetProcessor<GalaxySectorProcessor>());
        SaveScreenshot("galaxy_map_waits_for_late_sectors");

        m_server.ClearFaults();
        m_server.DropConnections();
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault") && !Loading(); })) << StateOf("base") << Log();
        EXPECT_TRUE(Engine::Scenes::Find("GalaxyMap"));
        EXPECT_TRUE(Services().EntityManager()->GetProcessor<GalaxySectorProcessor>());
        EXPECT_TRUE(Await([] { return SphereLooks() == SectorOwners(); })) << testing::PrintToString(SphereLooks());
        EXPECT_TRUE(LegendShown());
        EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("gal_FactionLegend/Legend/Dominion/Name")->Text(), "The Dominion");
        SaveScreenshot("galaxy_map_with_late_sectors");
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }
    static int64_t Now() { return Services().GetProvider<ITimeProvider>()->NowMillis(); }

    static Json Position(float x, float y) { return {{"sector", Sector}, {"position", {x, y}}}; }

    /// A fleet of the player's that crosses the sector from (x0, 0) to (x1, 0) over the next `millis`.
    void PushFleet(const std::string& id, float x0, float x1, int64_t millis) {
        const int64_t now = Now();
        m_pushedAt = now;
        const Json template_ = {{"identifier", id}};
        m_server.Push(
            Sector,
            {{"FleetSummary",
              {{"message_template", template_}, {"owner", m_playerId}, {"unit_to_show", "ship_dominion_starfighter"}}},
             {"FleetTravel",
              {{"message_template", template_},
               {"position_keys",
                {{{"time", now}, {"position", Position(x0, 0)}},
                 {{"time", now + millis}, {"position", Position(x1, 0)}}}}}}});
    }

    static Ref<Engine::SceneObject> ObjectOf(const std::string& id) {
        const auto fleet = Services().EntityManager()->GetEntity(EntityId(id));
        const auto object = fleet ? fleet->Current<SceneObjectData>() : nullptr;
        return object ? object->SceneObject : nullptr;
    }

    /// Selects a fleet of the player's that crosses the sector, and checks that the panel it opens leaves the fleet
    /// that the camera follows in view.
    void SelectedFleetStaysInView(const char* screenshot) {
        EnterGame(Engine::DisplayMode::Offscreen);
        m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().View();
        OpenSector();
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
        PushFleet("fleet-1", -100, 100, 60000);
        ASSERT_TRUE(Await([] { return ObjectOf("fleet-1") != nullptr; })) << Log();
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
            Services().EntityManager()->GetEntity(EntityId("fleet-1")));
        ASSERT_TRUE(Await([] { return IsIn("base", "SectorFleetInspection"); })) << StateOf("base") << Log();
        ASSERT_TRUE(AwaitWidget("SelectedFleetHud/Panel/Buttons/RushButton")) << Log();
        Step(60);  // The camera comes to rest on the fleet.
        SaveScreenshot(screenshot);

        const Vector3 fleet =
            IGameCamera::Active()->Camera()->WorldToScreenPoint(ObjectOf("fleet-1")->GetTransform()->Position());
        const Vector2 low = UiDriver::PointOn("SelectedFleetHud/Panel", Vector2(0));
        const Vector2 high = UiDriver::PointOn("SelectedFleetHud/Panel", Vector2(1));
        // The ship and its label take some room around the point that the camera looks at.
        const float room = 40;
        const bool covered =
            fleet.x > low.x - room && fleet.x < high.x + room && fleet.y > low.y - room && fleet.y < high.y + room;
        EXPECT_FALSE(covered) << "the fleet at " << fleet.x << ", " << fleet.y << " is under the panel from " << low.x
                              << ", " << low.y << " to " << high.x << ", " << high.y;
        // The panel stands over the planets and the fleets' lines of the map: neither it nor its buttons let them
        // show through.
        for (const char* part : {"SelectedFleetHud/Panel", "SelectedFleetHud/Panel/Buttons/RecallButton",
                                 "SelectedFleetHud/Panel/Buttons/RushButton"})
            EXPECT_EQ(DrawnOpacity(part), 1.0f) << part;
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
    }
    /// How much of what lies beneath the widget's own graphic it covers, 1 for all: its colour's and its tint's alpha,
    /// and those of the groups it is in.
    static float DrawnOpacity(const char* path) {
        const auto object = UiDriver::Find(path);
        const auto graphic = object->GetComponent<Engine::Graphic>();
        float opacity = graphic->GetColor().A * graphic->Tint().A;
        for (auto above = object; above; above = above->Parent()) {
            if (const auto group = above->GetComponent<Engine::CanvasGroup>()) opacity *= group->Alpha();
        }
        return opacity;
    }

    size_t m_baseProcessors = 0;
    std::string m_playerId;
    int64_t m_pushedAt = 0;
};

/// The same screens on a 21:9 screen.
class WideSectorMap : public SectorMap {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = 2520;
        options.Runtime.Height = 1080;
    }
};

/// A phone's screen in pixels.
struct ScreenSize {
    int Width;
    int Height;

    std::string Name() const { return std::to_string(Width) + "x" + std::to_string(Height); }
    friend void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.Name(); }
};

/// What a player sees of the galaxy map at a screen size: where each sector's sphere and name are drawn.
class GalaxyMapAtSize : public SectorMap, public testing::WithParamInterface<ScreenSize> {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = GetParam().Width;
        options.Runtime.Height = GetParam().Height;
    }

    static constexpr const char* Sectors[] = {"sec_aurelon", "sec_velmora", "sec_quillan", "sec_tarnhollow",
                                              "sec_karsek"};

    /// Opens the galaxy map with every sector on it, and lets the camera come to rest.
    void OpenGalaxyMap() {
        EnterGame(Engine::DisplayMode::Offscreen);
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_galaxy_map"));
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
        ASSERT_TRUE(Await([] {
            return std::ranges::all_of(Sectors, [](const char* id) { return ObjectOf(id) != nullptr; });
        })) << Log();
        ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
        Step(30);
    }

    static Ref<Engine::Camera> Camera() {
        return Engine::SceneObject::Find("GalaxyCamera")->GetComponent<Engine::Camera>();
    }

    /// The sphere that the sector shows now, in its owner's colour.
    static Ref<Engine::MeshRenderer> SphereOf(const char* id) {
        for (const auto& look : ObjectOf(id)->FindChild("Shape")->Children()) {
            if (look->ActiveInHierarchy()) return look->GetComponent<Engine::MeshRenderer>();
        }
        return nullptr;
    }

    /// The sphere's centre and the four points of its outline left, right, below and above it, on the screen.
    static std::vector<Vector2> SpherePoints(const char* id) {
        const auto camera = Camera();
        const Engine::Bounds bounds = SphereOf(id)->WorldBounds();
        const float radius = bounds.Extents.x;
        const auto view = camera->GetTransform();
        std::vector<Vector2> points;
        for (const Vector3& offset : {Vector3(0), -view->Right(), view->Right(), -view->Up(), view->Up()}) {
            points.emplace_back(camera->WorldToScreenPoint(bounds.Center + offset * radius));
        }
        return points;
    }

    /// Points on the outer edge of the sector's ring, the halo that lies round its sphere in the map's plane.
    static std::vector<Vector2> RingPoints(const char* id) {
        const auto camera = Camera();
        const auto halo = ObjectOf(id)->FindChild("Halo")->GetComponent<Engine::SpriteRenderer>();
        const Engine::Bounds local = halo->GetSprite()->GetBounds();
        // The ring's edge stands 30.5 of the sprite's 64 pixels from its middle.
        const float radius = local.Extents.x * 30.5f / 32;
        std::vector<Vector2> points;
        for (int i = 0; i < 24; ++i) {
            const float angle = 2 * glm::pi<float>() * static_cast<float>(i) / 24;
            const Vector3 at = halo->GetTransform()->TransformPoint(
                local.Center + Vector3(std::cos(angle), std::sin(angle), 0) * radius);
            points.emplace_back(camera->WorldToScreenPoint(at));
        }
        return points;
    }

    /// What of the HUD a player meets over a sector's sphere, ring or name, a line each; empty when it covers none.
    static std::string Covered() {
        std::string covered;
        for (const char* id : Sectors) {
            const auto check = [&](const char* what, const std::vector<Vector2>& points) {
                for (const Vector2& point : points) {
                    if (const std::string hud = HudAt(point); !hud.empty()) {
                        covered += fmt::format("{}'s {} at {:.0f}, {:.0f} under {}\n", id, what, point.x, point.y, hud);
                        return;
                    }
                }
            };
            check("sphere", SpherePoints(id));
            check("ring", RingPoints(id));
            if (LabelShown(id)) check("name", LabelPoints(id));
        }
        return covered;
    }

    /// The corners of the sector's name as drawn, and its middle.
    static std::vector<Vector2> LabelPoints(const char* id) {
        const auto camera = Camera();
        const auto text = ObjectOf(id)->FindChild("Label")->GetComponent<Engine::WorldText>();
        const Engine::Bounds bounds = text->GetRenderer()->WorldBounds();
        Vector2 low(1e9f), high(-1e9f);
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 point =
                bounds.Center + bounds.Extents * Vector3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const Vector2 on = Vector2(camera->WorldToScreenPoint(point));
            low = glm::min(low, on);
            high = glm::max(high, on);
        }
        return {low, high, Vector2(low.x, high.y), Vector2(high.x, low.y), (low + high) * 0.5f};
    }

    /// Whether the sector's name is drawn at all.
    static bool LabelShown(const char* id) {
        const auto label = ObjectOf(id)->FindChild("Label");
        const auto text = label->GetComponent<Engine::WorldText>();
        return label->ActiveInHierarchy() && text->GetRenderer()->Enabled() && text->TextColor().A >= 1.0f / 256;
    }

    /// Whether the sector's name is drawn on the screen, in front of the camera.
    static bool LabelInSight(const char* id) {
        const Vector3 at = Camera()->WorldToScreenPoint(ObjectOf(id)->FindChild("Label")->GetTransform()->Position());
        return LabelShown(id) && at.z > 0 && at.x >= 0 && at.y >= 0 && at.x <= GetParam().Width &&
               at.y <= GetParam().Height;
    }

    /// Whether the sector's name reads left to right and upright, as opposed to mirrored or upside down.
    static bool LabelReads(const char* id) {
        const auto camera = Camera();
        const auto label = ObjectOf(id)->FindChild("Label")->GetTransform();
        const Vector2 at(camera->WorldToScreenPoint(label->Position()));
        const Vector2 right = Vector2(camera->WorldToScreenPoint(label->Position() + label->Right())) - at;
        const Vector2 up = Vector2(camera->WorldToScreenPoint(label->Position() + label->Up())) - at;
        return right.x > 0 && up.y > 0 && right.x * up.y - right.y * up.x > 0;
    }

    /// What of the HUD a tap at the point lands on, or "" where it reaches the map; "(off the screen)" outside it.
    static std::string HudAt(const Vector2& point) {
        if (point.x < 0 || point.y < 0 || point.x > GetParam().Width || point.y > GetParam().Height) {
            return "(off the screen)";
        }
        const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(point);
        return hit ? hit->GetSceneObject()->Path().Str() : "";
    }
};

TEST_F(SectorMap, PushedFleetFliesItsPathIsFollowedAndArrives) {
    EnterGame(Engine::DisplayMode::Offscreen);
    m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().View();
    ASSERT_TRUE(Services().TryGetServiceProvider<IBuildingSlotManager>());
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Engine::Scenes::Find("SectorMap_Aurelon"));
    EXPECT_TRUE(IGameCamera::Active());
    EXPECT_FALSE(Services().TryGetServiceProvider<IBuildingSlotManager>()) << "the base's slots went with its scene";

    PushFleet("fleet-1", -100, 100, 20000);
    ASSERT_TRUE(Await([] { return ObjectOf("fleet-1") != nullptr; })) << Log();
    const auto object = ObjectOf("fleet-1");
    EXPECT_TRUE(Engine::SceneObject::Find("Fleets")) << "the path is drawn";

    Pass(10);
    Step();
    SaveScreenshot("sector_fleet");
    // Where the clock says it is by now: waiting for its object takes more frames, and so more time, on a busy machine.
    const double flown = std::min(1.0, static_cast<double>(Now() - m_pushedAt) / 20000);
    EXPECT_NEAR(object->GetTransform()->LocalPosition().x, -100 + 200 * flown, 15);

    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().EntityManager()->GetEntity(EntityId("fleet-1")));
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorFleetInspection"); })) << StateOf("base") << Log();
    const auto follow = IGameCamera::Active()->GetTouchCamera()->CurrentCameraMode().As<FollowTargetMode>();
    ASSERT_TRUE(follow) << "the camera follows the fleet";
    EXPECT_EQ(follow->LookAtTarget, object);

    // The heartbeat's answer sets the client's clock back to the server's, which the passes here run ahead of: pass
    // time until the clock itself says the flight is over.
    const auto arrived = [&] {
        return Now() > m_pushedAt + 20000 && std::abs(object->GetTransform()->LocalPosition().x - 100) <= 0.5;
    };
    for (int second = 0; second < 60 && !arrived(); ++second) Pass(1);
    EXPECT_NEAR(object->GetTransform()->LocalPosition().x, 100, 0.5) << "it arrived";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A sector that takes no more players lets the one who enters see nothing of it, says so, and its OK leads back to the
// galaxy map.
TEST_F(SectorMap, AFullSectorSaysSoAndTurnsThePlayerBackToTheGalaxyMap) {
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/";
    EnterGame(Engine::DisplayMode::Offscreen);
    m_server.Invoke([&] { m_server.Game().Broker().Capacity.Sector = 0; });
    OpenSector();
    const std::string ok = std::string(Box) + "ButtonLayoutGroup/GoodButton/btn_neutral";
    ASSERT_TRUE(AwaitTappable(ok)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Box) + "Title")->Text(), "The sector is full");
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Box) + "Message")->Text(),
              "No more commanders can enter this sector for now. You return to the galaxy map.");
    SaveScreenshot("sector_full");
    Tap(ok);
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([] { return !Services().GetProvider<IUIPopupService>()->IsAnyPopupActive(); }));
}

TEST_F(SectorMap, TappedNodeIsInspectedAndTheOverviewComesAndGoes) {
    EnterGame();
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    Ref<RuntimeEntity> node;
    ASSERT_TRUE(Await([&] {
        for (const auto& entity : Services().EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            if (entity->ContainsData<SceneObjectData>()) node = entity;
        }
        return node != nullptr;
    })) << Log();

    const auto selection = Services().GetProvider<IEntitySelectionService>();
    HeardSounds heard;
    selection->SetSelectedEntity(node);
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Await([&] { return heard.Heard("Sec_Map_Tap_In"); })) << "the node's own tap sound; " << heard;
    EXPECT_EQ(Services().GetProvider<IActiveSectorService>()->SpaceNodeId(), node->UniqueId());
    const auto follow = IGameCamera::Active()->GetTouchCamera()->CurrentCameraMode().As<FollowTargetMode>();
    ASSERT_TRUE(follow) << "the camera flies to the node";
    EXPECT_EQ(follow->LookAtTarget, node->Current<SceneObjectData>()->SceneObject);

    selection->SetSelectedEntity(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();

    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->HandleNavigationRequest(String("enter_sector_overview"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview"); })) << StateOf("base") << Log();
    EXPECT_TRUE(Services().GetProvider<IOverviewService>()->OverviewActive());
    navigation->HandleNavigationRequest(String("enter_sector_map"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_FALSE(Services().GetProvider<IOverviewService>()->OverviewActive());

    navigation->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Step(30);
    EXPECT_FALSE(Engine::Scenes::Find("SectorMap_Aurelon"));
    EXPECT_EQ(ProcessorCount(), m_baseProcessors);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// At 16:9, a fleet on its way to the sector's capital flies in the clear: nothing of the HUD lies over the fleet, the
// rest of its path or the planet it flies to.
TEST_F(SectorMap, AFleetOnItsWayToThePlanetFliesClearOfTheHud) {
    EnterGame(Engine::DisplayMode::Offscreen);
    m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().View();
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    PushFleet("fleet-1", 95, 6, 40000);
    ASSERT_TRUE(Await([] { return ObjectOf("fleet-1") != nullptr; })) << Log();
    // The view between the two planets, with the belt above them.
    IGameCamera::Active()->GetTouchCamera()->PanTo(30, 0);
    Pass(14);
    Step(60);
    SaveScreenshot("sector_map");

    const auto camera = IGameCamera::Active()->Camera();
    const auto clear = [&](const Vector3& world) {
        const Vector3 at = camera->WorldToScreenPoint(world);
        const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(Vector2(at.x, at.y));
        return at.z > 0 && at.x > 0 && at.y > 0 && !hit;
    };
    const Vector3 fleet = ObjectOf("fleet-1")->GetTransform()->Position();
    EXPECT_TRUE(clear(fleet)) << "the fleet is under the HUD";
    // Where it flies to, beside the capital, and the way there.
    const Vector3 capital = fleet - Vector3(ObjectOf("fleet-1")->GetTransform()->LocalPosition().x - 6, 0, 0);
    for (float along = 0; along <= 1; along += 0.25f)
        EXPECT_TRUE(clear(fleet + (capital - fleet) * along)) << "the path is under the HUD at " << along;
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Each sector opens in its own scene, under its own sky; going to another sector takes the first one's away.
TEST_F(SectorMap, EachSectorOpensUnderItsOwnSky) {
    EnterGame(Engine::DisplayMode::Offscreen);
    const auto sky = [] {
        const auto backdrop = Engine::SceneObject::Find("Backdrop");
        const auto renderer = backdrop ? backdrop->GetComponent<Engine::MeshRenderer>() : nullptr;
        return renderer && renderer->SharedMaterial() ? renderer->SharedMaterial()->Name() : String();
    };
    const auto navigation = Services().GetProvider<INavigationService>();
    struct Visit {
        const char* sector;
        const char* scene;
        const char* sky;
    };
    for (const Visit& visit : {Visit{"sec_aurelon", "SectorMap_Aurelon", "mat_sky_aurelon"},
                               Visit{"sec_velmora", "SectorMap_Velmora", "mat_sky_velmora"}}) {
        OpenSector(visit.sector);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
        EXPECT_TRUE(Engine::Scenes::Find(visit.scene)) << visit.sector;
        EXPECT_EQ(sky(), visit.sky) << visit.sector;
        Step(5);
        SaveScreenshot(std::string("sector_sky_") + visit.sector);
        navigation->HandleNavigationRequest(String("enter_base"));
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        Step(30);
        EXPECT_FALSE(Engine::Scenes::Find(visit.scene)) << visit.sector;
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A sector opened with a node in focus comes out of its loading on that node's inspection, rather than staying behind
// the loading screen.
TEST_F(SectorMap, ASectorOpenedWithANodeInFocusOpensOnItsInspection) {
    EnterGame(Engine::DisplayMode::Offscreen);
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    Ref<RuntimeEntity> node;
    ASSERT_TRUE(Await([&] {
        for (const auto& entity : Services().EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            if (entity->ContainsData<SceneObjectData>()) node = entity;
        }
        return node != nullptr;
    })) << Log();
    const String id = node->UniqueId().ToString();
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();

    navigation->PropertyBlock()->SetProperty("Sector", String(Sector));
    navigation->PropertyBlock()->SetProperty("SectorFocus", GameViewStateDataUtil::SectorFocus::PoiInspection);
    navigation->PropertyBlock()->SetProperty("SectorSelectedEntity", id);
    navigation->HandleNavigationRequest(String("enter_sector"));
    ASSERT_TRUE(Await([] { return IsIn("base", "PoiInspectionView"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<IActiveSectorService>()->SpaceNodeId().ToString(), id);
    EXPECT_TRUE(AwaitWidget("POIInspectMenu/InteractButtons/InspectPOI/btn_overlay(Clone)"))
        << "the node's panel shows";
    SaveScreenshot("sector_opened_on_a_node");

    // A node in focus that never comes: after a second and a half the sector opens on its map.
    navigation->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    navigation->PropertyBlock()->SetProperty("Sector", String(Sector));
    navigation->PropertyBlock()->SetProperty("SectorFocus", GameViewStateDataUtil::SectorFocus::PoiInspection);
    navigation->PropertyBlock()->SetProperty("SectorSelectedEntity", String("no-such-node"));
    navigation->HandleNavigationRequest(String("enter_sector"));
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorMapLoading"); })) << StateOf("base") << Log();
    bool inspected = false;
    EXPECT_TRUE(Await([&] {
        inspected = inspected || IsIn("base", "PoiInspectionView");
        return IsIn("base", "DefaultSectorMap");
    })) << StateOf("base")
        << Log();
    EXPECT_FALSE(inspected);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A sector opened with a fleet in focus that the server sends only once the sector has loaded waits for it, and comes
// out of its loading on that fleet's inspection; the fleet, not yet in view there, is let go at its first change.
TEST_F(SectorMap, ASectorOpenedWithAFleetInFocusThatComesAfterTheLoadOpensOnItsInspection) {
    EnterGame(Engine::DisplayMode::Offscreen);
    m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().View();
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("SectorFocus", GameViewStateDataUtil::SectorFocus::FleetInspection);
    navigation->PropertyBlock()->SetProperty("SectorSelectedEntity", String("fleet-late"));
    OpenSector();
    // The load has ended once the sector's view and scene are ready and each asteroid field has its icon.
    const auto loaded = [&] {
        const auto root = navigation->GetActiveNavigationState<SectorMapRootNavState>();
        const auto loader = root ? root->GetSectorMapStateAssetLoader() : nullptr;
        const auto sector = Services().EntityManager()->GetEntity(EntityId(Sector));
        const auto definition = sector ? sector->Current<SectorDefinitionData>() : nullptr;
        return loader && loader->SceneIsReady() && definition &&
               Services().GetProvider<IViewService>()->IsSectorViewReady(String(Sector)) &&
               std::ranges::all_of(definition->AsteroidFields, [](const auto& field) {
                   const auto icon = Engine::SceneObject::Find("ai_" + field->Id);
                   return icon && icon->ChildCount() == 1;
               });
    };
    ASSERT_TRUE(Await([&] { return IsIn("base", "SectorMapLoading") && loaded(); })) << StateOf("base") << Log();

    // The fleet comes while the loading waits for it: frames run only as the network reports, so that the wait's own
    // time passes no faster than the fleet can come.
    PushFleet("fleet-late", -100, 100, 60000);
    const auto came = [] { return Services().EntityManager()->GetEntity(EntityId("fleet-late")) != nullptr; };
    for (int report = 0; report < 100 && !came(); ++report) {
        Engine::MainThreadQueue::Instance()->WaitForPost(std::chrono::seconds(1));
        Step();
    }
    ASSERT_TRUE(came()) << Log();
    bool inspected = false;
    EXPECT_TRUE(Await([&] {
        inspected = inspected || IsIn("base", "SectorFleetInspection");
        return IsIn("base", "DefaultSectorMap");
    })) << StateOf("base")
        << Log();
    EXPECT_TRUE(inspected) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A first visit opens a sector over the player's fleet terminal when it lies there, else over the sector's capital.
TEST_F(SectorMap, AFirstVisitOpensOverTheFleetTerminalOrElseTheCapital) {
    EnterGame();
    const auto ground = [] {
        const auto pose = IGameCamera::Active()->GetTouchCamera()->GetCameraPositionData(CameraModes::UserControlled);
        return pose ? pose->Position : Vector3(1e9f);
    };
    const auto groundOf = [](const Ref<RuntimeEntity>& node) {
        const auto position = node ? node->Current<PositionData>() : nullptr;
        return position ? Vector3(position->Position.x, 0, position->Position.y) : Vector3(-1e9f);
    };
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto sectors = Services().GetProvider<IActiveSectorService>();
    const auto terminal = [] { return Services().GetProvider<ILocalPlayerService>()->FleetTerminalSpaceNodeEntity(); };
    const struct {
        const char* Sector;
        bool HoldsTheTerminal;
    } visits[] = {{"sec_aurelon", true}, {"sec_velmora", false}};
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.Sector);
        OpenSector(visit.Sector);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
        const auto capital = sectors->GetCapitalSpaceNode();
        ASSERT_TRUE(capital);
        ASSERT_EQ(sectors->GetFleetTerminalSpaceNodeIfInSector() != nullptr, visit.HoldsTheTerminal);
        if (visit.HoldsTheTerminal) ASSERT_GT(glm::distance(groundOf(terminal()), groundOf(capital)), 10);
        const auto expected = visit.HoldsTheTerminal ? groundOf(terminal()) : groundOf(capital);
        const Vector3 at = ground();
        EXPECT_LT(glm::distance(at, expected), 0.01f) << "the camera stands over " << at.x << ", " << at.z;
        navigation->HandleNavigationRequest(String("enter_base"));
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    }
}

// The game is closed in a sector after the player has turned the camera: the next start opens that sector with the
// camera where it was left, and once the player has gone home, the start after that opens the base.
TEST_F(SectorMap, ARestartReopensTheSectorWithTheCameraWhereItWasLeft) {
    EnterGame();
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    const auto pose = [] {
        return IGameCamera::Active()->GetTouchCamera()->GetCameraPositionData(CameraModes::UserControlled);
    };
    ASSERT_TRUE(pose());
    CameraPositionData turned = *pose();
    turned.Rotation += 60;
    turned.Position += Vector3(30, 0, -20);
    IGameCamera::Active()->GetTouchCamera()->CutTo(turned, CameraModes::UserControlled);
    Step(5);
    const auto left = pose();
    ASSERT_TRUE(left);
    ASSERT_NE(left->Position, Vector3(0)) << "the camera must have moved since the sector was entered";

    Start();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<IActiveSectorService>()->SectorId().Id(), String(Sector));
    ASSERT_TRUE(pose());
    EXPECT_NEAR(pose()->Rotation, left->Rotation, 0.01f);
    EXPECT_NEAR(glm::distance(pose()->Position, left->Position), 0, 0.01f);

    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Start();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
}

// A start that reopens the sector before the server has sent it waits for the sector to name its scene, behind the
// loading screen as the HUD's way into a sector does, and not as the HUD over an empty sector; once the sector comes it
// shows, with the player's home in it.
TEST_F(SectorMap, ARestartIntoASectorNotYetSentWaitsForIt) {
    EnterGame(Engine::DisplayMode::Offscreen);
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    const std::string home =
        Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity()->UniqueId().Id().Str();
    const auto sectorShown = [home] { return Engine::Scenes::Find("SectorMap_Aurelon") || ObjectOf(home) != nullptr; };
    m_server.IgnoreFrames("SUBSCRIBE", "/brask/galaxy");
    m_server.IgnoreFrames("SUBSCRIBE", "/brask/sector");
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorMapLoading"); })) << StateOf("base") << Log();
    Step(100);
    ASSERT_NO_FATAL_FAILURE(WaitsBehindTheLoadingScreen("SectorMapLoading", sectorShown));

    m_server.ClearFaults();
    m_server.DropConnections();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap") && !Loading(); })) << StateOf("base") << Log();
    EXPECT_TRUE(Engine::Scenes::Find("SectorMap_Aurelon"));
    EXPECT_TRUE(Await([&] { return ObjectOf(home) != nullptr; })) << "the player's home in the sector";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A start that reopens the galaxy map while the server sends the galaxy late: the map waits behind the loading screen,
// as it does on the HUD's way there, and not as the HUD over an empty black map; once the sectors come, the loading
// screen goes, each sphere shows its owner's colour and the legend shows.
TEST_F(SectorMap, ARestartIntoTheGalaxyMapWaitsForLateSectorsBehindTheLoadingScreen) {
    EnterGame(Engine::DisplayMode::Offscreen);
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault") && !Loading(); })) << StateOf("base") << Log();
    m_server.IgnoreFrames("SUBSCRIBE", "/brask/galaxy");
    Start(Engine::DisplayMode::Offscreen);
    GalaxyMapShowsTheLateSectors();
}

// On a busy device each frame has room for one load, and the highest priority goes first, so the sector's scene lands
// before the resource icons of its asteroid fields: every field still gets its icon, and the field's object stands
// where its icon does, towards each corner of the sector.
TEST_F(SectorMap, EveryAsteroidFieldHasItsIconWhenTheSceneLandsBeforeTheIcons) {
    EnterGame();
    // A load just above the icons' that spends the rest of each frame's room, until a few frames after the scene.
    const auto holdIcons = std::make_shared<std::function<void(int)>>();
    *holdIcons = [holdIcons](int framesAfterScene) {
        const auto hold = Engine::LoadOperation::Start([] { Clock::Step(0.05); });
        hold->Priority = 1;
        hold->Completed += [holdIcons, framesAfterScene] {
            const bool landed = Engine::Scenes::Find("SectorMap_Quillan") != nullptr;
            if (framesAfterScene < 10) (*holdIcons)(framesAfterScene + (landed ? 1 : 0));
        };
    };
    (*holdIcons)(0);
    OpenSector("sec_quillan");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    *holdIcons = [](int) {};

    const auto sector =
        Services().GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->FindData<SectorDefinitionData>(
            String("sec_quillan"));
    ASSERT_TRUE(sector);
    std::set<std::pair<bool, bool>> corners;
    for (const auto& field : sector->AsteroidFields) {
        const auto icon = Engine::SceneObject::Find("ai_" + field->Id);
        ASSERT_TRUE(icon && icon->ChildCount() == 1) << "the icon of " << field->Id;
        const Vector3 at = icon->GetTransform()->Position();
        EXPECT_LT(glm::distance(at, icon->GetChild(0)->GetTransform()->Position()), 0.01f)
            << "the field stands at its icon";
        if (std::abs(at.x) > 100 && std::abs(at.z) > 100) corners.emplace(at.x > 0, at.z > 0);
    }
    EXPECT_EQ(corners.size(), 4u) << "a field towards each corner";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A field drawn as shapes has its icon at the middle of its shapes, each taken through the field's own transform:
// scaled, then turned, then moved.
TEST_F(SectorMap, AFieldOfShapesHasItsIconAtTheMeanOfItsShapesInItsTransform) {
    EnterGame();
    const auto sector =
        Services().GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->FindData<SectorDefinitionData>(
            String("sec_quillan"));
    ASSERT_TRUE(sector && !sector->AsteroidFields.empty());
    const auto& field = sector->AsteroidFields.front();
    field->GoTransform = Make<GameObjectTransformData>();
    field->GoTransform->GoPosition = Vector3(100, 0, 50);
    field->GoTransform->GoRotation = Make<QuaternionData>();
    field->GoTransform->GoRotation->W = std::sqrt(0.5f);
    field->GoTransform->GoRotation->Y = std::sqrt(0.5f);  // a quarter turn about the vertical
    field->GoTransform->GoScale = Vector3(2);
    field->BezierShapes.clear();
    for (const Vector3& local : {Vector3(10, 0, 0), Vector3(10, 0, 10)}) {
        auto& shape = field->BezierShapes.emplace_back(Make<BezierShapeData>());
        shape->GoTransform = Make<GameObjectTransformData>();
        shape->GoTransform->GoPosition = local;
        shape->GoTransform->GoScale = Vector3(1);
    }
    OpenSector("sec_quillan");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    decltype(Engine::SceneObject::Find("")) icon;
    ASSERT_TRUE(Await([&] {
        icon = Engine::SceneObject::Find("ai_" + field->Id);
        return icon && icon->ChildCount() == 1;
    })) << Log();
    // The shapes' middle (10, 0, 5), doubled to (20, 0, 10), turned to (10, 0, -20) and moved by the field's place.
    EXPECT_LT(glm::distance(icon->GetTransform()->Position(), Vector3(110, 0, 30)), 0.01f);
}

TEST_F(SectorMap, LeavingDuringTheLoadLeavesNothingBehind) {
    EnterGame();
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorMapLoading"); })) << StateOf("base") << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Step(30);
    EXPECT_FALSE(Engine::Scenes::Find("SectorMap_Aurelon"));
    EXPECT_EQ(ProcessorCount(), m_baseProcessors);
}

// The activity view's exit asks, behind its wipe, for its sector to load again. Where the sector has begun to load
// again by then (a goto link to it that came at once), that load begins a second time, and it takes the processors of
// the first one out of the entity store before it makes its own: none is left to run beside them, nor, holding the view
// service that holds the store, to keep the whole store alive once the game has closed.
TEST_F(SectorMap, ALoadThatBeginsAgainKeepsOneSetOfProcessors) {
    EnterGame();
    const auto nodeProcessors = [] {
        return std::ranges::count_if(Services().EntityManager()->Processors(), [](const Ref<DataProcessor>& each) {
            return each.As<SectorSpaceNodeProcessor>() != nullptr;
        });
    };
    // The sector's view stays on its way, and its load with it.
    m_server.IgnoreFrames("SUBSCRIBE", "/brask/sector");
    OpenSector();
    ASSERT_TRUE(Await([&] { return IsIn("base", "SectorMapLoading") && nodeProcessors() == 1; }))
        << StateOf("base") << Log();
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->HandleNavigationRequest(String("enter_sector_from_activity_view"));
    Step(30);
    EXPECT_TRUE(IsIn("base", "SectorMapLoading")) << StateOf("base");
    EXPECT_EQ(nodeProcessors(), 1);
    navigation->HandleNavigationRequest(String("enter_base"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Step(30);
    EXPECT_EQ(ProcessorCount(), m_baseProcessors);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The sector's content needs the cinematics bundle, whose file has gone from the device while the server fails each
// fetch of it: the sector stays behind its loading screen and a box says that the content did not come. The server
// then goes down, and the box of the outage takes the place of the content's; once the server answers again and the
// outage's box goes by itself, the content's box comes back, so that the sector does not stay behind its loading
// screen with nothing to press. Its OK loads the game anew, and the sector opens at the next try.
TEST_F(SectorMap, TheBoxOfContentThatDidNotComeReturnsOnceTheOutagesBoxHasGone) {
    constexpr const char* Box = "GenericMessageBox_Styled(Clone)/";
    const std::string ok = std::string(Box) + "ButtonLayoutGroup/GoodButton/btn_neutral";
    const auto shown = [&] {
        const auto message = Engine::SceneObject::Find(std::string(Box) + "Message");
        return message && message->ActiveInHierarchy() ? message->GetComponent<Engine::CanvasText>()->Text() : String();
    };
    EnterGame(Engine::DisplayMode::Offscreen);
    const auto file =
        (*Services().GetProvider<IAssetBundleManager>()->AssetManifestInstance()->AssetBundles.Find("cinematics"))
            ->File();
    const std::string name = file->FileName().Str();
    const String failed =
        "Failed to Load Asset Bundle: Error loading Asset Bundle " + name + ". Failed to download Asset Bundle: 0";
    file->Delete();
    m_server.InjectFault("GET", "/content/Android/" + name, DevServer::Response::Text("", 500));
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(Await([&] { return shown() == failed; })) << shown() << Log();

    m_server.Stop();
    const String outage = "The game server cannot be reached. It may be down for a moment; try again soon.";
    ASSERT_TRUE(PassUntil([&] { return shown() == outage; }, 61)) << shown() << Log();
    m_server.ClearFaults();
    m_server.Start();
    ASSERT_TRUE(PassUntil([&] { return shown() == failed; }, 90)) << shown() << Log();
    EXPECT_TRUE(IsIn("base", "SectorMapLoading") && Loading()) << StateOf("base") << " loading " << Loading();
    SaveScreenshot("sector_content_failed_after_outage");

    Tap(ok);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && !Loading(); })) << StateOf("base") << Log();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview") && !Loading(); }))
        << StateOf("base") << " loading " << Loading() << Log();
    EXPECT_EQ(file->Status(), FileStatus::Downloaded);
}

TEST_F(SectorMap, GalaxyMapShowsTheSectorsAndATapSelectsOne) {
    EnterGame(Engine::DisplayMode::Offscreen);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_galaxy_map"));
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return ObjectOf(Sector) != nullptr; })) << Log();
    EXPECT_TRUE(ObjectOf(Sector)->FindChild("Collider"));
    // Each planet of a shown sector has its point of interest in the sector's shape, standing on its pedestal.
    std::vector<String> planets;
    for (const auto& node : Services().EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
        if (node->Current<SpaceNodeSummaryData>()->Sector.EntityId() == EntityId(Sector) &&
            EntityUtil::IsPlanetSpaceNode(node, Services())) {
            planets.push_back("poi_" + node->TemplateName());
        }
    }
    ASSERT_FALSE(planets.empty()) << "the sector's planets are held";
    const auto points = ObjectOf(Sector)->FindChild("poi_container");
    ASSERT_TRUE(points);
    EXPECT_TRUE(Await([&] {
        return std::ranges::all_of(planets, [&](const String& name) { return points->FindChild(name) != nullptr; });
    })) << testing::PrintToString(planets)
        << " in a container of " << points->ChildCount();
    for (const String& name : planets) {
        const auto point = points->FindChild(name);
        ASSERT_TRUE(point && point->GetComponent<GalaxyMapPOIComponent>()) << name;
        EXPECT_EQ(point->GetComponent<AssetInstantiator>()->PrefabName(), "gal_Pedestal") << name;
    }
    Step(5);
    SaveScreenshot("galaxy_map");
    // Each sector's sphere carries its name, shown.
    const auto labels = [] {
        std::vector<std::string> shown;
        for (const auto& sector : Engine::SceneObject::Find("Rotate")->Children()) {
            const auto label = sector->FindChild("Label");
            if (!label) continue;
            const auto text = label->GetComponent<Engine::WorldText>();
            const auto drawn = label->GetComponent<Engine::MeshRenderer>();
            if (text && drawn && drawn->Enabled() && label->ActiveInHierarchy()) shown.push_back(text->Text().Str());
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_TRUE(Await([&] { return labels().size() == 5 && !labels().front().empty(); }))
        << testing::PrintToString(labels());
    EXPECT_THAT(labels(), testing::Contains("Aurelon"));

    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().EntityManager()->GetEntity(EntityId(Sector)));
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorSelected"); })) << StateOf("base") << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();

    // The selected sector's card names it and takes the player in; the sector answers the tap with its own sound.
    HeardSounds heard;
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().EntityManager()->GetEntity(EntityId(Sector)));
    EXPECT_TRUE(Await([&] { return heard.Heard("Sec_Map_Tap_In"); })) << heard;
    ASSERT_TRUE(AwaitWidget("gal_SectorSelected/Panel/btn_Primary_pfb")) << Log();
    EXPECT_TRUE(
        Await([] { return UiDriver::Find<Engine::CanvasText>("gal_SectorSelected/Panel/Name")->Text() == "Aurelon"; }));
    const auto closed = [] {
        const auto reason = Engine::SceneObject::Find("gal_SectorSelected/Panel/ClosedReason");
        return reason && reason->ActiveInHierarchy();
    };
    EXPECT_FALSE(closed());
    // The other side's home sector is closed to the player, and its card says so under the dim button.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().EntityManager()->GetEntity(EntityId("sec_tarnhollow")));
    EXPECT_TRUE(Await(closed)) << Log();
    Step(5);
    SaveScreenshot("galaxy_sector_closed");
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().EntityManager()->GetEntity(EntityId(Sector)));
    EXPECT_TRUE(Await([&] { return !closed(); })) << Log();
    Tap("gal_SectorSelected/Panel/btn_Primary_pfb");
    // The sector opens on its overview, and its zoom button goes down to the map.
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)")) << Log();
    Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The in-game tests select a sector as a player's tap does, through the galaxy map's camera, which zooms in on it;
// their deselection lets it go and zooms back out one step.
TEST_F(SectorMap, TheTestAutomationSelectsASectorThroughTheGalaxyCameraAndLetsItGo) {
    EnterGame(Engine::DisplayMode::Offscreen);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_galaxy_map"));
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return ObjectOf(Sector) != nullptr; })) << Log();
    ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
    const auto camera = GalaxyMapCamera::Active();
    ASSERT_NE(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Selected);
    ConnectAutomationToFramework();
    Taf::EngineProxy::Instantiate();
    const auto run = [&](const std::function<void()>& body) {
        const auto failure = Taf::RunOnTestThread(body, [this] { Step(); });
        return failure ? Taf::TAFCore::FormatTestResultDescription(failure).Str() : std::string();
    };
    EXPECT_EQ(run([] { Automation::TAFBrask::SelectSector(Sector); }), "");
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Selected);
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorSelected"); })) << StateOf("base") << Log();
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity()->UniqueId(), EntityId(Sector));

    EXPECT_EQ(run([] { Automation::TAFBrask::DeselectSector(); }), "");
    EXPECT_EQ(camera->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Middle) << "one step out";
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    EXPECT_FALSE(Services().GetProvider<IEntitySelectionService>()->SelectedEntity());
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A galaxy whose sectors the server sends late, as a loaded server does: the map waits behind its loading screen, with
// no sphere and no legend, and once the sectors come each sphere takes its owner's colour (the sides' capitals theirs,
// the front unaligned) and the legend shows.
TEST_F(SectorMap, TheGalaxyMapColoursItsSpheresAndShowsItsLegendOnceLateSectorsCome) {
    EnterGame(Engine::DisplayMode::Offscreen);
    m_server.IgnoreFrames("SUBSCRIBE", "/brask/galaxy");
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && !Loading(); })) << StateOf("base") << Log();
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    GalaxyMapShowsTheLateSectors();
}

// Another side's fleets that fly in together show as one group: selecting it opens the group's own panel, with whose
// they are (the first player and how many others), how many and how strong, and its close button lets go of the group.
TEST_F(SectorMap, AnotherSidesFleetGroupOpensItsPanelAndItsCloseButtonLetsGo) {
    EnterGame(Engine::DisplayMode::Offscreen);
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer("second", "Insurgency", "Meridian", ""); });
    OpenSector();
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    const auto pushGroup = [&](int players) {
        m_server.Push(Sector,
                      {{"FleetGroupSummary",
                        {{"message_template", {{"identifier", "group-1"}}},
                         {"main_players", {"second"}},
                         {"faction", "Insurgency"},
                         {"destination", Position(100, 0)},
                         {"unique_players", players},
                         {"fleet_count", 3},
                         {"unit_to_show", "ship_insurgent_starfighter"},
                         {"strength", {{"damage_strengths_keys", {"Blaster"}}, {"damage_strengths_values", {45.0}}}},
                         {"arrival_time", Now() + 60000},
                         {"direction", {1, 0}},
                         {"speed", 3.0}}}});
    };
    pushGroup(2);
    const auto group = [] { return Services().EntityManager()->GetEntity(EntityId("group-1")); };
    ASSERT_TRUE(Await([&] { return group() && group()->ContainsData<FleetGroupDisplayedSummaryData>(); })) << Log();
    ASSERT_TRUE(Await([] { return ObjectOf("group-1") != nullptr; })) << "the group's marker" << Log();
    const auto selection = Services().GetProvider<IEntitySelectionService>();
    selection->SetSelectedEntity(group());
    ASSERT_TRUE(Await([] { return IsIn("base", "FleetGroupInspection"); })) << StateOf("base") << Log();
    ASSERT_TRUE(AwaitWidget("SelectedFleetGroupHud/Panel/CloseButton")) << Log();
    const auto shows = [](const char* label) {
        return UiDriver::Find<Engine::CanvasText>(std::string("SelectedFleetGroupHud/Panel/") + label)->Text();
    };
    EXPECT_TRUE(Await([&] {
        return shows("Fleets/Value") == "3" && shows("Players/Value") == "2" && shows("Strength/Value") == "45";
    })) << shows("Fleets/Value")
        << " " << shows("Players/Value") << " " << shows("Strength/Value");
    EXPECT_TRUE(Await([&] { return shows("Name") == "Meridian"; })) << shows("Name").Str();
    // Meridian leads the group, and one other player flies with them.
    const auto more = [] {
        const auto label = Engine::SceneObject::Find("SelectedFleetGroupHud/Panel/MorePlayers");
        return label && label->ActiveInHierarchy();
    };
    EXPECT_TRUE(more());
    EXPECT_EQ(shows("MorePlayers"), "and 1 more");
    Step(30);
    SaveScreenshot("fleet_group");
    EXPECT_EQ(DrawnOpacity("SelectedFleetGroupHud/Panel"), 1.0f) << "the map shows through the panel";
    // The other player turns back: Meridian flies on alone, and the panel no longer speaks of others.
    pushGroup(1);
    EXPECT_TRUE(Await([&] { return shows("Players/Value") == "1"; })) << shows("Players/Value");
    EXPECT_FALSE(more());

    Tap("SelectedFleetGroupHud/Panel/CloseButton");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_EQ(selection->SelectedEntity(), nullptr);
    EXPECT_FALSE(CanSee("SelectedFleetGroupHud/Panel"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(SectorMap, TheSelectedFleetsPanelLeavesTheFollowedFleetInView) {
    SelectedFleetStaysInView("selected_fleet_panel");
}

// On a 21:9 screen the galaxy map opens with every sector of the galaxy in view, none under the HUD's edges.
TEST_F(WideSectorMap, TheGalaxyMapShowsEverySectorOnAWideScreen) {
    EnterGame(Engine::DisplayMode::Offscreen);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_galaxy_map"));
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    const char* sectors[] = {"sec_aurelon", "sec_velmora", "sec_quillan", "sec_tarnhollow", "sec_karsek"};
    ASSERT_TRUE(Await([&] {
        return std::ranges::all_of(sectors, [](const char* id) { return ObjectOf(id) != nullptr; });
    })) << Log();
    Step(60);  // The camera comes to rest.
    SaveScreenshot("wide_galaxy_map");
    const auto holder = Engine::SceneObject::Find("GalaxyCamera");
    const auto camera = holder ? holder->GetComponent<Engine::Camera>() : nullptr;
    ASSERT_TRUE(camera);
    for (const char* id : sectors) {
        const Vector3 at = camera->WorldToViewportPoint(ObjectOf(id)->GetTransform()->Position());
        EXPECT_TRUE(at.z > 0 && at.x > 0.05f && at.x < 0.95f && at.y > 0.1f && at.y < 0.9f)
            << id << " at " << at.x << ", " << at.y << " of the screen";
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(WideSectorMap, TheSelectedFleetsPanelLeavesTheFollowedFleetInView) {
    SelectedFleetStaysInView("wide_selected_fleet_panel");
}

// The galaxy map opens with every sector's sphere and name in view and clear of the HUD, so that a tap on either
// reaches the map, and a tap on the sphere's middle picks that sector.
TEST_P(GalaxyMapAtSize, EverySectorsSphereRingAndNameLieClearOfTheHud) {
    ASSERT_NO_FATAL_FAILURE(OpenGalaxyMap());
    SaveScreenshot("galaxy_map_" + GetParam().Name());
    const auto camera = Camera();
    const int galaxyLayer = Engine::RenderLayers::NameToLayer(GalaxyMapConstants::GALAXY_MAP_LAYER);
    EXPECT_EQ(Covered(), "");
    for (const char* id : Sectors) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(LabelShown(id));
        const auto hit = Engine::Physics::Raycast(camera->ScreenPointToRay(SpherePoints(id).front()),
                                                  camera->FarClipPlane, 1 << galaxyLayer);
        ASSERT_TRUE(hit && hit->Collider) << "a tap on the sphere picks nothing";
        EXPECT_EQ(hit->Collider->GetSceneObject()->Parent(), ObjectOf(id)) << "a tap on the sphere picks another";
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A tapped sector's close-up shows no sector's name mirrored, also on a slow device whose frames come a fifth of a
// second apart: a name faces the camera while the map turns, and is gone once the camera holds the sector.
TEST_P(GalaxyMapAtSize, NoNameShowsMirroredAsTheCameraGoesToASector) {
    ASSERT_NO_FATAL_FAILURE(OpenGalaxyMap());
    auto ui = Ui();
    ui.TapAt(SpherePoints("sec_velmora").front());
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorSelected"); })) << StateOf("base");
    for (int frame = 0; frame < 10; ++frame) {
        Pass(0.2);
        for (const char* id : Sectors) {
            EXPECT_TRUE(!LabelInSight(id) || LabelReads(id)) << id << " mirrored in frame " << frame;
        }
    }
    ASSERT_FALSE(GalaxyMapCamera::Active()->IsAnimating());
    Step(5);
    SaveScreenshot("galaxy_close_up_" + GetParam().Name());
    for (const char* id : Sectors) EXPECT_FALSE(LabelShown(id)) << id << " still shows in the close-up";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The back key on a sector's card lets the sector go and brings back the whole galaxy as it was before the tap.
TEST_P(GalaxyMapAtSize, TheBackKeyOnASectorsCardBringsBackTheWholeGalaxy) {
    ASSERT_NO_FATAL_FAILURE(OpenGalaxyMap());
    std::map<std::string, Vector2> opening;
    for (const char* id : Sectors) opening[id] = SpherePoints(id).front();
    auto ui = Ui();
    ui.TapAt(opening["sec_velmora"]);
    ASSERT_TRUE(AwaitWidget("gal_SectorSelected/Panel/btn_Primary_pfb")) << Log();

    ui.Press(Engine::Key::Escape);
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
    Step(30);
    SaveScreenshot("galaxy_after_back_" + GetParam().Name());
    EXPECT_FALSE(CanSee("gal_SectorSelected/Panel"));
    EXPECT_EQ(GalaxyMapCamera::Active()->CurrentZoomLevel, GalaxyMapCamera::ZoomLevel::Far);
    for (const char* id : Sectors) {
        const Vector2 now = SpherePoints(id).front();
        EXPECT_LT(glm::distance(now, opening[id]), 2.0f)
            << id << " at " << now.x << ", " << now.y << ", first at " << opening[id].x << ", " << opening[id].y;
        EXPECT_TRUE(LabelShown(id)) << id;
    }
    // The map takes taps again as it did: the next one picks the sector under the finger.
    ui.TapAt(opening["sec_karsek"]);
    ASSERT_TRUE(Await([] { return IsIn("base", "SectorSelected"); })) << StateOf("base");
    EXPECT_EQ(Services().GetProvider<IEntitySelectionService>()->SelectedEntity(),
              Services().EntityManager()->GetEntity(EntityId("sec_karsek")));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A tap on open space lets a sector's card go: from that frame on the card takes no tap, so the next tap, on a sphere
// that the zooming map brings to where the card stood, picks that sphere and never enters the sector let go.
TEST_P(GalaxyMapAtSize, ACardLetGoTakesNoTapWhileTheMapZoomsOut) {
    ASSERT_NO_FATAL_FAILURE(OpenGalaxyMap());
    std::map<std::string, Vector2> opening;
    for (const char* id : Sectors) opening[id] = SpherePoints(id).front();
    auto ui = Ui();
    const std::string enter = "gal_SectorSelected/Panel/btn_Primary_pfb";
    for (const char* id : {"sec_velmora", "sec_aurelon"}) {
        SCOPED_TRACE(id);
        ui.TapAt(opening[id]);
        ASSERT_TRUE(AwaitWidget(enter)) << Log();
        ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
        const Vector2 button = UiDriver::PointOn(enter, Vector2(0.5f));
        // Open space: a point of the map, clear of the HUD and of every sphere, near the top of the screen.
        const Vector2 open(GetParam().Width * 0.5f, GetParam().Height * 0.8f);
        ASSERT_EQ(HudAt(open), "");
        ui.TapAt(open);
        // A second tap at once, where the button stood: it reaches the map, which lets go, and enters nothing.
        ui.TapAt(button);
        for (int frame = 0; frame < 40; ++frame) {
            Step();
            const std::string hit = HudAt(button);
            EXPECT_EQ(hit.find("gal_SectorSelected"), std::string::npos)
                << "frame " << frame << " after the sector was let go, a tap lands on " << hit;
            EXPECT_FALSE(IsIn("base", "DefaultSectorMap") || IsIn("base", "SectorLoading")) << StateOf("base");
        }
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault") || IsIn("base", "SectorSelected"); }))
            << StateOf("base");
        if (IsIn("base", "SectorSelected")) GalaxyMapCamera::Active()->TAFDeselect();
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base");
        ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
        if (GalaxyMapCamera::Active()->CurrentZoomLevel != GalaxyMapCamera::ZoomLevel::Far)
            GalaxyMapCamera::Active()->TAFDeselect();
        ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
        Step(30);
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Whatever the taps, the map comes to rest at the framing of the level they leave it at: the camera straight back on
// the rig's axis at that level's distance, the rig as it was before any sector was picked, and every sector's sphere,
// ring and name clear of the HUD. A tap on a sphere while another sector is held lets that one go, to the middle
// level; a tap on open space from there goes to the farthest.
TEST_P(GalaxyMapAtSize, EveryRunOfTapsLeavesTheFramingOfItsLevelClearOfTheHud) {
    using Level = GalaxyMapCamera::ZoomLevel;
    struct Run {
        const char* Name;
        std::vector<std::pair<const char*, double>> Taps;  // where, and the seconds to wait after it
        Level Ends;
    };
    ASSERT_NO_FATAL_FAILURE(OpenGalaxyMap());
    std::map<std::string, Vector2> opening;
    for (const char* id : Sectors) opening[id] = SpherePoints(id).front();
    const auto camera = GalaxyMapCamera::Active();
    const auto& settings = *camera->Settings;
    const Vector3 rest = camera->CachedTransform()->LocalPosition();
    const auto rig = Engine::SceneObject::Find("TiltPivot")->GetTransform();
    const Quaternion tilt = rig->LocalRotation();
    const Vector3 shift = rig->LocalPosition();
    auto ui = Ui();
    for (const Run& run :
         {Run{"two spheres a second apart", {{"sec_velmora", 1.0}, {"sec_karsek", 0}}, Level::Middle},
          Run{"a sphere, then open space once its card shows", {{"sec_velmora", 2.0}, {"", 0}}, Level::Middle},
          Run{"then open space again", {{"", 0}}, Level::Far}}) {
        SCOPED_TRACE(run.Name);
        for (const auto& [where, wait] : run.Taps) {
            // Open space: a point of the map clear of the HUD and of every sphere, near the top of the screen.
            ui.TapAt(*where ? opening[where] : Vector2(GetParam().Width * 0.5f, GetParam().Height * 0.8f));
            Pass(wait);
        }
        ASSERT_TRUE(Await([] { return !GalaxyMapCamera::Active()->IsAnimating(); }));
        Step(30);
        SaveScreenshot(
            fmt::format("galaxy_after_taps_{}_{}", run.Ends == Level::Far ? "far" : "middle", GetParam().Name()));
        EXPECT_EQ(camera->CurrentZoomLevel, run.Ends);
        EXPECT_TRUE(IsIn("base", "GalaxyDefault")) << StateOf("base");
        const float distance = run.Ends == Level::Far ? settings.ZoomMinBounds : settings.ZoomMidBounds;
        const Vector3 at = camera->CachedTransform()->LocalPosition();
        EXPECT_LT(glm::distance(at, Vector3(0, rest.y, distance)), 0.5f) << at.x << ", " << at.y << ", " << at.z;
        EXPECT_LT(glm::distance(rig->LocalPosition(), shift), 0.5f);
        EXPECT_GT(std::abs(glm::dot(rig->LocalRotation(), tilt)), 0.9999f) << "the map's tilt came back";
        EXPECT_EQ(Covered(), "");
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// 16:9 and 21:9.
INSTANTIATE_TEST_SUITE_P(PhoneScreens, GalaxyMapAtSize, testing::Values(ScreenSize{1280, 720}, ScreenSize{1680, 720}),
                         [](const testing::TestParamInfo<ScreenSize>& size) { return size.param.Name(); });

/// How each way into a sector frames it at a phone's screen size: the sector's nodes in view and clear of the HUD.
class SectorFramingAtSize : public SectorMap, public testing::WithParamInterface<ScreenSize> {
protected:
    void Configure(ApplicationOptions& options) override {
        options.Runtime.Width = GetParam().Width;
        options.Runtime.Height = GetParam().Height;
    }

    /// The names of the sector's nodes that stand outside the view or under the HUD, each with where it is drawn.
    static std::string NodesOutOfSight() {
        const auto sector = Services().EntityManager()->GetEntity(EntityId(Sector));
        const auto nodes = sector ? sector->Current<SectorSpaceNodeData>() : nullptr;
        if (!nodes || nodes->SpaceNodes.empty()) return "no nodes";
        const auto camera = IGameCamera::Active()->Camera();
        const Vector2 screen(Engine::Screen::Width(), Engine::Screen::Height());
        std::string hidden;
        for (const auto& node : nodes->SpaceNodes) {
            const auto object = node->Current<SceneObjectData>();
            // The rocks of an asteroid belt come and go with the view; the planets are always there.
            if (!object || !object->SceneObject) {
                if (nodes->Planets.Contains(node))
                    hidden += fmt::format("{} not shown; ", node->UniqueId().ToString().View());
                continue;
            }
            const Vector3 at = camera->WorldToScreenPoint(object->SceneObject->GetTransform()->Position());
            const bool inView = at.z > 0 && at.x > 0 && at.y > 0 && at.x < screen.x && at.y < screen.y;
            const Ref<Engine::Graphic> hit = inView ? Engine::EventSystem::Raycast(Vector2(at.x, at.y)) : nullptr;
            if (!inView || hit) {
                hidden += fmt::format("{} at {:.0f}, {:.0f}{}; ", node->UniqueId().ToString().View(), at.x, at.y,
                                      hit ? " under " + std::string(hit->GetSceneObject()->Path().View()) : "");
            }
        }
        return hidden;
    }

    /// Waits for the sector's screen and for the camera to come to rest, then looks at it.
    void Shows(const char* state, const std::string& screenshot) {
        ASSERT_TRUE(Await([&] { return IsIn("base", state) && !Loading(); })) << StateOf("base") << Log();
        ASSERT_TRUE(Await([] { return NodesOutOfSight() != "no nodes"; })) << Log();
        Step(90);
        SaveScreenshot(screenshot + "_" + GetParam().Name());
    }
};

// The player has been home to the sector once, from the base: the first visit frames the sector's nodes. They look
// down at its belt of loose rock, where the visit leaves the camera. Back on the galaxy map, the sector's card ("Enter
// sector") opens the sector where the camera was left; so does the HUD's "Home sector" from the base.
TEST_P(SectorFramingAtSize, TheFirstVisitFramesTheSectorsNodesAndLaterOnesOpenWhereTheLastLeftTheCamera) {
    EnterGame(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget("MainHudBottom/Modes/NavButton_Sector")) << Log();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_NO_FATAL_FAILURE(Shows("DefaultSectorOverview", "sector_home_from_base"));
    EXPECT_EQ(NodesOutOfSight(), "");
    // A look at the belt of loose rock, the first thing that catches the eye, and down onto it.
    Ui().TapAt(Vector2(IGameCamera::Active()->Camera()->WorldToScreenPoint(Vector3(-150, 0, 110))));
    ASSERT_NO_FATAL_FAILURE(Shows("DefaultSectorMap", "sector_map_on_the_belt"));
    const auto lookedAt = [] {
        const Vector3 ground = IGameCamera::CenterScreenToPlanePos();
        return Vector2(ground.x, ground.z);
    };
    const Vector2 left = lookedAt();

    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault") && !Loading(); })) << StateOf("base") << Log();
    ASSERT_TRUE(Await([] { return ObjectOf(Sector) != nullptr; })) << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().EntityManager()->GetEntity(EntityId(Sector)));
    ASSERT_TRUE(AwaitWidget("gal_SectorSelected/Panel/btn_Primary_pfb")) << Log();
    Step(5);
    Tap("gal_SectorSelected/Panel/btn_Primary_pfb");
    ASSERT_NO_FATAL_FAILURE(Shows("DefaultSectorOverview", "sector_entered_from_galaxy"));
    EXPECT_LT(glm::distance(lookedAt(), left), 1.0f) << "opened over " << lookedAt().x << ", " << lookedAt().y;

    // Left once more, for the base; the HUD's "Home sector" opens the sector where it was left too.
    Tap("MainHudBottom/Modes/NavButton_Base");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase") && !Loading(); })) << StateOf("base") << Log();
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_NO_FATAL_FAILURE(Shows("DefaultSectorOverview", "sector_home_again_from_base"));
    EXPECT_LT(glm::distance(lookedAt(), left), 1.0f) << "opened over " << lookedAt().x << ", " << lookedAt().y;
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, SectorFramingAtSize,
                         testing::Values(ScreenSize{1280, 720}, ScreenSize{1680, 720}),
                         [](const testing::TestParamInfo<ScreenSize>& size) { return size.param.Name(); });

// A tap does what the player sees under the finger. On the galaxy map a tap selects the sector there, and the camera
// moves it aside; the sector's card comes up beside it, not at once under the finger that tapped, so a second tap
// there a moment later lands on the map, which lets the sector go, not on the card's "Enter sector". Once the card
// shows, the selected sector stands clear of it, and nothing shows through the card.
TEST_F(SectorMap, OnTheGalaxyMapATapDoesWhatThePlayerSeesUnderTheFinger) {
    EnterGame(Engine::DisplayMode::Offscreen);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("enter_galaxy_map"));
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
    const char* sectors[] = {"sec_aurelon", "sec_velmora", "sec_quillan", "sec_tarnhollow", "sec_karsek"};
    ASSERT_TRUE(Await([&] {
        return std::ranges::all_of(sectors, [](const char* id) { return ObjectOf(id) != nullptr; });
    })) << Log();
    const auto camera = Engine::SceneObject::Find("GalaxyCamera")->GetComponent<Engine::Camera>();
    const auto onScreen = [&](const char* id) {
        return Vector2(camera->WorldToScreenPoint(ObjectOf(id)->GetTransform()->Position()));
    };
    const auto underTheCard = [](const Vector2& at) {
        const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(at);
        return hit && hit->GetSceneObject()->Path().Contains("gal_SectorSelected");
    };
    auto ui = Ui();
    // Back to the opening view, with the whole galaxy in sight, as a tap on open space does.
    const auto openingView = [&] {
        const auto galaxy = GalaxyMapCamera::Active();
        if (galaxy->CurrentZoomLevel != GalaxyMapCamera::ZoomLevel::Far) galaxy->TAFDeselect();
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
        Step(150);  // The map comes to rest.
    };
    // The two sectors that lie, in the opening view, where the card comes up.
    for (const char* sector : {"sec_karsek", "sec_tarnhollow"}) {
        SCOPED_TRACE(sector);
        ASSERT_NO_FATAL_FAILURE(openingView());
        const Vector2 tapped = onScreen(sector);
        ASSERT_FALSE(Engine::EventSystem::Raycast(tapped)) << "the sector is under the HUD";
        ui.TapAt(tapped);
        ASSERT_TRUE(Await([] { return IsIn("base", "SectorSelected"); })) << StateOf("base") << Log();
        // A player's second tap comes a fifth of a second later: the map is still there, under the finger.
        Step(20);
        EXPECT_FALSE(underTheCard(tapped)) << "the card came up under the finger";
        ui.TapAt(tapped);
        Step(10);
        EXPECT_TRUE(IsIn("base", "GalaxyDefault")) << "the second tap went elsewhere than the map: " << StateOf("base");

        // Tapped again and left alone, the sector's card comes up beside it, and hides what it stands over.
        ASSERT_NO_FATAL_FAILURE(openingView());
        ui.TapAt(onScreen(sector));
        ASSERT_TRUE(AwaitWidget("gal_SectorSelected/Panel/btn_Primary_pfb")) << Log();
        Step(5);
        SaveScreenshot(std::string("galaxy_card_beside_") + sector);
        EXPECT_FALSE(underTheCard(onScreen(sector))) << "the selected sector is under its card";
        EXPECT_EQ(UiDriver::Opacity("gal_SectorSelected/Panel"), 1.0f) << "the map shows through the card";
        GalaxyMapCamera::Active()->TAFDeselect();
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
