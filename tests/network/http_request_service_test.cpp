/*
 * Drives the HTTP request service, the network's state and the heartbeat against a development
 * server that the fixture runs. A test sets a route, sends a request or lets a ping fall due, and
 * waits with Await until a callback, a counter or the fixture's error list shows the result. Game
 * time moves by StepFrames and StepSeconds while answers arrive in real time, so many tests first
 * wait until nothing is in flight. The last test checks the normalization of addresses as a plain
 * function.
 */
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "contracts/boot/i_downloader.h"
#include "contracts/navigation/i_navigation_service.h"
#include "foundation/time/server_time_util.h"
#include "foundation/time/time_util.h"
#include "network/http/game_server_request.h"
#include "network/http/http_request_utils.h"
#include "network/http/net_stats.h"
#include "network/http/network_heartbeat.h"
#include "network_fixture.h"
#include "services/account/sdk/editor_tessel_wrapper.h"

namespace Brask {

namespace {

using DevServer::Response;
using Engine::HttpMethod;

// Routes fill m_received and the request's callbacks fill m_outcome, both some time after the call
// that caused them. A test therefore waits for the answer before it reads either.
class HttpRequestServiceTest : public NetworkFixture {
protected:
    HttpRequestServiceTest() {
        Route("/echo/*", [this](const DevServer::Request& request) {
            // The request is stored before the answer is returned, so a test that has seen the
            // answer can read what was sent.
            m_received = request;
            return Response::Text("hello");
        });
    }
    // The echo route writes a member, which goes before the base class stops the server.
    ~HttpRequestServiceTest() override { m_server.Stop(); }

    void Send(const String& path, const NameValueCollection& headers = {}) {
        // The generic parameter pack lets one lambda serve three callbacks with different
        // arguments. It appends instead of assigning, so two callbacks for one request would show
        // as "finishederror" and fail the comparison.
        const auto note = [this](const char* outcome) {
            return [this, outcome](const auto&...) { m_outcome += outcome; };
        };
        m_http->SendRequest(path, HttpMethod::Get, {}, headers, note("finished"), note("error"), note("failed"));
    }
    /// Which callback ran; "" when the handlers kept the answer.
    std::string OutcomeOf(const String& path) {
        // Both are cleared before the send. The wait below ends on either of them, and a leftover
        // would end it before the new answer came.
        m_outcome.clear();
        m_state->Errors.clear();
        Send(path);
        // An answer that the handlers keep runs no callback, so an error has to end the wait as
        // well.
        EXPECT_TRUE(Await([&] { return m_network->DataAllowed() && (!m_outcome.empty() || !Errors().empty()); }));
        return m_outcome;
    }
    void AwaitIdle() {
        // A ping or request still under way could disturb the counts and the errors that follow. A
        // failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_TRUE(Await([&] {
            return m_network->IsGameServerRequestPermitted() && Engine::HttpClient::Instance().PendingCount() == 0;
        }));
    }
    void Answer(const char* path, int status) {
        Route(path, [status](const auto&) { return Response::Text("", status); });
    }
    /// A heartbeat started once nothing is in flight, whose answers and failures are counted in `m_answers` and
    /// `m_failures`.
    Ref<NetworkHeartbeat> StartCountedHeartbeat() {
        AwaitIdle();
        const auto heartbeat = Make<NetworkHeartbeat>(*m_services);
        // The handlers are added before Start, so that the answer to the very first ping is
        // counted too.
        heartbeat->OnSuccess += [this] { ++m_answers; };
        heartbeat->OnFailure += [this](const auto&) { ++m_failures; };
        heartbeat->Start();
        return heartbeat;
    }
    /// The answers and failures counted once `seconds` more have passed and no request is in flight.
    std::pair<int, int> After(double seconds) {
        // The whole span passes in a single frame. The wait after it gives a ping that fell due
        // time to be answered or to fail before the counts are read.
        StepFrames(1, seconds);
        EXPECT_TRUE(Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
        return {m_answers, m_failures};
    }

    DevServer::Request m_received;
    std::string m_outcome;
    // Both counts run on through a test without a reset, so expectations are totals so far.
    int m_answers = 0;
    int m_failures = 0;
};

