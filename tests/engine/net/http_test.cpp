/*
 * Sends real requests from the HTTP client to a development server inside the test process and
 * checks both ends of the exchange. A test sets the server's answer, sends a request and pumps
 * until the client has nothing pending; it then looks at the request's state and response, and at
 * the copy of what the server received. The server's handlers record requests while the test
 * pumps, so the records are reached through the server's own call. Some tests inject faults,
 * delays or compressed bodies to check time-outs, ordering, limits and size bounds.
 */
#include "engine/net/http.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include "support/pump.h"
#include "test_identity.h"

namespace Brask::Engine {
namespace {

using DevServer::Fault;
using DevServer::Request;
using DevServer::Response;
using enum HttpRequestState;
using namespace std::chrono_literals;

class HttpTest : public testing::Test {
protected:
    HttpTest() { m_server.Start(); }

    /// Gives every request this answer from now on.
    void Answer(Response response, std::string_view pattern = "*") {
        // The routes and the record belong to the server's handlers, so both are touched only from
        // inside the server. This call has to finish before the function returns, because the
        // outer lambda refers to the parameters; the handler keeps its own copy of the response,
        // since it outlives them.
        m_server.Invoke([&] {
            m_server.Routes().Add("*", pattern, [this, response](const Request& request) {
                m_received.push_back(request);
                return response;
            });
        });
    }

    // Copies the newest record out, so the caller can look at it while the server goes on. At
    // least one request must have arrived, as the index would be -1 otherwise.
    Request LastReceived() {
        Request request;
        m_server.Invoke([&] { request = At(m_received, CountOf(m_received) - 1); });
        return request;
    }

    Ref<HttpRequest> NewRequest(std::string_view path = "/", HttpMethod method = HttpMethod::Get) {
        return Make<HttpRequest>(m_server.Url(path), method);
    }

    // Waits for all pending requests of the client, not just this one, and hands the same request
    // back so that a check can follow in one expression.
    static Ref<HttpRequest> Complete(const Ref<HttpRequest>& request) {
        request->Send();
        WaitForAll();
        return request;
    }

    static void WaitForAll() {
        // The count belongs to the one shared client. A wait that runs out is reported as a
        // failure, and the test goes on.
        EXPECT_TRUE(PumpUntil([] { return HttpClient::Instance().PendingCount() == 0; }));
    }

    // Declared before the server and so destroyed after it, because the handlers append to it for
    // as long as the server runs.
    std::vector<Request> m_received;
    DevServer::HttpServer m_server;
};

TEST_F(HttpTest, SendsPathHeadersAndBodyExactlyAsGiven) {
    Answer({});
    // Double slashes, dot segments and escapes in mixed case are all things a client could tidy
    // up; the target has to arrive unchanged, byte for byte.
    const std::string target = "/a//./b/../C%2Fd%c3%A9?x=1+2&y=%3D";
    for (const HttpMethod method : {HttpMethod::Get, HttpMethod::Post, HttpMethod::Put}) {
        const auto request = NewRequest(target, method);
        request->AddHeader("data-version", "");
        // The line break inside the value must not start a header of its own, which the missing
        // "Injected" header confirms below.
        request->AddHeader("xagent", "model=A B\r\nInjected: yes");
        request->RawData = Bytes{'{', 0, '}'};
        Complete(request);

        const Request received = LastReceived();
        EXPECT_EQ(received.Method, HttpMethodName(method));
        EXPECT_EQ(received.Target, target);
        // The length is given because the zero byte would end the literal after its first
        // character.
        EXPECT_EQ(received.Body, std::string("{\0}", 3));
        EXPECT_TRUE(received.HasHeader("data-version"));
        EXPECT_EQ(received.Header("data-version"), "");
        EXPECT_FALSE(received.HasHeader("Injected"));
        EXPECT_FALSE(received.HasHeader("Content-Type"));
    }
    // A POST without a body still states a length of 0.
    Complete(NewRequest("/", HttpMethod::Post));
    EXPECT_EQ(LastReceived().Header("Content-Length"), "0");

    // A name that could end the header or start another is refused, saying which it was.
    const auto request = NewRequest("/", HttpMethod::Get);
    for (const char* bad : {"", "x:y", "a\r\nInjected", "two words", "caf\xC3\xA9"}) {
        try {
            request->AddHeader(bad, "v");
            // Reached only if the name was accepted without an error.
            ADD_FAILURE() << bad;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), "\"" + std::string(bad) + "\" is not a header name");
        }
    }
}

