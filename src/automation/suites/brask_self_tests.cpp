#include "automation/suites/brask_self_tests.h"

#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"
#include "core/global.h"
#include "engine/net/blocking_http.h"
#include "network/settings/brask_server_settings.h"
#include "taf/assert.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

/// The game's server and the maker's account backend, as the client was started with them. Settings are written at
/// start-up, before any test runs, so the test thread may read them.
String ServerRoot() {
    return "http://" + BraskServerSettings::Instance().CurrentServerAddress();
}

struct UnitTestSwitches {
    bool IsTestRunning = false;
    bool EnableUnitTestStackTraceLogging = true;
};

}  // namespace

void BraskSelfTests::DescribeTests(Taf::SuiteTable<BraskSelfTests>& table) {
    table.Test("TestInternetAvailability", &BraskSelfTests::TestInternetAvailability,
               {.Flags = Taf::TestFlags::SelfSufficient});
    table.Test("TestKivoInternetAvailability", &BraskSelfTests::TestKivoInternetAvailability,
               {.Flags = Taf::TestFlags::SelfSufficient});
}

void BraskSelfTests::TestInternetAvailability() {
    TestInternetAvailabilityImpl(ServerRoot() + "/health");
}

void BraskSelfTests::TestKivoInternetAvailability() {
    TestInternetAvailabilityImpl(ServerRoot() + "/platform/");
}

void BraskSelfTests::TestInternetAvailabilityImpl(const String& hostname) {
    const Engine::HttpGetResult result = Engine::HttpGetBlocking(hostname, TimeSpan::FromMilliseconds(10000));
    if (result.State != Engine::HttpRequestState::Finished) {
        throw IoError(Format("GET {0} ended in {1}: {2}", hostname, result.State, result.ErrorMessage).Str());
    }
    // An answer with an error status is a failed request, as no answer at all is: the probe must not pass against a
    // server that is up but broken.
    if (result.StatusCode >= 400) throw IoError(Format("GET {0} answered {1}", hostname, result.StatusCode).Str());
    Taf::Assert::That(result.StatusCode > 199);
}

void UiStressTests::DescribeTests(Taf::SuiteTable<UiStressTests>& table) {
    table.Test("PressAllianceButtonAfterSectorButton", &UiStressTests::PressAllianceButtonAfterSectorButton,
               {.TestTimeLimitMinutes = 7});
}

void UiStressTests::PressAllianceButtonAfterSectorButton() {
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    BraskTestHelper::WaitForLoginView();
    TAFBrask::WaitForPanelLoaded("MainHudBottom");
    TAFBrask::ClickButton("NavButton_Sector");
    TAFBrask::ClickButton("HudButton_Alliances");
    TAFBrask::WaitForNavStateEnter("SectorOverviewActive>DefaultSectorOverview");
}

bool& UnitTestUtility::IsTestRunning() {
    return Global<UnitTestSwitches>::Get().IsTestRunning;
}

bool& UnitTestUtility::EnableUnitTestStackTraceLogging() {
    return Global<UnitTestSwitches>::Get().EnableUnitTestStackTraceLogging;
}

}  // namespace Brask::Automation
