/*
 * Tests how the dev server finds the handler of a request or a SEND frame and what happens to the
 * answer on its way out. Most tests call Router::Answer directly, without a socket; the one about
 * shared settling runs a real HttpServer with raw connections from several threads. An answer
 * passes from the handler through the filters, and one marked AwaitsSettling also depends on the
 * settling step, whose failure turns it into a 500. The last test covers files served from a
 * folder.
 */
#include "devserver/router.h"

#include <gmock/gmock.h>

#include <thread>

#include "devserver/game/send_routes.h"
#include "devserver/http_server.h"
#include "devserver/store.h"
#include "raw_connection.h"
#include "server_api/endpoints/player_mail_endpoint.h"

#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

// The target is given as it stands in a request line, still percent-encoded and with its query.
Response Get(const Router& router, std::string target) {
    return router.Answer({.Method = "GET", .Target = target});
}

TEST(RouterTest, MatchesPatternsNewestFirst) {
    Router router;
    router.Add("GET", "/player/{id}/*", [](const Request& request) {
        return Response::Text(request.Parameters.at("id") + "|" + request.Parameters.at("*") + "|" +
                              request.Query("q"));
    });
    router.Add("GET", "/player/me", [](const Request&) { return Response::Text("me"); });
    router.Add("POST", "/health", [](const Request&) { return Response(); });

    // The doubled slash at the front counts as one. The path is split before it is decoded, so
    // "a%2Fb" stays one segment and becomes "a/b", while "*" takes the whole rest, "x/y". In the
    // query, "+" is a space and "%21" an exclamation mark.
    EXPECT_EQ(Get(router, "//player/a%2Fb/x/y?p=1&q=two+words%21").Body, "a/b|x/y|two words!");
    // A parameter without a value, or not there at all, reads as empty.
    for (const char* target : {"/player/a/x?q", "/player/a/x?p=1", "/player/a/x?qq=1&p"})
        EXPECT_EQ(Get(router, target).Body, "a|x|") << target;
    // A closing slash makes no difference, and the route added later is the one that answers.
    EXPECT_EQ(Get(router, "/player/me/").Body, "me");
    EXPECT_EQ(Get(router, "/player").Status, 404);
    // The path is known for POST only; under another method it is a 404 like an unknown path.
    EXPECT_EQ(Get(router, "/health").Status, 404);
}

// The SEND frames are routed by the same rules, at the destinations of the client's endpoint tables.
TEST(SendRoutesTest, TakesADestinationByItsTablesPatternNewestFirstWithItsParameters) {
    SendRoutes routes;
    std::string heard;
    const Player player{.Id = "p1"};
    routes.Add(PlayerMailEndpoint::MarkRead, [&](const Player& sender, const SendRequest& request) {
        heard = sender.Id + "|" + request.Parameters.at("msgId") + "|" + request.Parameters.at("msgRead") + "|" +
                request.Body;
    });
    routes.Add("/brask/mailbox/read/{msgId}/True", [&](const Player&, const SendRequest&) { heard = "newest"; });

    // "False" does not fit the newer pattern, which ends in a literal "True", so the older one
    // takes it. Find gives the handler together with the request made for it, whose msgId is
    // decoded to "m/7", or nothing when no pattern fits.
    auto route = routes.Find("/brask/mailbox/read/m%2F7/False", "body");
    ASSERT_TRUE(route);
    route->first(player, route->second);
    EXPECT_EQ(heard, "p1|m/7|False|body");
    route = routes.Find("/brask/mailbox/read/m7/True", "");
    ASSERT_TRUE(route);
    route->first(player, route->second);
    EXPECT_EQ(heard, "newest");
    // A pattern has to fit the whole destination: one segment too few or one other word finds
    // nothing.
    EXPECT_FALSE(routes.Find("/brask/mailbox/read/m7", ""));
    EXPECT_FALSE(routes.Find("/brask/mailbox/shout/m7/True", ""));
}

TEST(RouterTest, FiltersSeeMissingRoutesAndFailuresToo) {
    Router router;
    router.Add("GET", "/broken", [](const Request&) -> Response { throw Error("why"); });
    router.Add("GET", "/library", [](const Request&) -> Response { throw std::out_of_range("map::at"); });
    // Marks what it has seen, so the "!" in the bodies below shows that the filter also ran for a
    // thrown error and for a missing route.
    router.AddFilter([](const Request&, Response& response) { response.Body += "!"; });

    // The project's own Error is told in its own words. Another exception gets a general text with
    // the method and path, since "map::at" would tell the caller nothing.
    EXPECT_EQ(Get(router, "/broken").Status, 500);
    EXPECT_EQ(Get(router, "/broken").Body, "why!");
    EXPECT_EQ(Get(router, "/library").Body, "The dev server failed to answer GET /library.!")
        << "not the library's text";
    EXPECT_THAT(Get(router, "/missing").Body, testing::EndsWith("!"));
}