TEST_F(HttpRequestServiceTest, AQueuedRequestLeavesWithTheSessionOfThatMoment) {
    auto packages = Make<DataPackagesInfo>();
    packages->Hash = "d41d8";
    // Set before the send, as the hash is expected back in the data-version header.
    BraskClientConfig::Instance().DataPackagesInfo = packages;
    m_http->SendRequestWithRawBody(
        "/echo//a%2fb/./c/", HttpMethod::Put, {{"q", "x y"}}, {{"false", "true"}},
        [&](const auto&, const auto& response) { m_outcome = response->DataAsText().Str(); }, nullptr, nullptr, "{}");
    // The session changes after the call but before the test waits. That "newer" arrives shows
    // that the header is filled in when the request leaves, not when it is queued.
    m_auth->SetCurrentSession(Session("newer"));
    ASSERT_TRUE(Await([&] { return m_outcome == "hello"; }));

    EXPECT_EQ(m_received.Method, "PUT");
    // The doubled slash and the "." step are gone and the space in the query has become "+". The
    // escaped "%2f" stays escaped, since decoding it would split "a%2fb" into two steps.
    EXPECT_EQ(m_received.Target, "/echo/a%2fb/c/?q=x+y");
    EXPECT_EQ(m_received.Body, "{}");
    // The pair "false" and "true" is the caller's own header, which travels beside those that the
    // service adds.
    const std::pair<const char*, const char*> headers[] = {
        {"Authorization", "newer"},           {"playerId", "p1"},
        {"Accept-Language", "en_US"},         {"device-platform", "android"},
        {"Content-Type", "application/json"}, {"false", "true"}};
    for (const auto& [name, value] : headers) EXPECT_EQ(m_received.Header(name), value) << name;
    EXPECT_EQ(m_received.Header("client-request-id").size(), 36u);
    EXPECT_THAT(m_received.Header("xagent"), testing::StartsWith("model="));
    EXPECT_THAT(m_received.Header("xagent"),
                testing::HasSubstr(fmt::format("&os=android&osversion={}&", Engine::Device::Description().SdkLevel)));
    EXPECT_THAT(m_received.Header("xagent"), testing::EndsWith("&gc=False&gp=True"));
    // The body "hello" is five bytes. The counter may hold other traffic as well, such as pings,
    // hence at least and not exactly.
    EXPECT_GE(NetStats::GetWifiStats()[NetStats::Http].Downloaded, 5u);
    EXPECT_EQ(m_received.Header("client-version"), GameVersionManager::CurrentVersion().ToString());
    // MatchesRegex compares the whole text, so a prefix or a suffix around the three numbers would
    // fail.
    EXPECT_THAT(m_received.Header("client-version"), testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
    EXPECT_EQ(m_received.Header("data-version"), "d41d8");
    EXPECT_EQ(m_received.Header("coppa-compliant"), "0") << "no age given";

    // Each request has an id of its own, and the player's age reaches the next one.
    const std::string first = m_received.Header("client-request-id");
    TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    // The first request left before any age was known and carried "0"; with an age of 30 the next
    // one carries "1".
    TesselUtil::Instance().SetPlayerAge(30);
    // Without this the wait below would end at once on the "hello" of the first request.
    m_outcome.clear();
    m_http->SendRequestWithRawBody(
        "/echo/again", HttpMethod::Put, {}, {},
        [&](const auto&, const auto& response) { m_outcome = response->DataAsText().Str(); }, nullptr, nullptr, "{}");
    ASSERT_TRUE(Await([&] { return m_outcome == "hello"; }));
    EXPECT_EQ(m_received.Header("client-request-id").size(), 36u);
    EXPECT_NE(m_received.Header("client-request-id"), first);
    EXPECT_EQ(m_received.Header("coppa-compliant"), "1");
}

TEST_F(HttpRequestServiceTest, TheHandlersDecideWhoHearsOfAnAnswer) {
    using enum RestInfoErrorType;
    const struct {
        const char* Path;
        int Status;
        // The minimum version that the server announces. Text that is no version, such as "junk",
        // "ios:0.0.0" or nothing at all, counts as a server error and not as the absence of a
        // minimum.
        const char* Minimum;
        // The callback expected to run, or "" for none. It does not exclude an error:
        // "/config/client" with a minimum of 99.0 finishes and still raises MinimumVersionNotMet.
        const char* Outcome;
        std::optional<RestInfoErrorType> Error = {};
        // Whether the error asks to be sent to the server's log. The 401 that is logged for
        // "/game" is not logged for "/clientlogger/log".
        bool IsLogged = false;
    } cases[] = {
        {"/game", 304, "0.0.0", "finished"},
        {"/game", 404, "0.0.0", "error"},
        {"/game", 503, "0.0.0", "", MaintenanceMode},
        {"/game", 401, "0.0.0", "", FailedToConnect, true},
        {"/game", 200, "", "", ServerError, true},
        {"/game", 200, "junk", "", ServerError, true},
        {"/game", 200, "ios:0.0.0", "", ServerError, true},
        {"/game", 200, "99.0", "", MinimumVersionNotMet},
        {"/config/client", 200, "99.0", "finished", MinimumVersionNotMet},
        {"/assetmanifest", 200, "99.0", "finished"},
        {"/clientlogger/log", 200, "", "", ServerError},
        {"/clientlogger/log", 401, "0.0.0", "", FailedToConnect},
    };
    // A new row that expects an error needs its status in this map, as at() throws for a missing
    // key. 304 and 404 are absent because they raise no error.
    const std::map<int, const char*> ReasonPhrases = {{200, "OK"}, {401, "Unauthorized"}, {503, "Service Unavailable"}};
    AwaitIdle();
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", each.Path, each.Status, each.Minimum));
        // The status is copied into the handler, which the server keeps after this turn of the
        // loop. The request is stored so that its id can be compared with the one in the error.
        Route(each.Path, [this, status = each.Status](const DevServer::Request& request) {
            m_received = request;
            return Response::Text("", status);
        });
        // Changed by way of the server, since its answers depend on this value.
        m_server.Invoke([&] { m_minimumVersion = each.Minimum; });
        EXPECT_EQ(OutcomeOf(each.Path), each.Outcome);
        // An ASSERT, because the lines below index the first error.
        ASSERT_EQ(Errors().size(), each.Error ? 1u : 0u);
        if (!each.Error) continue;
        // What the server's client log hears of the answer: the request's id, the status and its reason phrase.
        const auto& rest = *Errors()[0].As<RestErrorInfo>()->RestInfo;
        EXPECT_EQ(rest.ErrorType, each.Error);
        EXPECT_EQ(rest.RequestId, m_received.Header("client-request-id"));
        EXPECT_EQ(rest.Status, each.Status);
        EXPECT_EQ(rest.Contents, ReasonPhrases.at(each.Status));
        EXPECT_EQ(Errors()[0]->LogToServer(), each.IsLogged);
    }
    m_server.Invoke([&] { m_minimumVersion = GameVersionManager::CurrentVersion().ToString().Str(); });
    EXPECT_EQ(OutcomeOf("/game"), "finished") << "a client of exactly the version asked for";
    // Continue lets the answer pass to the caller in spite of the version: the same path with a
    // minimum of 99.0 ran no callback in the table above.
    GameServerRequest::AddCustomErrorHandlerResult("/game", HandlerResult::Continue);
    m_server.Invoke([&] { m_minimumVersion = "99.0"; });
    EXPECT_EQ(OutcomeOf("/game"), "finished");
}

