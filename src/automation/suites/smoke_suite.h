#pragma once

// The suite of broad gameplay checks: each test logs a test user in and walks one area of the game end to end, then
// (most of them) waits until no temporary content resources are held. Its markers are one table (`Smoke::Marker`); a
// test names its marker by its own name when the suite lists it. The navigation tests are collected only inside the
// editor ("TAF_EDITOR").
//
//     tools/taf-host --bin build/dev/bin --filter "+t=Smoke" --param TAF_EDITOR 1
//     tools/taf-host --bin build/dev/bin --filter "+n=FTUE"

#include "components/enums.h"
#include "core/string.h"
#include "taf/test_info.h"

namespace Brask::Automation {

class Smoke {
public:
    static constexpr int ORDER = 100;

    /// The first faction's capital sector, its capital planet and an asteroid, the base and a frontier sector.
    void NavigationDominion();
    void NavigationCommonwealth();
    /// A battle started at a frontier capital, a rushed fleet sent into it.
    void Combat();
    /// A rushed fleet sent to mine an asteroid of a frontier sector.
    void Mining();
    /// The base moved to the capital planet of a frontier sector that no conflict holds, its cooldown lifted and its
    /// headquarters at the level that the sector asks of residents.
    void BaseRelocation();
    /// Every frontier sector entered from the galaxy map.
    void NavigateSectors();
    /// Creating and recalling a fleet without command points explains why it cannot be done.
    void CommandPoints();
    /// Every building of the base stands; the headquarters is raised to level 3, a building that stands twice is
    /// destroyed and another built, a ship trained and scrapped, and the new building upgraded on a timer.
    void Base();
    /// A new test user plays the first session from the intro to the avatar choice, with the user cache cleared.
    void FTUE();
    /// An armament blueprint crafted in a filled base, the mod fitted to the first commander's flagship, its buffs seen
    /// on the fleet that flies to mine, and the mod taken off again.
    void Retrofits();

    static void DescribeTests(Taf::SuiteTable<Smoke>& table);
    /// The marker of the suite's test of that name; a name that the table lacks throws.
    static Taf::TestAttribute Marker(const String& testName);

private:
    /// The login that most of the suite's tests start with: no cache cleared, first session skipped, first faction.
    static void Login(bool clearUserCache = false, bool skipFTUE = true, const String& userFactionId = "Dominion",
                      const String& prefixToUse = "TAF");
    static void Navigation(const String& userFactionId);
    /// A rushed fleet of the first commander at the node that `enterNode` opens, doing `activity` there.
    static void SendRushedFleet(void (*enterNode)(), FleetActivity activity);
};

}  // namespace Brask::Automation
