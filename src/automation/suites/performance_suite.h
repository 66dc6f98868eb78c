#pragma once

// The performance tests: each logs a test user in, takes the game along a fixed route (the base, the galaxy map, a
// sector's map, a mining node, a battle, the menus) and brackets the stretches of interest with named blocks. The
// framework's frame-rate meter reports frame rate and memory a block; the game's own blocks (`TAFBrask`'s custom
// monitor) add each block's active time and its network traffic. Blocks that open before a step and close after it
// give load and transition times. Every block is reported after its test as a "PerfMonitor" line, which the host
// turns into one table:
//
//     tools/taf-host --bin build/release/bin --filter "+t=Performance" --perf-json perf.json
//     tools/taf-host --bin build/dev/bin --filter "+n=GameSections" --param FPS_MEASURE_SEC 2
//
// The measuring windows last FPS_MEASURE_SEC seconds (30) and the sector scroll moves at SECTOR_SCROLL_SPEED world
// units a second (1750).

#include <cstdint>
#include <vector>

#include "core/files.h"
#include "core/string.h"
#include "taf/test_info.h"

namespace Brask::Automation {

class Performance {
public:
    static constexpr int ORDER = -1;
    static constexpr int UITestLoopCount = 7;

    /// Cold load, the base, the galaxy map with sector selections, the home sector with node inspections, mining
    /// and a battle.
    void Basics();
    /// The base measured under each biome's key.
    void BaseBiomes();
    /// The hot load, then the six hops between base, galaxy map and sector map, each a block.
    void GameSections();
    /// The sector, a node's fleet menus, the base and the main menus, seven times over in one block.
    void UITest();
    void SectorPerformance();
    /// A camera flight over the four corner asteroid fields of a medium and of a very big sector.
    void MediumSectorScrollPerformance();
    void ReallyBigSectorScrollPerformance();
    void BattlePerformance();
    /// A fleet damaged in a battle is repaired at the base.
    void RepairFleet();
    /// Each planet of the sector "Karsek" measured from the sector map and from its activity view.
    void QAPlayTest();
    void WaitUntilLoadingCompletedTest();
    /// The screens that a player mostly looks at, each for a span that the run gives (STILL_SCREEN_SECONDS, 60 unless
    /// set): the front door left alone, the filled base left alone, and the base while its camera turns every frame.
    /// Each span begins with the metadata "Phase" naming it and ends with "Phase" "End", so that the host can measure
    /// the client's processor time in each. The still base is then saved as the screenshot "BaseStill".
    void StillScreens();

    static void DescribeTests(Taf::SuiteTable<Performance>& table);

    /// The base scene of a biome's key ("Forest_Dom", "Ice_Cmw"); null, for the player's own base, for any other.
    static String BiomeScene(const String& biomeKey);
    /// The bytes of every file below the folder, subfolders included.
    static int64_t DirSize(const Path& directory);

private:
    static void Login();
    static void WaitForBaseAndCaptureMetrics();
    static void SetUpBaseForPerformanceTracking();
    static void TrackBaseBiome(const String& biomeKey);
    static void WaitForSectorAndMeasureFps();
    /// Starts a battle at every visible node that has none; the nodes' names.
    static std::vector<String> SetUpSectorForPerformanceTracking();
    static void WaitForSectorAndMeasurePerformanceOnScroll();
    static void WaitForSectorAndCaptureMetrics();
    static void StartMining();
    static void StartBattle();
    static void SetUpSectorCameraView();
    static void SetUpGalaxyForPerformanceTracking();
    static void GoToSector();
    static void GoToSector(const String& sectorName);
    /// From the sector's overview to its map.
    static void ZoomToSectorMap();
    static Path GetAppPersistentPath();
};

}  // namespace Brask::Automation
