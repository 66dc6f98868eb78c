/*
 * Takes the game through its base, galaxy and sector screens and records how long they take to
 * load and how they run. The tests share steps that navigate through the helpers, then either
 * bracket a stretch with a named monitor block or hand it to a measuring helper. Some blocks open
 * in one method and close in another: "BASE" opens in `Basics` and closes in
 * `WaitForBaseAndCaptureMetrics`, and "SECTOR" opens in `GoToSector` and closes in
 * `WaitForSectorAndMeasureFps`. The steps also rely on the screen that the step before them left,
 * so their order matters. Reads of the game's scene and entities written out here go through
 * `TAF::Call`, which brings back plain values such as names and seconds.
 */
#include "automation/suites/performance_suite.h"

#include <chrono>
#include <cmath>
#include <system_error>

#include <glm/geometric.hpp>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/menu_tester_helper.h"
#include "automation/helpers/performance_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "components/messages.h"
#include "components/runtime/scene_data.h"
#include "contracts/world/i_game_camera.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "server_api/requests/i_debug_requests.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;
using Taf::TAFCore;

constexpr const char* SectorZoomButton = "SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)";
/// The sector camera's zoom while a sector is measured: close to its farthest.
constexpr float SectorMeasureZoom = 0.003480903f;

struct BiomeEntry {
    const char* Key;
    const char* Scene;
};

// The key does double duty: it selects the scene and becomes the start of the measurement's name
// in `TrackBaseBiome`. `BaseBiomes` runs the four keys that end in _Dom.
constexpr BiomeEntry Biomes[] = {
    {"Forest_Dom", "Base_ForestGeneric_dom_scn"}, {"Ice_Dom", "Base_IceGeneric_dom_scn"},
    {"Desert_Dom", "Base_DesertGeneric_dom_scn"}, {"Rocky_Dom", "Base_RockyGeneric_dom_scn"},
    {"Forest_Cmw", "Base_ForestGeneric_cmw_scn"}, {"Ice_Cmw", "Base_IceGeneric_cmw_scn"},
    {"Desert_Cmw", "Base_DesertGeneric_cmw_scn"}, {"Rocky_Cmw", "Base_RockyGeneric_cmw_scn"},
};

// The rush setting is on only for the recall, so the fleet that both callers send next goes out
// with it off. `StartMining` needs it for longer and therefore switches it on itself.
void RushAndRecallFleets() {
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    FleetTestHelper::EnableDevRushFleets(false);
}

/// One hop of `GameSections`: the button, the previous hop's block closed, the next one's opened, then the view.
void Hop(const char* button, const char* previousBlock, const char* block, void (*waitForView)()) {
    TAFBrask::ClickButton(button);
    // The previous block closes only after the click has returned, so each block covers the wait
    // for its own view and the click that leaves it again.
    TAF::StopPerformanceMonitor(previousBlock);
    TAF::StartPerformanceMonitor(block);
    waitForView();
}

}  // namespace

