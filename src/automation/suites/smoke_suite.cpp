/*
 * Runs the smoke tests as straight scripts: each public test logs in, then walks one area of the
 * game by calling helpers in a fixed order, and several also assert on the result. The steps are
 * not interchangeable, because a helper works on the screen that the steps before it opened. Tags,
 * flags, order and time limit come from one table, which `Marker` searches by name while
 * `DescribeTests` registers the bodies. The two navigation tests share one body, as do combat and
 * mining, and differ only in what they pass to it.
 */
#include "automation/suites/smoke_suite.h"

#include <algorithm>
#include <array>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/conflict_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/menu_tester_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "components/definitions/items.h"
#include "core/error.h"
#include "taf/assert.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

using Taf::TestFlags;

// `Tags` is only a view of its braced list and owns nothing, so rows belong in a table that lives
// as long as the program. `Marker` copies the tags into strings of its own.
struct SmokeMarker {
    const char* Name;
    std::initializer_list<const char*> Tags;
    // With `ORDER` at 100, the table yields 99 for `Base`, 1100 for `TAFCleanUp` and 100 for the
    // others, which have no order among themselves here.
    int32_t Order;
    TestFlags Flags;
    double TimeLimitMinutes;
};

// Every test of the suite. `Base` runs one place before the rest, the clean-up last.
const std::array<SmokeMarker, 13> Markers{{
    {"NavigationDominion", {"Smoke", "Navigation"}, Smoke::ORDER, TestFlags::EditorOnly, 10},
    {"NavigationCommonwealth", {"Smoke", "Navigation"}, Smoke::ORDER, TestFlags::EditorOnly, 10},
    {"Alliance", {"Smoke", "Alliance"}, Smoke::ORDER, TestFlags::EditorOnly, 8},
    {"Base", {"Smoke", "Base"}, Smoke::ORDER - 1, TestFlags::None, 7},
    {"Combat", {"Smoke", "Combat"}, Smoke::ORDER, TestFlags::None, 6},
    {"Mining", {"Smoke", "Mining"}, Smoke::ORDER, TestFlags::None, 7},
    {"BaseRelocation", {"Smoke", "BaseRelocation"}, Smoke::ORDER, TestFlags::None, 5},
    {"NavigateSectors", {"Smoke", "Sectors"}, Smoke::ORDER, TestFlags::None, 9},
    {"CommandPoints", {"Smoke", "CommandPoints"}, Smoke::ORDER, TestFlags::None, 6},
    {"FTUE", {"Smoke", "FTUE"}, Smoke::ORDER, TestFlags::None, 10},
    {"Conflicts", {"Smoke", "Conflict"}, Smoke::ORDER, TestFlags::None, 15},
    {"Retrofits", {"Smoke", "Crafting", "Retrofits"}, Smoke::ORDER, TestFlags::None, 6},
    {"TAFCleanUp", {"Smoke", "CleanUp"}, Smoke::ORDER + 1000, TestFlags::PassiveErrorsMonitoring, 4},
}};

/// How many of the items the player holds in all.
int64_t HeldAmount(const std::vector<ItemWithAmountData>& items) {
    // Sums in 64 bits over all entries: amounts of 2 and 3 give 5, and an empty inventory gives 0.
    int64_t total = 0;
    for (const auto& item : items) total += item.Amount;
    return total;
}

}  // namespace

// Searches the table row by row. `DescribeTests` calls this for each test it registers, so a test
// renamed there but not in the table throws during registration.
Taf::TestAttribute Smoke::Marker(const String& testName) {
    const auto marker = std::ranges::find_if(Markers, [&](const SmokeMarker& each) { return testName == each.Name; });
    if (marker == Markers.end()) throw InvalidOperationError("The smoke suite has no test " + testName.Str());
    std::vector<String> tags;
    for (const char* tag : marker->Tags) tags.emplace_back(tag);
    return {.Tags = std::move(tags),
            .Flags = marker->Flags,
            .Order = marker->Order,
            .TestTimeLimitMinutes = marker->TimeLimitMinutes};
}

