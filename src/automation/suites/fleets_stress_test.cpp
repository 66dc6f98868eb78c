/*
 * Floods a sector with fake fleets and measures how the client copes, and also checks fleets of an
 * alliance with real test users. The flood tests run inside WithFakeFleets, which owns the fleet
 * collection and disposes of it even when the body throws. Opening brings the player to the galaxy
 * view, a sector is entered, and the fleets are then created against that sector's id. The sector
 * stress test takes its numbers from external variables and has no end of its own, while the other
 * floods use fixed sizes and times.
 */
#include "automation/suites/fleets_stress_test.h"

#include <limits>
#include <random>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/fake_fleet_collection.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "boot/content/streamed_assets_pool.h"
#include "core/clock.h"
#include "core/format.h"
#include "foundation/entity/entity_manager.h"
#include "processors/fleets/fleet_visibility_processors.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "services/game/platform/debug_service.h"
#include "services/game/world/active_sector_service.h"
#include "taf/assert.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;

// Used for every login in this suite, so that all players of the alliance test belong to the same
// faction.
constexpr const char* Faction = "Dominion";
/// The user-name prefix of the players that the alliance test logs in.
constexpr const char* AllianceUsernamePrefix = "TFX";
// The amount that EnsureItemCount is asked for before fleets are created or sent.
constexpr int64_t CommandPoints = 1000;
/// How long the sector stress test waits before it looks again once enough fleets fly.
constexpr float StressPollSeconds = 5;

/// What the sector stress test shows of the sector on each round.
struct SectorCounts {
    // Shown as TRVL. It is the only count that also steers the stress loop, which compares it with
    // the target.
    int Travelling = 0;
    // Shown as GRP: the entities held by the fleet group processor.
    int Groups = 0;
    // Shown as SPFB: the entities held by the streamed prefab processor, whether visible or not.
    int Streamed = 0;
    // Shown as SPFBV: the visible objects, as the same processor reports them.
    int Visible = 0;
    // Shown as SPL: the active objects of the streamed assets pool.
    int Pooled = 0;
};

// Reads all five numbers within one TAF::Call, so that they describe the same moment; five
// separate calls could mix different frames. The lambda writes into the local by reference, so the
// call must have finished before the counts are returned.
SectorCounts ReadSectorCounts() {
    SectorCounts counts;
    TAF::Call("the sector's fleets and streamed objects", [&counts] {
        const auto services = BraskTestHelper::Services();
        counts.Travelling = FleetTestHelper::GetTravelingFleetsCountImpl();
        counts.Groups = BraskTestHelper::GetProcessorEntitiesCountImpl<SectorFleetGroupProcessor>();
        counts.Streamed = BraskTestHelper::GetProcessorEntitiesCountImpl<PooledStreamedPrefabProcessor>();
        counts.Visible =
            services->EntityManager()->GetProcessor<PooledStreamedPrefabProcessor>()->TAFGetTotalVisibleObjects();
        counts.Pooled = services->GetProvider<IStreamedAssetsPool>()->TAFGetTotalActiveObjects();
    });
    return counts;
}

bool PlayerHasAlliance() {
    return TAF::Call<bool>("whether the player has an alliance", &AllianceTestHelper::PlayerAllianceExists);
}

// The setting is static and outlasts the call, so whoever turns it on has to turn it off again.
void ForceFleetsToBelongLocalPlayerAlliance(bool force) {
    TAF::Call("fleets taken as the alliance's",
              [force] { DebugService::SetForceFleetsToBelongLocalPlayerAlliance(force); });
}

}  // namespace

void FleetsStressTest::DescribeTests(Taf::SuiteTable<FleetsStressTest>& table) {
    table.Test("FleetFloodDetailed", &FleetsStressTest::FleetFloodDetailed, {.Tags = {{"Hidden"}}, .Order = ORDER});
    table.Test("FleetFloodAtCapitalNode", &FleetsStressTest::FleetFloodAtCapitalNode,
               {.Tags = {{"Hidden"}}, .Order = ORDER});
    table.Test("FleetFloodQuick", &FleetsStressTest::FleetFloodQuick, {.Tags = {{"Hidden"}}, .Order = ORDER});
    table.Test("VisibleAllianceFleets", &FleetsStressTest::VisibleAllianceFleets,
               {.Tags = {{"Fleet", "Alliance"}}, .Flags = Taf::TestFlags::EditorOnly, .Order = ORDER});
    // 1440 minutes are 24 hours. The body loops without an end, so this limit or the host decides
    // how long it runs.
    table.Test("FleetFloodSectorStressTest", &FleetsStressTest::FleetFloodSectorStressTest,
               {.Tags = {{"Hidden"}}, .Order = ORDER, .TestTimeLimitMinutes = 1440});
}

