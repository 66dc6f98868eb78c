#include "automation/suites/smoke_suite.h"

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"
#include "taf/assert.h"

namespace Brask::Automation {

void Smoke::DescribeTests(Taf::SuiteTable<Smoke>& table) {
    // Before the others, since their logins meet the base as it leaves it.
    table.Test("Base", &Smoke::Base, {.Tags = {{"Smoke", "Base"}}, .Order = ORDER - 1, .TestTimeLimitMinutes = 7});
}

void Smoke::Login(bool clearUserCache) {
    BraskTestHelper::Login(clearUserCache, true, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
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
    BaseTestHelper::BuildBuilding(BaseTestHelper::GetBuildingThatCanBeBuilt());
    BaseTestHelper::ConstructShips();
    BaseTestHelper::DestroyShips();
    BaseTestHelper::UpgradeBuilding(slot);
    BraskTestHelper::DetectAssetLeakage();
}

}  // namespace Brask::Automation