// A refused session's box says what happened, in the player's words and without the server's address; the log that
// the server hears names the request, with the manifest's secret hidden.
TEST_F(HttpRequestServiceTest, ARefusedSessionsErrorTellsThePlayerAndLogsTheRequestWithoutTheManifestSecret) {
    Answer("/assetmanifest/*", 401);
    // Called for its wait and for the error it leaves behind; the outcome itself is not needed.
    // The last step of the path is the secret to be hidden.
    OutcomeOf("/assetmanifest/getassetmanifest/1.0/Android/openSesame");
    const auto& error = *At(Errors(), 0);
    EXPECT_THAT(error.Description.Str(), testing::Not(testing::HasSubstr("/assetmanifest")));
    const std::string logged = error.ToString().Str();
    // The secret alone is masked, while the version and the platform before it stay readable.
    EXPECT_THAT(logged, testing::HasSubstr("/assetmanifest/getassetmanifest/1.0/Android/***"));
    EXPECT_THAT(logged, testing::Not(testing::HasSubstr("openSesame")));
}

TEST_F(HttpRequestServiceTest, AHeaderWithALineBreakIsNeverSent) {
    // A header from the caller is checked during the call itself. Sent as it is, the text after
    // the line break would read as a second header, playerId.
    EXPECT_THROW(Send("/echo/x", {{"tessel_token", "a\r\nplayerId: other"}}), ArgumentError);
    // The session is read when the request leaves, after the call has returned, so this refusal
    // comes through the failed callback and not as an exception.
    m_auth->SetCurrentSession(Session("a\nb"));
    EXPECT_EQ(OutcomeOf("/echo/x"), "failed");
    // The echo route stores what it gets, so an empty target shows that neither request reached
    // it.
    EXPECT_EQ(m_received.Target, "");
}