void Smoke::DescribeTests(Taf::SuiteTable<Smoke>& table) {
    // One name serves as the test's name and as the key of its marker, so the two cannot drift
    // apart. A row in the table registers nothing by itself: a new test needs a line here as well.
    const auto test = [&table](const char* name, void (Smoke::*body)()) { table.Test(name, body, Marker(name)); };
    test("Base", &Smoke::Base);
    test("NavigationDominion", &Smoke::NavigationDominion);
    test("NavigationCommonwealth", &Smoke::NavigationCommonwealth);
    test("Combat", &Smoke::Combat);
    test("Mining", &Smoke::Mining);
    test("BaseRelocation", &Smoke::BaseRelocation);
    test("NavigateSectors", &Smoke::NavigateSectors);
    test("CommandPoints", &Smoke::CommandPoints);
    test("FTUE", &Smoke::FTUE);
    test("Retrofits", &Smoke::Retrofits);
    test("Alliance", &Smoke::Alliance);
    test("Conflicts", &Smoke::Conflicts);
    test("TAFCleanUp", &Smoke::TAFCleanUp);
}

// Returns only after the wait for the login view, so that a test's next step does not run while
// the login is still in progress.
void Smoke::Login(bool clearUserCache, bool skipFTUE, const String& userFactionId, const String& prefixToUse) {
    BraskTestHelper::Login(clearUserCache, skipFTUE, userFactionId, prefixToUse);
    BraskTestHelper::WaitForLoginView();
}

// Any id but "Dominion" takes the Commonwealth prefix, so the "Insurgency" that
// `NavigationCommonwealth` passes logs in under that one.
void Smoke::Navigation(const String& userFactionId) {
    Login(false, true, userFactionId,
          userFactionId == "Dominion" ? TAFBrask::DominionUsernamePrefix : TAFBrask::CommonwealthUsernamePrefix);
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    TAFBrask::WaitUntilLoadingCompleted();
    SectorTestHelper::EnterSector(SectorTestHelper::GetCapitalSector());
    SectorTestHelper::EnterCapitalPlanet();
    // One node is left before the next is entered: first the planet, then the asteroid.
    SectorTestHelper::ExitSpaceNode();
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::GetSpaceNode(SpaceNodeKind::Asteroid));
    SectorTestHelper::ExitSpaceNode();
    BaseTestHelper::EnterBase();
    GalaxyTestHelper::BackToGalaxyView();
    SectorTestHelper::EnterRandomFrontierSector();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitUntilLoadingCompleted();
    // The leak check comes last, back on the galaxy map with loading finished, so that content a
    // sector still uses is not taken for leaked.
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::Base() {
    Login();
    BaseTestHelper::RemoveCheatBuildings();
    // All of them before anything changes, so that a base without one fails untouched.
    for (const char* building : {"Headquarters", "Cantina", "Shiphanger", "Repair", "Resourcevault", "Shipyard",
                                 "Credits", "Polymerite", "Chromium", "Ferralloy", "Xenthar Gas", "Flagshipplatform"}) {
        Taf::Assert::That(BaseTestHelper::BuildingCount(building) > 0, String(building) + " building does not exist");
    }
    BaseTestHelper::EnsureHeadquartersLevel(3);
    BaseTestHelper::DestroyBuilding(BaseTestHelper::GetBuildingThatCanBeDestroyed());
    // The slot that the next building goes to.
    const int32_t slot = BaseTestHelper::FindEmptyUnlockedSlot();
    // The slot was read while still empty. Searched for after this call, it would no longer be
    // found, and the upgrade below would have no way to address the new building.
    BaseTestHelper::BuildBuilding(BaseTestHelper::GetBuildingThatCanBeBuilt());
    BaseTestHelper::ConstructShips();
    BaseTestHelper::DestroyShips();
    BaseTestHelper::UpgradeBuilding(slot);
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::NavigationDominion() {
    Navigation("Dominion");
}

void Smoke::NavigationCommonwealth() {
    Navigation("Insurgency");
}

// `enterNode` is a plain function pointer, so the lambdas passed for it cannot capture anything.
// It runs with a frontier sector open and must leave the target node open, because the fleet is
// sent from there.
void Smoke::SendRushedFleet(void (*enterNode)(), FleetActivity activity) {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    FleetTestHelper::EnableDevRushFleets(true);
    // The account may come back with fleets still out; they are recalled first so that the fleet
    // followed below is the one this test sends.
    FleetTestHelper::RecallActiveFleets();
    SectorTestHelper::EnterRandomFrontierSector();
    enterNode();
    FleetTestHelper::SendFleet(true);
    FleetTestHelper::WaitWhileFleetIsTravelling();
    // Arrival alone does not pass the test: the fleet must also take up the caller's activity
    // before the node is left.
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
            // The battle starts before the fleet is sent, so the fleet has a fight to join when it
            // arrives.
            SectorTestHelper::StartBattleAtPOI();
        },
        FleetActivity::Combat);
}

