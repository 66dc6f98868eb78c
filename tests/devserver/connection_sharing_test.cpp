// How the server shares its memory and its places among connections, so that no one local process can take them all:
// bodies and messages against one budget, sockets against a share of the places and a cap per player, and peers that
// answer no ping cut after the heartbeat.

#include <gtest/gtest.h>
#include <atomic>

#include "devserver/http_server.h"
#include "engine/net/web_socket.h"
#include "player_fixture.h"
#include "push_client.h"
#include "raw_connection.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

using namespace std::chrono_literals;

constexpr size_t MiB = 1 << 20;

std::string Post(size_t length, std::string_view body = {}) {
    return fmt::format("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n{}", length, body);
}

/// The upgrade of a raw peer that then reads nothing and answers no ping.
std::string Upgrade(const std::string& session, std::string_view path = "/socket") {
    return fmt::format(
        "GET {} HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        "Authorization: {}\r\n\r\n",
        path, session);
}

/// A text frame from a client, masked as a client's must be.
std::string MaskedText(std::string_view text) {
    std::string frame{'\x81', static_cast<char>(0x80 | text.size())};
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(mask, 4);
    for (size_t i = 0; i < text.size(); ++i) frame += static_cast<char>(text[i] ^ mask[i % 4]);
    return frame;
}

/// Whether the server closed the raw socket within `wait`, with a closing frame or by cutting it.
bool IsClosed(RawConnection& connection, std::chrono::milliseconds wait) {
    bool cut = false;
    const std::string received = connection.Receive(wait, &cut, "\x88");
    return cut || received.find('\x88') != std::string::npos;
}

/// Waits, within a bound that only a fault reaches, until the server's count says so.
bool Reaches(const std::function<bool()>& condition) {
    for (const auto until = std::chrono::steady_clock::now() + 10s; !condition();) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class ConnectionBudgetTest : public testing::Test {
protected:
    ConnectionBudgetTest() : m_server(std::nullopt, {.MaxHeldBytes = 8 * MiB}) {
        m_server.Routes().Add("*", "/echo", [](const Request& request) { return Response::Text(request.Body); });
        m_server.Routes().AddSocket("/socket", {.OnMessage = [this](const auto&, const std::string& data, bool) {
                                        m_received += data.size();
                                    }});
        m_server.Start();
    }

    HttpServer m_server;
    std::atomic<size_t> m_received = 0;
};

// Bodies count as they arrive, whatever length they announce: peers that announce more than the whole budget and send
// nothing hold only their buffers. When the budget is full, the connection that holds most and has moved least is cut,
// so that a request that needs little still gets in; a body that cannot fit even then is refused as busy.
TEST_F(ConnectionBudgetTest, BodiesCountAsTheyArriveAndAFullBudgetCutsWhoHoldsMostAndMovesLeast) {
    std::vector<std::unique_ptr<RawConnection>> announcing;
    for (int i = 0; i < 20; ++i) {
        announcing.push_back(std::make_unique<RawConnection>(m_server.Port()));
        announcing.back()->Send(Post(16 * MiB - 1));
    }
    EXPECT_EQ(RawConnection(m_server.Port()).StatusOf(Post(2, "ok")), 200);
    EXPECT_LT(m_server.HeldBytes(), 4 * MiB) << "nothing of the announced bodies has come";

    auto holding = std::make_unique<RawConnection>(m_server.Port());
    holding->Send(Post(7 * MiB, std::string(6 * MiB, 'a')));
    ASSERT_TRUE(Reaches([&] { return m_server.HeldBytes() >= 6 * MiB; })) << "what arrived is counted";
    EXPECT_EQ(RawConnection(m_server.Port()).StatusOf(Post(4 * MiB, std::string(4 * MiB, 'b'))), 200);
    EXPECT_TRUE(IsClosed(*holding, 5s)) << "the one that held most and stopped was cut";
    EXPECT_EQ(RawConnection(m_server.Port()).StatusOf(Post(2, "ok")), 200);

    RawConnection tooLarge(m_server.Port());
    tooLarge.Send(Post(10 * MiB, std::string(10 * MiB, 'c')));
    const std::string answer = tooLarge.Receive(10s, nullptr, "\r\n\r\n");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << answer;
    EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
    announcing.clear();
    EXPECT_TRUE(Reaches([&] { return m_server.HeldBytes() == 0; })) << "all of it given back";
}

// Answers count too, while they are written: a large one to a peer that reads nothing is cut, as the one that holds
// most and moves least, when another answer needs the room; a file is sent from disk a piece at a time, so peers that
// ask for it and read nothing hold little, and when they take every place the one that moved least gives its place to
// a new request.
TEST(AnswerBudgetTest, AnswersCountWhileWrittenAndPeersThatTakeNoneGiveWay) {
    const TempFolder folder;
    WriteFile(folder / "big.bin", std::string(24 * MiB, 'f'));
    HttpServer server(std::nullopt, {.MaxConnections = 8, .MaxHeldBytes = 8 * MiB});
    server.Routes().Add("GET", "/health", [](const Request&) { return Response::Text("ok"); });
    server.Routes().Add("GET", "/answer", [](const Request&) { return Response::Text(std::string(6 * MiB, 'a')); });
    server.Routes().AddFiles("/files", folder.Root());
    server.Start();
    const auto get = [](std::string_view path) {
        return fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", path);
    };

    RawConnection first(server.Port());
    first.Send(get("/answer"));
    ASSERT_TRUE(Reaches([&] { return server.HeldBytes() >= 6 * MiB; })) << "the answer is counted while written";
    RawConnection second(server.Port());
    second.Send(get("/answer"));
    EXPECT_TRUE(IsClosed(first, 5s)) << "the first, which reads nothing, gave way";
    EXPECT_LE(server.HeldBytes(), 8 * MiB);

    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(server.Port()));
        stalled.back()->Send(get("/files/big.bin"));
    }
    ASSERT_TRUE(Reaches([&] { return server.HeldBytes() < 2 * MiB; })) << "a file is not held whole";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RawConnection(server.Port()).StatusOf(get("/health")), 200) << i;
    }
}

