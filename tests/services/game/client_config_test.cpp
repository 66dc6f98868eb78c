/*
 * Checks the client configuration held by a process-wide singleton and the service that keeps it
 * fresh over HTTP. One plain test reads features from the singleton through absent, edited and
 * replaced copies. The fixture's tests step time or ask for a refresh, end the waiting request
 * with an answer or a drop, and read the outcome from the held copy and from one list of events in
 * the order heard.
 */
#include <gmock/gmock.h>

#include "components/messages/client_config.h"
#include "network/http/http_request_service.h"
#include "network/settings/brask_client_config.h"
#include "services/game/game_services_fixture.h"
#include "services/game/settings/client_config_service.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(BraskClientConfigTest, AFeatureIsTheServersOnlyUnderItsExactKeyInTheLatestCopyAndTheReadersDefaultOtherwise) {
    auto& config = BraskClientConfig::Instance();
    // The singleton is shared by the whole process, so these checks must run before anything has
    // given it a Coppa or PanelCacheSizeLow key.
    EXPECT_TRUE(config.CoppaEnabled()) << "before any copy";
    EXPECT_EQ(config.GetFeatureConfigInt(BraskClientConfig::FeaturePanelCacheSizeLow, 8), 8);
    EXPECT_EQ(config.DataHash(), "") << "no data packages yet";

    auto first = Make<ClientConfigData>();
    config.SetConfigFromServer(first);
    EXPECT_TRUE(config.CoppaEnabled()) << "a copy without the key";
    EXPECT_FALSE(config.UrlHelp()) << "an empty address is none";

    // The copy is edited after it was handed over and the checks below see the edits, so the
    // singleton shares the object instead of cloning it.
    first->FeatureSwitches.Set("Coppa", false);
    first->FeatureConfigInt.Set("PanelCacheSizeLow", 0);
    first->FeatureConfigString.Set("PennantEnvironment", "production");
    EXPECT_FALSE(config.CoppaEnabled());
    EXPECT_EQ(config.GetFeatureConfigInt("PanelCacheSizeLow", 8), 0) << "0 is a value, not an absent key";
    EXPECT_EQ(config.PennantEnvironment(), "production");
    // Coppa is false by now, so a lookup that ignored case would return false here instead of the
    // default passed in.
    EXPECT_TRUE(config.IsFeatureEnabled("coppa", true)) << "keys match case and all";
    EXPECT_EQ(config.GetFeatureConfigInt("panelcachesizelow", 8), 8);

    config.SetConfigFromServer(Make<ClientConfigData>());
    EXPECT_TRUE(config.CoppaEnabled()) << "a new copy replaces the old one whole";
    EXPECT_EQ(config.PennantEnvironment(), "integration");
}

/// The configuration service over requests that the test answers, with a copy already held that asks for a fetch
/// every 30 seconds.
class ClientConfigServiceTest : public GameServicesFixture {
protected:
    // Member initialisers run before this body, so the service is built before these two
    // registrations. The copy is set before the subscription, which keeps it out of Heard.
    ClientConfigServiceTest() {
        Services->Register<IHTTPRequestService>(Http);
        Services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
        auto held = Make<ClientConfigData>();
        held->ClientConfigDownloadIntervalSec = 30;
        BraskClientConfig::Instance().SetConfigFromServer(held);
        m_updates.Add(BraskClientConfig::Instance().OnConfigUpdate, [this] { Heard.push_back("update"); });
    }
    ~ClientConfigServiceTest() override { Service->Dispose(); }

    /// The fetches sent so far and still unanswered.
    size_t Fetches() const {
        for (const auto& request : Http->Sent) EXPECT_EQ(request.EndPoint, "config/client/");
        return Http->Sent.size();
    }
    // Looks the copy up on each call, so a check made after an answer reads the copy held then.
    static const ClientConfigData& Held() { return *BraskClientConfig::Instance().GetConfigData(); }

    Ref<PendingRequests> Http = Make<PendingRequests>();
    Ref<ClientConfigService> Service = Make<ClientConfigService>(*Services);
    std::vector<String> Heard;

private:
    Subscriptions m_updates;
};

TEST_F(ClientConfigServiceTest, TheCopyIsFetchedAgainOneIntervalAfterTheLastFetchEndedAndOneFetchAtATime) {
    Service->EnableTimer();
    // The interval is 30 seconds: 29 falls just short of it, and 2 more make 31, just past it.
    StepSeconds(29);
    EXPECT_EQ(Fetches(), 0u);
    StepSeconds(2);
    ASSERT_EQ(Fetches(), 1u);
    StepSeconds(60);
    EXPECT_EQ(Fetches(), 1u) << "no timer runs while a fetch is in flight";

    Http->Drop();
    EXPECT_EQ(Held().ClientConfigDownloadIntervalSec, 30) << "a fetch without an answer keeps the held copy";
    EXPECT_FALSE(Service->HasValidData());
    StepSeconds(29);
    EXPECT_EQ(Fetches(), 0u) << "the next try is a whole interval after the failure";
    StepSeconds(2);
    ASSERT_EQ(Fetches(), 1u);
    // The body is parsable JSON, so it is the status 500 that keeps the old copy in place.
    Http->Answer(500, "{}");
    EXPECT_EQ(Held().ClientConfigDownloadIntervalSec, 30) << "nor does a refusal replace it";
    EXPECT_THAT(Heard, IsEmpty());

    Service->DisableTimer();
    StepSeconds(60);
    EXPECT_EQ(Fetches(), 0u);
}

TEST_F(ClientConfigServiceTest, CallersAskingWhileAFetchIsUnderWayShareItAndHearOfItsEndAfterTheNewCopyIsAnnounced) {
    Service->RefreshClientConfig([this] { Heard.push_back("first"); });
    Service->RefreshClientConfig([this] { Heard.push_back("second"); });
    ASSERT_EQ(Fetches(), 1u);
    Http->Answer(200, R"({"DlcServer": "https://dlc.test/", "UserSessionHeartbeatIntervalSec": "soon",
        "ClientConfigDownloadIntervalSec": 60, "FeatureSwitches": {"Coppa": false}, "Unknown": 1})");
    // Callbacks run in the order they were asked for and after the update, so a caller can already
    // read the new copy.
    EXPECT_THAT(Heard, ElementsAre("update", "first", "second"));
    EXPECT_TRUE(Service->HasValidData());
    EXPECT_EQ(Held().DlcServer, "https://dlc.test/");
    EXPECT_EQ(Held().UserSessionHeartbeatIntervalSec, 0) << "an unreadable member keeps its initial value";
    EXPECT_FALSE(BraskClientConfig::Instance().CoppaEnabled());

    Service->RefreshClientConfig([this] { Heard.push_back("third"); });
    Http->Drop();
    EXPECT_THAT(Heard, ElementsAre("update", "first", "second", "third")) << "a failure calls back too";
    EXPECT_TRUE(Service->HasValidData()) << "once fetched, always valid";
    EXPECT_EQ(Held().DlcServer, "https://dlc.test/");

    // This test does not call EnableTimer; the refreshes started the timer. 59 seconds stay silent
    // although the fixture's 30 have passed, and 61 go past the new 60.
    StepSeconds(59);
    EXPECT_EQ(Fetches(), 0u) << "a fetch asked for restarts the timer with the new copy's interval";
    StepSeconds(2);
    EXPECT_EQ(Fetches(), 1u);
}

}  // namespace
}  // namespace Brask