TEST_F(HttpTest, CallsBackOnceOnTheMainThreadAndKeepsNoCookies) {
    Answer({.Status = 404, .Headers = {{"Set-Cookie", "a=b"}, {"Tag", "1"}, {"tag", "2"}}, .Body = "none"});
    std::vector<Ref<HttpResponse>> responses;
    const auto mainThread = std::this_thread::get_id();
    // The test keeps no reference to this request, so the client has to hold it until its callback
    // has run.
    Make<HttpRequest>(m_server.Url(), HttpMethod::Get, [&](const auto&, const auto& response) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        responses.push_back(response);
    })->Send();
    WaitForAll();

    ASSERT_EQ(responses.size(), 1u);
    // A 404 is an answer like any other: the response is there with its message and body, and only
    // the success flag tells it apart.
    EXPECT_FALSE(responses[0]->IsSuccess());
    EXPECT_EQ(responses[0]->Message, "Not Found");
    EXPECT_EQ(responses[0]->DataAsText(), "none");
    // Header names match whatever their case, and repeated headers keep the order in which they
    // came.
    EXPECT_THAT(responses[0]->GetHeaderValues("TAG"), testing::ElementsAre("1", "2"));
    // The first answer set a cookie, so a second request shows whether it is sent back.
    Complete(NewRequest());
    EXPECT_FALSE(LastReceived().HasHeader("Cookie"));
}

TEST_F(HttpTest, FollowsRedirectsToHttpOnly) {
    // This answer stands for paths without a route of their own, among them `/new`, where the
    // first redirect leads.
    Answer(Response::Text("here"));
    Answer({.Status = 302, .Headers = {{"Location", "/new"}}, .Body = "moved"}, "/old");
    Answer({.Status = 302, .Headers = {{"Location", "file:///etc/passwd"}}}, "/local");

    const auto request = Complete(NewRequest("/old"));
    // Only the last answer counts: neither the body "moved" nor the Location header of the
    // redirect is left in the response.
    EXPECT_EQ(request->Response()->DataAsText(), "here");
    EXPECT_FALSE(request->Response()->HasHeader("Location"));
    EXPECT_EQ(request->CurrentUrl(), m_server.Url("/new"));
    EXPECT_EQ(Complete(NewRequest("/local"))->State(), HttpRequestState::Error);
}

TEST_F(HttpTest, AFaultyServerGivesNoResponseAndNeverBlocksTheCaller) {
    const std::pair<Fault, HttpRequestState> cases[] = {{Fault::Stall, TimedOut},
                                                        {Fault::StallMidBody, TimedOut},
                                                        {Fault::Drop, HttpRequestState::Error},
                                                        {Fault::DropMidBody, HttpRequestState::Error}};
    for (const auto& [fault, state] : cases) {
        Answer({.Body = "0123456789", .InjectedFault = fault});
        const auto request = NewRequest();
        // A stalled server has to run into the short time-out. A dropped connection gets a long
        // one, so that its error cannot come from waiting.
        request->Timeout = TimeSpan::FromSeconds(state == TimedOut ? 0.5 : 20);
        request->Send();
        int polls = 0;
        // The comma counts a poll before each check. More than 10 polls during a stall show that
        // the caller kept running while the request waited.
        ASSERT_TRUE(PumpUntil([&] { return ++polls, HttpClient::Instance().PendingCount() == 0; }));
        EXPECT_EQ(request->State(), state);
        // Even when half of the body came in, no partial response is handed out.
        EXPECT_FALSE(request->Response());
        if (state == TimedOut) EXPECT_GT(polls, 10);
    }
}