// Each variable is read with the field's current value as its fallback, so one that is not set
// leaves the default of the struct in place.
FleetsStressTest::StressSettings FleetsStressTest::StressSettings::Read() {
    StressSettings settings;
    settings.TargetFleetsToCreate = TAF::GetExternalVar("TARGET_FLEETS_TO_CREATE", settings.TargetFleetsToCreate);
    settings.TotalFleetsToCreate = TAF::GetExternalVar("TOTAL_FLEETS_TO_CREATE", settings.TotalFleetsToCreate);
    settings.SleepAfterFleetCreation =
        TAF::GetExternalVar("SLEEP_AFTER_FLEET_CREATION", settings.SleepAfterFleetCreation);
    settings.FleetsFromPosition = TAF::GetExternalVar("FLEETS_FROM_POSITION", settings.FleetsFromPosition);
    settings.FleetsToPosition = TAF::GetExternalVar("FLEETS_TO_POSITION", settings.FleetsToPosition);
    settings.SectorToEnter = TAF::GetExternalVar("SECTOR_TO_ENTER", settings.SectorToEnter);
    return settings;
}

// A target of 200 gives "SectorFlood200", so runs with different targets report under different
// names.
String FleetsStressTest::StressSettings::BlockName() const {
    return Format("SectorFlood{0}", TargetFleetsToCreate);
}

// Runs the body with a fresh collection and disposes of it on both ways out. With `clear` the
// fleets are removed first, since that needs the collection still in use; without it they are left
// alone. The exception is rethrown unchanged, so the test still fails with its own error.
void FleetsStressTest::WithFakeFleets(bool clear, const std::function<void(FakeFleetCollection& fleets)>& body) {
    const auto fleets = Make<FakeFleetCollection>();
    try {
        body(*fleets);
    } catch (...) {
        if (clear) fleets->Clear();
        fleets->Dispose();
        throw;
    }
    if (clear) fleets->Clear();
    fleets->Dispose();
}

// The wait for the bottom HUD comes last, because the panel belongs to the view that the tests go
// on from.
void FleetsStressTest::Opening() {
    BraskTestHelper::Login(false, true, Faction, TAFBrask::UsernamePrefix);
    BaseTestHelper::WaitForBaseView();
    BraskTestHelper::WaitUntilCameraAnimation();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
}

String FleetsStressTest::ActiveSectorId() {
    return TAF::Call<String>("the active sector", [] {
        // The id is held by reference and used only inside the call; the caller gets a String. An
        // id whose entity is not loaded counts as no sector and fails the test, since fleets could
        // not be placed there.
        const EntityId& id = BraskTestHelper::Services()->GetProvider<IActiveSectorService>()->SectorId();
        if (!BraskTestHelper::Services()->EntityManager()->GetEntity(id)) {
            throw Taf::TestFailedException("The game shows no sector");
        }
        return id.Id();
    });
}

String FleetsStressTest::ActiveSectorName() {
    return TAF::Call<String>("the active sector's name", [] {
        const EntityId& id = BraskTestHelper::Services()->GetProvider<IActiveSectorService>()->SectorId();
        const auto sector = BraskTestHelper::Services()->EntityManager()->GetEntity(id);
        // Unlike ActiveSectorId this does not throw without a sector. The empty name then fails
        // the comparison in the stress test, which shows the name that was expected.
        return sector ? sector->TemplateName() : String();
    });
}

// Does not create or leave an alliance itself. When the state differs from the expected one, it
// puts a request on the screen and polls until somebody has changed it, then clears the text.
void FleetsStressTest::AwaitAllianceExpectation(const StressSettings& settings) {
    const bool expected = settings.ExpectsAlliance();
    if (PlayerHasAlliance() == expected) return;
    BraskTestHelper::SetDebugText("CREATE/DISBAND ALLIANCE");
    TAF::PollUntil(expected ? "the player has an alliance" : "the player has no alliance",
                   [expected] { return AllianceTestHelper::PlayerAllianceExists() == expected; });
    BraskTestHelper::SetDebugText("");
}

// Takes the first frontier sector and not a random one. Loading has to complete before the id is
// read, so that the id is that of the sector entered.
String FleetsStressTest::EnterFirstFrontierSector() {
    const auto frontier = SectorTestHelper::GetFrontierSectors();
    if (frontier.empty()) throw Taf::TestFailedException("The galaxy has no frontier sector");
    SectorTestHelper::EnterSector(frontier.front());
    TAFBrask::WaitUntilLoadingCompleted();
    BraskTestHelper::EnsureItemCount(FleetTestHelper::CommandPointsItemName, CommandPoints);
    return ActiveSectorId();
}

// Rushing is on only for the recall, so fleets sent afterwards travel with it off.
void FleetsStressTest::RecallOwnFleets() {
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    FleetTestHelper::EnableDevRushFleets(false);
}