void Smoke::Mining() {
    // The node is picked for being minable; at another one the fleet would not reach the `Mining`
    // activity that the shared body waits for.
    SendRushedFleet([] { SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined()); },
                    FleetActivity::Mining);
}

void Smoke::BaseRelocation() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    BaseTestHelper::RemoveBaseRelocationCooldown();
    SectorTestHelper::EnterRandomFrontierSectorNotInConflictWithHabitableCapital();
    // The headquarters level is set after the sector is entered, because the minimum belongs to
    // that sector, and before the move, which depends on it.
    BaseTestHelper::SetBuildingLevel(BuildingType::Headquarters, SectorTestHelper::GetMinResidentLevel());
    SectorTestHelper::RelocateBase(SectorTestHelper::GetCapitalPlanet());
    SectorTestHelper::ExitSpaceNode();
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::NavigateSectors() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    // The list is fetched once, ahead of the first visit. Each pass ends on the galaxy map because
    // the next sector is entered from there.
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

void Smoke::FTUE() {
    // The login plays the first session to its end before the name is entered; no leak check after it.
    Login(true, false);
    const String name = BraskTestHelper::GetUserDisplayName();
    // The prefix and the length together identify a generated name: "TAF1234567890123" is 3
    // letters and 13 digits, 16 characters in all.
    Taf::Assert::That(name.StartsWith(TAFBrask::UsernamePrefix) && name.Size() == 16,
                      "The live game plays the new test user, not " + name);
}

