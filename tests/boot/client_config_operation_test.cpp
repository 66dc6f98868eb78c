/*
 * Drives the client configuration chain one request at a time, with the test playing the server.
 * The chain asks for the configuration, then the generated code version, then the package
 * manifest, and sends each request only after the previous one has been answered. Parsed results
 * land in the BraskClientConfig singleton, which the tests read back, while a failure reaches the
 * fixture as text. Failing at each of the first two steps is covered by a parameterized suite, and
 * failing at the third by its own test.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "boot/flow/client_config_operations.h"
#include "components/messages/client_config.h"
#include "foundation/service_context.h"
#include "network/http/http_request_service.h"
#include "network/settings/brask_client_config.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

/// The boot's configuration chain over requests that the test answers.
class ClientConfigChain : public EngineFixture {
protected:
    // The member initializers have already created the chain from a still empty service context,
    // so the services must be registered here before Start. The failure handler is also attached
    // before Start, so that no early failure is missed.
    ClientConfigChain() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        m_services->Register<IHTTPRequestService>(m_http);
        m_services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
        m_chain->OnFailure([this](const auto&, const Ref<OperationException>& error) { Failure = error->what(); });
        m_chain->Start();
    }
    // The failure handler captures this fixture, so the chain is cancelled while the members it
    // writes to still exist.
    ~ClientConfigChain() override { m_chain->Cancel(); }

    /// Answers the request that is waiting, which must be the one to that path.
    void Answer(std::string_view path, int status, std::string_view json) {
        // A failed ASSERT leaves only this helper, not the calling test, so the later expectations
        // still run.
        ASSERT_EQ(m_http->Sent.size(), 1u) << "one fetch at a time";
        ASSERT_EQ(m_http->Sent.front().EndPoint, path);
        m_http->Answer(status, json);
        StepFrames();
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<PendingRequests> m_http = Make<PendingRequests>();
    Ref<ClientConfigOperation> m_chain = ClientConfigOperation::Create(*m_services);
    std::string Failure;
};

constexpr std::string_view ConfigPath = "config/client/";
constexpr std::string_view VersionPath = "config/generatedCodeVersion/";

TEST_F(ClientConfigChain, AManifestThatFailsAfterTheOthersFailsTheChainAndKeepsWhatCameBefore) {
    EXPECT_EQ(BraskClientConfig::Instance().GetFeatureConfigFloat("Ratio", 0.25f), 0.25f) << "no configuration yet";
    Answer(ConfigPath, 200, R"({"DlcServer": "http://content.test/", "FeatureSwitches": {"Coppa": false},
        "FeatureConfigFloat": {"Ratio": 1.5}})");
    EXPECT_EQ(BraskClientConfig::Instance().DlcUrl(), "http://content.test/") << "stored as it comes";
    EXPECT_EQ(BraskClientConfig::Instance().GetFeatureConfigFloat("Ratio", 0.25f), 1.5f);
    EXPECT_EQ(BraskClientConfig::Instance().GetFeatureConfigFloat("Other", 0.25f), 0.25f);
    Answer(VersionPath, 200, R"({"major": 3, "minor": 4})");
    EXPECT_EQ(BraskClientConfig::Instance().ServerGeneratedCodeVersion.minor, 4);
    ASSERT_EQ(m_http->Sent.size(), 1u) << "the package manifest";
    // Answered directly rather than through Answer, so the path of this third request is not
    // compared.
    m_http->Answer(500, "");
    StepFrames();

    EXPECT_TRUE(m_chain->HasConfig() && m_chain->HasVersion());
    EXPECT_FALSE(m_chain->IsDone());
    EXPECT_EQ(Failure, "Failed to fetch Client Data Location");
    // The default is true, as the next test shows, so false can only come from the stored "Coppa"
    // switch.
    EXPECT_FALSE(BraskClientConfig::Instance().CoppaEnabled()) << "the configuration stays";
    EXPECT_EQ(BraskClientConfig::Instance().ServerGeneratedCodeVersion.major, 3) << "and so does the version";
}

// An empty object is a valid configuration, unlike the empty array in the failure cases below.
TEST_F(ClientConfigChain, AnEmptyConfigurationIsOneOfDefaults) {
    Answer(ConfigPath, 200, "{}");
    EXPECT_TRUE(m_chain->HasConfig());
    EXPECT_TRUE(BraskClientConfig::Instance().CoppaEnabled()) << "the reader's default";
    EXPECT_FALSE(BraskClientConfig::Instance().ForceHublineAuthentication());
}

struct FailedFetch {
    bool AtVersion;
    int Status;
    std::string_view Body;
    std::string_view Failure;
};

class ClientConfigFetchFails : public ClientConfigChain, public testing::WithParamInterface<FailedFetch> {};

TEST_P(ClientConfigFetchFails, WithItsTextAndNothingAfterIt) {
    const auto& fetch = GetParam();
    // The version is requested only after a good configuration, so a version failure needs this
    // step first.
    if (fetch.AtVersion) Answer(ConfigPath, 200, "{}");
    Answer(fetch.AtVersion ? VersionPath : ConfigPath, fetch.Status, fetch.Body);
    EXPECT_EQ(Failure, fetch.Failure);
    EXPECT_FALSE(m_chain->IsDone());
    EXPECT_TRUE(m_http->Sent.empty()) << "the chain stops";
}

// The cases cover a bad status, text that is not JSON, JSON of the wrong shape ("[]") and a field
// of the wrong type ("three" for a number).
INSTANTIATE_TEST_SUITE_P(, ClientConfigFetchFails,
                         testing::Values(FailedFetch{false, 500, "", "Failed to retreive Client Config"},
                                         FailedFetch{false, 200, "not json", "Failed to retreive Client Config"},
                                         FailedFetch{false, 200, "[]", "Failed to retreive Client Config"},
                                         FailedFetch{true, 404, "", "Failed to fetch Code Version"},
                                         FailedFetch{true, 200, R"({"major": "three"})",
                                                     "Failed to fetch Code Version"}));

}  // namespace
}  // namespace Brask