TEST_F(HttpTest, AHandshakeThatStallsIsAConnectTimeOut) {
    // While its thread is busy the server accepts nothing, though the kernel completes the TCP handshake.
    m_server.After(0ms, [] { std::this_thread::sleep_for(700ms); });
    const auto request = Make<HttpRequest>("https://" + m_server.Address());
    // Connecting includes the TLS handshake, which needs an answer from the server. With the
    // server asleep for 700 ms, the limit of 100 ms ends the request first.
    request->ConnectTimeout = TimeSpan::FromMilliseconds(100);
    EXPECT_EQ(Complete(request)->State(), ConnectionTimedOut);
}

TEST_F(HttpTest, StreamsInFragmentsWithProgress) {
    // The body is built from its own growing size, "0", "1", "2" and so on, so a fragment that is
    // lost, repeated or out of place changes the text. It ends a few bytes past a million.
    std::string body;
    while (body.size() < 1'000'000) body += std::to_string(body.size());
    Answer({.Body = body});

    const auto request = NewRequest();
    request->StreamFragmentSize = 300'000;
    std::string streamed;
    std::vector<size_t> sizes;
    std::pair<int64_t, int64_t> progress;
    request->OnProgress = [&](const auto&, int64_t received, int64_t total) { progress = {received, total}; };
    request->Callbacks += [&](const auto&, const Ref<HttpResponse>& response) {
        // Taking the fragments removes them from the response, so each callback sees only the new
        // ones.
        for (const Bytes& fragment : response->TakeStreamedFragments()) {
            streamed += AsText(fragment);
            sizes.push_back(fragment.size());
        }
        // The flag may be set only once the last byte has been handed over, not in an earlier
        // callback.
        EXPECT_EQ(response->IsStreamingFinished, streamed.size() == body.size());
    };
    Complete(request);

    // Compared as a plain truth, so that a failure does not print a million characters.
    EXPECT_TRUE(streamed == body);
    // Three full fragments are followed by the remainder of about 100,000 bytes.
    EXPECT_THAT(sizes, testing::ElementsAre(300'000, 300'000, 300'000, body.size() - 900'000));
    EXPECT_THAT(progress, testing::Pair(body.size(), body.size()));
    // A streamed body is not gathered a second time in the response.
    EXPECT_TRUE(request->Response()->Data.empty());
}

