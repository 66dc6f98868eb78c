#pragma once

// The broad gameplay checks: each test logs a test user in and walks one area of the game end to end, and most end
// by waiting until no temporary content resources are held. It runs after the essential suite.
//
//     tools/taf-host --bin build/dev/bin --filter "+t=Smoke"
//     tools/taf-host --bin build/dev/bin --filter "+n=Base"

#include "taf/test_info.h"

namespace Brask::Automation {

class Smoke {
public:
    static constexpr int ORDER = 100;

    /// Every building of the base stands; the headquarters is raised to level 3, a building that stands twice is
    /// destroyed and another built, a ship trained and scrapped, and the new building upgraded on a timer.
    void Base();

    static void DescribeTests(Taf::SuiteTable<Smoke>& table);

private:
    /// The default login of the suite: a known test user of the first faction, the first session skipped.
    static void Login(bool clearUserCache = false);
};

}  // namespace Brask::Automation
