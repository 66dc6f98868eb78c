#pragma once

// Tests that check the ground the game tests stand on: that the device reaches the game's server and the maker's
// account backend before anything depends on them (self-sufficient), and that the HUD copes with two buttons pressed
// in quick succession.
//
//     tools/taf-host --bin build/dev/bin --filter "+n=TestInternetAvailability"
//     tools/taf-host --bin build/dev/bin --filter "+n=PressAllianceButtonAfterSectorButton"

#include "core/string.h"
#include "taf/test_info.h"

namespace Brask::Automation {

class BraskSelfTests {
public:
    static void TestInternetAvailability();
    static void TestKivoInternetAvailability();
    /// One GET with a 10-second time-out. No connection, a time-out or an error status (400 and above) throws
    /// `IoError`, as any failed request does; an answer below 200 fails the assertion.
    static void TestInternetAvailabilityImpl(const String& hostname);

    static void DescribeTests(Taf::SuiteTable<BraskSelfTests>& table);
};

class UiStressTests {
public:
    /// The sector button and at once the alliance button: the sector overview must still be reached.
    void PressAllianceButtonAfterSectorButton();

    static void DescribeTests(Taf::SuiteTable<UiStressTests>& table);
};

/// Whether log lines carry stack traces while unit tests run.
class UnitTestUtility {
public:
    UnitTestUtility() = delete;

    /// True while unit tests run; nothing in the game sets it.
    static bool& IsTestRunning();
    static bool& EnableUnitTestStackTraceLogging();
    /// Outside unit tests always, and inside them while stack traces are enabled.
    static bool ShouldLogsHaveStackTraces() { return !IsTestRunning() || EnableUnitTestStackTraceLogging(); }
};

}  // namespace Brask::Automation