// The time limits of the two scroll tests and of `StillScreens` are only starting values: these
// tests extend them as they run, by the length of each camera leg or of the phases asked for.
void Performance::DescribeTests(Taf::SuiteTable<Performance>& table) {
    const std::vector<String> measured{"Long", "Performance"};
    table.Test("Basics", &Performance::Basics, {.Tags = measured, .Order = -2, .TestTimeLimitMinutes = 11.5});
    table.Test("BaseBiomes", &Performance::BaseBiomes, {.Tags = measured, .Order = -1, .TestTimeLimitMinutes = 10});
    table.Test("GameSections", &Performance::GameSections, {.Tags = measured, .Order = -1, .TestTimeLimitMinutes = 5});
    table.Test("UITest", &Performance::UITest, {.Tags = measured, .Order = -1, .TestTimeLimitMinutes = 10});
    table.Test("SectorPerformance", &Performance::SectorPerformance,
               {.Tags = {{"Hidden"}}, .Flags = Taf::TestFlags::PassiveErrorsMonitoring, .Order = 0});
    table.Test("MediumSectorScrollPerformance", &Performance::MediumSectorScrollPerformance,
               {.Tags = {{"Long", "Performance", "Sector"}}, .Order = 0, .TestTimeLimitMinutes = 5});
    table.Test("ReallyBigSectorScrollPerformance", &Performance::ReallyBigSectorScrollPerformance,
               {.Tags = {{"Long", "Performance", "Sector"}}, .Order = 0, .TestTimeLimitMinutes = 7});
    table.Test("BattlePerformance", &Performance::BattlePerformance,
               {.Tags = {{"Hidden"}},
                .Flags = Taf::TestFlags::PassiveErrorsMonitoring,
                .Order = 0,
                .TestTimeLimitMinutes = 6});
    table.Test("RepairFleet", &Performance::RepairFleet,
               {.Tags = {{"Hidden", "Fleet"}}, .Flags = Taf::TestFlags::EditorOnly, .Order = -1});
    table.Test("QAPlayTest", &Performance::QAPlayTest, {.Tags = {{"Hidden"}}, .Order = -1});
    table.Test("WaitUntilLoadingCompletedTest", &Performance::WaitUntilLoadingCompletedTest,
               {.Tags = {{"Hidden"}}, .Order = 0});
    table.Test("StillScreens", &Performance::StillScreens,
               {.Tags = {{"Hidden"}}, .Order = 0, .TestTimeLimitMinutes = 10});
}

// An unknown key gives an empty string, which `TrackBaseBiome` takes as the request for the
// player's own base scene.
String Performance::BiomeScene(const String& biomeKey) {
    for (const auto& biome : Biomes) {
        if (biomeKey == biome.Key) return biome.Scene;
    }
    return {};
}

// Errors of the walk arrive in the error code instead of as exceptions. A folder that does not
// exist gives 0, and a walk that cannot go on ends with the sum so far. Links to directories are
// not followed, which is the iterator's default.
int64_t Performance::DirSize(const Path& directory) {
    int64_t size = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error)) size += static_cast<int64_t>(it->file_size(error));
    }
    return size;
}

// Only the lookup of the folder runs inside the call; the path comes back as text, and the caller
// walks the folder outside it.
Path Performance::GetAppPersistentPath() {
    return Path(TAF::Call<String>("the app's data folder", [] { return String(DataFolder().string()); }).Str());
}

// `Basics` makes these two calls itself, because it closes one block and opens another between
// them.
void Performance::Login() {
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
}

// Shared steps.

void Performance::SetUpBaseForPerformanceTracking() {
    BaseTestHelper::FillBase();
    const CameraData camera = BraskTestHelper::GetCurrentCameraProperties();
    // Only the point looked at is kept. Rotation 0, tilt 45 and zoom 0.9 are fixed, so that
    // measurements of the base share one view; `StillScreens` starts its sway from the same pose.
    BraskTestHelper::SetUpCamera(camera.LookAt, 0, 45, 0.9f);
    TAFBrask::WaitUntilLoadingCompleted();
}

void Performance::WaitForBaseAndCaptureMetrics() {
    SetUpBaseForPerformanceTracking();
    // The caller must have opened "BASE". It closes once the base is filled and loaded, so the
    // frame measurement that follows is not part of it.
    TAFBrask::StopCustomPerfMon("BASE");
    PerformanceTestHelper::MeasureFps("BaseFPS");
}

void Performance::TrackBaseBiome(const String& biomeKey) {
    String scene = BiomeScene(biomeKey);
    if (scene.IsNullOrEmpty()) scene = PerformanceTestHelper::GetPlayerBaseSceneName();
    PerformanceTestHelper::ChangeBiomeScene(scene);
    TAF::Sleep(1);
    SetUpBaseForPerformanceTracking();
    // The key "Ice_Dom" gives the name "Ice_DomBaseFPS". The name follows the key even when the
    // scene fell back to the player's own.
    PerformanceTestHelper::MeasureFps(biomeKey + "BaseFPS");
}

