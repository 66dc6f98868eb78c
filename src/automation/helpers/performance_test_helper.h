#pragma once

// Measuring windows for the performance tests. Each names a block of the framework's frame-rate meter, keeps the game
// busy or idle for the window's length (FPS_MEASURE_SEC, 30 seconds unless the login step read another) and closes
// the block, whose frames, rates and memory are reported after the test:
//
//     PerformanceTestHelper::MeasureFps("BaseFPS");                          // idle
//     PerformanceTestHelper::MeasureGalaxyFps("GalaxyFPS");                  // idle, then five sector selections
//     PerformanceTestHelper::MeasureSectorFps("SectorFPS", {"pln_a", "pln_b"});   // idle, then node inspections
//
// Each asks the host for the window's time on top of the test's limit. Test thread.

#include <vector>

#include "core/string.h"

namespace Brask::Automation {

class PerformanceTestHelper {
public:
    PerformanceTestHelper() = delete;

    static constexpr float DefaultMeasureSeconds = 30;
    static constexpr const char* DefaultSectorScrollSpeed = "1750";
    static constexpr int GalaxySectorsToVisit = 5;
    static constexpr int SectorNodesToVisit = 4;

    /// The measuring window in seconds.
    static float MeasureFpsForSec();
    /// Reads FPS_MEASURE_SEC, as the login step does: a whole number of seconds, or nothing to keep the window.
    /// Throws `FormatError` for a text that is no whole number.
    static void ReadMeasureFpsForSec();
    /// The sector scroll's camera speed in world units a second: SECTOR_SCROLL_SPEED (a decimal number with a point,
    /// whatever the device's language) or 1750, read once and then kept. Throws `FormatError` for a text that is none.
    static float SectorScrollSpeed();

    static void MeasureFps(const String& label);
    static void MeasureGalaxyFps(const String& label);
    static void MeasureSectorFps(const String& label, const std::vector<String>& nodes);

    /// The scene of the player's base.
    static String GetPlayerBaseSceneName();
    /// Sends the game back into the player's base and waits until it shows. The base that loads is the player's own:
    /// the scene's name only says which base the caller means to measure.
    static void ChangeBiomeScene(const String& sceneName);
};

}  // namespace Brask::Automation
