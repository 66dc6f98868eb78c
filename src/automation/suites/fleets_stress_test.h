#pragma once

// The fleet floods: a sector filled with fleets of fake remote players, which the dev server makes on request, to see
// how the client copes as they pour in and fly. Each measures the frame through the framework's blocks, and each lets
// a failure through to the runner after it has taken its fake fleets out again.
//
//     tools/taf-host --bin build/dev/bin --filter "+n=FleetFloodQuick"
//     tools/taf-host --bin build/release/bin --filter "+n=FleetFloodSectorStressTest" \
//         --param TARGET_FLEETS_TO_CREATE 1000 --param TOTAL_FLEETS_TO_CREATE 1000 \
//         --end-after FleetFloodSectorStressTest 60
//
// The sector stress test never ends by itself: it keeps TARGET_FLEETS_TO_CREATE fleets in flight, reports its block
// "SectorFlood" + target every few seconds once they fly, and runs until the host stops it or something fails. Once
// they fly it takes the screenshots of that name and of that name + "Later", a few seconds apart, and the measured
// span that follows is the phase of the block's name, which the host's --phases measures until it ends the test. Its
// launch parameters: TARGET_FLEETS_TO_CREATE (100), TOTAL_FLEETS_TO_CREATE (no limit), SLEEP_AFTER_FLEET_CREATION
// (seconds, none), FLEETS_FROM_POSITION and FLEETS_TO_POSITION (a `FakeFleetPosition` by name, "AnyPlanet") and
// SECTOR_TO_ENTER (a random frontier sector).

#include <functional>

#include "core/string.h"
#include "server_api/requests/i_debug_requests.h"
#include "taf/test_info.h"

namespace Brask::Automation {

class FakeFleetCollection;

class FleetsStressTest {
public:
    static constexpr int ORDER = 0;

    /// Eight batches of 30 fleets, each followed by 15 seconds in the blocks "FleetFlood_Detailed1" to "...8".
    void FleetFloodDetailed();
    /// 10,000 fleets asked for at the capital planet without waiting, then five minutes of watching.
    void FleetFloodAtCapitalNode();
    /// 150 fleets as fast as the server makes them, then a minute in the block "FleetFlood_Quick".
    void FleetFloodQuick();
    /// Four more players join a new alliance and send every commander out, so that the first sees alliance fleets.
    void VisibleAllianceFleets();
    /// Keeps the sector full of fleets in flight without end; see above.
    void FleetFloodSectorStressTest();

    static void DescribeTests(Taf::SuiteTable<FleetsStressTest>& table);

    /// The launch parameters of the sector stress test, read at its start. A parameter that does not convert throws
    /// `FormatError`.
    struct StressSettings {
        int32_t TargetFleetsToCreate = 100;
        int32_t TotalFleetsToCreate = INT32_MAX;
        float SleepAfterFleetCreation = 0;
        FakeFleetPosition FleetsFromPosition = FakeFleetPosition::AnyPlanet;
        FakeFleetPosition FleetsToPosition = FakeFleetPosition::AnyPlanet;
        String SectorToEnter;

        static StressSettings Read();
        /// Fleets are created only while fewer than the target fly; a run that may create more than that keeps
        /// creating as fleets land, which the sector shows as alliance fleets only to a player who has an alliance.
        bool ExpectsAlliance() const { return TargetFleetsToCreate < TotalFleetsToCreate; }
        /// The block that measures the frame once the target flies.
        String BlockName() const;
    };

    /// The sector stress test's wait for the alliance that the run expects: while the player's membership differs
    /// from it, the screen asks whoever is at the device to create or leave one, and the wait ends once they have.
    static void AwaitAllianceExpectation(const StressSettings& settings);

    /// Runs a flood's `body` with a new collection of fake fleets, which it takes out again when `clear` says so,
    /// whether the body passed or failed, and lets the body's failure through.
    static void WithFakeFleets(bool clear, const std::function<void(FakeFleetCollection& fleets)>& body);
    /// The flood of `FleetFloodDetailed` in a sector that the player has entered, with the given batches.
    static void FloodInBatches(FakeFleetCollection& fleets, const String& sectorId, int batches, int fleetsPerBatch,
                               float secondsPerBatch);

private:
    /// Logs in, waits for the base and goes to the galaxy map.
    static void Opening();
    /// Enters the first frontier sector with enough command points; the id of the sector's entity.
    static String EnterFirstFrontierSector();
    /// The id of the entity of the sector that the game shows.
    static String ActiveSectorId();
    /// The name of the sector that the game shows; empty when it shows none.
    static String ActiveSectorName();
    /// Recalls the player's own fleets at once, so that only fake ones fly.
    static void RecallOwnFleets();
};

}  // namespace Brask::Automation