// Changes the zoom alone: the point looked at, the rotation and the tilt are read from the current
// camera and handed back. The wait comes first because the camera is read only once the sector
// view is ready.
void Performance::SetUpSectorCameraView() {
    SectorTestHelper::WaitUntilSectorViewIsReady();
    const Vector3 lookAt = BraskTestHelper::GetCurrentCameraProperties().LookAt;
    const float rotation = BraskTestHelper::GetCurrentCameraProperties().Rotation();
    const float tilt = BraskTestHelper::GetCurrentCameraProperties().Tilt();
    BraskTestHelper::SetUpCamera(lookAt, rotation, tilt, SectorMeasureZoom);
}

// Sends a fleet to a node that can be mined, frames the home planet and sees to it that the nodes
// in view have battles. Returns the names of those nodes, which `MeasureSectorFps` is then given.
std::vector<String> Performance::SetUpSectorForPerformanceTracking() {
    RushAndRecallFleets();
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined());
    FleetTestHelper::SendFleet(false);
    SectorTestHelper::ExitSpaceNode();
    // The camera has to be in place before the nodes are read, because their visibility decides
    // which of them get a battle and are returned.
    SectorTestHelper::SetCameraToPoi(SectorTestHelper::GetPlayerHomePlanet());
    SetUpSectorCameraView();
    return TAF::Call<std::vector<String>>("battles at the visible nodes", [] {
        const auto debug = BraskTestHelper::Services()->GetProvider<IDebugRequests>();
        std::vector<String> names;
        for (const auto& node : SectorTestHelper::GetSpaceNodesRunTimeEntities()) {
            const auto culling = node->Current<CullingData>();
            // A node without culling data counts as out of view: it gets no battle and is not
            // named.
            if (!culling || !culling->IsVisible) continue;
            const auto summary = node->Current<SpaceNodeSummaryData>();
            // A node without summary data counts as having no battle. One that already has a
            // battle gets no second, but its name is returned all the same.
            if (!summary || !summary->BattleActive) debug->CreateBattleInPlace(node->UniqueId().Id());
            names.push_back(SectorTestHelper::GetSpaceNodeName(*node));
        }
        return names;
    });
}

// Expects a sector that is being entered, as `GoToSector` leaves it. The overview state and the
// HUD are awaited before the click, and the map state after it, so callers can work on the map at
// once.
void Performance::ZoomToSectorMap() {
    TAFBrask::WaitForNavStateEnter("SectorOverviewActive>DefaultSectorOverview");
    TAFBrask::WaitForPanelLoaded("SectorHud");
    TAFBrask::ClickButton(SectorZoomButton);
    TAFBrask::WaitForNavStateEnter("SectorMapActive>DefaultSectorMap");
}

void Performance::WaitForSectorAndMeasureFps() {
    ZoomToSectorMap();
    const std::vector<String> nodes = SetUpSectorForPerformanceTracking();
    TAFBrask::WaitUntilLoadingCompleted();
    // "SECTOR" has been open since the click in `GoToSector`, so it covers the zoom, the sending
    // of the fleet and the making of battles as well as the loading, but not the frame
    // measurement.
    TAFBrask::StopCustomPerfMon("SECTOR");
    PerformanceTestHelper::MeasureSectorFps("SectorFPS", nodes);
}

// Needs the galaxy map on screen, since it selects the sector there; the tests that call it go
// back to the galaxy view first. It returns without waiting for the sector, which is left to the
// next step.
void Performance::GoToSector(const String& sectorName) {
    TAFBrask::SelectSector(SectorTestHelper::GetCompleteSectorName(sectorName));
    TAFBrask::WaitForNavStateEnter("GalaxyMap>GalaxyMapActive>SectorSelected");
    TAFBrask::WaitForPanelLoaded("gal_SectorSelected");
    TAFBrask::ClickButton("btn_Primary_pfb");
    // Opened after the click, so the selection of the sector on the map does not count.
    TAFBrask::StartCustomPerfMon("SECTOR");
}

void Performance::GoToSector() {
    GoToSector(SectorTestHelper::GetPlayerHomeSector());
}

// The recall comes before the sending, so the fleet just sent is under way when the galaxy is
// measured. It ends in the galaxy view, where `GoToSector` can follow, as it does in `Basics`.
void Performance::SetUpGalaxyForPerformanceTracking() {
    RushAndRecallFleets();
    SectorTestHelper::EnterRandomFrontierSector();
    SectorTestHelper::EnterCapitalPlanet();
    FleetTestHelper::SendFleet(false);
    SectorTestHelper::ExitSpaceNode();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitUntilLoadingCompleted();
    PerformanceTestHelper::MeasureGalaxyFps("GalaxyFPS");
}

