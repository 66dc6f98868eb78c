/*
 * Checks the connectivity probes against a local server, and the rule for when log lines carry
 * stack traces. The fixture starts the server and makes it the current server address, so the
 * probes that take no argument reach it. Its catch-all route answers with a status the test picks
 * and records the path of each request. The stack trace test needs no server.
 */
#include "automation/suites/brask_self_tests.h"

#include <gmock/gmock.h>

#include "devserver/http_server.h"
#include "network/settings/brask_server_settings.h"

namespace Brask::Automation {
namespace {

using DevServer::Request;
using DevServer::Response;

/// A server on loopback that answers every request with the status in `m_status`.
class SelfTestsTest : public testing::Test {
protected:
    SelfTestsTest() {
        m_server.Routes().Add("*", "*", [this](const Request& request) {
            m_paths.emplace_back(request.Path());
            return Response::Text("ok", m_status);
        });
        m_server.Start();
        BraskServerSettings::Instance().SetCurrentServerAddress(m_server.Address());
    }

    // The status is changed through Invoke because the handler reads it while the server is
    // serving; the recorded paths are copied out the same way.
    void AnswerWith(int status) {
        m_server.Invoke([&] { m_status = status; });
    }

    DevServer::HttpServer m_server;
    int m_status = 200;
    std::vector<std::string> m_paths;
};

TEST_F(SelfTestsTest, AProbePassesOnASuccessAndFailsAsARequestOnAnErrorStatus) {
    const struct {
        int Status;
        bool Passes;
    } cases[] = {{200, true}, {204, true}, {404, false}, {500, false}, {503, false}};
    for (const auto& c : cases) {
        AnswerWith(c.Status);
        for (const auto probe :
             {&BraskSelfTests::TestInternetAvailability, &BraskSelfTests::TestKivoInternetAvailability}) {
            if (c.Passes) {
                EXPECT_NO_THROW(probe()) << c.Status;
            } else {
                // The failure has to be an IoError that names the status, so a 404 must show "404"
                // in its text. An exception of another type leaves the test body and fails the
                // test.
                try {
                    probe();
                    ADD_FAILURE() << c.Status << " passed";
                } catch (const IoError& error) {
                    EXPECT_THAT(error.what(), testing::HasSubstr(std::to_string(c.Status)));
                }
            }
        }
    }
    std::vector<std::string> paths;
    m_server.Invoke([&] { paths = m_paths; });
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], "/health");
    EXPECT_EQ(paths[1], "/platform/");
}

TEST_F(SelfTestsTest, AProbeThatCannotConnectFails) {
    // The address is read while the server still runs, so the probe gets a well-formed one at
    // which nothing answers after Stop.
    const std::string address = m_server.Url("/health");
    m_server.Stop();
    EXPECT_THROW(BraskSelfTests::TestInternetAvailabilityImpl(address), IoError);
}

TEST(UnitTestUtilityTest, LogLinesLoseTheirStackTracesOnlyWhileUnitTestsRunWithoutThem) {
    EXPECT_FALSE(UnitTestUtility::IsTestRunning());
    EXPECT_TRUE(UnitTestUtility::EnableUnitTestStackTraceLogging());
    // One combination of the four drops the traces: tests running with traces disabled. Disabled
    // alone, {false, false}, still keeps them.
    const struct {
        bool Running, Enabled, Traces;
    } cases[] = {{false, true, true}, {false, false, true}, {true, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        UnitTestUtility::IsTestRunning() = c.Running;
        UnitTestUtility::EnableUnitTestStackTraceLogging() = c.Enabled;
        EXPECT_EQ(UnitTestUtility::ShouldLogsHaveStackTraces(), c.Traces) << c.Running << c.Enabled;
    }
}

}  // namespace
}  // namespace Brask::Automation
