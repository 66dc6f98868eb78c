#include "automation/suites/smoke_suite.h"

#include <algorithm>
#include <array>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"
#include "core/error.h"
#include "taf/assert.h"

namespace Brask::Automation {
namespace {

using Taf::TestFlags;

struct SmokeMarker {
    const char* Name;
    std::initializer_list<const char*> Tags;
    int32_t Order;
    TestFlags Flags;
    double TimeLimitMinutes;
};

// Every test of the suite, listed here whether or not its body is in yet. `Base` runs one place before the rest,
// the clean-up last.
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

}  // namespace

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
    const auto test = [&table](const char* name, void (Smoke::*body)()) { table.Test(name, body, Marker(name)); };
    test("FTUE", &Smoke::FTUE);
    test("Alliance", &Smoke::Alliance);
}

void Smoke::Login(bool clearUserCache, bool skipFTUE) {
    BraskTestHelper::Login(clearUserCache, skipFTUE, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
}

void Smoke::FTUE() {
    // The login plays the first session to its end before the name is entered; no leak check after it.
    Login(true, false);
    const String name = BraskTestHelper::GetUserDisplayName();
    Taf::Assert::That(name.StartsWith(TAFBrask::UsernamePrefix) && name.Size() == 16,
                      "The live game plays the new test user, not " + name);
}

void Smoke::Alliance() {
    Login();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    AllianceTestHelper::OpenAllianceMenu();
    AllianceTestHelper::TestAlliance();
    BraskTestHelper::DetectAssetLeakage();
}

}  // namespace Brask::Automation
