#include "automation/suites/essential_suite.h"

#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"

namespace Brask::Automation {

void Essential::DescribeTests(Taf::SuiteTable<Essential>& table) {
    table.Test("LoginBasics", &Essential::LoginBasics,
               {.Tags = {{"Essential", "Login"}}, .Order = ORDER - 1, .TestTimeLimitMinutes = 5});
}

void Essential::Login() {
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
}

void Essential::LoginBasics() {
    Login();
}

}  // namespace Brask::Automation
