#include "automation/suites/smoke_suite.h"

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"

namespace Brask::Automation {

void Smoke::DescribeTests(Taf::SuiteTable<Smoke>& table) {
    using Taf::TestFlags;
    table.Test("NavigationDominion", &Smoke::NavigationDominion,
               {.Tags = {{"Smoke", "Navigation"}},
                .Flags = TestFlags::EditorOnly,
                .Order = ORDER,
                .TestTimeLimitMinutes = 10});
    table.Test("NavigationCommonwealth", &Smoke::NavigationCommonwealth,
               {.Tags = {{"Smoke", "Navigation"}},
                .Flags = TestFlags::EditorOnly,
                .Order = ORDER,
                .TestTimeLimitMinutes = 10});
    table.Test("Combat", &Smoke::Combat, {.Tags = {{"Smoke", "Combat"}}, .Order = ORDER, .TestTimeLimitMinutes = 6});
    table.Test("Mining", &Smoke::Mining, {.Tags = {{"Smoke", "Mining"}}, .Order = ORDER, .TestTimeLimitMinutes = 7});
    table.Test("NavigateSectors", &Smoke::NavigateSectors,
               {.Tags = {{"Smoke", "Sectors"}}, .Order = ORDER, .TestTimeLimitMinutes = 9});
    table.Test("CommandPoints", &Smoke::CommandPoints,
               {.Tags = {{"Smoke", "CommandPoints"}}, .Order = ORDER, .TestTimeLimitMinutes = 6});
}

void Smoke::Login(const String& userFactionId, const String& prefixToUse) {
    BraskTestHelper::Login(false, true, userFactionId, prefixToUse);
    BraskTestHelper::WaitForLoginView();
}

void Smoke::Navigation(const String& userFactionId) {
    Login(userFactionId,
          userFactionId == "Dominion" ? TAFBrask::DominionUsernamePrefix : TAFBrask::CommonwealthUsernamePrefix);
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    TAFBrask::WaitUntilLoadingCompleted();
    SectorTestHelper::EnterSector(SectorTestHelper::GetCapitalSector());
    SectorTestHelper::EnterCapitalPlanet();
    SectorTestHelper::ExitSpaceNode();
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::GetSpaceNode(SpaceNodeKind::Asteroid));
    SectorTestHelper::ExitSpaceNode();
    BaseTestHelper::EnterBase();
    GalaxyTestHelper::BackToGalaxyView();
    SectorTestHelper::EnterRandomFrontierSector();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitUntilLoadingCompleted();
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::NavigationDominion() {
    Navigation("Dominion");
}

void Smoke::NavigationCommonwealth() {
    Navigation("Insurgency");
}

void Smoke::SendRushedFleet(void (*enterNode)(), FleetActivity activity) {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    SectorTestHelper::EnterRandomFrontierSector();
    enterNode();
    FleetTestHelper::SendFleet(true);
    FleetTestHelper::WaitWhileFleetIsTravelling();
    FleetTestHelper::WaitUntilFleetActivityIs(activity);
    SectorTestHelper::ExitSpaceNode();
    FleetTestHelper::RecallActiveFleets();
    TAFBrask::WaitUntilLoadingCompleted();
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::Combat() {
    SendRushedFleet(
        [] {
            SectorTestHelper::EnterCapitalPlanet();
            SectorTestHelper::StartBattleAtPOI();
        },
        FleetActivity::Combat);
}

void Smoke::Mining() {
    SendRushedFleet([] { SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined()); },
                    FleetActivity::Mining);
}

void Smoke::NavigateSectors() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    for (const auto& sector : SectorTestHelper::GetFrontierSectors()) {
        SectorTestHelper::EnterSector(sector);
        GalaxyTestHelper::BackToGalaxyView();
    }
    TAFBrask::WaitUntilLoadingCompleted();
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::CommandPoints() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    FleetTestHelper::SendFleetInsufficientCommandPoints();
    FleetTestHelper::RecallFleetInsufficientCommandPoints();
    BraskTestHelper::DetectAssetLeakage();
}

}  // namespace Brask::Automation