TEST_F(HttpRequestServiceTest, NoAnswerMeansThatTheNetworkIsDown) {
    Route("/lost", [](const auto&) { return Response{.InjectedFault = DevServer::Fault::Drop}; });
    // No callbacks are given, yet the error is still raised: it does not depend on the caller
    // listening.
    m_http->SendRequest("/lost", HttpMethod::Get, {}, {}, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Await([&] { return !Errors().empty(); }));
    EXPECT_EQ(Errors()[0]->ErrorPriority, ErrorPriority::NetworkDown);
    // Without an answer there is no HTTP status, so -1 is reported.
    EXPECT_EQ(Errors()[0].As<RestErrorInfo>()->RestInfo->Status, -1);
}

TEST_F(HttpRequestServiceTest, RequestsAreGivenUpAfterFiveSecondsOffline) {
    AwaitIdle();
    Engine::Device::Status().SetNetwork({.Wifi = false});
    StepFrames();
    Ref<Engine::HttpRequest> givenUp;
    m_http->SendRequest("/echo/x", HttpMethod::Get, {}, {}, nullptr, nullptr,
                        [&](const auto& request) { givenUp = request; });
    // Steps of 0.1 seconds add up to 4.8, just short of the limit of five; the 0.5 after them
    // makes 5.3 and passes it.
    StepSeconds(4.8, 0.1);
    EXPECT_FALSE(givenUp);
    StepSeconds(0.5, 0.1);
    ASSERT_TRUE(givenUp);
    // Expiring all active requests must leave this one unmarked, which shows that a request given
    // up on is no longer among the active ones.
    GameServerRequestTracker::ExpireAllActiveRequests();
    EXPECT_FALSE(GameServerRequestTracker::IsRequestExpired(givenUp));
}

// Frames count whole milliseconds; once the wait is over, each request that comes later fails on the next frame
// until a report of the permission starts the count again.
TEST_F(HttpRequestServiceTest, AWaitOfMoreThanFiveSecondsOfWholeMillisecondsEndsEveryLaterRequestTooUntilAReport) {
    AwaitIdle();
    Engine::Device::Status().SetNetwork({.Wifi = false});
    StepFrames();
    std::vector<std::string> givenUp;
    const auto send = [&](const char* name) {
        m_http->SendRequest("/echo/x", HttpMethod::Get, {}, {}, nullptr, nullptr,
                            [&givenUp, name](const auto&) { givenUp.push_back(name); });
    };
    send("first");
    StepFrames(295, 0.0169);  // 4.99 seconds, of which 4720 milliseconds count
    // A frame of 16.9 milliseconds counts as 16. These 17 add 272 to the 4720, which makes 4992
    // and is still short, though about 5.27 seconds have really passed.
    StepFrames(17, 0.0169);
    EXPECT_THAT(givenUp, testing::IsEmpty());
    // One more frame brings the count to 5008 and ends the wait.
    StepFrames(1, 0.0169);
    EXPECT_THAT(givenUp, testing::ElementsAre("first"));

    send("second");
    // A frame of no length is enough, because giving up on the first request left the count past
    // the limit.
    StepFrames(1, 0);
    EXPECT_THAT(givenUp, testing::ElementsAre("first", "second"));

    send("third");
    // The report carries false, so it does not let requests go; it sets the count back. After the
    // next frame "third" has waited 16 milliseconds by that count.
    m_network->OnGameServerRequestPermissionsChanged.Raise(false);
    StepFrames(1, 0.0169);
    EXPECT_EQ(givenUp.size(), 2u) << "the report started the count again";

    // A pause lets go of what waits, and tells none of it.
    send("fourth");
    ApplicationManager::Instance()->OnPause.Raise(true);
    // Six seconds would pass the limit, so silence here means that "third" and "fourth" are no
    // longer waiting.
    StepSeconds(6, 0.1);
    EXPECT_EQ(givenUp.size(), 2u);
}

