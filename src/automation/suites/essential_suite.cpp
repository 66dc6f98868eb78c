/*
 * Walks through the basics of the game in five independent tests, each of which logs in for itself
 * through the shared Login step. Most of the work lies in the helpers, so a test fails mainly when
 * one of their steps or waits does. Only the base test adds assertions of its own, about which
 * buildings stand.
 */
#include "automation/suites/essential_suite.h"

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/menu_tester_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "taf/assert.h"

namespace Brask::Automation {

// The login test gets order 9 and the four others 10. The shared "Essential" tag selects the whole
// suite, and the second tag a single area.
void Essential::DescribeTests(Taf::SuiteTable<Essential>& table) {
    table.Test("LoginBasics", &Essential::LoginBasics,
               {.Tags = {{"Essential", "Login"}}, .Order = ORDER - 1, .TestTimeLimitMinutes = 5});
    table.Test("MenusBasics", &Essential::MenusBasics,
               {.Tags = {{"Essential", "Menus"}}, .Order = ORDER, .TestTimeLimitMinutes = 7});
    table.Test("SectorBasics", &Essential::SectorBasics,
               {.Tags = {{"Essential", "Sector"}}, .Order = ORDER, .TestTimeLimitMinutes = 5});
    table.Test("FleetBasics", &Essential::FleetBasics,
               {.Tags = {{"Essential", "Fleet"}}, .Order = ORDER, .TestTimeLimitMinutes = 5});
    table.Test("BaseBasics", &Essential::BaseBasics,
               {.Tags = {{"Essential", "Base"}}, .Order = ORDER, .TestTimeLimitMinutes = 5});
}

void Essential::Login() {
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
}

void Essential::LoginBasics() {
    // Has nothing further to assert: it passes when the login and its wait come back without an
    // error.
    Login();
}

void Essential::MenusBasics() {
    Login();
    // All the menus share one login, so each helper has to leave the HUD usable for the next. The
    // leak check comes last, after every menu has been open.
    MenuTesterHelper::TestTasksAndOperations();
    MenuTesterHelper::TestMail();
    MenuTesterHelper::TestBuffsList();
    MenuTesterHelper::TestAbout();
    MenuTesterHelper::TestResources();
    MenuTesterHelper::TestSupport();
    MenuTesterHelper::TestInventoryMenu();
    MenuTesterHelper::TestGovernanceMenu();
    MenuTesterHelper::TestChat();
    BraskTestHelper::DetectAssetLeakage();
}

void Essential::SectorBasics() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    // The sector has to be entered before its planet can be, and leaving the planet's node ends
    // the walk.
    SectorTestHelper::EnterSector(SectorTestHelper::GetCapitalSector());
    SectorTestHelper::EnterCapitalPlanet();
    SectorTestHelper::ExitSpaceNode();
}

void Essential::FleetBasics() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    // Rushing is enabled and active fleets are recalled first, so that the later steps start with
    // fleets at home.
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    SectorTestHelper::EnterRandomFrontierSector();
    // The search for a node to mine works on the sector just entered, so it cannot come earlier.
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined());
    FleetTestHelper::SendFleet(false);
    SectorTestHelper::ExitSpaceNode();
    FleetTestHelper::OpenCommanderDetails();
    FleetTestHelper::BoostFleet();
    // The fleet has to arrive before it is recalled; the second wait covers the way home.
    FleetTestHelper::WaitWhileFleetIsTravelling();
    FleetTestHelper::RecallFleet({}, true);
    FleetTestHelper::WaitWhileFleetIsTravelling();
    FleetTestHelper::CloseCommanderDetails();
}

void Essential::BaseBasics() {
    Login();
    BaseTestHelper::FillBase();
    // These four are required at any headquarters level. Each message names its building, so a
    // failure shows which one is missing.
    for (const char* building : {"Headquarters", "Cantina", "Shiphanger", "Repair"}) {
        Taf::Assert::That(BaseTestHelper::BuildingCount(building) > 0, String(building) + " building does not exist");
    }
    // The buildings that the headquarters' levels bring.
    const int32_t headquarters = BaseTestHelper::GetBuildingLevel("Headquarters");
    // The checks add up: level 1 asks for the four above, level 2 for these seven as well, which
    // makes 11, and level 3 for the research lab too, which makes 12.
    if (headquarters > 1) {
        for (const char* building :
             {"Resourcevault", "Shipyard", "Ferralloy", "Credits", "Polymerite", "Chromium", "Xenthar Gas"}) {
            Taf::Assert::That(BaseTestHelper::BuildingCount(building) > 0,
                              String(building) + " building does not exist");
        }
    }
    if (headquarters > 2) {
        Taf::Assert::That(BaseTestHelper::BuildingCount("researchlab") > 0, "Research Lab building does not exist");
    }
    // Comes after the counts, so that the destroyed building cannot affect them.
    BaseTestHelper::DestroyBuilding(BaseTestHelper::GetBuildingThatCanBeDestroyed());
}

}  // namespace Brask::Automation
