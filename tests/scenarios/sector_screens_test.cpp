#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/world/i_game_camera.h"
#include "core/format.h"
#include "devserver/game/live_world.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_view.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/shared/world/space_node_model.h"
#include "services/game/entity_util.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"
#include "support/game/game_scenario.h"
#include "support/ui_driver.h"
#include "ui/binding/ui_action_registry.h"
#include "world/cameras/user_camera_mode.h"
#include "world/fleets/space_node_activity.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

/// The player's home sector: its overview and what it shows, and the screens about one of its planets.
class SectorScreens : public GameScenario {
protected:
    void Configure(ApplicationOptions& options) override {
        if (m_size) std::tie(options.Runtime.Width, options.Runtime.Height) = *m_size;
    }
    /// The screen's size in pixels, when a scenario sets one.
    std::optional<std::pair<int, int>> m_size;

    /// A new player of the server, who goes from the base to the home sector's map.
    void EnterTheHomeSector(Engine::DisplayMode display = Engine::DisplayMode::None,
                            const char* factionButton = "DominionButton", const char* name = "Kestrel") {
        ASSERT_NO_FATAL_FAILURE(EnterTheBase(display, factionButton, name));
        Tap("MainHudBottom/Modes/NavButton_Sector");
        // The home sector opens on its overview.
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview") && NoLoadingScreen(); }))
            << StateOf("base").Str() << Log();
    }
    /// A new player of the server, on the base, once the way into the home sector is open.
    void EnterTheBase(Engine::DisplayMode display = Engine::DisplayMode::None,
                      const char* factionButton = "DominionButton", const char* name = "Kestrel") {
        Start(display);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        Tap(factionButton);
        Tap("NextButton");
        Type("Name/InputField", name);
        Tap("NextButtonContainer");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
        // The way into the sector opens once the player's home is known.
        ASSERT_TRUE(Await([] { return IsValid("EnterHomeSector"); })) << Log();
    }

    static bool IsValid(std::string_view action) {
        return Services().GetProvider<IUIActionRegistry>()->GetActionContext(action)->Context() ==
               ActionContextValue::Valid;
    }
    static bool NoLoadingScreen() {
        return !Services().GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive();
    }
    static bool InOverview() { return Services().GetProvider<IOverviewService>()->OverviewActive(); }
    static Vector2 Middle() { return Engine::Screen::Size() / 2.0f; }

    /// The names of the children of that widget that show, in their order.
    static std::vector<std::string> Showing(std::string_view path) {
        std::vector<std::string> names;
        if (!Shows(path)) return names;
        for (const auto& child : UiDriver::Find(path)->Children()) {
            if (child->ActiveInHierarchy()) names.push_back(child->Name().Str());
        }
        return names;
    }
    static String TextOf(std::string_view path) {
        return Shows(path) ? UiDriver::Find<Engine::CanvasText>(path)->Text() : String();
    }
    static bool Shows(std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    }