// An answer whose settling fails is a 500 in the failure's words, whichever error it is, and keeps the headers that the
// filters gave it: the client reads the minimum version from every answer, and without it takes the answer for none.
TEST(RouterTest, AnAnswerWhoseSettlingFailsIsA500ThatKeepsItsHeaders) {
    Router router;
    router.Add("POST", "/order", [](const Request&) {
        Response answer = Response::Text("done");
        answer.AwaitsSettling = true;
        return answer;
    });
    router.AddFilter([](const Request&, Response& response) { response.Headers.emplace_back("X-Minimum", "1.2"); });
    const std::function<void()> failures[] = {
        [] { throw IoError("The store failed."); },
        [] { throw StoreUnavailable("The store failed."); },
    };
    for (const auto& failure : failures) {
        // Replaces the settling step of the pass before, so each error type is tried alone on the
        // same route.
        router.SetSettle(failure);
        const Response answer = router.Answer({.Method = "POST", .Target = "/order"});
        EXPECT_EQ(answer.Status, 500);
        EXPECT_EQ(answer.Body, "The store failed.");
        EXPECT_THAT(answer.Headers, testing::Contains(testing::Pair("X-Minimum", "1.2")));
        // The failure's text takes the place of "done", and its Content-Type must replace the old
        // one and not stand beside it. Header names are compared without regard to case, as in
        // HTTP.
        EXPECT_EQ(
            std::ranges::count_if(answer.Headers,
                                  [](const auto& header) { return EqualsIgnoreCase(header.first, "Content-Type"); }),
            1)
            << "the failure's own";
    }
    // A failure does not stick: with a step that succeeds, the same route answers normally again.
    router.SetSettle([] {});
    EXPECT_EQ(router.Answer({.Method = "POST", .Target = "/order"}).Body, "done");
}

// An answer that awaits settling leaves only after a settling step that ran after its handler; one step settles the
// answers of the requests that came in meanwhile, and when it fails they answer 500. Other answers do not wait.
TEST(RouterTest, AnswersLeaveOnlyOnceTheWorkTheirHandlersLeftIsDoneOnceForMany) {
    HttpServer server;
    // Numbers of the orders handled but not yet settled, and of those settled. The handlers and
    // the settling step share them without a lock, so the test's other threads must not touch
    // them.
    std::vector<int> left, settled;  // Server thread only.
    int rounds = 0;
    bool fails = false;
    server.Routes().Add("POST", "/order/{n}", [&](const Request& request) {
        left.push_back(std::stoi(request.Parameters.at("n")));
        Response answer = Response::Text("done");
        answer.AwaitsSettling = true;
        return answer;
    });
    // Does not await settling, so it tells how things stand at the moment it is asked.
    server.Routes().Add("GET", "/settled/{n}", [&](const Request& request) {
        const int n = std::stoi(request.Parameters.at("n"));
        return Response::Text(Contains(settled, n) ? "settled" : "unsettled");
    });
    server.Routes().SetSettle([&] {
        ++rounds;
        // Slow enough that the other orders come in meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Thrown before the numbers are moved, so a failed round settles nothing.
        if (fails) throw std::runtime_error("The disk is full.");
        settled.insert(settled.end(), left.begin(), left.end());
        left.clear();
    });
    server.Start();
    const auto request = [&](std::string_view method, std::string_view path) {
        return fmt::format("{} {} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", method, path);
    };

    constexpr int Orders = 8;
    std::vector<std::thread> senders;
    // Sized before the threads start: each thread writes only its own element, and the vector is
    // never resized under them.
    std::vector<std::string> answers(Orders);
    for (int n = 0; n < Orders; ++n) {
        senders.emplace_back([&, n] {
            RawConnection connection(server.Port());
            connection.Send(request("POST", fmt::format("/order/{}", n)));
            answers[n] = connection.Receive(std::chrono::seconds(10), nullptr, "done");
            // Asked on the same connection right after the answer: the order was settled before it.
            connection.Send(request("GET", fmt::format("/settled/{}", n)));
            answers[n] += connection.Receive(std::chrono::seconds(10), nullptr, "settled");
        });
    }
    for (std::thread& sender : senders) sender.join();
    for (int n = 0; n < Orders; ++n) {
        EXPECT_THAT(answers[n], testing::StartsWith("HTTP/1.1 200")) << n;
        // The blank line before the word matters: "unsettled" also contains "settled", and only
        // the end of the headers right before it tells the two apart.
        EXPECT_THAT(answers[n], testing::HasSubstr("\r\n\r\nsettled")) << n;
    }
    int settledRounds = 0;
    // Read on the server's thread, where the settling step counts its rounds. Eight orders settled
    // one by one would make 8 rounds; orders that arrive during the 100 milliseconds of a round
    // share a later one.
    server.Invoke([&] { settledRounds = rounds; });
    EXPECT_LT(settledRounds, Orders) << "settled together";

    server.Invoke([&] { fails = true; });
    RawConnection connection(server.Port());
    EXPECT_EQ(connection.StatusOf(request("POST", "/order/99")), 500) << "a failed settling is told";
    RawConnection other(server.Port());
    // Settling still fails here, yet this answer is a 200 because it was never marked as awaiting
    // it.
    EXPECT_EQ(other.StatusOf(request("GET", "/settled/99")), 200) << "an answer that awaits nothing";
}

TEST(RouterTest, ServesNoFileOutsideItsFolder) {
    const TempFolder folder;
    WriteFile(folder / "public/Data/a b.zip", "package");
    // Lies beside the served folder, so it is there to be read if a path could lead out of
    // "public".
    WriteFile(folder / "secret", "secret");
    Router router;
    router.AddFiles("/content", folder / "public");

    EXPECT_EQ(Get(router, "/content/Data/a%20b.zip").Body, "package");
    // Decodes to an absolute path. Joining one to a folder with std::filesystem drops the folder,
    // so this case is tried besides the two that climb with "..".
    const std::string absolute = Replace((folder / "secret").string(), "/", "%2F").Str();
    // The last two stay inside but name folders, "Data" and the served one itself, which are
    // answered with 404 and not with a listing.
    for (const std::string& path : std::vector<std::string>{"../secret", "%2e%2e%2fsecret", absolute, "Data", ""}) {
        EXPECT_EQ(Get(router, "/content/" + path).Status, 404) << path;
    }
}

}  // namespace
}  // namespace Brask::DevServer
