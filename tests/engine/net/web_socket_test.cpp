/*
 * Runs WebSocket clients against a live server in the same process, over plain, proxied and TLS
 * connections. EchoServer answers messages and logs what reached it, while the fixture turns each
 * client event into a short string in m_events. TakeEvents pumps until enough events have come and
 * then empties the list, so each expectation sees only what happened since the last one. Server
 * state is read and its routes are changed through Invoke once the server is running.
 */
#include "engine/net/web_socket.h"

#include <gmock/gmock.h>

#include "support/pump.h"
#include "test_identity.h"

namespace Brask::Engine {
namespace {

using DevServer::Request;
using DevServer::Response;
using Session = DevServer::SocketHandlers::Session;
using testing::ElementsAre;
using namespace std::chrono_literals;

/// Echoes messages on "/echo", and keeps a record of what it saw.
class EchoServer {
public:
    explicit EchoServer(const std::optional<DevServer::TlsIdentity>& identity = {}) : Http(identity) {
        // The route is added before Start, so even the first client finds it.
        Http.Routes().AddSocket(
            "/echo",
            {.OnOpen = [this](const Session& session) { m_session = session; },
             .OnMessage =
                 [this](const Session& session, const std::string& data, bool isText) {
                     m_log.push_back(data);
                     // Answers in the kind the message came in, so a client that mixes up text and
                     // binary gets the wrong event back.
                     isText ? session->SendText(data) : session->SendBinary(data);
                 },
             .OnClosed = [this](const Session&, uint16_t code) { m_log.push_back(fmt::format("closed {}", code)); }});
        Http.Start();
    }
    // Runs before the members are destroyed, so the handlers that write m_session and m_log are
    // stopped while both still exist.
    ~EchoServer() { Http.Stop(); }

    Session LastSession() { return Read(m_session); }
    std::vector<std::string> Log() { return Read(m_log); }

    DevServer::HttpServer Http;

private:
    // Copies a member inside Invoke, because the handlers write it while the server runs. Invoke
    // has to finish the call before it returns, since `copy` is a local captured by reference.
    template <class T>
    T Read(const T& member) {
        T copy;
        Http.Invoke([&] { copy = member; });
        return copy;
    }

    // Null until the first socket opens. It is replaced by each later one and kept after a close,
    // as OnClosed leaves it alone.
    Session m_session;
    std::vector<std::string> m_log;
};

class WebSocketTest : public testing::Test {
protected:
    Ref<WebSocket> NewSocket(std::string_view path = "/echo") {
        return Watch(fmt::format("ws://{}{}", m_server.Http.Address(), path));
    }

    /// A socket whose events are written to `m_events`.
    Ref<WebSocket> Watch(String url) {
        auto socket = Make<WebSocket>(std::move(url));
        // The handlers capture the fixture and not the socket, so they do not keep the socket
        // alive.
        socket->OnOpen += [this] { m_events.push_back("open"); };
        socket->OnText += [this](const String& text) { m_events.push_back("text " + text.Str()); };
        socket->OnBinary += [this](const Bytes& data) { m_events.push_back(fmt::format("{} bytes", data.size())); };
        socket->OnClosed += [this](uint16_t code, const String& reason) {
            m_events.push_back(fmt::format("closed {} {}", code, reason));
        };
        socket->OnError += [this](const String&) { m_events.push_back("error"); };
        return socket;
    }

    Ref<WebSocket> OpenSocket() {
        auto socket = NewSocket();
        socket->Open();
        EXPECT_THAT(TakeEvents(1), ElementsAre("open"));
        // The client may hear of the opening before the server's OnOpen has run. Without this
        // wait, a test's first call to LastSession could still give null.
        EXPECT_TRUE(PumpUntil([&] { return m_server.LastSession() != nullptr; }));
        return socket;
    }

    // Returns everything gathered so far, which may be more than `count`, so an unexpected extra
    // event fails the caller's match. When the wait gives up, the test is marked as failed but
    // goes on with the events there are.
    std::vector<std::string> TakeEvents(size_t count) {
        EXPECT_TRUE(PumpUntil([&] { return m_events.size() >= count; }));
        return std::exchange(m_events, {});
    }