TEST_F(HttpRequestServiceTest, A401ForASessionReplacedDuringAPauseIsIgnored) {
    Answer("/game", 401);
    AwaitIdle();
    Send("/game");
    ApplicationManager::Instance()->OnPause.Raise(true);
    EXPECT_FALSE(m_network->IsGameServerRequestPermitted());
    m_auth->SetCurrentSession(Session("newer"));
    ApplicationManager::Instance()->OnPause.Raise(false);
    AwaitIdle();
    // Nothing is in flight by now, so an empty outcome means that no callback ran, not that one is
    // still to come.
    EXPECT_EQ(m_outcome, "");
    EXPECT_THAT(Errors(), testing::IsEmpty());
}

TEST_F(HttpRequestServiceTest, TheCrashReportHasTheNetworksStateAndItsTrafficOnlyWhenTheConfigurationAsks) {
    AwaitIdle();
    auto& reporter = Engine::Device::CrashReporter();
    reporter.Start();
    TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    TesselUtil::Instance().SetPlayerAge(30);
    // Keys are counted by prefix, so a key added to either group in the report changes the number
    // expected here.
    auto keysStartingWith = [&](std::string_view prefix) {
        return std::ranges::count_if(reporter.Keys().Keys(), [&](const String& key) { return key.StartsWith(prefix); });
    };
    // A whole new configuration takes the place of the current one, so the two timeouts have to be
    // filled in beside the switch under test.
    auto configure = [](bool logTraffic) {
        const auto config = Make<ClientConfigData>();
        config->ViewServiceTimeoutSec = 600;
        config->NetworkAvailabilityTimeoutSec = 15;
        config->FeatureSwitches.Add(BraskClientConfig::FeatureLogNetStats, logTraffic);
        BraskClientConfig::Instance().SetConfigFromServer(config);
    };
    configure(false);
    EXPECT_EQ(keysStartingWith("network_"), 5);
    EXPECT_EQ(keysStartingWith("netstats_"), 0);
    EXPECT_EQ(reporter.Keys().At("network_server_reachable"), "True");

    // The reporter is already running; the switch takes effect without starting it again.
    configure(true);
    EXPECT_EQ(keysStartingWith("netstats_"), 6);
    // Traffic is counted apart for Wi-Fi and mobile data, so the key to read depends on the
    // connection in use.
    EXPECT_NE(reporter.Keys().GetOrDefault(m_network->CurrentNetworkInfo().IsWifi() ? "netstats_wifi_http_down"
                                                                                    : "netstats_mobile_http_down"),
              "0")
        << "the pings so far";

    // The report says when the game last went to the background and came back, by the server's clock.
    ApplicationManager::Instance()->OnPause.Raise(true);
    // Read before any frame is stepped, so that it is the same moment as the one in the report.
    const String paused = TimeUtil::UtcTimeString();
    EXPECT_EQ(reporter.Keys().GetOrDefault("last_time_paused"), paused);
    EXPECT_FALSE(reporter.Keys().Contains("last_time_unpaused"));
    // Moves the clock, so that the two times differ and the check for the return cannot pass on
    // the time of the pause.
    StepSeconds(5, 1);
    ApplicationManager::Instance()->OnPause.Raise(false);
    EXPECT_NE(TimeUtil::UtcTimeString(), paused);
    EXPECT_EQ(reporter.Keys().GetOrDefault("last_time_unpaused"), TimeUtil::UtcTimeString());
    // Coming back must not overwrite the time of the pause.
    EXPECT_EQ(reporter.Keys().GetOrDefault("last_time_paused"), paused);
}

TEST_F(HttpRequestServiceTest, TheHeartbeatLosesAndFindsTheServer) {
    AwaitIdle();
    m_network->LoggedInStatusChanged(true);
    EXPECT_TRUE(m_network->IsWebsocketConnectionPermitted());
    m_server.Stop();
    // Thirty seconds make the next ping due. It finds no server, and the permissions for requests
    // and for the websocket both go.
    StepFrames(1, 30);
    ASSERT_TRUE(Await([&] { return !m_network->IsGameServerRequestPermitted(); }));
    EXPECT_FALSE(m_network->IsWebsocketConnectionPermitted());
    EXPECT_EQ(m_network->CurrentNetworkInfo().NetworkConnectionError(), NetworkInfo::ServerUnreachableErrorStr);

    m_server.Start();
    // While the server is lost the pings come 2 seconds apart, so this short step is enough to
    // send one.
    StepFrames(1, 2);
    EXPECT_TRUE(Await([&] { return m_network->IsWebsocketConnectionPermitted(); }));
}

