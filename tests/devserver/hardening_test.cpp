// What a local program or a web page can do to the dev server: guess codes, hold connections, send what no client
// sends, and use another player's session.

#include <gmock/gmock.h>
#include <malloc.h>

#include <atomic>
#include <future>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif
#ifndef __has_feature
#define __has_feature(feature) 0
#endif

#include "core/clock.h"
#include "devserver/dev_server.h"
#include "devserver/game/push_broker.h"
#include "devserver/http_server.h"
#include "devserver/platform/friendships.h"
#include "devserver/platform_backend.h"
#include "engine/assets/resources.h"
#include "engine/net/test_identity.h"
#include "network/messages/message_parser.h"
#include "player_fixture.h"
#include "raw_connection.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "tessel/platform_protocol.h"

namespace Brask::DevServer {
namespace {

using namespace std::chrono_literals;

class HttpHardeningTest : public testing::Test {
protected:
    explicit HttpHardeningTest(ServerLimits limits = {.OnlyLocalPrograms = true}) : m_server(std::nullopt, limits) {
        m_server.Routes().Add("*", "/echo", [](const Request& request) { return Response::Text(request.Body); });
        m_server.Start();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_server.Port()); }

    HttpServer m_server;
};

TEST_F(HttpHardeningTest, AnswersOnlyLoopbackHostsAndNoBrowserOrigin) {
    const std::string port = std::to_string(m_server.Port());
    const struct {
        std::string Headers;
        int Status;
    } cases[] = {
        {"Host: " + Host(), 200},
        {"Host: localhost:" + port, 200},
        {"Host: [::1]:" + port, 200},
        {"Host: 127.3.4.5", 200},
        {"Host: attacker.example:" + port, 421},  // a name that a page's owner points at 127.0.0.1
        {"Host: 127.0.0.1.attacker.example", 421},
        {"Host: [::2]:" + port, 421},
        {"", 400},  // HTTP/1.1 needs a Host
        {"Host: " + Host() + "\r\nOrigin: http://attacker.example", 403},
        {"Host: " + Host() + "\r\nOrigin: null", 403},
    };
    for (const auto& each : cases) {
        RawConnection connection(m_server.Port());
        const std::string request =
            "GET /echo HTTP/1.1\r\n" + each.Headers + (each.Headers.empty() ? "" : "\r\n") + "\r\n";
        EXPECT_EQ(connection.StatusOf(request), each.Status) << each.Headers;
    }
}

TEST_F(HttpHardeningTest, RefusesWhatItCannotReadWithTheRightStatus) {
    const std::string host = "Host: " + Host() + "\r\n";
    const struct {
        std::string Request;
        int Status;
    } cases[] = {
        {"POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\nok", 200},
        {"NOT A REQUEST\r\n\r\n", 400},
        {"GET /echo HTTP/1.1\r\n" + host + "X-Big: " + std::string(70 << 10, 'x') + "\r\n\r\n", 431},
        {"POST /echo HTTP/1.1\r\n" + host + "Content-Length: 17000000\r\n\r\n", 413},
        {"POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\nabc", 400},
        {"POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 501},
        {"POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 200},
    };
    for (const auto& each : cases) {
        RawConnection connection(m_server.Port());
        EXPECT_EQ(connection.StatusOf(each.Request), each.Status) << each.Request.substr(0, 80);
    }
}

// What the server cannot read it refuses in words that say what is wrong with it.
TEST_F(HttpHardeningTest, ARequestItCannotReadIsRefusedSayingWhy) {
    const std::string host = "Host: " + Host() + "\r\n";
    const struct {
        std::string Request;
        const char* Words;
    } cases[] = {
        {"G@T /echo HTTP/1.1\r\n" + host + "\r\n", "its method is not a token"},
        {"GET /echo HTTP/1.1\r\n" + host + "Bad Name: x\r\n\r\n", "a header's name is malformed"},
        {"GET /ec\x7fho HTTP/1.1\r\n" + host + "\r\n", "its target is malformed"},
        {"GET /echo HTTP/1.1\r\n" + host +
             "X-Note: a\x01"
             "b\r\n\r\n",
         "a header's value is malformed"},
        {"POST /echo HTTP/1.1\r\n" + host + "Content-Length: ten\r\n\r\n", "its Content-Length is malformed"},
        {"POST /echo HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n",
         "it has more than one Content-Length"},
        {"GET /echo HTTP/X.1\r\n" + host + "\r\n", "it is not HTTP/1.0 or HTTP/1.1"},
        // A body chunked twice, or given both a length and chunks.
        {"POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         "its Transfer-Encoding is malformed"},
        {"POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n",
         "its Transfer-Encoding is malformed"},
        {"POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
         "a chunk of its body is malformed"},
        {"POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n2;=\r\n",
         "a chunk of its body is malformed"},
        {"GET /echo HTTP/1.1\r\n" + host + "X-Note: a\rb\r\n\r\n", "a line does not end in CR LF"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Words);
        RawConnection connection(m_server.Port());
        connection.Send(each.Request);
        const std::string answer = connection.Receive(std::chrono::seconds(3));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
        EXPECT_NE(answer.find(each.Words), std::string::npos) << answer;
    }
}

class HttpLimitsTest : public HttpHardeningTest {
protected:
    // A time-out long enough that a busy machine's scheduling does not cut a peer that sends its request whole.
    HttpLimitsTest() : HttpHardeningTest({.RequestTimeout = 1500ms, .MaxConnections = 3, .OnlyLocalPrograms = true}) {}
};

TEST_F(HttpLimitsTest, SlowPeersMakeRoomForThoseWhoSendARequestAndAreCutAfterTheTimeOut) {
    // Three peers that never finish their requests hold every place.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_server.Port()));
        slow.back()->Send("GET /echo HTTP/1.1\r\nHost: " + Host() + "\r\n");
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(50ms);
    // A fourth that sends its request whole is served, in place of the one that has waited longest.
    bool closed = false;
    RawConnection caller(m_server.Port());
    EXPECT_EQ(caller.StatusOf("GET /echo HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n"), 200);
    // It is cut at once; the time-out would cut it too, but without the words below.
    const std::string told = slow.front()->Receive(5s, &closed);
    EXPECT_TRUE(closed) << "the slowest made room";
    EXPECT_TRUE(told.starts_with("HTTP/1.1 503")) << told;
    EXPECT_NE(told.find("no room for another connection"), std::string::npos) << "and is told so";
    slow[1]->Receive(50ms, &closed);
    EXPECT_FALSE(closed);

    // Each slow peer is cut once its request has taken longer than the time-out, and the places are free again.
    for (const auto& connection : slow) {
        connection->Receive(5s, &closed);
        EXPECT_TRUE(closed);
    }
    RawConnection served(m_server.Port());
    EXPECT_EQ(served.StatusOf("GET /echo HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n"), 200);

    // A kept-alive connection that stays silent is closed as well.
    served.Receive(5s, &closed);
    EXPECT_TRUE(closed);
}

// A kept-alive connection's next request may come just as its time of silence runs out, while the server's thread is
// busy (the client pings as often as that time): the request is answered whole, as the time-out that ran out meanwhile
// had been stopped by the request's arrival.
TEST(HttpSilenceTest, ARequestThatComesAsTheSilenceRunsOutIsAnsweredWhole) {
    HttpServer server(std::nullopt, {.RequestTimeout = 1000ms, .OnlyLocalPrograms = true});
    server.Routes().Add("GET", "/ping", [](const Request&) { return Response::Text("pong"); });
    server.Start();
    RawConnection caller(server.Port());
    const std::string request = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n\r\n";
    ASSERT_EQ(caller.Exchange(request), 200);
    // The server's thread is held past the time of silence, and the request comes before it is free.
    std::promise<void> held;
    auto busy = std::async(std::launch::async, [&] {
        server.Invoke([&] {
            held.set_value();
            std::this_thread::sleep_for(1700ms);
        });
    });
    held.get_future().wait();
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(caller.Exchange(request, 5s), 200) << "the answer came whole";
    busy.wait();
}

// A burst of callers, each sending one request at once, many more than there are places, that come while the server
// is busy settling the first answer (a step of the store, say): every one is answered, served or told that there is no
// room; none is closed without a word.
TEST(HttpPlacesTest, EveryCallerOfABurstIsAnsweredServedOrToldThereIsNoRoom) {
    HttpServer server(std::nullopt, {.MaxConnections = 8});
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    server.Routes().SetSettle([&] { released.wait_for(10s); });
    server.Routes().Add("POST", "/order", [](const Request& request) {
        Response answer = Response::Text("done " + request.Body);
        answer.AwaitsSettling = true;
        return answer;
    });
    server.Start();
    constexpr int Callers = 300;
    std::vector<std::unique_ptr<RawConnection>> callers;
    for (int i = 0; i < Callers; ++i) {
        callers.push_back(std::make_unique<RawConnection>(server.Port()));
        const std::string body = std::to_string(i);
        callers.back()->Send(
            fmt::format("POST /order HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n{}", body.size(), body));
    }
    release.set_value();
    int served = 0;
    int refused = 0;
    for (int i = 0; i < Callers; ++i) {
        const std::string answer = callers[i]->Receive(10s, nullptr, "\r\n\r\n");
        const std::string body = callers[i]->Receive(200ms);
        if (answer.starts_with("HTTP/1.1 200")) {
            ++served;
            EXPECT_TRUE((answer + body).find("done " + std::to_string(i)) != std::string::npos) << i;
        } else if (answer.starts_with("HTTP/1.1 503")) {
            ++refused;
            EXPECT_NE((answer + body).find("no room for another connection"), std::string::npos) << i << answer + body;
        } else {
            ADD_FAILURE() << "caller " << i << " had no answer: \"" << answer << '"';
        }
    }
    EXPECT_EQ(served + refused, Callers);
    EXPECT_GT(served, 0);
}

// A poll that the server holds until there is news gives its place to a newcomer by being answered at once, as it
// stands, rather than being cut.
TEST(HttpPlacesTest, AHeldAnswerMakesRoomByBeingSentAtOnce) {
    HttpServer server(std::nullopt, {.MaxConnections = 1});
    server.Routes().Add("GET", "/poll", [](const Request&) {
        Response answer = Response::Text("nothing yet");
        answer.Delay = 60s;
        answer.Awaited = [] { return std::optional<Response>(); };
        return answer;
    });
    server.Routes().Add("GET", "/health", [](const Request&) { return Response::Text("ok"); });
    server.Start();
    RawConnection poll(server.Port());
    poll.Send("GET /poll HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(poll.Receive(300ms).empty()) << "held";
    EXPECT_EQ(RawConnection(server.Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
    const std::string answer = poll.Receive(5s, nullptr, "nothing yet");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("nothing yet"), std::string::npos) << answer;
}

// A connection waits for its request from the moment it is accepted, and may be cut to make room meanwhile: before it
// has begun to read (a busy server accepts several at once) and through a TLS peer's handshake. One that never began
// its handshake held its place for good.
TEST(HttpPlacesTest, APeerThatNeverBeginsItsHandshakeMakesRoom) {
    HttpServer server(MakeTestIdentity("IP:127.0.0.1"), {.MaxConnections = 1});
    server.Start();
    RawConnection silent(server.Port());
    RawConnection next(server.Port());
    bool closed = false;
    silent.Receive(5s, &closed);
    EXPECT_TRUE(closed) << "the silent peer made room";
    next.Receive(200ms, &closed);
    EXPECT_FALSE(closed) << "the next peer was turned away";
}

TEST(DevServerKeptTest, KeepsBodiesOnlyWhenAskedAndBoundsWhatItKeeps) {
    TempFolder folder;
    for (const bool keepBodies : {false, true}) {
        Server server({.DataDir = folder.Root() / (keepBodies ? "a" : "b"),
                       .ContentDir = Engine::Resources::Folder() / "../server",
                       .KeepBodies = keepBodies});
        server.Start();
        const std::string body(1 << 20, 'x');
        for (int i = 0; i < 30; ++i) {
            RawConnection connection(server.Port());
            connection.StatusOf(fmt::format(
                "POST /ping/sessionV2 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n{}", body.size(), body));
        }
        size_t kept = 0;
        for (const auto& request : server.Requests()) kept += request.Body.size();
        if (keepBodies) {
            EXPECT_GT(kept, 0u);
            EXPECT_LE(kept, size_t{9} << 20);
        } else {
            EXPECT_EQ(kept, 0u);
            EXPECT_EQ(server.Requests().size(), 30u);
        }
    }
}

/// The bytes that the process holds from the heap.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A request's body that is not kept gives its memory back: a cleared text kept its capacity, so that each large body
// stayed resident while the bound on what is kept counted none of it.
TEST(DevServerKeptTest, WhatIsNotKeptGivesItsMemoryBack) {
    TempFolder folder;
    Server server({.DataDir = folder.Root(), .ContentDir = Engine::Resources::Folder() / "../server"});
    server.Start();
    const std::string body(15 << 20, 'x');
    const auto send = [&] {
        RawConnection connection(server.Port());
        connection.StatusOf(fmt::format(
            "POST /ping/sessionV2 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n{}", body.size(), body));
    };
    send();
    const size_t before = HeapInUse();
    for (int i = 0; i < 6; ++i) send();
    EXPECT_LT(HeapInUse(), before + (40 << 20)) << "six bodies of 15 MiB";
}

// What a caller sends reaches the console as text alone: a control character, C0 or C1, and a byte that is no UTF-8
// are printed as escapes, and a long text is cut, saying how much is left out.
TEST(ConsoleLineTest, WhatACallerSendsIsPrintedEscapedAndCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"/topic/player.p1", "/topic/player.p1"},
        {"/a\x1b]0;retitled\x07", "/a\\x1b]0;retitled\\x07"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {"over\rwritten\n", "over\\x0dwritten\\x0a"},
        {"\x7f\xc2\x9b"
         "31m",
         "\\x7f\\xc2\\x9b31m"},
        {"h\xc3\xa9las \xe2\x86\x92", "h\xc3\xa9las \xe2\x86\x92"},
        {"\xff\xc0\x80\xe2\x86", "\\xff\\xc0\\x80\\xe2\\x86"},
        {"launch \xf0\x9f\x9a\x80", "launch \xf0\x9f\x9a\x80"},
        {"\xf0\x9f\x9a!", "\\xf0\\x9f\\x9a!"},
    };
    for (const auto& [sent, printed] : cases) EXPECT_EQ(Printable(sent), printed) << sent;
    EXPECT_EQ(Printable(std::string(60 << 10, 'd')), std::string(120, 'd') + "... (61320 bytes more)");

    const char sent[] = "SUBSCRIBE\ndestination:/topic/\x1b[2J\nid:1\n\n\0";
    const Frame frame = Frame::Parse(std::string_view(sent, sizeof sent - 1));
    EXPECT_EQ(frame.Summary(), "SUBSCRIBE /topic/\\x1b[2J");
    const Server::ReceivedRequest request{.Method = "GET", .Target = "/content/\x1b[2J?x=1", .Status = 404};
    EXPECT_EQ(request.Summary(), "GET /content/\\x1b[2J 404");
}

class SignInGuessingTest : public testing::Test {
protected:
    SignInGuessingTest() { Clock::UseStepped(DateTime(2026, 6, 1)); }
    ~SignInGuessingTest() override { Clock::UseSystem(); }

    /// The owner's token, unless another is named.
    PlatformBackend::Answer Call(const char* operation, Json arguments,
                                 const std::string& token = std::string(64, 'b')) {
        arguments["token"] = token;
        return m_platform.Handle("POST", std::string("/platform/account/") + operation, PrintJson(arguments).Str());
    }
    int AskForCode(const std::string& token = std::string(64, 'b'), const std::string& email = "a@b.c") {
        return Call("requestCode", {{"email", email}, {"birthdate", "1990-01-01"}}, token).Status;
    }
    std::string SignIn(const std::string& code, const std::string& token = std::string(64, 'b')) {
        return Call("signIn", {{"email", "a@b.c"}, {"code", code}}, token).Body;
    }
    static std::string WrongCodeFor(const std::string& code) { return code == "000000" ? "000001" : "000000"; }
    std::string WrongCode() const { return WrongCodeFor(m_code); }

    TempFolder m_folder;
    std::string m_code;
    int m_sent = 0;
    PlatformBackend m_platform{m_folder.Root(), [this](const String&, const String& code) {
                                   m_code = code.Str();
                                   ++m_sent;
                               }};
};

// Wrong guesses count against the code that they guess, and a few void it: a guesser has the owner sent a new code
// for every three guesses, and the owner's fresh code starts clean, however many wrong ones a stranger sent before.
TEST_F(SignInGuessingTest, WrongGuessesVoidTheCodeTheyGuessAndTheOwnersFreshCodeStartsClean) {
    ASSERT_EQ(AskForCode(), 200);
    EXPECT_NE(SignIn(WrongCode()).find("The code is wrong."), std::string::npos);
    EXPECT_NE(SignIn(WrongCode()).find("The code is wrong."), std::string::npos);
    const Json voided = ParseJson(SignIn(WrongCode()));
    EXPECT_EQ(voided.at("reason"), "Too many wrong codes. Ask for a new code.");
    EXPECT_EQ(voided.at("code"), 307);
    EXPECT_NE(SignIn(m_code).find("No code is waiting"), std::string::npos) << "not even the right one, once voided";

    for (int i = 0; i < 40; ++i) {
        // A caller asks for a few codes within a code's lifetime.
        Clock::Step(121);
        ASSERT_EQ(AskForCode(), 200);
        for (int guess = 0; guess < 3; ++guess) SignIn(WrongCode());
    }
    Clock::Step(121);
    ASSERT_EQ(AskForCode(), 200);
    EXPECT_NE(SignIn(WrongCode()).find("The code is wrong."), std::string::npos);
    EXPECT_NE(SignIn(m_code).find("token"), std::string::npos) << "at once, with no wait";
    EXPECT_NE(SignIn(m_code).find("No code is waiting"), std::string::npos) << "a code works once";
}

// A code belongs to the caller that asked for it: a stranger who asks for a code to the same address replaces none of
// the owner's, a stranger's wrong guesses count against no code of the owner's, and the owner's code is worth nothing
// to another caller.
TEST_F(SignInGuessingTest, AStrangersRequestsAndGuessesTakeNothingFromTheOwnersCode) {
    const std::string stranger(64, 'd'), another(64, 'e');
    ASSERT_EQ(AskForCode(), 200);
    const std::string owners = m_code;
    EXPECT_NE(SignIn(WrongCodeFor(owners)).find("The code is wrong."), std::string::npos);
    EXPECT_NE(SignIn(WrongCodeFor(owners)).find("The code is wrong."), std::string::npos);
    ASSERT_EQ(AskForCode(stranger), 200);
    for (int guess = 0; guess < 6; ++guess) SignIn(WrongCodeFor(owners), stranger);
    EXPECT_NE(SignIn(owners, another).find("No code is waiting"), std::string::npos) << "the code is the owner's";
    EXPECT_NE(SignIn(owners).find("token"), std::string::npos) << "after two wrong guesses of the owner's own";
}

// A sign-in that the store cannot write spends no code: the same code signs in once the disk is mended, and once only.
TEST_F(SignInGuessingTest, ASignInThatCannotBeWrittenSpendsNoCode) {
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    ASSERT_EQ(AskForCode(), 200);
    Store::FailWritesAfter(0);
    const auto refused = Call("signIn", {{"email", "a@b.c"}, {"code", m_code}});
    Store::FailWritesAfter(std::nullopt);
    EXPECT_EQ(refused.Status, 503) << refused.Body;
    EXPECT_NE(SignIn(m_code).find("token"), std::string::npos);
    EXPECT_NE(SignIn(m_code).find("No code is waiting"), std::string::npos);
}

// What callers make the server keep and send is bounded: one caller's requests within a code's lifetime, and the
// callers that hold codes, all together; what expired is dropped and makes room again.
TEST_F(SignInGuessingTest, WhatCallersAskForIsBoundedAndWhatExpiredIsDropped) {
    const std::string caller(64, 'c');
    int asked = 0;
    for (int i = 0; i < 100; ++i) asked += AskForCode(caller, fmt::format("a{}@b.c", i)) == 200;
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(m_sent, 5) << "one code sent a request";
    const Json refused = ParseJson(Call("requestCode", {{"email", "a@b.c"}, {"birthdate", "1990-01-01"}}, caller).Body);
    EXPECT_EQ(refused.at("reason"), "Too many codes were asked for. Ask again later.");
    EXPECT_EQ(refused.at("code"), 307);
    Clock::Step(601);
    ASSERT_EQ(AskForCode(caller), 200) << "once the requests are older than a code's lifetime";

    const auto tokenOf = [](int i) { return fmt::format("{:064x}", i + 1); };
    int callers = 0;
    while (AskForCode(tokenOf(callers)) == 200) ASSERT_LT(++callers, 10'000);
    EXPECT_EQ(callers, 1'999) << "with the first caller, two thousand";
    const auto full = Call("requestCode", {{"email", "a@b.c"}, {"birthdate", "1990-01-01"}}, tokenOf(callers));
    EXPECT_EQ(full.Status, 429);
    EXPECT_EQ(ParseJson(full.Body).at("reason"), "Too many codes are waiting. Ask again later.");
    EXPECT_EQ(AskForCode(caller), 200) << "a caller that holds codes asks within its own bound";
    Clock::Step(601);
    EXPECT_EQ(AskForCode(tokenOf(callers)), 200) << "the expired codes made room";
}

/// A socket as the broker sees it, recording what it is told.
class RecordingSession final : public SocketSession {
public:
    explicit RecordingSession(std::string sessionId) { m_upgrade.Headers = {{"Authorization", std::move(sessionId)}}; }

    const Request& UpgradeRequest() const override { return m_upgrade; }
    void SendBinary(std::string data) override { Sent.push_back(std::move(data)); }
    void SendText(std::string text) override { Sent.push_back(std::move(text)); }
    void Close(uint16_t code, std::string) override { ClosedWith = code; }
    void Drop() override { ClosedWith = 1006; }

    std::vector<std::string> Sent;
    uint16_t ClosedWith = 0;

private:
    Request m_upgrade;
};

TEST(PushBrokerSessionTest, ASocketSpeaksOnlyForTheSessionThatOpenedIt) {
    TempFolder folder;
    Store store(folder.Root() / "store.db");
    Players players(store, folder.Root() / "players.json");
    Player a{.Name = "Alpha"}, b{.Name = "Bravo"};
    players.Add(a, "secret-a");
    players.Add(b, "secret-b");
    const std::string sessionA = players.OpenSession(a), sessionB = players.OpenSession(b);
    Schema schema;
    PushBroker broker(schema, players);
    const SocketHandlers handlers = broker.Handlers();

    const auto socket = std::make_shared<RecordingSession>(sessionA);
    const auto subscribe = [](const std::string& session, const std::string& id) {
        return "SUBSCRIBE\nAuthorization:" + session + "\nid:" + id + "\ndestination:/brask/player/x\n\n" + '\0';
    };
    handlers.OnMessage(socket, subscribe(sessionA, "mine"), false);
    EXPECT_EQ(socket->ClosedWith, 0);
    EXPECT_FALSE(socket->Sent.empty());

    const size_t sentBefore = socket->Sent.size();
    handlers.OnMessage(socket, subscribe(sessionB, "theirs"), false);
    EXPECT_EQ(socket->ClosedWith, 1008);
    EXPECT_EQ(socket->Sent.size(), sentBefore) << "nothing of B's view reaches A's socket";

    // A socket of no session is refused as it upgrades, in words; one whose session is not valid is closed at its
    // first frame and told nothing.
    const auto refused = handlers.Refuse({"GET", "/websocket", {{"Authorization", "not-a-session"}}, "", {}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 401);
    EXPECT_EQ(refused->Body, "The session is not valid.");
    EXPECT_FALSE(handlers.Refuse({"GET", "/websocket", {{"Authorization", sessionA}}, "", {}}));
    const auto stale = std::make_shared<RecordingSession>("not-a-session");
    handlers.OnMessage(stale, subscribe("not-a-session", "x"), false);
    EXPECT_EQ(stale->ClosedWith, 1008);
    EXPECT_TRUE(stale->Sent.empty());
}

// A session that later sign-ins closed, or that expired, no longer hears the player's pushes: its socket is closed with
// the code that tells its client the session has ended.
TEST(PushBrokerSessionTest, TheSocketOfAnEndedSessionIsClosedWithItsReason) {
    Clock::UseStepped(DateTime(2026, 6, 1));
    TempFolder folder;
    Store store(folder.Root() / "store.db");
    Players players(store, folder.Root() / "players.json");
    Player player{.Name = "Alpha"};
    players.Add(player, "secret");
    Schema schema;
    PushBroker broker(schema, players);
    const SocketHandlers handlers = broker.Handlers();
    const auto first = std::make_shared<RecordingSession>(players.OpenSession(player));
    Clock::Step(1);
    const auto second = std::make_shared<RecordingSession>(players.OpenSession(player));
    handlers.OnOpen(first);
    handlers.OnOpen(second);

    for (size_t i = 1; i < Players::MaxSessionsPerPlayer; ++i) {
        Clock::Step(1);
        players.OpenSession(player);
    }
    broker.CloseEndedSessions();
    EXPECT_EQ(first->ClosedWith, PushBroker::SessionEnded) << "the oldest closed for the newest";
    EXPECT_EQ(second->ClosedWith, 0);
    broker.PushTo("/brask/player/x", "after");
    EXPECT_TRUE(first->Sent.empty());

    Clock::Step(7 * 24 * 3600);
    broker.CloseEndedSessions();
    EXPECT_EQ(second->ClosedWith, PushBroker::SessionEnded) << "expired";
    Clock::UseSystem();
}

// A socket holds a bounded number of subscriptions: one past the bound is refused on the error channel and confirmed
// not, while those before it go on hearing their views; an id subscribed again, or one that takes the place of an
// ended subscription, still fits.
TEST(PushBrokerSessionTest, ASocketHoldsABoundedNumberOfSubscriptionsAndThoseBeforeTheBoundStay) {
    TempFolder folder;
    Store store(folder.Root() / "store.db");
    Players players(store, folder.Root() / "players.json");
    Player player{.Name = "Alpha"};
    players.Add(player, "secret");
    const std::string session = players.OpenSession(player);
    Schema schema;
    PushBroker broker(schema, players);
    const SocketHandlers handlers = broker.Handlers();
    const auto socket = std::make_shared<RecordingSession>(session);
    handlers.OnOpen(socket);
    const auto frame = [&](const char* command, const std::string& id) {
        return fmt::format("{}\nAuthorization:{}\nid:{}\ndestination:/brask/sector/{}\n\n{}", command, session, id, id,
                           '\0');
    };
    const auto confirmed = [&](const std::string& id) {
        return std::ranges::any_of(socket->Sent, [&](const std::string& sent) {
            return sent.find("subscription-confirmation:" + id + "\n") != std::string::npos;
        });
    };
    const std::string refusal = "A push connection holds at most 256 subscriptions";
    const auto refused = [&] {
        return std::ranges::count_if(socket->Sent,
                                     [&](const std::string& sent) { return sent.find(refusal) != std::string::npos; });
    };
    handlers.OnMessage(socket, frame("SUBSCRIBE", "errors"), false);
    for (size_t i = 1; i < PushBroker::MaxSubscriptionsPerSocket; ++i) {
        handlers.OnMessage(socket, frame("SUBSCRIBE", fmt::format("s{}", i)), false);
    }
    ASSERT_TRUE(confirmed(fmt::format("s{}", PushBroker::MaxSubscriptionsPerSocket - 1)));
    EXPECT_EQ(refused(), 0);

    handlers.OnMessage(socket, frame("SUBSCRIBE", "over"), false);
    EXPECT_EQ(refused(), 1) << "on the error channel";
    EXPECT_NE(socket->Sent.back().find("subscription:errors\n"), std::string::npos);
    EXPECT_FALSE(confirmed("over"));
    EXPECT_EQ(socket->ClosedWith, 0) << "the socket stays open";
    EXPECT_FALSE(broker.IsSubscribed("/brask/sector/over"));

    socket->Sent.clear();
    broker.PushTo("/brask/sector/s1", "news");
    ASSERT_EQ(socket->Sent.size(), 1u) << "the earlier subscriptions still hear their views";
    EXPECT_NE(socket->Sent.front().find("subscription:s1\n"), std::string::npos);

    handlers.OnMessage(socket, frame("SUBSCRIBE", "s1"), false);
    EXPECT_TRUE(confirmed("s1")) << "an id subscribed again takes no second place";
    handlers.OnMessage(socket, frame("UNSUBSCRIBE", "s2"), false);
    handlers.OnMessage(socket, frame("SUBSCRIBE", "over"), false);
    EXPECT_TRUE(confirmed("over")) << "in the place of an ended one";
    EXPECT_EQ(refused(), 0);
}

TEST(PlayersSessionTest, SessionsExpireAndEachPlayerKeepsABoundedNumber) {
    Clock::UseStepped(DateTime(2026, 6, 1));
    TempFolder folder;
    Store store(folder.Root() / "store.db");
    Players players(store, folder.Root() / "players.json");
    Player player{.Name = "Alpha"};
    players.Add(player, "secret");

    std::vector<std::string> sessions;
    for (size_t i = 0; i <= Players::MaxSessionsPerPlayer; ++i) {
        sessions.push_back(players.OpenSession(player));
        Clock::Step(1);
    }
    EXPECT_FALSE(players.FindBySession(sessions.front())) << "the oldest closes when one too many is opened";
    EXPECT_TRUE(players.FindBySession(sessions[1]));
    EXPECT_TRUE(players.FindBySession(sessions.back()));

    Clock::Step(7 * 24 * 3600);
    EXPECT_FALSE(players.FindBySession(sessions.back())) << "a week after it was opened";
    Clock::UseSystem();
}

// Sessions and accounts are held in memory once read; what they hold is always what the store holds.
TEST(PlayersSessionTest, WhatIsHeldOfSessionsAndAccountsFollowsTheStore) {
    Clock::UseStepped(DateTime(2026, 6, 1));
    TempFolder folder;
    Store store(folder.Root() / "store.db");
    Players players(store, folder.Root() / "players.json");
    Player player{.Name = "Alpha"};
    players.Add(player, "secret");
    const std::string oldest = players.OpenSession(player);
    ASSERT_EQ(players.FindBySession(oldest).value_or(Player()).Name, "Alpha");

    for (size_t i = 0; i < Players::MaxSessionsPerPlayer; ++i) {
        Clock::Step(1);
        players.OpenSession(player);
    }
    EXPECT_FALSE(players.FindBySession(oldest)) << "a session held since it was read closed for a newer one";

    const std::string session = players.OpenSession(player);
    player.Name = "Beta";
    players.Update(player);
    EXPECT_EQ(players.FindBySession(session).value_or(Player()).Name, "Beta");
    {
        Store::Transaction unfinished(store);
        player.Name = "Gamma";
        players.Update(player);
        EXPECT_EQ(players.FindBySession(session).value_or(Player()).Name, "Gamma");
    }
    EXPECT_EQ(players.FindBySession(session).value_or(Player()).Name, "Beta") << "the change was rolled back";
    EXPECT_EQ(players.Find(player.Id).value_or(Player()).Name, "Beta");
    Clock::UseSystem();
}

/// Any token is a caller, so what a caller can make the platform keep is bounded: its chats, its list links and the
/// text a channel keeps. A refusal leaves the lists as they were.
TEST(PlatformGrowthTest, OneCallerCannotGrowTheFilesWithoutBound) {
    TempFolder folder;
    PlatformBackend platform{folder.Root(), nullptr};
    const auto call = [&](const std::string& operation, Json arguments) {
        arguments["token"] = std::string(64, 'c');
        return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    };

    int joined = 0;
    while (call("chat/joinWorld", {{"name", "room " + std::to_string(joined)}}).Status == 200) ++joined;
    EXPECT_EQ(joined, 64);
    EXPECT_EQ(call("chat/joinWorld", {{"name", "room 0"}}).Status, 200) << "a room joined already is no new one";
    EXPECT_EQ(call("chat/joinWorld", {{"name", std::string(65, 'x')}}).Status, 400);
    EXPECT_EQ(call("chat/invite", {{"members", {std::string(65, 'p')}}}).Status, 400) << "no persona's id";

    const std::string room = "world:room 0";
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(call("chat/send", {{"channel", room}, {"text", std::string(4000, 'a')}}).Status, 200);
    const Json history = ParseJson(call("chat/history", {{"channel", room}, {"count", 200}}).Body);
    EXPECT_EQ(history.at("messages").size(), 16u) << "64 KiB of text at most";
    EXPECT_EQ(history.at("newest"), 40);

    int linked = 0;
    while (call("friends/change", {{"action", "block"}, {"other", "p" + std::to_string(linked)}}).Status == 200)
        ++linked;
    EXPECT_EQ(linked, 500);
    EXPECT_EQ(call("friends/change", {{"action", "invite"}, {"other", "q"}}).Status, 429);
    const Json invited = ParseJson(call("friends/list", {{"list", "outbound"}, {"start", 0}, {"count", 0}}).Body);
    EXPECT_EQ(invited.at("total"), 0) << "the refused invitation left nothing";
    EXPECT_EQ(call("friends/change", {{"action", "block"}, {"other", std::string(65, 'p')}}).Status, 400);
}

/// Serving a game, where every caller here is a player of it: an invitation counts against the one who opened it, so
/// a player named in sixty-four others' chats still joins its faction's room and opens its own, after a restart too,
/// and may leave a chat that it was named in; the game's own channels are not the player's to leave.
/// A platform that serves no game holds at most 500 chats of its callers, whoever opens them: one more is refused in
/// words and leaves the rooms as they were, while a room that is there already takes another member.
TEST(PlatformGrowthTest, ThePlatformAloneHoldsABoundedNumberOfChats) {
    TempFolder folder;
    PlatformBackend platform{folder.Root(), nullptr};
    const auto call = [&](int caller, const std::string& operation, Json arguments) {
        arguments["token"] = std::string(64, "0123456789abcdef"[caller]);
        return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    };
    int opened = 0;
    for (int caller = 0; caller < 8 && opened < 500; ++caller) {
        for (int room = 0; room < 63 && opened < 500; ++room, ++opened)
            ASSERT_EQ(call(caller, "chat/joinWorld", {{"name", "room " + std::to_string(opened)}}).Status, 200);
    }
    const auto channels = [&] { return ParseJson(call(9, "chat/channels", {}).Body).at("channels").size(); };
    const size_t before = channels();
    for (const auto& [operation, arguments] : std::vector<std::pair<std::string, Json>>{
             {"chat/joinWorld", {{"name", "one more"}}}, {"chat/invite", {{"members", {std::string(64, 'k')}}}}}) {
        SCOPED_TRACE(operation);
        const auto refused = call(9, operation, arguments);
        EXPECT_EQ(refused.Status, 429);
        EXPECT_THAT(refused.Body, testing::HasSubstr("There are too many chats."));
        EXPECT_EQ(channels(), before);
    }
    EXPECT_EQ(call(9, "chat/joinWorld", {{"name", "room 0"}}).Status, 200);
}

TEST(PlatformGrowthTest, BeingNamedInOthersChatsTakesNoneOfAPlayersPlaces) {
    TempFolder folder;
    const auto tokenOf = [](int player) { return fmt::format("{:064x}", player + 1); };
    const auto personaOf = [&](int player) { return Tessel::Platform::PersonaIdOfToken(tokenOf(player)).Str(); };
    const auto serve = [](PlatformBackend& platform) {
        platform.SetWorldRoomOf([](const std::string&) { return std::optional<std::string>("Dominion"); });
    };
    const auto caller = [&](PlatformBackend& platform, int player) {
        return [&platform, token = tokenOf(player)](const std::string& operation, Json arguments) {
            arguments["token"] = token;
            return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
        };
    };
    {
        PlatformBackend platform{folder.Root(), nullptr};
        serve(platform);
        const auto spammer = caller(platform, 0);
        for (int chat = 0; chat <= 64; ++chat) {
            Json members = Json::array({"made-up " + std::to_string(chat)});
            for (int player = 1; player < 48; ++player) members.push_back(personaOf(player));
            ASSERT_EQ(spammer("chat/invite", {{"members", members}}).Status, chat < 64 ? 200 : 429) << chat;
        }
        EXPECT_EQ(caller(platform, 1)("chat/joinWorld", {{"name", "Dominion"}}).Status, 200);
        EXPECT_EQ(caller(platform, 1)("chat/invite", {{"members", {personaOf(2)}}}).Status, 200);
    }
    PlatformBackend platform{folder.Root(), nullptr};
    serve(platform);
    const auto named = caller(platform, 2);
    EXPECT_EQ(named("chat/joinWorld", {{"name", "Dominion"}}).Status, 200) << "after a restart too";

    platform.SetChannel(String("alliance:ANNS"), "ANNS", {String(personaOf(2))});
    std::string invitation;
    const auto channelsOfNamed = [&] {
        std::map<std::string, int> byType;
        const Json channels = ParseJson(named("chat/channels", {}).Body).at("channels");
        for (const Json& channel : channels) {
            const auto id = channel.at("id").get<std::string>();
            ++byType[id.substr(0, id.find(':'))];
            if (id.starts_with("invite:")) invitation = id;
        }
        return byType;
    };
    EXPECT_EQ(channelsOfNamed(), (std::map<std::string, int>{{"alliance", 1}, {"invite", 65}, {"world", 1}}));
    const std::string left = invitation;
    EXPECT_EQ(named("chat/leave", {{"channel", left}}).Status, 200);
    EXPECT_EQ(named("chat/leave", {{"channel", left}}).Status, 403) << "it is no longer the player's";
    EXPECT_EQ(named("chat/send", {{"channel", left}, {"text", "still here?"}}).Status, 403);
    EXPECT_EQ(named("chat/leave", {{"channel", "alliance:ANNS"}}).Status, 403);
    EXPECT_EQ(channelsOfNamed(), (std::map<std::string, int>{{"alliance", 1}, {"invite", 64}, {"world", 1}}));
}

/// The friend lists of a platform that serves a game whose players and accounts are "p1" to "p9".
class FriendLinksTest : public testing::Test {
protected:
    std::unique_ptr<Platform::Friendships> Open() {
        auto friends =
            std::make_unique<Platform::Friendships>(m_store, m_folder / "friends.json", m_accounts, m_events);
        friends->IsSomebody = [](const std::string& personaId) {
            return personaId.size() == 2 && personaId[0] == 'p' && personaId[1] >= '1' && personaId[1] <= '9';
        };
        return friends;
    }
    int Change(const std::string& caller, const char* action, const std::string& other) {
        const Json arguments{{"action", action}, {"other", other}};
        try {
            m_friends->Change({caller, arguments});
            return 200;
        } catch (const Platform::Refusal& refusal) {
            return refusal.Status;
        }
    }
    std::vector<std::string> ListOf(const std::string& caller, const char* list) const {
        const Json arguments{{"list", list}, {"start", 0}, {"count", 0}};
        std::vector<std::string> ids;
        const Json users = m_friends->List({caller, arguments}).at("users");
        for (const Json& user : users) ids.push_back(user.at("id"));
        return ids;
    }

    TempFolder m_folder;
    Store m_store{m_folder / "store.db"};
    Platform::Accounts m_accounts{m_store, m_folder / "accounts.json", nullptr};
    Platform::EventLog m_events;
    std::unique_ptr<Platform::Friendships> m_friends = Open();
};

// Only the game's players and accounts make links, and only with each other, so made-up callers cannot fill the lists
// for everyone.
// Each change writes the links that it changed and the small record, never the others.
TEST_F(FriendLinksTest, OnlyPlayersLinkAndAChangeWritesItsOwnLinksAlone) {
    EXPECT_EQ(Change("made-up", "invite", "p1"), 403);
    EXPECT_EQ(Change("p1", "invite", "made-up"), 404);
    EXPECT_EQ(Change("p1", "block", "made-up"), 404);
    for (char other = '2'; other <= '9'; ++other) ASSERT_EQ(Change("p1", "invite", std::string("p") + other), 200);
    ASSERT_EQ(Change("p2", "accept", "p1"), 200);

    std::set<std::string> written;
    m_store.Offered = [&](std::string_view name, bool wrote) {
        if (wrote) written.emplace(name);
    };
    ASSERT_EQ(Change("p3", "accept", "p1"), 200);
    m_store.Offered = nullptr;
    EXPECT_THAT(written, testing::ElementsAre("doc/friends.json/friendLinks/[\"p1\",\"p3\"]",
                                              "doc/friends.json/friendLinks/[\"p3\",\"p1\"]"))
        << "the record itself holds no link, so it is unchanged";
    EXPECT_FALSE(m_store.Get("doc/friends.json/invitedLinks/[\"p1\",\"p3\"]")) << "the invitation's row is gone";

    m_friends = Open();
    EXPECT_THAT(ListOf("p1", "friends"), testing::UnorderedElementsAre("p2", "p3"));
    EXPECT_THAT(ListOf("p1", "outbound"), testing::UnorderedElementsAre("p4", "p5", "p6", "p7", "p8", "p9"));
    EXPECT_THAT(ListOf("p9", "inbound"), testing::ElementsAre("p1"));
    EXPECT_EQ(Change("p9", "decline", "p1"), 200);
    EXPECT_THAT(ListOf("p9", "inbound"), testing::IsEmpty());
}

// A player blocked already is blocked once: blocking again is answered, changes nothing, and takes none of the room
// that the blocker's lists have.
TEST_F(FriendLinksTest, BlockingAPlayerAgainTakesNoMoreRoom) {
    for (int i = 0; i < 500; ++i) ASSERT_EQ(Change("p1", "block", "p2"), 200) << i;
    EXPECT_THAT(ListOf("p1", "blocked"), testing::ElementsAre("p2"));
    EXPECT_EQ(Change("p1", "invite", "p3"), 200) << "the 500 blocks were one link";
    EXPECT_EQ(Change("p1", "unblock", "p2"), 200);
    EXPECT_THAT(ListOf("p1", "blocked"), testing::IsEmpty());
}

// Inviting the player who invited you accepts their invitation: the two are friends, and neither invitation stays.
TEST_F(FriendLinksTest, InvitingWhoeverInvitedYouAcceptsTheirInvitation) {
    ASSERT_EQ(Change("p1", "invite", "p2"), 200);
    ASSERT_EQ(Change("p2", "invite", "p1"), 200);
    for (const auto& [one, other] : {std::pair{"p1", "p2"}, std::pair{"p2", "p1"}}) {
        SCOPED_TRACE(one);
        EXPECT_THAT(ListOf(one, "friends"), testing::ElementsAre(other));
        EXPECT_THAT(ListOf(one, "inbound"), testing::IsEmpty());
        EXPECT_THAT(ListOf(one, "outbound"), testing::IsEmpty());
    }
}

// A change that the store cannot write, wherever its writes fail, is not kept, nor told to anybody: the lists are as
// they were, in memory and in the store, and the change goes through when it is asked again, and stays after a
// restart.
TEST_F(FriendLinksTest, AChangeThatCannotBeWrittenIsNotKeptAndItsRetryIs) {
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    struct Case {
        std::vector<std::tuple<const char*, const char*, const char*>> Before;
        std::tuple<const char*, const char*, const char*> Change;
        bool Tells;
    };
    const Case cases[] = {
        {{}, {"p1", "invite", "p2"}, true},
        {{{"p3", "invite", "p4"}}, {"p4", "accept", "p3"}, true},
        {{{"p5", "invite", "p6"}}, {"p5", "cancel", "p6"}, false},
        {{{"p7", "invite", "p8"}, {"p8", "accept", "p7"}}, {"p7", "remove", "p8"}, true},
        {{{"p9", "invite", "p1"}}, {"p1", "block", "p9"}, false},
    };
    for (const auto& [before, change, tells] : cases) {
        const auto& [caller, action, other] = change;
        SCOPED_TRACE(fmt::format("{} {} {}", caller, action, other));
        for (const auto& [from, what, to] : before) ASSERT_EQ(Change(from, what, to), 200);
        const auto lists = [&](const Platform::Friendships& friends) {
            std::vector<std::string> all;
            for (const std::string persona : {caller, other}) {
                for (const char* list : {"friends", "inbound", "outbound", "blocked"}) {
                    const Json users = friends.List({persona, Json{{"list", list}, {"start", 0}, {"count", 0}}});
                    all.push_back(fmt::format("{} {}: {}", persona, list, PrintJson(users.at("users")).Str()));
                }
            }
            return all;
        };
        const auto was = lists(*m_friends);
        int failed = 0;
        for (int64_t writes = 0;; ++writes) {
            ASSERT_LT(writes, 20) << "the change never got through";
            const Json position = m_events.Position();
            Store::FailWritesAfter(writes);
            try {
                m_friends->Change({caller, Json{{"action", action}, {"other", other}}});
                Store::FailWritesAfter(std::nullopt);
                EXPECT_EQ(m_events.Position() != position, tells) << "told once it is kept";
                break;
            } catch (const StoreUnavailable&) {
                Store::FailWritesAfter(std::nullopt);
                ++failed;
            }
            EXPECT_EQ(lists(*m_friends), was) << "after " << writes << " writes";
            EXPECT_EQ(lists(*Open()), was) << "in the store, after " << writes << " writes";
            EXPECT_EQ(m_events.Position(), position) << "nobody heard of it";
        }
        EXPECT_GT(failed, 0);
        const auto now = lists(*m_friends);
        EXPECT_NE(now, was);
        m_friends = Open();
        EXPECT_EQ(lists(*m_friends), now) << "after a restart";
    }
}

// The lists of an older server, kept whole in the record, become a row a link, and a spoiled one stops the start.
TEST(FriendLinksOlderTest, TheListsOfAnOlderServerBecomeRowsAndASpoiledOneIsRefusedByName) {
    TempFolder folder;
    {
        Store store(folder / "store.db");
        const auto pairs = [](std::vector<std::pair<const char*, const char*>> links) {
            Json list = Json::array();
            for (const auto& [from, to] : links) list.push_back(Json::array({from, to}));
            return list;
        };
        store.Put("friends.json", Json{{"friends", pairs({{"a", "b"}, {"b", "a"}})},
                                       {"invited", pairs({{"c", "a"}})},
                                       {"blocked", pairs({{"a", "d"}})}});
    }
    const auto open = [&](Store& store, auto check) {
        Platform::Accounts accounts(store, folder / "accounts.json", nullptr);
        Platform::EventLog events;
        Platform::Friendships friends(store, folder / "friends.json", accounts, events);
        check(friends);
    };
    const auto list = [](Platform::Friendships& friends, const char* caller, const char* name) {
        const Json arguments{{"list", name}, {"start", 0}, {"count", 0}};
        return friends.List({caller, arguments}).at("users").size();
    };
    for (int run = 0; run < 2; ++run) {
        Store store(folder / "store.db");
        open(store, [&](Platform::Friendships& friends) {
            EXPECT_EQ(list(friends, "a", "friends"), 1u) << run;
            EXPECT_EQ(list(friends, "a", "inbound"), 1u) << run;
            EXPECT_EQ(list(friends, "a", "blocked"), 1u) << run;
        });
        EXPECT_EQ(store.All("doc/friends.json/").size(), 4u) << run;
        EXPECT_EQ(store.Get("friends.json").value_or(Json()).at("friends"), Json::array()) << run;
    }

    Store store(folder / "store.db");
    store.Put("doc/friends.json/friendLinks/[\"a\",\"b\"]", Json::array({"a", "c"}));
    try {
        open(store, [](Platform::Friendships&) {});
        ADD_FAILURE() << "a spoiled link was taken";
    } catch (const StoreSpoiled& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("\"doc/friends.json/friendLinks/[\"a\",\"b\"]\""));
    }
}

// A record that an older server kept whole holds its entries in itself: its first save writes every entry as a row,
// whichever one changed, and each later save of it drops the row of an entry that is gone.
TEST(DocumentOlderTest, ARecordKeptWholeWritesEveryEntryAsARowAndDropsTheRowsOfThoseGone) {
    TempFolder folder;
    {
        Store store(folder / "store.db");
        store.Put("names.json", Json{{"names", {{"p1", "K"}, {"p2", "W"}, {"p3", "V"}}}});
    }
    const auto open = [&](Store& store) {
        return Platform::Document(store, folder / "names.json", Json{{"names", Json::object()}}, {"names"});
    };
    {
        Store store(folder / "store.db");
        auto document = open(store);
        document.EntriesOf("names")["p1"] = "Kes";
        document.Save("names", "p1");
        EXPECT_EQ(store.All("doc/names.json/names/").size(), 3u) << "the entries left in the record are rows now";
        document.EntriesOf("names").erase("p2");
        document.Save("names", "p2");
        EXPECT_EQ(store.All("doc/names.json/names/").size(), 2u);
    }
    Store store(folder / "store.db");
    EXPECT_EQ(open(store).EntriesOf("names"), (Platform::Document::Entries{{"p1", "Kes"}, {"p3", "V"}}));
}

// Each player's events are kept apart, so that another's traffic, however busy, never pushes them out: only a
// flood of the player's own makes an old position of its feed gone, and a fresh position serves again.
TEST(PlatformGrowthTest, AnotherPlayersTrafficNeverCutsAPlayersFeed) {
    TempFolder folder;
    PlatformBackend platform{folder.Root(), nullptr};
    const auto tokenOf = [](int player) { return fmt::format("{:064x}", player + 1); };
    const auto personaOf = [&](int player) { return Tessel::Platform::PersonaIdOfToken(tokenOf(player)).Str(); };
    std::set<std::string> players;
    for (int player = 0; player < 3; ++player) players.insert(personaOf(player));
    platform.SetWorldRoomOf([&](const std::string& personaId) -> std::optional<std::string> {
        return players.contains(personaId) ? std::optional<std::string>("Dominion") : std::nullopt;
    });
    const auto call = [&](int player, const std::string& operation, Json arguments) {
        arguments["token"] = tokenOf(player);
        return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    };
    const auto change = [&](int player, const char* action, int other) {
        return call(player, "friends/change", {{"action", action}, {"other", personaOf(other)}}).Status;
    };
    const auto poll = [&](int player, const char* topic, const Json& position) {
        return call(player, "events", {{"topic", topic}, {"position", position}});
    };
    const Json start = ParseJson(call(0, "position", {}).Body).at("position");

    // Players 1 and 2 busy themselves: invitations to each other, and lines in a room that player 0 is not in.
    for (int i = 0; i < 2100; ++i) {
        ASSERT_EQ(change(1, "invite", 2), 200);
        ASSERT_EQ(change(1, "cancel", 2), 200);
    }
    ASSERT_EQ(call(1, "chat/joinWorld", {{"name", "Dominion"}}).Status, 200);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(call(1, "chat/send", {{"channel", "world:Dominion"}, {"text", "line " + std::to_string(i)}}).Status,
                  200);
    EXPECT_EQ(call(9, "friends/change", {{"action", "invite"}, {"other", personaOf(0)}}).Status, 403)
        << "a made-up caller makes no events";
    ASSERT_EQ(change(2, "invite", 0), 200);
    for (const char* topic : {"friends", "chat"}) {
        const auto answer = poll(0, topic, start);
        ASSERT_EQ(answer.Status, 200) << topic << ": " << answer.Body;
        EXPECT_EQ(ParseJson(answer.Body).at("events").size(), topic == std::string("friends") ? 1u : 0u) << topic;
    }
    EXPECT_EQ(poll(2, "friends", start).Status, 410) << "player 2's own feed was flooded";

    // The chat lines of player 0's own room are its own events; a flood of them leaves its friends' news.
    const Json beforeLines = ParseJson(call(0, "position", {}).Body).at("position");
    ASSERT_EQ(call(0, "chat/joinWorld", {{"name", "Dominion"}}).Status, 200);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(call(1, "chat/send", {{"channel", "world:Dominion"}, {"text", "more " + std::to_string(i)}}).Status,
                  200);
    EXPECT_EQ(poll(0, "chat", beforeLines).Status, 410);
    EXPECT_EQ(poll(0, "friends", start).Status, 200);
    const auto fresh = poll(0, "chat", ParseJson(call(0, "position", {}).Body).at("position"));
    EXPECT_EQ(fresh.Status, 200) << fresh.Body;
}

// Each chat channel and each of its lines is a row of its own: a line sent writes that line and its channel, the
// lines that the channel no longer keeps are removed, and all come back after a restart.
TEST(PlatformGrowthTest, AChatLineWritesItsOwnRowAndItsChannelsAlone) {
    TempFolder folder;
    const auto caller = [](PlatformBackend& platform, char who) {
        return [&platform, who](const std::string& operation, Json arguments) {
            arguments["token"] = std::string(64, who);
            return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
        };
    };
    const std::string room = "world:room";
    {
        PlatformBackend platform{folder.Root(), nullptr};
        const auto call = caller(platform, 'c');
        for (const char* name : {"room", "other"}) ASSERT_EQ(call("chat/joinWorld", {{"name", name}}).Status, 200);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(call("chat/send", {{"channel", room}, {"text", std::string(4000, 'a')}}).Status, 200);
    }
    Store store(folder / "store.db");
    const auto lines = store.All("chat/line/");
    EXPECT_EQ(lines.size(), 16u) << "64 KiB of text, as the channel keeps";
    EXPECT_EQ(lines.begin()->first, "chat/line/world:room/000000000005");
    EXPECT_EQ(store.All("chat/channel/").size(), 2u);
    EXPECT_EQ(store.Get("chat.json").value_or(Json::object()).value("channels", Json::object()), Json::object())
        << "no channel nor line in the record";

    PlatformBackend platform{folder.Root(), nullptr};
    const auto answer = caller(platform, 'c')("chat/history", {{"channel", room}, {"count", 200}});
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    const Json history = ParseJson(answer.Body);
    ASSERT_EQ(history.at("messages").size(), 16u) << answer.Body;
    EXPECT_EQ(history.at("messages").at(0).at("number"), 20) << "newest first";
    EXPECT_EQ(history.at("newest"), 20);
}

// A chat line or channel that is not what the server wrote stops the start, naming its row, as the other records do,
// and the store is left as it was. So a spoiled line never numbers a send or shows in a history.
TEST(PlatformGrowthTest, ASpoiledChatRowIsRefusedAtStartByName) {
    struct Spoil {
        const char* Sql;
        const char* Row;
        const char* Fault;
    };
    const Spoil spoils[] = {
        {"UPDATE chat_lines SET content = '42'", "chat/line/world:room/000000000001", "it is number, not a line"},
        {"UPDATE chat_lines SET content = json_remove(content, '$.text')", "chat/line/world:room/000000000001",
         "its \"text\" is not text"},
        {"UPDATE chat_lines SET content = json_set(content, '$.number', 7)", "chat/line/world:room/000000000001",
         "its \"number\" is not 1"},
        {"UPDATE chat_lines SET key = 'world:room/000000000009', content = json_set(content, '$.number', 9)",
         "chat/line/world:room/000000000009", "its number is not one of its channel's, 1 to 1"},
        {"UPDATE chat_lines SET key = 'world:gone/000000000001'", "chat/line/world:gone/000000000001",
         "it is a line of no channel"},
        {"UPDATE chat_lines SET key = 'world:room/1'", "chat/line/world:room/1", "its name holds no line's number"},
        {"UPDATE chat_channels SET content = '42'", "chat/channel/world:room", "it is number, not a channel"},
        {"UPDATE chat_channels SET content = json_set(content, '$.members', 3)", "chat/channel/world:room",
         "its \"members\" is not a list of personas"},
        {"UPDATE chat_channels SET content = json_set(content, '$.newest', 'x')", "chat/channel/world:room",
         "its \"newest\" is not a line's number"},
        {"UPDATE chat_channels SET content = json_set(content, '$.left', 3)", "chat/channel/world:room",
         "its \"left\" is not a list of personas"},
    };
    for (const Spoil& spoil : spoils) {
        SCOPED_TRACE(spoil.Sql);
        TempFolder folder;
        {
            PlatformBackend platform{folder.Root(), nullptr};
            const auto call = [&](const std::string& operation, Json arguments) {
                arguments["token"] = std::string(64, 'c');
                return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
            };
            ASSERT_EQ(call("chat/joinWorld", {{"name", "room"}}).Status, 200);
            ASSERT_EQ(call("chat/send", {{"channel", "world:room"}, {"text", "hello"}}).Status, 200);
        }
        Store(folder / "store.db").Change(spoil.Sql, {});
        const auto rows = [&] {
            return Store(folder / "store.db").Select("SELECT key, content FROM chat_lines ORDER BY key", {});
        };
        const auto before = rows();
        try {
            PlatformBackend platform{folder.Root(), nullptr};
            ADD_FAILURE() << "the platform started";
        } catch (const StoreSpoiled& error) {
            EXPECT_EQ(error.Message(),
                      fmt::format("The store {} holds a spoiled record \"{}\": {}; nothing was changed",
                                  (folder / "store.db").string(), spoil.Row, spoil.Fault));
        }
        EXPECT_EQ(rows(), before);
    }
}

// A send that fails (the disk refuses its rows, or its text is refused) changes nothing: it takes no number, and no
// history shows it, before or after a restart.
TEST(PlatformGrowthTest, AChatSendThatFailsChangesNothing) {
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    TempFolder folder;
    const auto caller = [](PlatformBackend& platform) {
        return [&platform](const std::string& operation, Json arguments) {
            arguments["token"] = std::string(64, 'c');
            return platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
        };
    };
    const auto history = [](const auto& call) {
        return ParseJson(call("chat/history", {{"channel", "world:room"}, {"count", 200}}).Body);
    };
    {
        PlatformBackend platform{folder.Root(), nullptr};
        const auto call = caller(platform);
        ASSERT_EQ(call("chat/joinWorld", {{"name", "room"}}).Status, 200);
        ASSERT_EQ(call("chat/send", {{"channel", "world:room"}, {"text", "one"}}).Status, 200);
        Store::FailWritesAfter(0);
        const auto failed = call("chat/send", {{"channel", "world:room"}, {"text", "lost"}});
        Store::FailWritesAfter(std::nullopt);
        EXPECT_EQ(failed.Status, 503) << failed.Body;
        EXPECT_EQ(call("chat/send", {{"channel", "world:room"}, {"text", std::string(4097, 'a')}}).Status, 400);
        EXPECT_EQ(history(call).at("newest"), 1);
        EXPECT_EQ(history(call).at("messages").size(), 1u);
        const auto sent = call("chat/send", {{"channel", "world:room"}, {"text", "two"}});
        EXPECT_EQ(ParseJson(sent.Body).at("message").at("number"), 2) << "the failed send took no number";
    }
    PlatformBackend platform{folder.Root(), nullptr};
    const Json kept = history(caller(platform));
    ASSERT_EQ(kept.at("messages").size(), 2u);
    EXPECT_EQ(kept.at("messages").at(0).at("text"), "two");
    EXPECT_EQ(kept.at("messages").at(1).at("text"), "one");
}

/// Malformed orders of a signed-in player, as REST bodies and as the broker takes SENDs off a socket.
/// A list route answers each id of its request once, in the order first asked, and refuses a list longer than any
/// that a client batches, however often its ids repeat: one request cannot make an answer many times its own size.
using ListRouteTest = DevServerPlayerTest;

TEST_F(ListRouteTest, EachIdIsAnsweredOnceAndAListPastTheBoundIsRefused) {
    const std::string player = m_session->PlayerId.Str();
    const std::string persona = Tessel::Platform::PersonaIdOfToken(Token).Str();
    struct Route {
        const char* Method;
        const char* Path;
        const char* Asked;
        const char* Answered;
        std::string Id;
    };
    const Route routes[] = {
        {"POST", "/player/summariesV2", "PlayerIds", "PlayerSummaries", player},
        {"POST", "/player/idsFromPersonaIds", "PersonaIds", "PlayerIds", persona},
        {"POST", "/player/getPlayersFromPersonaIds", "PersonaIds", "Players", persona},
        {"GET", "/alliance/summaryList", "AllianceIds", "Entries", "NOSUCH"},
        {"GET", "/alliance/detailsList", "AllianceIds", "Entries", "NOSUCH"},
    };
    for (const Route& route : routes) {
        const auto ask = [&](size_t copies, const std::string& other) {
            Json ids = Json::array({route.Id, other});
            while (ids.size() < copies) ids.push_back(route.Id);
            return m_server->Routes().Answer({route.Method,
                                              route.Path,
                                              {{"Authorization", m_session->Id.Str()}},
                                              PrintJson(Json{{route.Asked, ids}}).Str(),
                                              {}});
        };
        const Response answer = ask(1000, "other");
        ASSERT_EQ(answer.Status, 200) << route.Path << ": " << answer.Body;
        const Json answered = ParseJson(answer.Body).at(route.Answered);
        // The persona routes answer only the personas that have a player.
        EXPECT_EQ(answered.size(),
                  route.Answered == std::string("Players") || route.Answered == std::string("PlayerIds") ? 1u : 2u)
            << route.Path << ": " << answer.Body;
        const Response refused = ask(1001, "other");
        EXPECT_EQ(refused.Status, 400) << route.Path;
        EXPECT_EQ(refused.Body, "A list asks for at most 1000 ids, not 1001") << route.Path;
    }
    // A summary is matched to its id by its place, so the first of each id keeps its place.
    const Response summaries =
        Order("/player/summariesV2", PrintJson(Json{{"PlayerIds", {"other", player, "other"}}}).Str());
    const Json answered = ParseJson(summaries.Body).at("PlayerSummaries");
    ASSERT_EQ(answered.size(), 2u) << summaries.Body;
    EXPECT_EQ(answered.at(0), Json::object());
    EXPECT_NE(answered.at(1), Json::object());
}

class MalformedOrderTest : public DevServerPlayerTest {
protected:
    /// The error details that a frame brought back on the error channel, or nothing when it brought none.
    std::optional<std::string> ErrorOf(const std::string& frame) {
        const auto socket = std::make_shared<RecordingSession>(m_session->Id.Str());
        const SocketHandlers handlers = m_game->Broker().Handlers();
        m_server->Invoke([&] {
            handlers.OnOpen(socket);
            handlers.OnMessage(socket, frame, false);
            handlers.OnClosed(socket, 1000);
        });
        EXPECT_EQ(socket->ClosedWith, 0) << "the socket stays open";
        for (const std::string& sent : socket->Sent) {
            const Frame answer = Frame::Parse(sent);
            if (answer.Header("subscription") != "errors") continue;
            MessageTypes type{};
            const auto message = MessageParser::ParseMessage(AsBytes(answer.Body), type);
            return message && message->IsError() ? message->ErrorDetails.front().Str() : "(not an error record)";
        }
        return std::nullopt;
    }
    std::string Send(const std::string& destination, const std::string& body) const {
        return "SEND\nAuthorization:" + m_session->Id.Str() + "\ndestination:" + destination + "\n\n" + body + '\0';
    }

    /// Bodies that no order takes: a NUL in a text, bytes that are not UTF-8, cut short, nested past any reader, not
    /// a record, a number too large.
    const std::vector<std::string> m_bodies = {std::string("{\"PlayerIds\":[\"a\0b\"]}", 21),
                                               "{\"PlayerIds\":[\"\xff\xfe\"]}",
                                               "{\"PlayerIds\":[",
                                               std::string(100000, '['),
                                               "5",
                                               "1e999",
                                               "{\"PlayerIds\":1e999}"};
};

/// Whether a text is a message of ours: none of the library's exception texts, nor the bytes it quotes of the body.
testing::AssertionResult IsOwnMessage(const std::string& text) {
    if (text.find("json.exception") != text.npos || text.find("parse error") != text.npos ||
        text.find_first_of(std::string("\xff\0", 2)) != text.npos) {
        return testing::AssertionFailure() << text;
    }
    return testing::AssertionSuccess();
}

TEST_F(MalformedOrderTest, EveryMalformedSendGetsAnErrorInTheServersOwnWords) {
    for (const char* destination :
         {"/brask/player/summaries", "/brask/player/unit/train", "/brask/player/switchFaction/\xff"}) {
        for (const std::string& body : m_bodies) {
            const auto error = ErrorOf(Send(destination, body));
            ASSERT_TRUE(error) << destination << " " << body.substr(0, 30);
            EXPECT_TRUE(IsOwnMessage(*error)) << destination;
        }
    }
    // Frames that are no well-formed SEND: lines ended by CR LF, headers cut short before the session, no command the
    // broker reads.
    std::string crlf = Send("/brask/player/unit/train", "5");
    for (size_t at = crlf.find('\n'); at != crlf.npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
    const std::string frames[] = {crlf, "SEND\ndestination:/brask/player/unit/train", std::string(1, '\0'),
                                  "SNED\nAuthorization:" + m_session->Id.Str() + "\n\n" + '\0'};
    for (const std::string& frame : frames) {
        const auto error = ErrorOf(frame);
        ASSERT_TRUE(error) << frame.substr(0, 30);
        EXPECT_TRUE(IsOwnMessage(*error));
    }
    EXPECT_THAT(*ErrorOf(crlf), testing::HasSubstr("TrainUnitRequestData")) << "read as the SEND it is";
}

TEST_F(MalformedOrderTest, RefusedRestBodiesSayWhatIsWrongInTheServersOwnWords) {
    for (const std::string& body : m_bodies) {
        const Response answer = Order("/player/summariesV2", body);
        EXPECT_EQ(answer.Status, 400) << body.substr(0, 30);
        EXPECT_TRUE(IsOwnMessage(answer.Body));
    }
    EXPECT_EQ(Order("/player/summariesV2", "{}").Body, "The request has no \"PlayerIds\".");
}

}  // namespace
}  // namespace Brask::DevServer
