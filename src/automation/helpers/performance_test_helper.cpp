/*
 * Times the game's frame rate over labelled blocks of the framework's performance monitor, either
 * idle or while sectors and nodes are selected in turn. One shared Settings object holds the
 * window's length and the scroll speed, both filled from external variables, and the measurements
 * read their window from it. A measurement first raises the time limits, then opens its block,
 * sleeps for the window, walks a bounded list of targets in the galaxy and sector versions, and
 * closes the block under the same label. The base-scene methods only prepare what is measured and
 * open no block.
 */
#include "automation/helpers/performance_test_helper.h"

#include <charconv>
#include <cmath>

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/global.h"
#include "engine/scene/scene.h"
#include "services/game/player/player_base_utility_service.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;
using Taf::TAFCore;

struct Settings {
    float MeasureFpsForSec = PerformanceTestHelper::DefaultMeasureSeconds;
    /// Negative until it was read.
    float SectorScrollSpeed = -1;
};

Settings& State() {
    return Global<Settings, PerformanceTestHelper>::Get();
}

TimeSpan Window() {
    return TimeSpan::FromSeconds(State().MeasureFpsForSec);
}

/// The window on top of the test's limit, and on top of the command time-out in force until the returned guard goes.
[[nodiscard]] TAF::TimeoutImpl ExtendForWindow() {
    // Both limits have to grow: with a 30-second window and a 10-second command time-out, the test
    // gains 30 seconds and a command may take 40. The caller must keep the guard in a local
    // variable, as dropping it ends the longer time-out.
    TAF::IncreaseTestTimeLimit(Window());
    return TAF::Timeout(Window() + TAFCore::Timeout());
}

}  // namespace

float PerformanceTestHelper::MeasureFpsForSec() {
    return State().MeasureFpsForSec;
}

void PerformanceTestHelper::ReadMeasureFpsForSec() {
    const String text = TAF::GetExternalVar("FPS_MEASURE_SEC");
    if (text.IsNullOrEmpty()) return;
    int32_t seconds = 0;
    // from_chars skips no blanks and stops at the first character it can't use. " 30" and a number
    // too large for int32_t therefore fail by the error code, and "30s" by the end check.
    const auto [end, error] = std::from_chars(text.CStr(), text.CStr() + text.Size(), seconds);
    if (error != std::errc() || end != text.CStr() + text.Size()) {
        throw FormatError("FPS_MEASURE_SEC is not a whole number of seconds: " + text.Str());
    }
    State().MeasureFpsForSec = static_cast<float>(seconds);
}

float PerformanceTestHelper::SectorScrollSpeed() {
    // A failed parse throws before the value is stored, so the setting stays negative and the next
    // call reads the variable again.
    if (State().SectorScrollSpeed < 0) {
        String text = TAF::GetExternalVar("SECTOR_SCROLL_SPEED");
        if (text.IsNullOrEmpty()) text = DefaultSectorScrollSpeed;
        float speed = 0;
        const auto [end, error] = std::from_chars(text.CStr(), text.CStr() + text.Size(), speed);
        // from_chars accepts "inf" and "nan" as floats, so the finite check is what keeps them out
        // of the camera's speed.
        if (error != std::errc() || end != text.CStr() + text.Size() || !std::isfinite(speed)) {
            throw FormatError("SECTOR_SCROLL_SPEED is not a number: " + text.Str());
        }
        State().SectorScrollSpeed = speed;
    }
    return State().SectorScrollSpeed;
}

void PerformanceTestHelper::MeasureFps(const String& label) {
    TAF::IncreaseTestTimeLimit(Window());
    // The time-out must exceed the sleep below: a 30-second window sleeps under a 35-second
    // time-out.
    const auto timeout = TAF::Timeout(Window() + TimeSpan::FromSeconds(5));
    TAF::StartPerformanceMonitor(label);
    TAF::Sleep(State().MeasureFpsForSec);
    TAF::StopPerformanceMonitor(label);
}