void Smoke::Retrofits() {
    Login(true);
    BaseTestHelper::FillBase();
    // `front()` needs a list that is not empty, so this relies on the helper giving at least one
    // armament blueprint.
    const String blueprint = BaseTestHelper::EnsureBlueprintOfType(UnitModificationType::Armament).front().Item;
    // The craft is credited once more than what the player held before, not only anything held.
    const int64_t held = HeldAmount(BraskTestHelper::GetModifications());
    BaseTestHelper::OpenCraftingMenu();
    BaseTestHelper::CraftBlueprint(blueprint);
    // The server's push of the inventory may follow the craft's answer by a moment.
    auto mods = BraskTestHelper::GetModifications();
    // Polls up to 20 times at half a second, about 10 seconds in all, and stops as soon as the
    // total rises. With 4 held before, it ends at 5; if the time runs out, the assertion below
    // reports the unchanged total.
    for (int wait = 0; wait < 20 && HeldAmount(mods) <= held; ++wait) {
        Taf::TAF::Sleep(0.5f);
        mods = BraskTestHelper::GetModifications();
    }
    Taf::Assert::AreEqual(held + 1, HeldAmount(mods),
                          "The modifications held after crafting " + blueprint + ", against one more than before");
    const String upgrade = mods.front().Item;
    BaseTestHelper::BuildBuildingIfNecessary("FlagShipPlatform");
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();

    BaseTestHelper::OpenFlagShipEqiupMenu();
    // The mod's name less its rarity, the last "_" and what follows it.
    const size_t rarity = upgrade.Str().rfind('_');
    // A name such as "mod_shield_rare" is cut to "mod_shield". Without this check a name that has
    // no "_" would go on uncut, since `substr` takes `npos` as the whole string.
    Taf::Assert::That(rarity != std::string::npos, "The modification " + upgrade + " has no rarity in its name");
    // The mod is fitted before the fleet is sent, so that the fleet flies with its buffs.
    BaseTestHelper::EquipFlagShip(FleetTestHelper::GetFirstCommanderName(), String(upgrade.Str().substr(0, rarity)));

    GalaxyTestHelper::BackToGalaxyView();
    SectorTestHelper::EnterRandomFrontierSector();
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined());
    FleetTestHelper::SendFleet(true);
    FleetTestHelper::WaitWhileFleetIsTravelling();
    SectorTestHelper::ExitSpaceNode();
    // The buffs are copied out as strings, so the comparison below does not depend on the template
    // staying alive.
    const auto buffs = Taf::TAF::Call<std::vector<String>>("the buffs of " + upgrade, [upgrade] {
        const auto item = BraskTestHelper::GetDataFromTemplate<ItemDefinitionData>(upgrade);
        // Either a missing template or an item that is not a unit modification ends the test here,
        // before its buffs are read.
        if (!item || !item->UnitModification) throw InvalidOperationError(upgrade.Str() + " is no modification");
        return std::vector<String>(item->UnitModification->Buffs.begin(), item->UnitModification->Buffs.end());
    });
    Taf::Assert::That(FleetTestHelper::CommanderFleetHasBuffs(FleetTestHelper::GetFirstCommanderName(), buffs),
                      "Fleet does not have equipped mod");

    // The fleet is called back before the flagship's equipment is changed again.
    FleetTestHelper::RecallActiveFleets();
    BaseTestHelper::EnterBase();
    BaseTestHelper::OpenFlagShipEqiupMenu();
    BaseTestHelper::UnequipFlagShip(FleetTestHelper::GetFirstCommanderName());
    BraskTestHelper::DetectAssetLeakage();
}

void Smoke::Alliance() {
    Login();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    AllianceTestHelper::OpenAllianceMenu();
    AllianceTestHelper::TestAlliance();
    BraskTestHelper::DetectAssetLeakage();
}

// Clears the user cache at login, as `Retrofits` does, and ends with the base moved into the
// sector of the conflict, without a leak check.
void Smoke::Conflicts() {
    Login(true);
    GalaxyTestHelper::BackToGalaxyView();
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    // Starting in a sector without a conflict ties the end awaited below, and the mail, to the
    // conflict that this test triggers.
    ConflictTestHelper::EnterNonConflictFrontierSector();
    SectorTestHelper::EnterCapitalPlanet();
    FleetTestHelper::SendFleet(true);
    SectorTestHelper::ExitSpaceNode();
    ConflictTestHelper::TriggerConflict();
    ConflictTestHelper::WaitUntilConflictEnds();
    MenuTesterHelper::OpenMail();
    Taf::Assert::That(TAFBrask::ConflictMailExists(), "No Conflict mail received");
    MenuTesterHelper::CloseMail();
    // As in `BaseRelocation`, the headquarters must reach the sector's minimum before the base can
    // move there.
    BaseTestHelper::SetBuildingLevel(BuildingType::Headquarters, SectorTestHelper::GetMinResidentLevel());
    SectorTestHelper::RelocateBase(SectorTestHelper::GetCapitalPlanet());
}

void Smoke::TAFCleanUp() {
    Login();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    BaseTestHelper::ResetBaseRelocationCooldown();
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    // Recalling only starts the journey home; this wait keeps the clean-up from ending with fleets
    // still under way.
    FleetTestHelper::WaitWhileFleetIsTravelling();
    AllianceTestHelper::OpenAllianceMenu();
    AllianceTestHelper::LeaveAlliance();
    AllianceTestHelper::CloseAllianceMenu();
    BraskTestHelper::DetectAssetLeakage();
}

}  // namespace Brask::Automation
