#pragma once

// The suite of broad gameplay checks: each test logs a test user in and walks one area of the game end to end. Its
// markers are one table (`Smoke::Marker`); a test names its marker by its own name when the suite lists it.
//
//     tools/taf-host --bin build/dev/bin --filter "+t=Smoke"
//     tools/taf-host --bin build/dev/bin --filter "+n=FTUE"

#include "taf/test_info.h"

namespace Brask::Automation {

class Smoke {
public:
    static constexpr int ORDER = 100;

    /// A new test user plays the first session from the intro to the avatar choice, with the user cache cleared.
    void FTUE();
    /// One player founds an alliance, a second joins and leaves it, and the first disbands it.
    void Alliance();

    static void DescribeTests(Taf::SuiteTable<Smoke>& table);
    /// The marker of the suite's test of that name; a name that the table lacks throws.
    static Taf::TestAttribute Marker(const String& testName);

private:
    /// The login that most of the suite's tests start with: no cache cleared, first session skipped, first faction.
    static void Login(bool clearUserCache = false, bool skipFTUE = true);
};

}  // namespace Brask::Automation