void PerformanceTestHelper::MeasureGalaxyFps(const String& label) {
    const auto timeout = ExtendForWindow();
    // The list is gathered before the block opens, so the lookups stay out of the measured frames.
    // Home goes last and is reached only when there are fewer than five frontier sectors: three of
    // them make four visits.
    std::vector<String> sectors = SectorTestHelper::GetFrontierSectors();
    sectors.push_back(SectorTestHelper::GetPlayerHomeSector());
    TAF::StartPerformanceMonitor(label);
    TAF::Sleep(State().MeasureFpsForSec);
    for (size_t i = 0; i < std::min<size_t>(GalaxySectorsToVisit, sectors.size()); ++i) {
        TAFBrask::SelectSector(sectors[i]);
        TAFBrask::WaitForNavStateEnter("GalaxyMap>GalaxyMapActive>SectorSelected");
        TAFBrask::WaitForPanelLoaded("gal_SectorSelected");
        GalaxyTestHelper::WaitUntilGalaxyCameraAnimation();
        // Each round has to end with the selection and its panel gone, because the next one waits
        // for the same panel to load and a leftover would satisfy that wait too early.
        TAFBrask::DeselectSector();
        TAFBrask::WaitForNavStateEnter("GalaxyMap>GalaxyMapActive>GalaxyDefault");
        TAFBrask::WaitForPanelUnloaded("gal_SectorSelected");
        GalaxyTestHelper::WaitUntilGalaxyCameraAnimation();
    }
    TAF::StopPerformanceMonitor(label);
}

void PerformanceTestHelper::MeasureSectorFps(const String& label, const std::vector<String>& nodes) {
    const auto timeout = ExtendForWindow();
    TAF::StartPerformanceMonitor(label);
    TAF::Sleep(State().MeasureFpsForSec);
    // With no nodes the loop is skipped and the block holds the idle window alone; nodes past the
    // fourth are ignored.
    for (size_t i = 0; i < std::min<size_t>(SectorNodesToVisit, nodes.size()); ++i) {
        SectorTestHelper::AnimateCameraToPoi(nodes[i]);
        BraskTestHelper::WaitUntilCameraAnimation();
        TAFBrask::TapSelectableEntry(nodes[i]);
        TAFBrask::WaitForNavStateEnter("SectorMapActive>PoiInspection>PoiInspectionView");
        TAFBrask::WaitForPanelLoaded("POIInspectMenu");
        BraskTestHelper::WaitUntilCameraAnimation();
        TAFBrask::TapDeselect();
        TAFBrask::WaitForNavStateEnter("SectorMap>SectorMapActive>DefaultSectorMap");
        TAFBrask::WaitForPanelUnloaded("POIInspectMenu");
        BraskTestHelper::WaitUntilCameraAnimation();
    }
    TAF::StopPerformanceMonitor(label);
}

String PerformanceTestHelper::GetPlayerBaseSceneName() {
    return TAF::Call<String>("the player's base scene", [] {
        return BraskTestHelper::Services()->GetProvider<IPlayerBaseUtilityService>()->GetPlayerBaseScene();
    });
}

void PerformanceTestHelper::ChangeBiomeScene(const String& sceneName) {
    const auto putInPlace = [](const String& scene) {
        TAF::Call("the base's scene in place of the player's", [scene] {
            BraskTestHelper::Services()->GetProvider<IPlayerBaseUtilityService>()->SetSceneInPlaceOfBase(scene);
        });
    };
    // Only while the base loads again: any later visit shows the player's own.
    putInPlace(sceneName);
    // Whatever fails in here, the substitute scene must be withdrawn before the error goes on, or
    // later visits would still get it.
    try {
        TAF::Call("enter the base of " + sceneName, [] {
            if (const auto navigation = BraskTestHelper::Services()->TryGetServiceProvider<INavigationService>()) {
                navigation->HandleNavigationRequest("enter_base");
            }
        });
        BaseTestHelper::WaitForBaseView();
        // The base view alone doesn't tell which scene was loaded, so the named scene is looked up
        // as well.
        TAF::PollUntil(sceneName + " is loaded",
                       [sceneName] { return Engine::Scenes::Find(sceneName.View()) != nullptr; });
        BraskTestHelper::WaitUntilCameraAnimation();
    } catch (...) {
        putInPlace({});
        throw;
    }
    putInPlace({});
}

}  // namespace Brask::Automation
