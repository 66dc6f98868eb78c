#pragma once

// The short suite of the game's basics after a login; it runs before the smoke suite.
//
//     tools/taf-host --bin build/dev/bin --filter "+t=Essential"
//     tools/taf-host --bin build/dev/bin --filter "+n=LoginBasics"

#include "taf/test_info.h"

namespace Brask::Automation {

class Essential {
public:
    static constexpr int ORDER = 10;

    /// A new test user of the first faction logs in, with the first session skipped, and reaches the base.
    void LoginBasics();
    /// The main menus each open and close from the HUD: tasks and operations, mail, buffs, about, resources,
    /// support, inventory, governance and chat.
    void MenusBasics();
    /// The capital sector, its capital planet's activity view and back to the sector map.
    void SectorBasics();
    /// A fleet sent to mine in a frontier sector, rushed there, then recalled home and rushed again.
    void FleetBasics();
    /// The base is filled, its first buildings stand (more from headquarters level 2 and 3 on), and a building of a
    /// kind that stands twice is destroyed.
    void BaseBasics();

    static void DescribeTests(Taf::SuiteTable<Essential>& table);

private:
    static void Login();
};

}  // namespace Brask::Automation