// Measures a node while a fleet mines there, in whatever sector is current. The rush setting stays
// on when this returns, so it also holds for the `StartBattle` that follows in
// `WaitForSectorAndCaptureMetrics`.
void Performance::StartMining() {
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    // The name is kept because the node is entered twice: once to send the fleet and again, after
    // the flight, to measure it.
    const String node = SectorTestHelper::WaitForSpaceNodeThatCanBeMined();
    SectorTestHelper::EnterSpaceNode(node);
    FleetTestHelper::SendFleet(false);
    SectorTestHelper::ExitSpaceNode();
    FleetTestHelper::OpenCommanderDetails();
    FleetTestHelper::BoostFleet();
    FleetTestHelper::CloseCommanderDetails();
    // Without this wait the node would be measured before the fleet has reached it.
    FleetTestHelper::WaitWhileFleetIsTravelling();
    TAF::Sleep(1);
    SectorTestHelper::EnterSpaceNode(node);
    TAF::Sleep(2);
    PerformanceTestHelper::MeasureFps("MiningFPS");
    SectorTestHelper::ExitSpaceNode();
    FleetTestHelper::OpenCommanderDetails();
    FleetTestHelper::RecallFleet({}, true);
    // The recall has to have taken effect before the details close, so that the next step starts
    // with the fleet on its way back.
    FleetTestHelper::WaitTillFleetIsReturning();
    FleetTestHelper::CloseCommanderDetails();
}

// Works at the capital planet of the current sector, which the caller must have entered.
void Performance::StartBattle() {
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::GetCapitalPlanet());
    SectorTestHelper::StartBattleAtPOI();
    TAF::Sleep(2);
    PerformanceTestHelper::MeasureFps("BattleFPS");
    SectorTestHelper::ExitSpaceNode();
}

void Performance::WaitForSectorAndCaptureMetrics() {
    WaitForSectorAndMeasureFps();
    GalaxyTestHelper::BackToGalaxyView();
    // Mining and battle are measured in a random frontier sector, not in the one just measured;
    // neither of the two steps enters a sector itself.
    SectorTestHelper::EnterRandomFrontierSector();
    StartMining();
    StartBattle();
}

// Flies the camera from one corner asteroid field to the next at an even speed, with one block
// around the whole flight. With no fields there are no legs, and the block closes straight after
// it opened.
void Performance::WaitForSectorAndMeasurePerformanceOnScroll() {
    ZoomToSectorMap();
    const std::vector<String> fields = SectorTestHelper::GetCornerMostAsteroidFieldsInSector();
    const float speed = PerformanceTestHelper::SectorScrollSpeed();
    TAFBrask::WaitUntilLoadingCompleted();
    TAFBrask::StartBothPerfMons("SectorScrolling_CustomPerf");
    // Empty until the first leg is done, which tells that leg to start from the camera instead of
    // from a field.
    String previous;
    for (const String& field : fields) {
        // The call only starts the animation and returns its length; the waiting happens outside
        // it. Fields are kept by name and looked up anew for each leg, so no scene object is held
        // from one call to the next.
        const float seconds = TAF::Call<float>("the camera towards " + field, [&] {
            const auto target = SectorTestHelper::FindNodeTranform(field);
            if (!target) throw Taf::TestFailedException("No scene object is named " + field.Str());
            Vector3 from;
            if (previous.IsNullOrEmpty()) {
                const auto camera = IGameCamera::Active();
                const auto touch = camera ? camera->GetTouchCamera() : nullptr;
                if (!touch || !touch->Camera()) throw Taf::TestFailedException("No game camera is active");
                // The distance is taken in space, so the camera's height counts in the first leg.
                // Later legs run from field to field.
                from = touch->Camera()->GetTransform()->Position();
            } else {
                const auto last = SectorTestHelper::FindNodeTranform(previous);
                if (!last) throw Taf::TestFailedException("No scene object is named " + previous.Str());
                from = last->Position();
            }
            // The time follows from the distance, so long and short legs move at the same speed:
            // 300 units at a speed of 50 take 6 seconds.
            const float legSeconds = glm::distance(target->Position(), from) / speed;
            SectorTestHelper::AnimateCameraToPoi(target->Position(), legSeconds);
            return legSeconds;
        });
        // Ten seconds of slack go on top of the flight, so a leg of 6 seconds adds 16 to the
        // test's limit and may take 16 itself. The number of legs depends on the sector, which is
        // why the limit grows here and not at registration.
        const TimeSpan leg = TimeSpan::FromSeconds(seconds + 10);
        TAF::IncreaseTestTimeLimit(leg);
        // Held until the end of the iteration, so that it covers the wait for the animation.
        const auto timeout = TAF::Timeout(leg);
        BraskTestHelper::WaitUntilCameraAnimation();
        previous = field;
    }
    TAFBrask::StopCustomPerfMon("SectorScrolling_CustomPerf");
}