    static bool Drawn(const Ref<RuntimeEntity>& node) {
        const auto drawn = node->Current<SceneObjectData>();
        return drawn && drawn->SceneObject;
    }
    /// A node of that template that the client knows.
    static Ref<RuntimeEntity> SectorsNode(const char* templateName) {
        for (const auto& node : Services().EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            if (node->TemplateName() == templateName) return node;
        }
        return nullptr;
    }
    /// The ships that stand at the node's slots now: a stationed fleet, such as the corsairs that hold a planet.
    static std::vector<Ref<SpaceNodeWithPrefab>> ShipsAt(const Ref<RuntimeEntity>& node) {
        std::vector<Ref<SpaceNodeWithPrefab>> ships;
        if (!Drawn(node)) return ships;
        for (const auto& slot :
             node->Current<SceneObjectData>()->SceneObject->GetComponentsInChildren<SpaceNodeWithPrefab>()) {
            if (slot->Instance()) ships.push_back(slot);
        }
        return ships;
    }
    /// Each node that is drawn, and each ship that stands at it, lies in the clear, all of it on the screen and under
    /// no bar, button or panel of the HUD; or, where it `mayBeAway`, all of it beyond the screen. Its middle and four
    /// points round it, where a node's ring is, stand for it.
    static void ExpectInTheClear(const std::vector<Ref<RuntimeEntity>>& nodes, bool mayBeAway) {
        for (const auto& node : nodes) {
            // A node far from the camera is culled.
            if (!Drawn(node)) continue;
            ExpectInTheClear(node, node->Current<SceneObjectData>()->SceneObject->GetTransform()->Position(),
                             mayBeAway);
            for (const auto& ship : ShipsAt(node))
                ExpectInTheClear(node, ship->GetTransform()->Position(), mayBeAway,
                                 ship->GetSceneObject()->Name().Str());
        }
    }
    static void ExpectInTheClear(const Ref<RuntimeEntity>& node, const Vector3& position, bool mayBeAway,
                                 const std::string& part = "") {
        const auto camera = IGameCamera::Active()->Camera();
        const Vector2 screen = Engine::Screen::Size();
        {
            const Vector3 at = camera->WorldToScreenPoint(position);
            const std::string what =
                fmt::format("{} {} {}", node->TemplateName().Str(), node->UniqueId().ToString().Str(), part);
            std::vector<Vector2> onScreen, away;
            for (const Vector2& offset :
                 {Vector2(0), Vector2(-30, 0), Vector2(30, 0), Vector2(0, -30), Vector2(0, 30)}) {
                const Vector2 point = Vector2(at) + offset;
                const bool shows =
                    at.z > 0 && point.x >= 0 && point.y >= 0 && point.x <= screen.x && point.y <= screen.y;
                (shows ? onScreen : away).push_back(point);
            }
            if (mayBeAway && onScreen.empty()) return;
            EXPECT_TRUE(away.empty()) << what << " at " << at.x << ", " << at.y << " is partly off the screen";
            for (const Vector2& point : onScreen) {
                const Ref<Engine::Graphic> hit = Engine::EventSystem::Raycast(point);
                EXPECT_FALSE(hit) << what << " at " << point.x << ", " << point.y << " is under "
                                  << hit->GetSceneObject()->Path();
            }
        }
    }

    /// The home sector's capital, a planet that is not the player's home.
    static Ref<RuntimeEntity> OtherPlanet() {
        auto& services = Services();
        const auto home = services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
        if (!home) return nullptr;
        for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            if (node->UniqueId() != home->UniqueId() && node->TemplateName() == "pln_aurelon_prime" &&
                EntityUtil::AreSpaceNodesInSameSector(node, home)) {
                return node;
            }
        }
        return nullptr;
    }

    /// The home sector's map, entered from the base by its zoom button, and in it an asteroid of the home sector
    /// (none while the sector's nodes have not arrived).
    Ref<RuntimeEntity> AnAsteroidOnTheHomeSectorsMap() {
        EnterTheHomeSector(Engine::DisplayMode::Offscreen);
        Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
        EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base").Str() << Log();
        auto& services = Services();
        const auto home = services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
        if (!home) return nullptr;
        Ref<RuntimeEntity> asteroid;
        EXPECT_TRUE(Await([&] {
            for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>())
                if (SpaceNodeModelClass(services, node) == TypeName<AsteroidSpaceNodeModel>() &&
                    EntityUtil::AreSpaceNodesInSameSector(node, home))
                    asteroid = node;
            return asteroid != nullptr;
        })) << "an asteroid of the home sector";
        return asteroid;
    }
};