    EchoServer m_server;
    std::vector<std::string> m_events;
};

TEST_F(WebSocketTest, ExchangesMessagesInOrderWithAndWithoutCompression) {
    for (const bool compresses : {false, true}) {
        const auto socket = NewSocket();
        if (compresses) socket->Compression.emplace();
        socket->UpgradeHeaders.AddHeader("Authorization", "session");
        socket->UpgradeHeaders.AddHeader("data-version", "");
        // A strong reference held by the socket's own event would form a cycle and keep the socket
        // alive for good.
        socket->OnOpen += [weak = WeakRef(socket)] {
            weak->SendText("hi");
            // 300,000 bytes are more than the 65,535 that a frame's 16-bit length can state, and
            // the empty message after it is the other extreme.
            weak->Send(Bytes(300'000, 7));
            weak->Send({});
        };
        socket->Open();
        EXPECT_THAT(TakeEvents(4), ElementsAre("open", "text hi", "300000 bytes", "0 bytes"));

        EXPECT_EQ(socket->UpgradeResponse()->StatusCode, 101);
        EXPECT_EQ(socket->UpgradeResponse()->HasHeader("Sec-WebSocket-Extensions"), compresses);
        const Request upgrade = m_server.LastSession()->UpgradeRequest();
        EXPECT_EQ(upgrade.Header("Authorization"), "session");
        // Asks for the header's presence, since its value is empty.
        EXPECT_TRUE(upgrade.HasHeader("data-version"));
        EXPECT_FALSE(upgrade.HasHeader("Origin"));
        // 4000 lies in the range left to applications, and the client gets its own code and reason
        // back in the closed event.
        socket->Close(4000, "done");
        EXPECT_THAT(TakeEvents(1), ElementsAre("closed 4000 done"));
    }
}

TEST_F(WebSocketTest, ASocketThatIsLetGoStillDeliversWhatWasSentAndRaisesNothing) {
    auto socket = OpenSocket();
    socket->SendText("one");
    socket->SendText("two");
    // Lets go without pumping in between, so the messages may still be waiting to be sent. The
    // server must log both and then an orderly close with 1000, while the echoes find nobody to
    // tell.
    socket = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return m_server.Log().size() == 3; }));
    EXPECT_THAT(m_server.Log(), ElementsAre("one", "two", "closed 1000"));
    EXPECT_THAT(m_events, ElementsAre());
}

// A close from the server is reported with its code and reason, and a close frame without a code as "no status".
TEST_F(WebSocketTest, AServersCloseIsReportedWithItsCodeOrAsNoStatus) {
    // 1005 is the reserved code for "no status received" and is not sent in a frame. An empty
    // reason leaves the trailing space in "closed 1005 ".
    for (const auto& [code, reason, reported] :
         {std::tuple{1001, "restart", "closed 1001 restart"}, std::tuple{0, "", "closed 1005 "}}) {
        const auto socket = OpenSocket();
        m_server.LastSession()->Close(static_cast<uint16_t>(code), reason);
        EXPECT_THAT(TakeEvents(1), ElementsAre(reported)) << code;
        EXPECT_FALSE(socket->IsOpen());
    }
}

TEST_F(WebSocketTest, MayConnectAgainFromInsideTheClosedEvent) {
    auto socket = OpenSocket();
    // The assignment drops the test's reference to the old socket while that socket is still
    // raising its event. The new socket does not get this handler, so its own close starts no
    // further connection.
    socket->OnClosed += [&](uint16_t, const String&) {
        socket = NewSocket();
        socket->Open();
    };
    m_server.LastSession()->SendText("bye");
    m_server.LastSession()->Close(1001, "restart");
    // The fixture's handler was added first, so "closed" is recorded before the new socket can
    // open.
    EXPECT_THAT(TakeEvents(3), ElementsAre("text bye", "closed 1001 restart", "open"));
}

TEST_F(WebSocketTest, ReportsACutConnectionABadAddressAndARefusal) {
    const auto cut = OpenSocket();
    // Drop ends the connection without a close frame, so the client reports an error and not a
    // close.
    m_server.LastSession()->Drop();
    EXPECT_THAT(TakeEvents(1), ElementsAre("error"));
    EXPECT_FALSE(cut->IsOpen());

    // The scheme is not a WebSocket one. Open reports that through the error event, like a failed
    // connection.
    const auto malformed = Watch("http://127.0.0.1/");
    malformed->Open();
    EXPECT_THAT(TakeEvents(1), ElementsAre("error"));

    m_server.Http.Invoke([&] {
        // Adding "/echo" again takes the place of the echoing route for later upgrades.
        m_server.Http.Routes().AddSocket("/echo", {.Refuse = [](const Request&) { return Response::Text("no", 401); }});
    });
    const auto refused = NewSocket();
    refused->Open();
    EXPECT_THAT(TakeEvents(1), ElementsAre("error"));
    EXPECT_EQ(refused->UpgradeResponse()->StatusCode, 401);
    // Message is the status line's phrase for 401, not the body "no".
    EXPECT_EQ(refused->UpgradeResponse()->Message, "Unauthorized");
}

TEST_F(WebSocketTest, AnUpgradeThatStallsTimesOutOrCanBeGivenUp) {
    m_server.Http.Invoke([&] {
        m_server.Http.Routes().Add("GET", "/stall",
                                   [](const Request&) { return Response{.InjectedFault = DevServer::Fault::Stall}; });
    });
    const auto givenUp = NewSocket("/stall");
    givenUp->Open();
    // Closing before the upgrade is answered counts as an ordinary close, with 1000 and an empty
    // reason by default.
    givenUp->Close();
    EXPECT_THAT(TakeEvents(1), ElementsAre("closed 1000 "));

    // Shortened only now, so the first half runs with the timeout as it stood.
    HttpSettings::Instance().RequestTimeout = TimeSpan::FromMilliseconds(100);
    const auto stalled = NewSocket("/stall");
    stalled->Open();
    EXPECT_THAT(TakeEvents(1), ElementsAre("error"));
}

TEST_F(WebSocketTest, PingsMeasureLatencyAndNoticeASilentServer) {
    const auto socket = OpenSocket();
    socket->StartPinging(TimeSpan::FromMilliseconds(10), TimeSpan::FromMilliseconds(600));
    // A latency above zero shows that a ping was answered before the server falls silent.
    ASSERT_TRUE(PumpUntil([&] { return socket->Latency() > 0; }));
    // Sleeping in a server callback holds up its replies for 1200 ms, twice the 600 ms the client
    // is told to wait.
    m_server.Http.After(0ms, [] { std::this_thread::sleep_for(1200ms); });
    EXPECT_THAT(TakeEvents(1), ElementsAre("error"));
}

TEST_F(WebSocketTest, TunnelsThroughTheProxy) {
    // The server plays the proxy too: after its 200, the upgrade arrives on the same connection.
    m_server.Http.Invoke(
        [&] { m_server.Http.Routes().Add("CONNECT", "game.invalid:80", [](const Request&) { return Response(); }); });
    HttpSettings::Instance().Proxy = HttpProxy{"127.0.0.1", m_server.Http.Port()};
    // Names under .invalid do not resolve, so "open" can only come through the proxy. The CONNECT
    // route exists for game.invalid at port 80, the default for ws, and the other host is turned
    // down.
    for (const auto& [host, outcome] : {std::pair("game.invalid", "open"), std::pair("other.invalid", "error")}) {
        const auto socket = Watch(fmt::format("ws://{}/echo", host));
        socket->Open();
        EXPECT_THAT(TakeEvents(1), ElementsAre(outcome));
    }
}

TEST_F(WebSocketTest, VerifiesTheCertificateAndTheHostName) {
    for (const TrustCase& trust : TrustCases) {
        SCOPED_TRACE(fmt::format("{} at {}", trust.CertificateFor, trust.Host));
        const auto identity = MakeTestIdentity(trust.CertificateFor);
        // Each row needs its own server, because the identity is handed over at construction.
        EchoServer server(identity);
        // A self-signed certificate is its own issuer, so trusting it means listing the
        // certificate itself.
        HttpSettings::Instance().TrustedCertificates = trust.IsTrusted ? identity.Certificate : "";
        const auto socket = Watch(fmt::format("wss://{}:{}/echo", trust.Host, server.Http.Port()));
        socket->Open();
        EXPECT_THAT(TakeEvents(1), ElementsAre(trust.Connects ? "open" : "error"));
        if (!trust.Connects) continue;
        socket->SendText("secret");
        EXPECT_THAT(TakeEvents(1), ElementsAre("text secret"));
        socket->Close();
        EXPECT_THAT(TakeEvents(1), ElementsAre("closed 1000 "));
    }
}

}  // namespace
}  // namespace Brask::Engine