// Tests.

void Performance::Basics() {
    TAF::GetDeviceGroupInfo();
    TAFBrask::StartBothPerfMons("GLOBAL");
    TAFBrask::StartCustomPerfMon("LOGIN");
    // "LOGIN" and "ColdLoadTime" start together. "LOGIN" ends when the login returns, where
    // "InitialViewLoading" begins; "ColdLoadTime" runs on across both until the lower HUD is
    // loaded.
    TAFBrask::StartBothPerfMons("ColdLoadTime");
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    TAFBrask::StopCustomPerfMon("LOGIN");
    TAFBrask::StartBothPerfMons("InitialViewLoading");
    BraskTestHelper::WaitForLoginView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    TAFBrask::StopBothPerfMons("ColdLoadTime");
    TAFBrask::StopBothPerfMons("InitialViewLoading");

    // Stays open through the loading, the walk over the data folder and the filling of the base,
    // until `WaitForBaseAndCaptureMetrics` closes it.
    TAFBrask::StartCustomPerfMon("BASE");
    TAFBrask::WaitUntilLoadingCompleted();
    // What the game keeps on the device after its first loads.
    TAF::LogMetaData("PersistentDataBytes", DirSize(GetAppPersistentPath()));
    WaitForBaseAndCaptureMetrics();

    TAFBrask::StartCustomPerfMon("GALAXY");
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitUntilLoadingCompleted();
    TAFBrask::StopCustomPerfMon("GALAXY");
    SetUpGalaxyForPerformanceTracking();

    GoToSector(SectorTestHelper::GetPlayerHomeSector());
    WaitForSectorAndCaptureMetrics();
    TAFBrask::WaitUntilLoadingCompleted();
}

void Performance::BaseBiomes() {
    TAF::GetDeviceGroupInfo();
    TAFBrask::StartBothPerfMons("GLOBAL");
    Login();
    // The scenes are swapped within one session after a single login, so the leak check at the end
    // sees what all four have left behind.
    for (const char* biome : {"Forest_Dom", "Desert_Dom", "Rocky_Dom", "Ice_Dom"}) TrackBaseBiome(biome);
    TAFBrask::WaitUntilLoadingCompleted();
    BraskTestHelper::DetectAssetLeakage();
}