TEST_F(HttpRequestServiceTest, APingAnsweredLateShowsASlowServerNotOneThatCannotBeReached) {
    AwaitIdle();
    // Shared with the server's thread, which may still be answering a ping as the test ends.
    const auto answer = std::make_shared<std::atomic<bool>>(false);
    // The handler holds the answer back until the flag is set, or for at most 2000 sleeps of 10
    // milliseconds, about 20 seconds.
    Route("/ping/sessionV2", [answer](const auto&) {
        // Real time bounds the wait, so that a failing test still ends.
        for (int i = 0; i < 2000 && !*answer; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Response::Json(
            fmt::format(R"({{"Available": true, "ServerUTCTime": {}}})", Clock::UtcNow().ToUnixMilliseconds()));
    });
    StepFrames(1, 30);
    // The first step sends a ping that hangs. The second makes the next one due while that ping is
    // unanswered, and this is what counts as a failure.
    StepFrames(1, 30);
    ASSERT_TRUE(Await([&] { return !m_network->IsGameServerRequestPermitted(); }));
    EXPECT_EQ(m_network->CurrentNetworkInfo().NetworkConnectionError(), NetworkInfo::ServerSlowErrorStr);

    *answer = true;
    EXPECT_TRUE(Await([&] { return m_network->IsGameServerRequestPermitted(); }));
}

TEST_F(HttpRequestServiceTest, APingThatTheHttpClientGivesUpOnWaitingShowsASlowServerToo) {
    AwaitIdle();
    // At 300 milliseconds the client itself ends the stalled ping, so a single step of 30 seconds
    // is enough here; no second ping has to fall due.
    Engine::HttpSettings::Instance().RequestTimeout = TimeSpan::FromMilliseconds(300);
    Route("/ping/sessionV2", [](const auto&) { return Response{.InjectedFault = DevServer::Fault::Stall}; });
    StepFrames(1, 30);
    ASSERT_TRUE(Await([&] { return !m_network->IsGameServerRequestPermitted(); }));
    EXPECT_EQ(m_network->CurrentNetworkInfo().NetworkConnectionError(), NetworkInfo::ServerSlowErrorStr);
}

// A ping still unanswered when the next is due is counted as failed then, and only then: its request, which the HTTP
// client gives up on later, tells nothing more, while the ping after it is still the heartbeat's own.
TEST_F(HttpRequestServiceTest, AnUnansweredPingFailsOnceThoughItsRequestEndsLater) {
    AwaitIdle();
    const auto heartbeat = Make<NetworkHeartbeat>(*m_services);
    int answers = 0;
    int failures = 0;
    heartbeat->OnSuccess += [&] { ++answers; };
    heartbeat->OnFailure += [&](const auto&) { ++failures; };
    heartbeat->Start();
    ASSERT_TRUE(Await([&] { return answers == 1; }));

    // This limit runs in real time, of which the two steps of 30 game seconds use very little.
    // Both pings are therefore out before the client gives up on either.
    Engine::HttpSettings::Instance().RequestTimeout = TimeSpan::FromSeconds(3);
    Route("/ping/sessionV2", [](const auto&) { return Response{.InjectedFault = DevServer::Fault::Stall}; });
    StepFrames(1, 30);
    StepFrames(1, 30);
    EXPECT_EQ(failures, 1) << "the first, counted as failed when the second was due";
    ASSERT_TRUE(Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
    // Both requests have ended by now. If the end of the first were told as well, the count would
    // be 3.
    EXPECT_EQ(failures, 2) << "the second, which the HTTP client gave up on";
    EXPECT_EQ(answers, 1);
    // Stops the heartbeat while the local counters that its handlers refer to still exist.
    heartbeat->Dispose();
}

TEST_F(HttpRequestServiceTest, TheHeartbeatTakesANewLongestGapEvenWhenNothingElseChanged) {
    AwaitIdle();
    const auto heartbeat = Make<NetworkHeartbeat>(*m_services);
    int answers = 0;
    heartbeat->OnSuccess += [&] { ++answers; };
    heartbeat->Start();
    ASSERT_TRUE(Await([&] { return answers == 1; }));

    BraskClientConfig::Instance().GetConfigData()->FeatureConfigInt.Set(BraskClientConfig::FeatureHeartbeatMaxInterval,
                                                                        5);
    // The heartbeat is told to read its settings again. The regular interval is the same as
    // before, so a comparison of that value alone would miss the change.
    heartbeat->UpdateTimeout();
    // Six seconds pass the new longest gap of 5 but fall far short of the regular 30, so the
    // second answer can be due to the longest gap alone.
    StepSeconds(6, 1);
    EXPECT_TRUE(Await([&] { return answers == 2; }));
    heartbeat->Dispose();
}

TEST_F(HttpRequestServiceTest, PingsAreThirtySecondsApartWhileAnsweredAndTwoWhileNot) {
    const auto heartbeat = StartCountedHeartbeat();
    ASSERT_TRUE(Await([&] { return m_answers == 1; }));
    // 29 seconds bring nothing and one more brings the ping, which pins the interval to 30.
    EXPECT_EQ(After(29), std::pair(1, 0));
    EXPECT_EQ(After(1), std::pair(2, 0));

    // Shared with the route, which the server may still use when this test's locals are gone.
    const auto refuse = std::make_shared<std::atomic<bool>>(true);
    const auto original = [](const auto&) {
        return Response::Json(
            fmt::format(R"({{"Available": true, "ServerUTCTime": {}}})", Clock::UtcNow().ToUnixMilliseconds()));
    };
    Route("/ping/sessionV2",
          [refuse, original](const auto& request) { return *refuse ? Response::Text("", 500) : original(request); });
    EXPECT_EQ(After(30), std::pair(2, 1)) << "told at once";
    EXPECT_EQ(After(2), std::pair(2, 2));
    *refuse = false;
    EXPECT_EQ(After(2), std::pair(3, 2));
    // The wait for the next ping is settled when a ping is sent, not when it is answered. The ping
    // that succeeded just above went out while the server was lost, so its successor still follows
    // after 2 seconds.
    EXPECT_EQ(After(2), std::pair(4, 2)) << "it was sent while the server was lost";
    EXPECT_EQ(After(29), std::pair(4, 2)) << "the ping sent after a success";
    EXPECT_EQ(After(1), std::pair(5, 2));

    // With no regular interval only the longest gap sends a ping.
    BraskClientConfig::Instance().GetConfigData()->FeatureConfigInt.Set(BraskClientConfig::FeatureHeartbeatInterval, 0);
    heartbeat->UpdateTimeout();
    // The longest gap is 300 seconds here: 299 pass without a ping and the next second brings it.
    EXPECT_EQ(After(299), std::pair(5, 2));
    EXPECT_EQ(After(1), std::pair(6, 2));
    heartbeat->Dispose();
}

// However a ping fails, the heartbeat tells of one failure and no answer at once, and requests to the game server are
// held until a ping finds the server available again, 2 s later. An answer that the server is not available still sets
// the server's clock.
TEST_F(HttpRequestServiceTest, APingThatFailsInAnyWayHoldsRequestsUntilOneFindsTheServerAgain) {
    const auto heartbeat = StartCountedHeartbeat();
    ASSERT_TRUE(Await([&] { return m_answers == 1; }));

    // Far enough ahead that the check of the server's clock below cannot pass unless the time in
    // the answer was taken. The cast keeps the product in 64 bits.
    const int64_t anHourAhead = Clock::UtcNow().ToUnixMilliseconds() + int64_t{3600} * 1000;
    struct FailedPing {
        const char* Kind;
        int Status;
        std::string Body;
        bool SetsTheClock;
    };
    for (const auto& [kind, status, body, setsTheClock] : std::vector<FailedPing>{
             {"not available", 200, fmt::format(R"({{"Available": false, "ServerUTCTime": {}}})", anHourAhead), true},
             {"an error status", 500, "", false},
             {"an answer that cannot be read", 200, "not json", false},
         }) {
        SCOPED_TRACE(kind);
        // The counts run on from one kind of failure to the next, so each turn compares with the
        // totals at its start.
        const auto [answered, failed] = std::pair(m_answers, m_failures);
        Route("/ping/sessionV2", [status, body](const auto&) { return Response::Text(body, status); });
        // One frame of 30 seconds sends one ping. That holds in the later turns too, where the
        // ping is due after 2 seconds already, so the count rises by exactly one.
        EXPECT_EQ(After(30), std::pair(answered, failed + 1));
        EXPECT_TRUE(Await([&] { return !m_network->IsGameServerRequestPermitted(); })) << "requests are held";
        if (setsTheClock) EXPECT_GE(ServerTimeUtil::Instance().ServerTimeMillis(), anHourAhead);

        // A good answer is put back so that the next kind of failure again starts from a server
        // that is found.
        Route("/ping/sessionV2", [](const auto&) {
            return Response::Json(
                fmt::format(R"({{"Available": true, "ServerUTCTime": {}}})", Clock::UtcNow().ToUnixMilliseconds()));
        });
        EXPECT_EQ(After(2), std::pair(answered + 1, failed + 1)) << "found again";
        EXPECT_TRUE(Await([&] { return m_network->IsGameServerRequestPermitted(); }));
    }
    heartbeat->Dispose();
}

TEST_F(HttpRequestServiceTest, MobileDataCarriesDownloadsOnlyOnceApproved) {
    Engine::Device::Status().SetNetwork({.Mobile = true, .Wifi = false});
    AwaitIdle();
    // AwaitIdle has just seen requests permitted on mobile data, so the approval governs downloads
    // and not requests to the game server.
    EXPECT_FALSE(m_network->DownloadsAllowed());
    m_network->RequestMobileDownloadPermission(nullptr);
    EXPECT_FALSE(m_network->IsAskingForMobilePermission()) << "there is no UI to ask with";
    m_network->ApproveMobileData();
    EXPECT_TRUE(m_network->DownloadsAllowed());
    m_network->ResetMobileDataPermissions();
    EXPECT_FALSE(m_network->DownloadsAllowed()) << "the approval is forgotten";
    m_network->ApproveMobileData();

    // Mobile data is still reported as on and is approved, yet airplane mode overrules both.
    Engine::Device::Status().SetNetwork({.Mobile = true, .Wifi = false, .AirplaneMode = true});
    StepFrames();
    EXPECT_FALSE(m_network->IsGameServerRequestPermitted());
}

/// Counts the cancellations of everything it holds.
class CancelledDownloads final : public IDownloader {
public:
    // Null here and false below mean that it takes no downloads; the test needs nothing but the
    // count of cancellations.
    Ref<IDownloadRequest> CreateRequest(String, Path, DownloadPriority) override { return nullptr; }
    bool QueueDownload(const Ref<IDownloadRequest>&) override { return false; }
    void UpdatePriority(const Ref<IDownloadRequest>&) override {}
    void Cancel(const Ref<IDownloadRequest>&) override {}
    void CancelAllDownloads(bool) override { ++Cancellations; }
    DownloaderStatus GetCurrentStatus() const override { return {}; }

    int Cancellations = 0;
};

// Declined in the game, mobile data ends the downloads and the game, out from under any loading screen.
TEST_F(HttpRequestServiceTest, MobileDataDeclinedInTheGameCancelsTheDownloadsAndQuits) {
    Engine::Device::Status().SetNetwork({.Mobile = true, .Wifi = false});
    AwaitIdle();
    // Registered by the test so that the request to quit can be read back from its list.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    const auto downloads = Make<CancelledDownloads>();
    // The downloader handed over with the question is the one whose downloads are cancelled when
    // the answer is no.
    m_network->RequestMobileDownloadPermission(downloads);
    // Leaves a loading screen open on purpose, so that declining has one to close.
    m_transitions->RegisterLoadingScreenRequest(TransitionId::GAME_STATE_LOADING, nullptr);
    m_network->DeclineMobileData();
    EXPECT_EQ(downloads->Cancellations, 1);
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    EXPECT_EQ(m_transitions->Resets, std::vector<bool>{true}) << "at once, before the game quits";
    EXPECT_EQ(navigation->Requests, std::vector<String>{"quit_game"});
    EXPECT_FALSE(m_network->DownloadsAllowed());
}

// A request's address is read as a path: "." and ".." steps and doubled slashes are taken out, and a ".." above the
// root stays at the root, so that no address climbs out of the server's path.
TEST(HttpRequestUtils, NormalizesThePathOfAnAddressAndKeepsItsQuery) {
    // The query is not treated as a path: "b/.." disappears while "x=../y" keeps its dots. A
    // backslash counts as a slash, and a slash at the end stays.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h:1/a/./b/../c?x=../y", "http://h:1/a/c?x=../y"},
        {"http://h/../../a", "http://h/a"},
        {"http://h/a//b/", "http://h/a/b/"},
        {"http://h/a\\b", "http://h/a/b"},
    };
    for (const auto& [url, normal] : cases) EXPECT_EQ(HTTPRequestUtils::NormalizeUrl(url), normal) << url;
}

}  // namespace

}  // namespace Brask
