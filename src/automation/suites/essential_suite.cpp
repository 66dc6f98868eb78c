#include "automation/suites/essential_suite.h"

#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/menu_tester_helper.h"
#include "automation/taf_brask.h"

namespace Brask::Automation {

void Essential::DescribeTests(Taf::SuiteTable<Essential>& table) {
    table.Test("LoginBasics", &Essential::LoginBasics,
               {.Tags = {{"Essential", "Login"}}, .Order = ORDER - 1, .TestTimeLimitMinutes = 5});
    table.Test("MenusBasics", &Essential::MenusBasics,
               {.Tags = {{"Essential", "Menus"}}, .Order = ORDER, .TestTimeLimitMinutes = 7});
}

void Essential::Login() {
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
}

void Essential::LoginBasics() {
    Login();
}

void Essential::MenusBasics() {
    Login();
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

}  // namespace Brask::Automation