void Performance::GameSections() {
    TAF::GetDeviceGroupInfo();
    TAFBrask::StartBothPerfMons("GLOBAL");
    TAFBrask::StartBothPerfMons("HotLoadTime");
    Login();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");

    TAFBrask::ClickButton("NavButton_Galaxy");
    TAFBrask::StopBothPerfMons("HotLoadTime");
    // The first trip is written out because the block it ends is "HotLoadTime", which both
    // monitors run, while `Hop` closes only blocks of the framework's own monitor.
    TAF::StartPerformanceMonitor("base_to_galaxy");
    GalaxyTestHelper::WaitForGalaxyView();
    // The hops form a chain: each names as its previous block the one that the line before it
    // opened. A hop added or moved needs its neighbours' names changed too, or a block is closed
    // that was never opened.
    Hop("NavButton_Base", "base_to_galaxy", "galaxy_to_base", &BaseTestHelper::WaitForBaseView);
    Hop("NavButton_Sector", "galaxy_to_base", "base_to_sector", &SectorTestHelper::WaitForSectorView);
    Hop("NavButton_Galaxy", "base_to_sector", "sector_to_galaxy", &GalaxyTestHelper::WaitForGalaxyView);
    Hop("NavButton_Sector", "sector_to_galaxy", "galaxy_to_sector", &SectorTestHelper::WaitForSectorView);
    Hop("NavButton_Base", "galaxy_to_sector", "sector_to_base", &BaseTestHelper::WaitForBaseView);

    // The last click closes the chain without opening another block, so the way into this sector
    // is not measured.
    TAFBrask::ClickButton("NavButton_Sector");
    TAF::StopPerformanceMonitor("sector_to_base");
    SectorTestHelper::WaitForSectorView();
    GalaxyTestHelper::BackToGalaxyView();
    BraskTestHelper::DetectAssetLeakage();
}

void Performance::UITest() {
    TAF::GetDeviceGroupInfo();
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    // The setting stays on for all the loops below.
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();

    TAFBrask::StartBothPerfMons("UIViews");
    TAFBrask::WaitUntilLoadingCompleted();
    // One "UIViews" block spans all the loops, so its figures depend on their number. Each round
    // has to close every menu it opens and be back in the galaxy view before the menus that
    // follow, because the next round starts from there.
    for (int loop = 0; loop < UITestLoopCount; ++loop) {
        SectorTestHelper::EnterHomeSector();
        TAFBrask::WaitUntilLoadingCompleted();
        SectorTestHelper::EnterCapitalPlanet();
        FleetTestHelper::OpenSendFleetMenu();
        FleetTestHelper::OpenCreateFleetMenu();
        FleetTestHelper::CloseCreateFleetMenu();
        FleetTestHelper::CloseSendFleetMenu();
        SectorTestHelper::ExitSpaceNode();
        BaseTestHelper::EnterBase();
        TAFBrask::WaitUntilLoadingCompleted();
        BaseTestHelper::SelectBuilding("Headquarters");
        GalaxyTestHelper::BackToGalaxyView();
        FleetTestHelper::OpenCommanderDetails();
        FleetTestHelper::CloseCommanderDetails();
        AllianceTestHelper::OpenAllianceMenu();
        AllianceTestHelper::CloseAllianceMenu();
        MenuTesterHelper::TestTasksAndOperations();
        MenuTesterHelper::TestMail();
        MenuTesterHelper::TestBuffsList();
        MenuTesterHelper::TestAbout();
        MenuTesterHelper::TestResources();
        MenuTesterHelper::TestSupport();
        MenuTesterHelper::TestInventoryMenu();
        MenuTesterHelper::TestGovernanceMenu();
    }
    TAFBrask::StopBothPerfMons("UIViews");
    BraskTestHelper::DetectAssetLeakage();
}

// Measures only the home sector's map, without the mining and battle that `BattlePerformance`
// adds.
void Performance::SectorPerformance() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    GoToSector(SectorTestHelper::GetPlayerHomeSector());
    WaitForSectorAndMeasureFps();
}

void Performance::MediumSectorScrollPerformance() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    // The sector is named outright, so the account's home sector does not decide which one is
    // scrolled.
    GoToSector("sec_velmora");
    WaitForSectorAndMeasurePerformanceOnScroll();
}

void Performance::ReallyBigSectorScrollPerformance() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    GoToSector("sec_quillan");
    WaitForSectorAndMeasurePerformanceOnScroll();
}

// The sector part of `Basics` by itself, without its measurements of the base and the galaxy.
void Performance::BattlePerformance() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    GoToSector(SectorTestHelper::GetPlayerHomeSector());
    WaitForSectorAndCaptureMetrics();
    GalaxyTestHelper::BackToGalaxyView();
}