// The overview lists who holds the sector's planets. A tap on it goes down to the map behind the wipe, and a pinch
// out of the map, once it is zoomed out all the way, comes back up to the overview.
TEST_F(SectorScreens, APinchOutOfTheMapOpensTheOverviewAndATapOnItGoesBack) {
    EnterTheHomeSector(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget("SectorHud/Occupation/Statuses/StatusRow(Clone)/Swatch"))
        << "the sector's planets" << Log();
    const auto& rows = UiDriver::Find("SectorHud/Occupation/Statuses")->Children();
    EXPECT_EQ(std::ranges::count_if(rows, [](const auto& row) { return row->ActiveInHierarchy(); }), 3)
        << "its three planets";
    // Each row names its planet, so that two held by one side are told apart.
    std::vector<std::string> planets;
    for (const auto& row : rows) {
        if (!row->ActiveInHierarchy()) continue;
        planets.push_back(row->FindChild("Planet")->GetComponent<Engine::CanvasText>()->Text().Str());
    }
    ASSERT_EQ(planets.size(), 3u);
    EXPECT_EQ(std::set<std::string>(planets.begin(), planets.end()).size(), 3u) << testing::PrintToString(planets);
    EXPECT_FALSE(planets[0].empty());
    // A row that waits for its planet, as a loaded device keeps it for seconds, shows nothing: no white swatch and
    // no battle.
    const auto unbound = UiDriver::Find("SectorHud/Occupation")->Parent()->FindChild("Templates/StatusRow");
    ASSERT_TRUE(unbound);
    EXPECT_EQ(unbound->FindChild("Swatch")->GetComponent<Engine::CanvasImage>()->GetColor().A, 0.0f);
    EXPECT_FALSE(unbound->FindChild("Battle")->ActiveSelf());
    Step(30);
    SaveScreenshot("sector_overview");

    // The overview looks straight down from where the whole sector shows, with the field of view of the map.
    const auto touch = IGameCamera::Active()->GetTouchCamera();
    const auto overview = touch->Settings();
    EXPECT_TRUE(touch->IsInOverviewMode());
    EXPECT_EQ(overview->TiltStart, 90.0f);
    EXPECT_EQ(overview->TiltStartMaxZoom, 90.0f);
    EXPECT_EQ(overview->TiltRange, 0.0f);
    EXPECT_EQ(overview->RotationRange, 0.0f);
    const float distance = Services().GetProvider<IOverviewService>()->GetOverviewDistance();
    EXPECT_EQ(overview->MinimumDistanceFromTarget, distance);
    EXPECT_EQ(overview->MaximumDistanceFromTarget, distance);

    // A tap goes down to the map at the point under it, for the player to move about from there.
    const Vector2 tap = Middle() + Engine::Screen::Size() * Vector2(0.1f, -0.08f);
    const Vector3 aim = IGameCamera::ScreenToPlanePos(tap);
    Ui().TapAt(tap);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap") && NoLoadingScreen(); }))
        << StateOf("base").Str() << Log();
    EXPECT_FALSE(InOverview());
    EXPECT_TRUE(touch->CurrentCameraMode().As<UserCameraMode>()) << "the player's own camera";
    const auto pose = touch->GetCameraPositionData(CameraModes::UserControlled);
    ASSERT_TRUE(pose);
    EXPECT_NEAR(pose->Position.x, aim.x, 1.0f);
    EXPECT_NEAR(pose->Position.z, aim.z, 1.0f);
    // The map's own settings are back, whose field of view the overview took.
    const auto map = touch->Settings();
    EXPECT_NE(map, overview);
    EXPECT_FALSE(touch->IsInOverviewMode());
    EXPECT_EQ(overview->Fov, map->Fov);
    // A map of a field of view of its own keeps it in the overview.
    map->Fov += 7.0f;

    // The first pinch zooms the map out as far as it goes; the next one, from there, leaves it for the overview.
    // The wipe goes before the map takes fingers.
    ASSERT_TRUE(Await([] { return !Engine::EventSystem::Raycast(Middle()); })) << Log();
    Ui().Pinch(Middle(), 500, 100);
    EXPECT_TRUE(IsIn("base", "DefaultSectorMap")) << "a pinch that zooms does not leave";
    Ui().Pinch(Middle(), 500, 300);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview") && NoLoadingScreen(); }))
        << StateOf("base").Str() << Log();
    EXPECT_TRUE(InOverview());
    EXPECT_EQ(touch->Settings(), overview);
    EXPECT_TRUE(touch->IsInOverviewMode());
    EXPECT_EQ(overview->Fov, map->Fov);
    // Asked for again while it shows, the overview keeps the map's settings to go back to.
    const auto overviews = Services().GetProvider<IOverviewService>();
    overviews->SetOverviewType(OverviewTypes::Overview);
    overviews->SetOverviewType(OverviewTypes::None);
    EXPECT_EQ(touch->Settings(), map);
    EXPECT_FALSE(touch->IsInOverviewMode());
    overviews->SetOverviewType(OverviewTypes::Overview);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The overview lists the planets of the sector the player comes to, also when the player comes from the galaxy map,
// where the sector in focus follows the map's selection.
TEST_F(SectorScreens, TheOverviewReachedFromTheGalaxyListsTheHomeSectorsPlanetsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase(Engine::DisplayMode::Offscreen));
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault") && NoLoadingScreen(); })) << StateOf("base") << Log();
    // A look at another sector first, whose card the way home leaves.
    Ref<RuntimeEntity> other;
    for (const auto& sector : Services().EntityManager()->GetEntitiesWithData<SectorSummaryData>()) {
        if (sector->TemplateName() == "sec_velmora") other = sector;
    }
    ASSERT_TRUE(other) << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(other);
    Step(30);
    Tap("MainHudBottom/Modes/NavButton_Sector");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview") && NoLoadingScreen(); }))
        << StateOf("base") << Log();
    const auto home = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    ASSERT_TRUE(home);
    const auto summary = home->Current<SpaceNodeSummaryData>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(Services().GetProvider<IActiveSectorService>()->SectorId(), summary->Sector.EntityId());
    EXPECT_TRUE(Await([] { return Showing("SectorHud/Occupation/Statuses").size() == 3; }))
        << testing::PrintToString(Showing("SectorHud/Occupation/Statuses")) << Log();
}