TEST_F(ConnectionBudgetTest, ASocketMessageThatWouldPassTheBudgetClosesItsSocketAsBusy) {
    const auto socket = Make<Engine::WebSocket>("ws://" + m_server.Address() + "/socket");
    std::optional<uint16_t> closedWith;
    socket->OnClosed.Add([&](uint16_t code, const String&) { closedWith = code; });
    socket->Open();
    ASSERT_TRUE(PumpUntil([&] { return socket->IsOpen(); }));
    socket->Send(Bytes(MiB, 1));
    ASSERT_TRUE(PumpUntil([&] { return m_received == MiB; }));

    socket->Send(Bytes(10 * MiB, 2));
    ASSERT_TRUE(PumpUntil([&] { return closedWith.has_value(); }));
    EXPECT_EQ(*closedWith, 1013) << "try again later";
    EXPECT_EQ(m_received, MiB) << "the message that did not fit is not handed on";
    EXPECT_TRUE(Reaches([&] { return m_server.HeldBytes() == 0; }));
}

/// The dev server's routes answer a caller that they refuse from the head of its request, whatever its body.
class AnswerFromHeadTest : public DevServerPlayerTest {};

TEST_F(AnswerFromHeadTest, UnknownRoutesAndCallersWithoutASessionAreAnsweredBeforeTheBody) {
    const struct {
        std::string Head;
        int Status;
    } cases[] = {
        {"POST /nowhere HTTP/1.1\r\n", 501},
        {"POST /player/summariesV2 HTTP/1.1\r\n", 401},
        {"POST /player/summariesV2 HTTP/1.1\r\nAuthorization: not-a-session\r\n", 401},
    };
    for (const auto& each : cases) {
        RawConnection connection(m_server->Port());
        connection.Send(each.Head + "Host: 127.0.0.1\r\nContent-Length: 15000000\r\n\r\n" + std::string(1000, 'x'));
        bool closed = false;
        const std::string answer = connection.Receive(10s, &closed);
        EXPECT_TRUE(answer.starts_with(fmt::format("HTTP/1.1 {}", each.Status))) << each.Head << answer;
        EXPECT_TRUE(closed) << "the unread body ends the connection";
        EXPECT_LT(m_server->HeldBytes(), MiB) << "none of the body was kept";
    }
}

