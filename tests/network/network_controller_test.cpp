/*
 * Checks which traffic a network state allows, how permission changes are announced, and how bytes
 * are counted. The first test feeds plain states to NetworkInfo. The others drive a controller
 * from a fixture: one records its permission events in m_told and compares them step by step, the
 * other sends requests to routes of a development server and watches the counters. Those counters
 * are shared beyond a single test, so traffic is measured as a difference from a reading taken
 * just before.
 */
#include "network/http/net_stats.h"
#include "network_fixture.h"

namespace Brask {

namespace {

using DevServer::Response;
using Engine::NetworkReachability;

TEST(NetworkInfoTest, DataNeedsTheServerAndAWayThereAndDownloadsOverMobileDataNeedTheirApproval) {
    using enum NetworkReachability;
    // Airplane mode blocks only the carrier connection, as the local network can work beside it.
    // Where there is no connection at all, that error wins over the unreachable server, as the
    // last row shows. Downloads need data to be allowed and, on a carrier connection, the approval
    // as well.
    const struct {
        NetworkReachability Reachability;
        bool AirplaneMode;
        bool ServerReachable;
        bool MobileAuthorised;
        bool DataAllowed;
        bool DownloadsAllowed;
        const char* Error;
    } cases[] = {
        {ReachableViaLocalAreaNetwork, false, true, false, true, true, ""},
        {ReachableViaCarrierDataNetwork, false, true, false, true, false, ""},
        {ReachableViaCarrierDataNetwork, false, true, true, true, true, ""},
        {ReachableViaCarrierDataNetwork, true, true, true, false, false, NetworkInfo::NetworkErrorStr},
        {ReachableViaLocalAreaNetwork, true, true, false, true, true, ""},
        {ReachableViaLocalAreaNetwork, false, false, false, false, false, NetworkInfo::ServerUnreachableErrorStr},
        {ReachableViaCarrierDataNetwork, false, false, true, false, false, NetworkInfo::ServerUnreachableErrorStr},
        {NotReachable, false, true, true, false, false, NetworkInfo::NetworkErrorStr},
        {NotReachable, false, false, true, false, false, NetworkInfo::NetworkErrorStr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("{} airplane {} server {} approved {}", EnumName(each.Reachability), each.AirplaneMode,
                                 each.ServerReachable, each.MobileAuthorised));
        const NetworkInfo info{.Reachability = each.Reachability,
                               .MobileAuthorised = each.MobileAuthorised,
                               .AirplaneMode = each.AirplaneMode,
                               .ServerReachable = each.ServerReachable};
        EXPECT_EQ(info.DataAllowed(), each.DataAllowed);
        EXPECT_EQ(info.DownloadsAllowed(), each.DownloadsAllowed);
        EXPECT_EQ(info.NetworkConnectionError(), each.Error);
    }
}

class NetworkControllerTest : public NetworkFixture {
protected:
    // Both handlers write to the same list, so the order between the two kinds of event can be
    // checked too.
    NetworkControllerTest() {
        m_network->OnWebsocketPermissionsChanged += [this](bool allowed) { m_told.push_back(Told("socket", allowed)); };
        m_network->OnGameServerRequestPermissionsChanged +=
            [this](bool allowed) { m_told.push_back(Told("requests", allowed)); };
    }
    static std::string Told(const char* what, bool allowed) { return fmt::format("{} {}", what, allowed); }
    // Empties the list as it returns it, so each check sees only the events since the one before.
    std::vector<std::string> TakeTold() { return std::exchange(m_told, {}); }
    // Waits until requests are permitted and none is pending, so that start-up traffic can't mix
    // with what a test measures. The assertion leaves only this function: if the wait fails, the
    // test is marked as failed but its body goes on.
    void AwaitIdle() {
        ASSERT_TRUE(Await([&] {
            return m_network->IsGameServerRequestPermitted() && Engine::HttpClient::Instance().PendingCount() == 0;
        }));
    }