// The residents of a planet are watched while they show: when the planet leaves the player's view, the screen goes
// with it, also once the map's selection has moved on to another planet.
TEST_F(SectorScreens, APlanetsResidentsCloseWhenThePlanetGoes) {
    EnterTheHomeSector();
    Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base").Str() << Log();
    Ref<RuntimeEntity> planet;
    ASSERT_TRUE(Await([&] { return (planet = OtherPlanet()) != nullptr; })) << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(planet);
    Tap("POIInspectMenu/Panel/ResidentsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "POI Residents"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("ResidentsMenu/RelocateButton"));
    // The map's selection moves on to the home planet meanwhile: the residents screen still shows the first one.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(
        Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity());
    Step(10);
    ASSERT_TRUE(IsIn("global", "POI Residents")) << StateOf("global").Str();

    Services().EntityManager()->QueueDestroy(planet->UniqueId());
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global").Str() << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The selected planet's card says what holds of it: the player's home is held by the player's side and takes bases,
// and the player's own fleets stand there. The residents of another planet of the side's sector let the base move.
TEST_F(SectorScreens, TheHomePlanetsCardSaysWhoseItIsAndAnotherPlanetTakesTheBase) {
    EnterTheHomeSector(Engine::DisplayMode::Offscreen);
    Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base").Str() << Log();
    const auto home = Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    ASSERT_TRUE(home);
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(home);
    ASSERT_TRUE(Await([] { return TextOf("POIInspectMenu/Panel/Name") == "Castellan"; })) << Log();
    using Names = std::vector<std::string>;
    EXPECT_TRUE(Await([] {
        return Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes") == Names{"Held", "BaseAllowed"};
    })) << testing::PrintToString(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes"));
    EXPECT_EQ(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes/Held"), Names{"Ours"});
    EXPECT_EQ(TextOf("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes/Held/Ours"), "Held by your side");
    // Nobody governs it, no battle is on, and no ships stand there yet: the player's fleets wait in the base.
    for (const char* part : {"Governor", "ConflictRate", "PointsPerRound", "PointsTotal", "Mining"})
        EXPECT_FALSE(Shows(std::string("POIInspectMenu/Panel/Facts/Viewport/Rows/") + part)) << part;
    EXPECT_EQ(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Forces"), Names{});
    EXPECT_EQ(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/PlayerFleets"), Names{});
    Step(10);
    SaveScreenshot("home_planet_card");

    // The other planet is the sector's capital.
    Ref<RuntimeEntity> other;
    ASSERT_TRUE(Await([&] { return (other = OtherPlanet()) != nullptr; })) << Log();
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(other);
    EXPECT_TRUE(Await([] {
        return Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes") == Names{"Capital", "Held", "BaseAllowed"};
    })) << testing::PrintToString(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes"));
    EXPECT_EQ(TextOf("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes/Capital"), "The sector's capital");

    // Its residents let the base move there, since the side holds the sector and nobody fights over it.
    Tap("POIInspectMenu/Panel/ResidentsButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "POI Residents"); })) << StateOf("global").Str() << Log();
    ASSERT_TRUE(AwaitWidget("ResidentsMenu/RelocateButton")) << Log();
    EXPECT_TRUE(Await([] {
        return Showing("ResidentsMenu") ==
               Names{"Rim", "Title", "PlanetName", "RelocateButton", "Buttons", "BackButton"};
    })) << testing::PrintToString(Showing("ResidentsMenu"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A planet's card says which side holds it by the planet's owner, not by the ships that stand there: the player's home
// is held by the player's side and the other side's capital by the other side, while a planet of the front where a
// fleet of the other side stands guard belongs to nobody, and its card counts that side's commander instead.
TEST_F(SectorScreens, APlanetsCardSaysWhichSideHoldsItAndNotWhoseShipsStandThere) {
    ASSERT_NO_FATAL_FAILURE(EnterTheBase(Engine::DisplayMode::Offscreen));
    std::string guarded;
    m_server.Invoke([&] {
        for (const auto& [id, entry] : m_server.Game().Live().HeldNodes()) {
            if (entry.Faction == "Insurgency" && guarded.empty()) guarded = id;
        }
    });
    ASSERT_FALSE(guarded.empty()) << "a planet that a fleet of the other side guards";
    using Names = std::vector<std::string>;
    struct Case {
        const char* Name;
        std::string Node;
        Names Held;
        const char* Note;
        bool OtherSideStands;
    };
    const std::string home =
        Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity()->UniqueId().Id().Str();
    const std::vector<Case> cases = {
        {"the player's home", home, {"Ours"}, "Held by your side", false},
        {"the other side's capital", "sec_tarnhollow_spacenode_0", {"Theirs"}, "Held by the other side", false},
        {"a planet of the front that the other side guards", guarded, {}, nullptr, true},
    };
    constexpr const char* Rows = "POIInspectMenu/Panel/Facts/Viewport/Rows/";
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        Ref<RuntimeEntity> node;
        const auto summary = [&] { return node ? node->Current<SpaceNodeSummaryData>() : nullptr; };
        node = Services().EntityManager()->GetEntity(EntityId(each.Node));
        if (!summary() || !IsIn("base", "DefaultSectorMap")) {
            String sector;
            m_server.Invoke([&] {
                const auto entry = m_server.Game().Live().Galaxy()->GetSpaceNode(String(each.Node));
                if (entry && entry->Sector()) sector = entry->Sector()->Id;
            });
            ASSERT_FALSE(sector.IsNullOrEmpty()) << "the sector of " << each.Node;
            const auto navigation = Services().GetProvider<INavigationService>();
            navigation->PropertyBlock()->SetProperty("Sector", sector);
            navigation->HandleNavigationRequest(String("enter_sector"));
        }
        ASSERT_TRUE(Await([&] {
            node = Services().EntityManager()->GetEntity(EntityId(each.Node));
            return IsIn("base", "DefaultSectorMap") && NoLoadingScreen() && summary();
        })) << StateOf("base").Str()
            << Log();
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(node);
        const std::string held = std::string(Rows) + "Notes/Held";
        EXPECT_TRUE(Await([&] {
            return Showing(held) == each.Held && Shows(std::string(Rows) + "Forces/Opposing") == each.OtherSideStands;
        })) << testing::PrintToString(Showing(held))
            << " " << testing::PrintToString(Showing(std::string(Rows) + "Forces"));
        if (each.Note) EXPECT_EQ(TextOf(held + "/" + each.Held.front()), each.Note);
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The home sector's map opens on the player's planet, at the zoom that the map is read at: the planet and the
// asteroids that a new player mines lie on the screen, each in the clear, under no bar, button or panel of the HUD.
// A sector of the front opens on its capital: each of its nodes lies in the clear too, or beyond the screen, to be
// scrolled to, and none half under the HUD. For either side, at 16:9 and 21:9 alike.
TEST_F(SectorScreens, ASectorsMapOpensWithItsNodesInTheClearOrBeyondTheScreen) {
    for (const auto& [device, name, button, size] :
         {std::tuple{"client", "Kestrel", "DominionButton", std::pair{1280, 720}},
          std::tuple{"narrow", "Marten", "CommonwealthButton", std::pair{1280, 720}},
          std::tuple{"wide", "Corvid", "CommonwealthButton", std::pair{1680, 720}},
          std::tuple{"broad", "Plover", "DominionButton", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{} at {}x{}", button, size.first, size.second));
        UseDevice(device);
        m_size = size;
        ASSERT_NO_FATAL_FAILURE(EnterTheHomeSector(Engine::DisplayMode::Offscreen, button, name));
        Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap") && NoLoadingScreen(); }))
            << StateOf("base").Str() << Log();
        auto& services = Services();
        const auto home = services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
        ASSERT_TRUE(home);
        // The player's planet and its asteroids are in sight; the sector's other planets, and the corsairs' ships
        // at the one they hold, are in sight or beyond the screen, never under the HUD.
        std::vector<Ref<RuntimeEntity>> nodes, others;
        ASSERT_TRUE(Await([&] {
            nodes = {home};
            others.clear();
            for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
                if (node->UniqueId() == home->UniqueId() || !EntityUtil::AreSpaceNodesInSameSector(node, home))
                    continue;
                const bool asteroid = SpaceNodeModelClass(services, node) == TypeName<AsteroidSpaceNodeModel>();
                (asteroid ? nodes : others).push_back(node);
            }
            return nodes.size() == 4 && others.size() == 2 &&
                   std::ranges::all_of(nodes, [](const auto& node) { return Drawn(node); }) &&
                   std::ranges::any_of(others, [](const auto& node) { return !ShipsAt(node).empty(); });
        })) << nodes.size()
            << " nodes and " << others.size() << " other planets drawn, with or without the corsairs; " << Log();
        Step(60);  // The camera comes to rest on the planet.
        SaveScreenshot(fmt::format("home_sector_{}x{}", size.first, size.second));
        ExpectInTheClear(nodes, false);
        ExpectInTheClear(others, true);

        const auto navigation = services.GetProvider<INavigationService>();
        navigation->PropertyBlock()->SetProperty("Sector", String("sec_velmora"));
        navigation->HandleNavigationRequest("enter_sector");
        // It opens on its overview too.
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorOverview") && NoLoadingScreen(); }))
            << StateOf("base").Str() << Log();
        Tap("SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
        ASSERT_TRUE(Await([&] {
            const auto capital = SectorsNode("pln_velmora");
            return IsIn("base", "DefaultSectorMap") && NoLoadingScreen() && capital && Drawn(capital) &&
                   services.GetProvider<IActiveSectorService>()->SectorId() ==
                       capital->Current<SpaceNodeSummaryData>()->Sector.EntityId();
        })) << StateOf("base").Str()
            << Log();
        Step(60);
        SaveScreenshot(fmt::format("front_sector_{}x{}", size.first, size.second));
        const auto capital = SectorsNode("pln_velmora");
        nodes.clear();
        for (const auto& node : services.EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
            if (EntityUtil::AreSpaceNodesInSameSector(node, capital)) nodes.push_back(node);
        }
        EXPECT_GT(nodes.size(), 10u) << "the capital, its planet and the fields' asteroids";
        ExpectInTheClear(nodes, true);
    }
}

// An asteroid of the home sector is no planet: its card says nothing of capitals, holders, governors or conflicts,
// which an asteroid has none of, only what it holds to be mined. Seen after a planet, it keeps none of the planet's
// notes either.
TEST_F(SectorScreens, AnAsteroidsCardSaysOnlyWhatHoldsOfAnAsteroid) {
    const auto asteroid = AnAsteroidOnTheHomeSectorsMap();
    ASSERT_TRUE(asteroid) << Log();
    auto& services = Services();
    const auto home = services.GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    using Names = std::vector<std::string>;
    for (const auto& [first, label] : {std::pair{asteroid, "first"}, std::pair{home, "after the home planet"}}) {
        SCOPED_TRACE(label);
        services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(first);
        // The planet's card has shown, on a busy machine too, before the asteroid is selected.
        if (first == home) {
            ASSERT_TRUE(Await([] {
                return Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes") == Names{"Held", "BaseAllowed"} &&
                       !Shows("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining");
            })) << testing::PrintToString(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes"));
        }
        Step(5);
        services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(asteroid);
        // The card goes through the node's models as its records come in, and may hide its mining facts for a few
        // frames after showing them, later on a busy machine: it is read once it has shown them a while.
        int shownFor = 0;
        ASSERT_TRUE(Await([&] {
            shownFor = Shows("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/Remaining") ? shownFor + 1 : 0;
            return shownFor >= 10;
        })) << Log();
        EXPECT_EQ(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Notes"), Names{});
        for (const char* part : {"Governor", "ConflictRate", "PointsPerRound", "PointsTotal"})
            EXPECT_FALSE(Shows(std::string("POIInspectMenu/Panel/Facts/Viewport/Rows/") + part)) << part;
        // The home sector's tier has a drop table: how much is mined for a find, and how many finds at most.
        EXPECT_TRUE(Await([] {
            return TextOf("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/DropRate/Value") == "5000";
        })) << TextOf("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/DropRate/Value").Str();
        EXPECT_EQ(TextOf("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/Drops/Value"), "2");
        EXPECT_TRUE(Shows("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/Resource"))
            << testing::PrintToString(Showing("POIInspectMenu/Panel/Facts/Viewport/Rows/Mining"));
    }
    Step(10);
    SaveScreenshot("asteroid_card");
}

class AsteroidCardOnScreen : public SectorScreens, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    AsteroidCardOnScreen() { m_size = GetParam(); }
};

// An asteroid's card says what a find of its field may be: the first finds by their chance, the rest under "Or else",
// and the caches a find is drawn from by their share, each with its own finds by their chance; all inside the card.
TEST_P(AsteroidCardOnScreen, AFieldsCardListsWhatAFindMayBeAndTheCachesItIsDrawnFrom) {
    const auto asteroid = AnAsteroidOnTheHomeSectorsMap();
    ASSERT_TRUE(asteroid) << Log();
    auto& services = Services();
    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(asteroid);
    const std::string mining = "POIInspectMenu/Panel/Facts/Viewport/Rows/Mining/";
    // The texts of each shown row of a list, its parts joined by spaces.
    const auto rows = [](const std::string& list, std::initializer_list<const char*> parts) {
        std::vector<std::string> shown;
        const auto parent = Engine::SceneObject::Find(list);
        for (const auto& row : parent ? parent->Children() : std::vector<Ref<Engine::SceneObject>>{}) {
            if (!row->ActiveInHierarchy()) continue;
            std::string line;
            for (const char* part : parts) {
                const auto label = row->FindChild(part);
                if (!label || !label->ActiveInHierarchy()) continue;
                line += (line.empty() ? "" : " ") + label->GetComponent<Engine::CanvasText>()->Text().Str();
            }
            shown.push_back(line);
        }
        return shown;
    };
    using Lines = std::vector<std::string>;
    // Three finds show first (the tier's setting), the fourth under "Or else": a salvage cache is drawn 3 times in 4
    // and gives credits 60 times in 100, so 45 %.
    const Lines first{"Credits 500 45%", "Polymerite 200 30%", "Supply Crate 1 12.5%"};
    ASSERT_TRUE(Await([&] { return rows(mining + "Finds/FindRows", {"Name", "Amount", "Chance"}) == first; }))
        << testing::PrintToString(rows(mining + "Finds/FindRows", {"Name", "Amount", "Chance"})) << Log();
    EXPECT_TRUE(Shows(mining + "Finds/MoreFinds"));
    EXPECT_EQ(TextOf(mining + "Finds/MoreFinds/Caption"), "Or else");
    EXPECT_EQ(rows(mining + "Finds/MoreFinds/MoreFindRows", {"Name", "Amount", "Chance"}), Lines{"Crystals 10 12.5%"});
    EXPECT_EQ(rows(mining + "Caches/CacheRows", {"Head/Name", "Head/Chance"}),
              (Lines{"Salvage cache 75%", "Rare cache 25%"}));
    std::vector<Ref<Engine::SceneObject>> cache;
    for (const auto& row : Engine::SceneObject::Find(mining + "Caches/CacheRows")->Children())
        if (row->ActiveInHierarchy() && row->FindChild("Entries")) cache.push_back(row);
    ASSERT_EQ(cache.size(), 2u);
    const auto entries = [&](const Ref<Engine::SceneObject>& row) {
        Lines shown;
        for (const auto& entry : row->FindChild("Entries")->Children()) {
            if (!entry->ActiveInHierarchy() || !entry->FindChild("Items")) continue;
            std::string line = entry->FindChild("Chance")->GetComponent<Engine::CanvasText>()->Text().Str();
            for (const auto& item : entry->FindChild("Items")->Children())
                if (item->ActiveInHierarchy() && item->FindChild("Name"))
                    line += " " + item->FindChild("Amount")->GetComponent<Engine::CanvasText>()->Text().Str() + " " +
                            item->FindChild("Name")->GetComponent<Engine::CanvasText>()->Text().Str();
            shown.push_back(line);
        }
        return shown;
    };
    EXPECT_EQ(entries(cache[0]), (Lines{"60% 500 Credits", "40% 200 Polymerite"}));
    EXPECT_EQ(entries(cache[1]), (Lines{"50% 1 Supply Crate", "50% 10 Crystals"}));
    // Each text on one line, inside the card.
    const auto card = UiDriver::Find<Engine::RectTransform>("POIInspectMenu/Panel")->WorldCorners();
    for (const std::string part : {"Finds/FindRows", "Finds/MoreFinds/MoreFindRows", "Caches/CacheRows"}) {
        const auto corners = UiDriver::Find<Engine::RectTransform>(mining + part)->WorldCorners();
        EXPECT_GE(corners[0].x, card[0].x - 0.5f) << part;
        EXPECT_LE(corners[2].x, card[2].x + 0.5f) << part;
    }
    for (const auto& row : cache) {
        const auto name = row->FindChild("Head/Name")->GetComponent<Engine::CanvasText>();
        EXPECT_LT(name->PreferredHeight(), name->FontSize() * 1.8f) << name->Text().Str() << " on one line";
    }
    // The card scrolls down to them.
    UiDriver::Find<Engine::ScrollView>("POIInspectMenu/Panel/Facts")->SetNormalizedPosition(0.0f, 1);
    Step(10);
    SaveScreenshot(fmt::format("asteroid_card_finds_{}x{}", GetParam().first, GetParam().second));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

INSTANTIATE_TEST_SUITE_P(Sizes, AsteroidCardOnScreen, testing::Values(std::pair(1280, 720), std::pair(1680, 720)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

// The galaxy map's legend says what the sectors' colours stand for, in the sides' own names.
TEST_F(SectorScreens, TheGalaxyMapsLegendNamesTheSides) {
    EnterTheHomeSector(Engine::DisplayMode::Offscreen);
    Tap("MainHudBottom/Modes/NavButton_Galaxy");
    ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault") && NoLoadingScreen(); }))
        << StateOf("base").Str() << Log();
    const auto name = [](const char* row) {
        return UiDriver::Find<Engine::CanvasText>(std::string("gal_FactionLegend/Legend/") + row + "/Name")->Text();
    };
    ASSERT_TRUE(Await([&] { return Engine::SceneObject::Find("gal_FactionLegend/Legend/Dominion/Name") != nullptr; }))
        << Log();
    EXPECT_TRUE(Await([&] { return name("Dominion") == "The Dominion"; })) << name("Dominion").Str();
    EXPECT_EQ(name("Commonwealth"), "The Insurgency");
    EXPECT_EQ(name("None"), "Unaligned");
    EXPECT_EQ(name("Conflict"), "Fought over");
    // And where each side's newcomers start.
    const auto capital = [](const char* row) {
        return UiDriver::Find<Engine::CanvasText>(std::string("gal_FactionLegend/Legend/") + row + "/Planet")->Text();
    };
    EXPECT_EQ(capital("DominionCapital"), "Aurelon Prime");
    EXPECT_EQ(capital("CommonwealthCapital"), "Tarnhollow");
    Step(30);
    SaveScreenshot("galaxy_legend");
    // It keeps a margin from the boxes of the HUD's left column, on a 16:9 screen and on a 21:9 one.
    const auto box = [](const char* path) {
        const auto corners = UiDriver::Find(path)->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    };
    for (const auto& [width, height] : {std::pair(1280, 720), std::pair(2520, 1080)}) {
        Engine::Screen::SetResolution(width, height);
        Step(3);
        const auto legend = box("gal_FactionLegend/Legend");
        for (const char* path : {"CommandersStrip/Strip", "TasksOperationsHUD/Background"}) {
            const auto other = box(path);
            // The room between the two, along whichever side they face each other.
            const float gap = std::max(
                {legend.Y - other.YMax(), other.Y - legend.YMax(), legend.X - other.XMax(), other.X - legend.XMax()});
            EXPECT_GE(gap, 8.0f) << "the legend and " << path << " at " << width << "x" << height;
        }
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