void Performance::RepairFleet() {
    TAFBrask::StartCustomPerfMon("GLOBAL");
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    FleetTestHelper::EnableDevRushFleets(true);
    SectorTestHelper::EnterSector(SectorTestHelper::GetPlayerHomeSector());
    SectorTestHelper::WaitUntilSectorViewIsReady();
    FleetTestHelper::RecallActiveFleets();
    FleetTestHelper::CreateLocalFleetThenDamageItBeforeRetreating();
    BaseTestHelper::EnterBase();
    // The slot that the selection returns is needed again at the end, to check the repair at that
    // same building.
    const int32_t slot = BaseTestHelper::SelectBuilding("Repair");
    TAFBrask::ClickButton("RepairButton/btn_SelectBuildingCircle_Secondary_pfb");
    FleetTestHelper::ConfirmFleetIsBeingRepaired(slot);
}

void Performance::QAPlayTest() {
    TAFBrask::StartCustomPerfMon("GLOBAL");
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    SectorTestHelper::EnterSector("Karsek");
    // The names are fetched once before the loop. Every planet reports under the same two names,
    // so the results cannot be told apart by planet.
    for (const String& planet : SectorTestHelper::GetPlanetsInCurrentSector()) {
        SectorTestHelper::SetCameraToPoi(planet);
        SetUpSectorCameraView();
        PerformanceTestHelper::MeasureFps("QAPlayTestSector");
        SectorTestHelper::EnterSpaceNode(planet);
        PerformanceTestHelper::MeasureFps("QAPlayTestBattle");
        SectorTestHelper::ExitSpaceNode();
    }
}

// Has no assertion of its own: it passes when every wait for loading comes to an end, after the
// login and after each of the two changes of screen.
void Performance::WaitUntilLoadingCompletedTest() {
    Login();
    TAFBrask::WaitUntilLoadingCompleted();
    TAF::Sleep(5);
    TAFBrask::ClickButton("NavButton_Sector");
    TAFBrask::WaitUntilLoadingCompleted();
    TAF::Sleep(5);
    TAFBrask::ClickButton("NavButton_Galaxy");
    TAFBrask::WaitUntilLoadingCompleted();
    TAF::Sleep(5);
}

void Performance::StillScreens() {
    const String given = TAF::GetExternalVar("STILL_SCREEN_SECONDS");
    // A missing value means 60 seconds. Text that is no number reads as 0 and is raised to 1, as
    // is 0.25, while 90 stays 90.
    const float seconds = given.IsNullOrEmpty() ? 60.0f : std::max(1.0f, std::strtof(given.CStr(), nullptr));
    // Three phases of this length follow: the front door, the still base and the moving base. At
    // 60 seconds each, that adds 180 to the limit.
    TAF::IncreaseTestTimeLimit(TimeSpan::FromSeconds(3 * seconds));
    // What the game shows by itself once it has started, before the test takes it anywhere.
    TAF::Sleep(5);
    // Each phase is bracketed by its name and "End", so the login and the setting up between them
    // belong to no phase.
    TAF::LogMetaData("Phase", "FrontDoor");
    TAF::Sleep(seconds);
    TAF::LogMetaData("Phase", "End");
    Login();
    SetUpBaseForPerformanceTracking();
    // Long enough for the base's first loads and its camera to settle.
    TAF::Sleep(5);
    TAF::LogMetaData("Phase", "BaseStill");
    TAF::Sleep(seconds);
    TAF::LogMetaData("Phase", "End");
    // For comparing the picture of one build with another's.
    TAF::TakeScreenshot("BaseStill");
    const CameraData camera = BraskTestHelper::GetCurrentCameraProperties();
    TAF::LogMetaData("Phase", "BaseMoving");
    // Each command waits for a frame, so the camera takes a new pose every frame or two: a slow sway to either side.
    const auto start = std::chrono::steady_clock::now();
    for (double elapsed = 0; elapsed < seconds;
         elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) {
        // The angle follows the clock and not the number of frames, so slow and fast devices see
        // the same sway. It starts at 0, the pose of the still phase, reaches 60 after about 3.1
        // seconds and -60 after about 9.4, and repeats every 12.6.
        const auto rotation = static_cast<float>(60 * std::sin(elapsed * 0.5));
        BraskTestHelper::SetUpCamera(camera.LookAt, rotation, 45, 0.9f);
    }
    TAF::LogMetaData("Phase", "End");
}

}  // namespace Brask::Automation