TEST_F(HttpTest, AbortFromInsideProgressEndsWithOneCallback) {
    // Half a body makes progress run, and the stall keeps the request from finishing before the
    // abort.
    Answer({.Body = "0123456789", .InjectedFault = Fault::StallMidBody});
    const auto request = NewRequest();
    int callbacks = 0;
    request->OnProgress = [](const Ref<HttpRequest>& self, int64_t, int64_t) { self->Abort(); };
    // A call with a response adds 100 and one without adds 1, so a sum of 1 means exactly one
    // call, and without a response.
    request->Callbacks += [&](const auto&, const auto& response) { callbacks += response ? 100 : 1; };
    EXPECT_EQ(Complete(request)->State(), Aborted);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(HttpTest, GoesThroughTheProxy) {
    Answer({});
    HttpSettings::Instance().Proxy = HttpProxy{"127.0.0.1", m_server.Port()};
    // Names under `.invalid` never resolve, so the request can arrive only by way of the proxy. A
    // proxy is sent the whole URL as the target.
    Complete(Make<HttpRequest>("http://game.invalid/health"));
    EXPECT_EQ(LastReceived().Target, "http://game.invalid/health");
}

TEST_F(HttpTest, VerifiesTheCertificateAndTheHostName) {
    for (const TrustCase& trust : TrustCases) {
        // The certificate is made for one name while the URL uses the host of the case, so the two
        // can differ. Each case gets a server of its own, since the identity is given when the
        // server is made.
        const auto identity = MakeTestIdentity(trust.CertificateFor);
        DevServer::HttpServer server(identity);
        server.Start();
        HttpSettings::Instance().TrustedCertificates = trust.IsTrusted ? identity.Certificate : "";
        const auto request = Complete(Make<HttpRequest>(fmt::format("https://{}:{}/", trust.Host, server.Port())));
        EXPECT_EQ(request->State(), trust.Connects ? Finished : HttpRequestState::Error)
            << trust.CertificateFor << " at " << trust.Host << ": " << request->ErrorMessage();
    }
}

TEST_F(HttpTest, TheServerComesBackOnTheSamePort) {
    Answer({});
    const String url = m_server.Url();
    EXPECT_EQ(Complete(Make<HttpRequest>(url))->State(), Finished);
    // A second server cannot take a port that is in use and has to say so.
    EXPECT_THROW(DevServer::HttpServer().Start(m_server.Port()), std::runtime_error);
    m_server.Stop();
    EXPECT_EQ(Complete(Make<HttpRequest>(url))->State(), HttpRequestState::Error);
    // No port is given, yet the server takes its earlier one, or the URL kept from the start would
    // not reach it.
    m_server.Start();
    EXPECT_EQ(Complete(Make<HttpRequest>(url))->State(), Finished);
}

TEST_F(HttpTest, AFloodKeepsToTheLimitOfAHostAndLeavesInTheOrderSent) {
    // A server with room for few connections cuts those that wait longest once more arrive.
    const int limit = HttpSettings::Instance().MaxRequestsPerHost;
    // Only two connections more than the client's limit are allowed, so a client that went over it
    // would have requests cut off and counted as failed.
    DevServer::HttpServer server(std::nullopt, {.MaxConnections = static_cast<size_t>(limit) + 2});
    int underWay = 0;
    int mostUnderWay = 0;
    std::vector<int> arrivals;
    server.Routes().Add("GET", "/flood/{n}", [&](const Request& request) {
        arrivals.push_back(std::stoi(request.Parameters.at("n")));
        // Counted up when a request arrives and down when its answer is ready to leave, so the
        // highest value is the largest overlap the server saw.
        mostUnderWay = std::max(mostUnderWay, ++underWay);
        // Held a moment, so that requests sent together overlap; the answer leaves from `Awaited`.
        return Response{.Delay = 20ms, .Awaited = [&]() -> std::optional<Response> {
                            --underWay;
                            return Response::Text("ok");
                        }};
    });
    server.Start();

    constexpr int Count = 500;
    std::vector<Ref<HttpRequest>> requests;
    for (int n = 0; n < Count; ++n) {
        requests.push_back(Make<HttpRequest>(server.Url(fmt::format("/flood/{}", n))));
        requests.back()->Send();
    }
    WaitForAll();
    // The handlers write to the counters and the arrivals, so the server is stopped before these
    // are read.
    server.Stop();

    const auto failed =
        std::ranges::count_if(requests, [](const auto& request) { return request->State() != Finished; });
    EXPECT_EQ(failed, 0);
    EXPECT_LE(mostUnderWay, limit);
    EXPECT_GT(mostUnderWay, 1) << "requests to one host still overlap";
    // The loop below reads one arrival for each request sent, so a missing one has to end the test
    // here. With a limit of 6, for example, the first place may hold requests 0 to 5, because only
    // those could leave together.
    ASSERT_EQ(std::ssize(arrivals), Count);
    // A request leaves only once all but `limit - 1` of those sent before it have ended.
    for (int place = 0; place < Count; ++place) EXPECT_LT(arrivals[place], place + limit) << "at place " << place;
}

TEST_F(HttpTest, AWaitingRequestsTimeOutStartsWhenItLeavesAndAnUrgentOneWaitsAhead) {
    // With one request at a time, all that are sent after the slow one have to wait, which makes
    // the order visible.
    HttpSettings::Instance().MaxRequestsPerHost = 1;
    Answer({});
    Answer({.Body = "slow", .Delay = 600ms}, "/slow");
    std::vector<String> ended;
    const auto send = [&](std::string_view path, TimeSpan timeout) {
        const auto request = NewRequest(path);
        request->Timeout = timeout;
        request->Callbacks += [&ended](const Ref<HttpRequest>& self, const auto&) { ended.push_back(self->Url()); };
        request->Send();
        return request;
    };
    const auto slow = send("/slow", TimeSpan::FromSeconds(20));
    const auto aborted = send("/aborted", TimeSpan::FromSeconds(20));
    // The slow answer takes 600 ms, twice this time-out. A clock started by Send would run out
    // while the request still waits.
    const auto quick = send("/quick", TimeSpan::FromMilliseconds(300));
    // Sent last and without the recording callback, so it shows up only in what the server
    // received, where it comes before `/quick`.
    const auto urgent = NewRequest("/urgent");
    urgent->IsUrgent = true;
    urgent->Send();
    // It has not left yet, so its callback comes before that of the slow request, and its path
    // never reaches the server.
    aborted->Abort();
    WaitForAll();

    EXPECT_EQ(slow->State(), Finished);
    EXPECT_EQ(aborted->State(), Aborted);
    EXPECT_EQ(quick->State(), Finished) << quick->ErrorMessage();
    EXPECT_THAT(ended, testing::ElementsAre(m_server.Url("/aborted"), m_server.Url("/slow"), m_server.Url("/quick")));
    std::vector<std::string> received;
    m_server.Invoke([&] {
        for (const Request& request : m_received) received.push_back(request.Target);
    });
    EXPECT_THAT(received, testing::ElementsAre("/slow", "/urgent", "/quick"))
        << "an aborted request that waited never leaves";
}

/// `size` zero bytes, gzip-compressed: a few kilobytes that grow a thousandfold.
std::string GzipOfZeros(size_t size) {
    // Zeroed fields make zlib use its own allocation functions.
    z_stream stream{};
    // Adding 16 to the window size of 15 asks for a gzip wrapper instead of zlib's own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(size, '\0');
    // The bound is asked for after the setup, as it depends on the settings. A buffer of that size
    // lets a single call finish the whole stream.
    std::string compressed(deflateBound(&stream, size), '\0');
    // The zlib field takes a pointer that is not const, but the input is only read.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    // The field is an unsigned int, so the size has to fit in one.
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer down to the bytes really written.
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return compressed;
}

TEST_F(HttpTest, AnAnswerLargerThanItsBoundEndsInErrorEvenWhenItArrivesCompressed) {
    const std::string bomb = GzipOfZeros(64 << 20);
    // On the wire the body is far below the bound of 4 MiB, so the error has to come from counting
    // the unpacked bytes, which are 64 MiB.
    ASSERT_LT(bomb.size(), 200u << 10);
    Answer({.Headers = {{"Content-Encoding", "gzip"}}, .Body = bomb}, "/bomb");
    Answer({.Body = std::string(3 << 20, 'x')}, "/large");

    const auto bombed = Complete(NewRequest("/bomb"));
    EXPECT_EQ(bombed->State(), Error);
    EXPECT_THAT(bombed->ErrorMessage().Str(), testing::HasSubstr("larger than the 4194304 bytes allowed"));
    EXPECT_EQ(Complete(NewRequest("/large"))->State(), Finished) << "within the bound of an ordinary answer";

    const auto bounded = NewRequest("/large");
    bounded->MaxBodySize = 1 << 20;
    EXPECT_EQ(Complete(bounded)->State(), Error);
    const auto streamed = NewRequest("/large");
    streamed->StreamFragmentSize = 4096;
    // One byte less than the 3 MiB body is enough to refuse it, although no fragment is larger
    // than 4096 bytes.
    streamed->MaxBodySize = (3 << 20) - 1;
    EXPECT_EQ(Complete(streamed)->State(), Error) << "a download is held to its declared size";
    const auto unbounded = NewRequest("/bomb");
    // A negative size lifts the bound, and the same 64 MiB then come through.
    unbounded->MaxBodySize = -1;
    EXPECT_EQ(Complete(unbounded)->State(), Finished);
}

TEST_F(HttpTest, ATransferThatStallsEndsAfterTheLowSpeedTimeWhateverItsTimeOut) {
    HttpSettings::Instance().LowSpeedTime = TimeSpan::FromSeconds(1);
    Answer({.Body = std::string(100000, 'x'), .InjectedFault = Fault::StallMidBody});
    const auto request = NewRequest();
    // Much longer than the test waits, so only the low-speed limit of one second can end the
    // request in time.
    request->Timeout = TimeSpan::FromSeconds(600);
    // A steady clock is not moved when the system time is set.
    const auto started = std::chrono::steady_clock::now();
    Complete(request);
    EXPECT_NE(request->State(), Finished);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
}  // namespace Brask::Engine