// The flood that once locked every caller out: one local process opens socket after socket with one player's session,
// reads nothing and answers no ping.
TEST_F(AnswerFromHeadTest, OnePlayersSocketFloodLeavesTheOthersRoom) {
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < 255; ++i) {
        flood.push_back(std::make_unique<RawConnection>(m_server->Port()));
        ASSERT_EQ(flood.back()->StatusOf(Upgrade(m_session->Id.Str(), "/websocket")), 101) << i;
    }
    EXPECT_EQ(m_server->SocketCount(), ServerLimits().MaxSocketsPerOwner);
    EXPECT_TRUE(IsClosed(*flood.front(), 5s)) << "the oldest gave its place to the newest";
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(RawConnection(m_server->Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
    }
}

// One local process tries every way at once to lock the others out: connections that announce the whole budget in
// bodies and send nothing, connections that ask for a content file and read none of it, and made-up players that hold
// every push place with sockets that answer no ping. /health, a sign-in and the push socket of a signed-in player
// still get through.
TEST_F(AnswerFromHeadTest, OneLocalProcessHoldingConnectionsAndSocketsLocksNobodyOut) {
    WriteFile(m_folder / "content" / "big.bin", std::string(4 * MiB, 'c'));
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 27; ++i) {
        held.push_back(std::make_unique<RawConnection>(m_server->Port()));
        held.back()->Send(fmt::format("POST /player/kivo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n",
                                      ServerLimits().MaxHeldBytes / 27));
    }
    for (int i = 0; i < 100; ++i) {
        held.push_back(std::make_unique<RawConnection>(m_server->Port()));
        held.back()->Send("GET /content/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    for (int i = 0; i < 60; ++i) {
        const auto account = Make<CreateAccountRequestData>();
        account->DisplayName = fmt::format("Made{:02}", i);
        account->BraskSecret = fmt::format("made-up-{}", i);
        account->Faction = "Dominion";
        // On the server's thread: the sockets opened so far are served there meanwhile, and look players up.
        Response created;
        m_server->Invoke([&] {
            created = m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(account).Str(), {}});
        });
        const auto session = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
        ASSERT_TRUE(session) << created.Body;
        for (int socket = 0; socket < 4; ++socket) {
            held.push_back(std::make_unique<RawConnection>(m_server->Port()));
            EXPECT_EQ(held.back()->StatusOf(Upgrade(session->Id.Str(), "/websocket")), 101);
            held.back()->Send(MaskedText("not a pong"));
        }
    }
    EXPECT_EQ(m_server->SocketCount(), ServerLimits().MaxSockets);

    EXPECT_EQ(RawConnection(m_server->Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
    const std::string signIn = R"({"BraskSecret": "one"})";
    EXPECT_EQ(RawConnection(m_server->Port())
                  .Exchange(fmt::format("POST /player/kivo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n{}",
                                        signIn.size(), signIn)),
              200);
    PushClient player(*m_server, m_session->Id);
    EXPECT_FALSE(player.Subscribe("me", "/brask/player/" + m_session->PlayerId.Str()).EntityUpdates.empty())
        << "the player's own view opens on its socket";
}

// Sockets are never cut for a request: one that finds every place held by them is told so, and comes in once one
// has gone.
TEST(HttpSocketPlacesTest, ARequestThatFindsEveryPlaceHeldBySocketsIsToldThereIsNoRoom) {
    HttpServer server(std::nullopt, {.MaxConnections = 2, .MaxSockets = 2});
    server.Routes().Add("GET", "/health", [](const Request&) { return Response::Text("ok"); });
    server.Routes().AddSocket("/socket", {});
    server.Start();
    auto first = std::make_unique<RawConnection>(server.Port());
    RawConnection second(server.Port());
    ASSERT_EQ(first->StatusOf(Upgrade("a")), 101);
    ASSERT_EQ(second.StatusOf(Upgrade("b")), 101);

    RawConnection caller(server.Port());
    caller.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const std::string told = caller.Receive(5s, nullptr, "in a moment.");
    EXPECT_TRUE(told.starts_with("HTTP/1.1 503")) << told;
    EXPECT_NE(told.find("no room for another connection"), std::string::npos) << told;
    EXPECT_TRUE(IsClosed(caller, 5s)) << "and is let go";
    EXPECT_EQ(server.SocketCount(), 2u);

    first.reset();
    ASSERT_TRUE(Reaches([&] { return server.SocketCount() == 1; }));
    EXPECT_EQ(RawConnection(server.Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
}

// A server set to keep no push connection, in all or for each owner, tells one that asks so, and serves requests on.
TEST(HttpSocketPlacesTest, AServerThatKeepsNoSocketsTellsOneThatAsksThereIsNoRoom) {
    for (const ServerLimits& limits : {ServerLimits{.MaxSockets = 0}, ServerLimits{.MaxSocketsPerOwner = 0}}) {
        SCOPED_TRACE(limits.MaxSockets);
        HttpServer server(std::nullopt, limits);
        server.Routes().Add("GET", "/health", [](const Request&) { return Response::Text("ok"); });
        server.Routes().AddSocket("/socket", {});
        server.Start();
        RawConnection caller(server.Port());
        caller.Send(Upgrade("a"));
        const std::string told = caller.Receive(5s, nullptr, "push connection.");
        EXPECT_TRUE(told.starts_with("HTTP/1.1 503")) << told;
        EXPECT_NE(told.find("The dev server has no room for another push connection."), std::string::npos) << told;
        EXPECT_EQ(server.SocketCount(), 0u);
        EXPECT_EQ(RawConnection(server.Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
    }
}

// A push that would leave more unsent to a peer than the server keeps for one cuts that peer's connection; one that
// fits reaches it.
TEST(HttpSocketPlacesTest, APushPastThePeersOutboxBoundCutsItsConnection) {
    for (const size_t push : {size_t{16}, size_t{4'000}}) {
        SCOPED_TRACE(push);
        std::atomic<int> closedWith = 0;
        HttpServer server(std::nullopt, {.MaxOutboxBytes = 1'000});
        server.Routes().AddSocket(
            "/socket",
            {.OnOpen = [&](const SocketHandlers::Session& session) { session->SendText(std::string(push, 'x')); },
             .OnClosed = [&](const SocketHandlers::Session&, uint16_t code) { closedWith = code; }});
        server.Start();
        RawConnection peer(server.Port());
        if (push < 1'000) {
            // The push may come in the same read as the upgrade's answer: both are read as one.
            peer.Send(Upgrade("a"));
            const std::string told = peer.Receive(5s, nullptr, std::string(push, 'x'));
            EXPECT_TRUE(told.starts_with("HTTP/1.1 101")) << told;
            EXPECT_NE(told.find(std::string(push, 'x')), std::string::npos) << told;
            EXPECT_FALSE(IsClosed(peer, 200ms));
        } else {
            ASSERT_EQ(peer.StatusOf(Upgrade("a")), 101);
            EXPECT_TRUE(IsClosed(peer, 5s));
            EXPECT_TRUE(Reaches([&] { return closedWith == 1006; }));
        }
    }
}

class SocketPlacesTest : public testing::Test {
protected:
    SocketPlacesTest() : m_server(std::nullopt, {.MaxConnections = 8, .MaxSockets = 4, .MaxSocketsPerOwner = 2}) {
        m_server.Routes().Add("GET", "/health", [](const Request&) { return Response::Text("ok"); });
        m_server.Routes().AddSocket("/socket", {});
        m_server.Start();
    }

    std::unique_ptr<RawConnection> Open(const std::string& owner, int status = 101) {
        auto connection = std::make_unique<RawConnection>(m_server.Port());
        EXPECT_EQ(connection->StatusOf(Upgrade(owner)), status) << owner;
        return connection;
    }
    int Health() { return RawConnection(m_server.Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); }

    HttpServer m_server;
};

TEST_F(SocketPlacesTest, EachOwnerKeepsItsNewestAndSocketsLeaveTheRestOfThePlacesToRequests) {
    std::vector<std::unique_ptr<RawConnection>> mine;
    for (int i = 0; i < 6; ++i) mine.push_back(Open("a"));
    EXPECT_EQ(m_server.SocketCount(), 2u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsClosed(*mine[i], 5s)) << i;
    EXPECT_FALSE(IsClosed(*mine[4], 200ms));

    const auto b1 = Open("b"), b2 = Open("b");
    EXPECT_EQ(m_server.SocketCount(), 4u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Health(), 200) << "requests keep their places";

    mine[5].reset();
    ASSERT_TRUE(Reaches([&] { return m_server.SocketCount() == 3; }));
    const auto c = Open("c");
    EXPECT_EQ(m_server.SocketCount(), 4u);
}

// One local process makes up owner after owner, each holding what it may: a player who comes then still finds a place,
// which the owner that holds the most gives up, and requests keep theirs.
TEST_F(SocketPlacesTest, OwnersMadeUpByTheDozenCannotKeepAPlayerOut) {
    std::vector<std::unique_ptr<RawConnection>> madeUp;
    for (int i = 0; i < 12; ++i) {
        madeUp.push_back(Open(fmt::format("made-up-{:02}", i)));
        madeUp.push_back(Open(fmt::format("made-up-{:02}", i)));
    }
    EXPECT_EQ(m_server.SocketCount(), 4u);
    const auto player = Open("player");
    EXPECT_EQ(m_server.SocketCount(), 4u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Health(), 200);

    // Of the made-up owners, the last holds two places and the one before it one: the next player takes one of the
    // last's, its oldest.
    const auto other = Open("player-2");
    EXPECT_TRUE(IsClosed(*madeUp[22], 5s));
    EXPECT_FALSE(IsClosed(*player, 200ms)) << "a player that holds one keeps it while others hold more";
    EXPECT_FALSE(IsClosed(*other, 200ms));
    EXPECT_EQ(m_server.SocketCount(), 4u);
}

TEST(SocketHeartbeatTest, APeerThatAnswersNoPingIsCutAfterTheHeartbeatAndOneThatDoesStays) {
    HttpServer server(std::nullopt, {.SocketHeartbeat = 2s});
    server.Routes().AddSocket("/socket", {});
    server.Start();

    const auto answering = Make<Engine::WebSocket>("ws://" + server.Address() + "/socket");
    answering->Open();
    ASSERT_TRUE(PumpUntil([&] { return answering->IsOpen(); }));
    RawConnection silent(server.Port());
    ASSERT_EQ(silent.StatusOf(Upgrade("x")), 101);

    // A peer that sends a frame now and then but answers no ping is cut all the same.
    RawConnection chatty(server.Port());
    ASSERT_EQ(chatty.StatusOf(Upgrade("y")), 101);
    bool isChattyCut = false;
    for (int i = 0; i < 150 && !isChattyCut; ++i) {
        chatty.Send(MaskedText("still here"));
        chatty.Receive(100ms, &isChattyCut);
    }
    EXPECT_TRUE(isChattyCut);

    bool cut = false;
    const std::string received = silent.Receive(15s, &cut);
    EXPECT_TRUE(cut);
    EXPECT_NE(received.find('\x89'), std::string::npos) << "it was pinged first";
    // The peer that answers has been silent as long, and is pinged as often.
    (void)PumpUntil([] { return false; }, 2s);
    EXPECT_TRUE(answering->IsOpen());
    EXPECT_EQ(server.SocketCount(), 1u);
}

}  // namespace
}  // namespace Brask::DevServer