void FleetsStressTest::FloodInBatches(FakeFleetCollection& fleets, const String& sectorId, int batches,
                                      int fleetsPerBatch, float secondsPerBatch) {
    // Fleets are not removed between batches, so the load grows: with 30 per batch, 30 have been
    // created by the first measurement and 240 by the eighth. Creation happens before the monitor
    // starts and stays out of the figures. The batch number starts at 1 because it ends the
    // block's name.
    for (int batch = 1; batch <= batches; ++batch) {
        for (int i = 0; i < fleetsPerBatch; ++i) {
            fleets.CreateSingleFleet(sectorId, FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
        }
        const String block = Format("FleetFlood_Detailed{0}", batch);
        TAF::StartPerformanceMonitor(block);
        TAF::Sleep(secondsPerBatch);
        TAF::StopPerformanceMonitor(block);
    }
}

void FleetsStressTest::FleetFloodDetailed() {
    WithFakeFleets(true, [](FakeFleetCollection& fleets) {
        Opening();
        const String sectorId = EnterFirstFrontierSector();
        // Eight batches of 30 make 240 fleets, measured for 15 seconds each, 120 seconds in all.
        FloodInBatches(fleets, sectorId, 8, 30, 15);
        TAF::Sleep(10);
    });
}

void FleetsStressTest::FleetFloodQuick() {
    WithFakeFleets(true, [](FakeFleetCollection& fleets) {
        Opening();
        const String sectorId = EnterFirstFrontierSector();
        // Goes by the collection's own count and not by the number of calls, so the measurement
        // starts with 150 fleets in the collection.
        while (fleets.Count() < 150) {
            fleets.CreateSingleFleet(sectorId, FakeFleetPosition::AnyPlanet, FakeFleetPosition::AnyPlanet);
        }
        TAF::StartPerformanceMonitor("FleetFlood_Quick");
        TAF::Sleep(60);
        TAF::StopPerformanceMonitor("FleetFlood_Quick");
    });
}

void FleetsStressTest::FleetFloodAtCapitalNode() {
    // The fleets stay: the test only watches the client cope with them.
    WithFakeFleets(false, [](FakeFleetCollection& fleets) {
        Opening();
        const String sectorId = EnterFirstFrontierSector();
        for (int round = 0; round < 100; ++round) {
            // 100 rounds of 100 make 10,000 requests. The half-second pause after each round
            // spreads them over at least 50 seconds.
            for (int i = 0; i < 100; ++i) fleets.CreateFleetForCapitalAsync(sectorId);
            TAF::Sleep(0.5f);
        }
        // The watch alone is as long as the default limit of a test.
        TAF::IncreaseTestTimeLimit(TimeSpan::FromSeconds(300));
        TAF::Sleep(300);
    });
}

// The first player founds an alliance and sends its commanders, four more join and do the same,
// and the first then returns to look and leave. Each player enters a random frontier sector, so
// the five need not meet in one.
void FleetsStressTest::VisibleAllianceFleets() {
    Opening();
    BraskTestHelper::EnsureItemCount(FleetTestHelper::CommandPointsItemName, CommandPoints);
    // Read while the first player is logged in, because the name is needed to log back in after
    // the four others.
    const String displayName = BraskTestHelper::GetUserDisplayName();
    const auto toFrontier = [] {
        SectorTestHelper::EnterRandomFrontierSector();
        TAFBrask::WaitUntilLoadingCompleted();
        RecallOwnFleets();
    };
    toFrontier();
    // Seeded from the clock, so that repeated runs do not keep asking for the same alliance name.
    std::mt19937 random(static_cast<uint32_t>(Clock::UtcNow().Ticks()));
    // The mask clears the top bit of the 32-bit random number, which keeps the value between 0 and
    // 2147483647.
    const String alliance = AllianceTestHelper::AllianceNameFromValue(random() & 0x7fffffffu);
    AllianceTestHelper::OpenAllianceMenu();
    // Leaving comes before creating, so that the player founds the new alliance without an earlier
    // one.
    AllianceTestHelper::LeaveAlliance();
    AllianceTestHelper::CreateAlliance(alliance, AllianceTestHelper::Description);
    TAFBrask::ClickButton("HudButton_Alliances");
    FleetTestHelper::SendAllCommanders();

    // Four more players join it and send their commanders out, so that the first sees fleets of its alliance.
    for (int i = 0; i < 4; ++i) {
        BraskTestHelper::LogoutAndLogin(BraskTestHelper::GenerateUserName(Format("TA{0}", i)), false, true, Faction,
                                        AllianceUsernamePrefix);
        BraskTestHelper::WaitUntilCameraAnimation();
        GalaxyTestHelper::BackToGalaxyView();
        TAFBrask::WaitForPanelLoaded("MainHudBottom");
        toFrontier();
        // Joins by the name made above, which is why it is kept for the whole test.
        AllianceTestHelper::OpenCreateOrJoinCloseAllianceMenu(alliance);
        FleetTestHelper::SendAllCommanders();
    }

    // Each login is back in the game once its base shows.
    BraskTestHelper::LogoutAndLogin(displayName, false, true, Faction, AllianceUsernamePrefix);
    BraskTestHelper::WaitUntilCameraAnimation();
    AllianceTestHelper::OpenAllianceMenu();
    // The first player leaves the alliance before the leak check, so the test does not end with
    // that player in it.
    AllianceTestHelper::LeaveAlliance();
    BraskTestHelper::DetectAssetLeakage();
}

void FleetsStressTest::FleetFloodSectorStressTest() {
    const StressSettings settings = StressSettings::Read();
    // The settings are captured by reference, which holds because WithFakeFleets runs the body
    // before it returns. The fleets are not cleared at the end.
    WithFakeFleets(false, [&settings](FakeFleetCollection& fleets) {
        Opening();
        BraskTestHelper::EnsureItemCount(FleetTestHelper::CommandPointsItemName, CommandPoints);
        String sector;
        // Without a configured sector a random one is entered and its name shown on the screen, so
        // that an observer can tell where the flood takes place.
        if (settings.SectorToEnter.IsNullOrEmpty()) {
            sector = SectorTestHelper::EnterRandomFrontierSector();
            BraskTestHelper::SetDebugText(ToUpper(sector.View()));
        } else {
            SectorTestHelper::EnterSector(settings.SectorToEnter);
            // The setting may be a shortened name, so it is completed before it is compared with
            // the name the game reports.
            sector = TAFBrask::CompleteSectorName(settings.SectorToEnter);
        }
        TAFBrask::WaitUntilLoadingCompleted();
        // The flood is measured in the sector entered, so the game must show that one.
        Taf::Assert::AreEqual(sector, ActiveSectorName(), "The sector that the game shows");
        RecallOwnFleets();
        ForceFleetsToBelongLocalPlayerAlliance(true);
        // The loop below has no break, so an exception is the only way out, and the handler is
        // where the forced alliance setting is turned off.
        try {
            AwaitAllianceExpectation(settings);
            const String sectorId = ActiveSectorId();
            const String block = settings.BlockName();
            bool measuring = false;
            for (int32_t created = 0;;) {
                const SectorCounts counts = ReadSectorCounts();
                BraskTestHelper::SetDebugText(Format("TRVL: {0}\nCRTD: {1}\nGRP: {2}\nSPL: {3}\nSPFB: {4}\nSPFBV: {5}",
                                                     counts.Travelling, created, counts.Groups, counts.Pooled,
                                                     counts.Streamed, counts.Visible));
                // Both limits must allow a new fleet. With a target of 200 and a total of 500,
                // creation pauses at 200 travelling and resumes when arrivals bring that down to
                // 190, until 500 have been created. If the total is used up first, measuring
                // starts with fewer than the target. Once started, the monitor keeps running while
                // fleets are replaced.
                if (created < settings.TotalFleetsToCreate && counts.Travelling < settings.TargetFleetsToCreate) {
                    fleets.CreateSingleFleet(sectorId, settings.FleetsFromPosition, settings.FleetsToPosition);
                    created += 1;
                    // A setting of 0 skips the sleep altogether, so fleets are created as fast as
                    // the rounds go.
                    if (settings.SleepAfterFleetCreation > std::numeric_limits<float>::denorm_min()) {
                        TAF::Sleep(settings.SleepAfterFleetCreation);
                    }
                    // Skips the 5-second pause at the end of the loop, which would otherwise slow
                    // the build-up to one fleet per pause.
                    continue;
                }
                // Enough fly: from now on the frame is measured, and reported as it stands on every round, since the
                // run ends only when the host stops it. The measured span is also a phase, which the host ends with
                // the run. Before it, two pictures a few seconds apart show the fleets as drawn and under way.
                if (!measuring) {
                    // With a target of 200 the pictures are named "SectorFlood200" and
                    // "SectorFlood200Later".
                    TAF::TakeScreenshot(block);
                    TAF::Sleep(StressPollSeconds);
                    TAF::TakeScreenshot(block + "Later");
                    TAF::LogMetaData("Phase", block);
                    TAF::StartPerformanceMonitor(block);
                    measuring = true;
                } else {
                    // Reports without stopping the monitor, so each report covers the span since
                    // measuring began and a run cut short still leaves its latest figures.
                    TAF::ReportPerformanceMonitor(block);
                }
                TAF::Sleep(StressPollSeconds);
            }
        } catch (...) {
            // Undone before the rethrow, so that later tests do not see every fleet as the
            // alliance's.
            ForceFleetsToBelongLocalPlayerAlliance(false);
            throw;
        }
    });
}

}  // namespace Brask::Automation