    std::vector<std::string> m_told;
};

TEST_F(NetworkControllerTest, APauseWithdrawsBothPermissionsAndSigningOutOnlyThatOfTheSocket) {
    using testing::ElementsAre;
    AwaitIdle();
    m_network->LoggedInStatusChanged(true);
    // The first event comes from the wait above, the second from signing in, as the socket needs
    // both the connection and a signed-in user.
    EXPECT_THAT(TakeTold(), ElementsAre("requests true", "socket true"));

    ApplicationManager::Instance()->OnPause.Raise(true);
    EXPECT_THAT(TakeTold(), ElementsAre("socket false", "requests false"));
    // The same state raised again must stay silent, even after further frames.
    ApplicationManager::Instance()->OnPause.Raise(true);
    StepFrames();
    EXPECT_THAT(TakeTold(), testing::IsEmpty()) << "nothing changed";
    ApplicationManager::Instance()->OnPause.Raise(false);
    EXPECT_THAT(TakeTold(), ElementsAre("socket true", "requests true"));

    m_network->LoggedInStatusChanged(false);
    EXPECT_THAT(TakeTold(), ElementsAre("socket false"));
    EXPECT_TRUE(m_network->IsGameServerRequestPermitted());
}

// A request without an answer has no bytes to count; one answered with an error has, and they are booked under the
// kind of connection of the moment the answer came.
TEST_F(NetworkControllerTest, TrafficIsCountedOnceAnsweredUnderTheConnectionOfThatMoment) {
    Route("/missing", [](const auto&) { return Response::Text("not here", 404); });
    Route("/lost", [](const auto&) { return Response{.InjectedFault = DevServer::Fault::Drop}; });
    AwaitIdle();
    const auto http = [](const NetStats::Counters& counters) { return counters[NetStats::Http]; };
    const auto send = [&](const char* path) {
        bool ended = false;
        // Serves as all three callbacks, so the wait ends whichever way the request ends.
        const auto end = [&](const auto&...) { ended = true; };
        m_http->SendRequestWithRawBody(path, Engine::HttpMethod::Post, {}, {}, end, end, end, "{\"a\":1}");
        ASSERT_TRUE(Await([&] { return ended; }));
    };

    const NetStats::Item wifiBefore = http(NetStats::GetWifiStats());
    send("/lost");
    EXPECT_EQ(http(NetStats::GetWifiStats()).Downloaded, wifiBefore.Downloaded);
    EXPECT_EQ(http(NetStats::GetWifiStats()).Uploaded, wifiBefore.Uploaded);
    send("/missing");
    // "not here" is 8 bytes long and the body {"a":1} is 7. The 404 counts like any other answer.
    EXPECT_EQ(http(NetStats::GetWifiStats()).Downloaded, wifiBefore.Downloaded + 8);
    EXPECT_EQ(http(NetStats::GetWifiStats()).Uploaded, wifiBefore.Uploaded + 7);

    Engine::Device::Status().SetNetwork({.Mobile = true, .Wifi = false});
    // The controller gets frames to notice the new connection and settle. Both baselines are read
    // only afterwards, so that traffic of the switch itself stays out of them.
    StepFrames();
    AwaitIdle();
    const NetStats::Item wifiThen = http(NetStats::GetWifiStats());
    const NetStats::Item mobileBefore = http(NetStats::GetMobileStats());
    send("/missing");
    EXPECT_EQ(http(NetStats::GetMobileStats()).Downloaded, mobileBefore.Downloaded + 8);
    EXPECT_EQ(http(NetStats::GetWifiStats()).Downloaded, wifiThen.Downloaded);

    // Items gives the counters of the present connection, which is mobile since the switch above.
    // The counter has 32 bits: 4294967293 plus 5 passes the maximum of 4294967295 and comes out as
    // 2.
    NetStats::Items()[NetStats::Dlc].Downloaded = std::numeric_limits<uint32_t>::max() - 2;
    NetStats::AddDownloaded(5, NetStats::Dlc);
    EXPECT_EQ(NetStats::GetMobileStats()[NetStats::Dlc].Downloaded, 2u) << "the counters wrap round";
}

}  // namespace

}  // namespace Brask
