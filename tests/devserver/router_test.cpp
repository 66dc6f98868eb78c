#include "devserver/router.h"

#include <gmock/gmock.h>

#include "devserver/game/send_routes.h"
#include "server_api/endpoints/player_mail_endpoint.h"

#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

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

    EXPECT_EQ(Get(router, "//player/a%2Fb/x/y?p=1&q=two+words%21").Body, "a/b|x/y|two words!");
    EXPECT_EQ(Get(router, "/player/me/").Body, "me");
    EXPECT_EQ(Get(router, "/player").Status, 404);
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

    auto route = routes.Find("/brask/mailbox/read/m%2F7/False", "body");
    ASSERT_TRUE(route);
    route->first(player, route->second);
    EXPECT_EQ(heard, "p1|m/7|False|body");
    route = routes.Find("/brask/mailbox/read/m7/True", "");
    ASSERT_TRUE(route);
    route->first(player, route->second);
    EXPECT_EQ(heard, "newest");
    EXPECT_FALSE(routes.Find("/brask/mailbox/read/m7", ""));
    EXPECT_FALSE(routes.Find("/brask/mailbox/shout/m7/True", ""));
}

TEST(RouterTest, FiltersSeeMissingRoutesAndFailuresToo) {
    Router router;
    router.Add("GET", "/broken", [](const Request&) -> Response { throw std::runtime_error("why"); });
    router.AddFilter([](const Request&, Response& response) { response.Body += "!"; });

    EXPECT_EQ(Get(router, "/broken").Status, 500);
    EXPECT_EQ(Get(router, "/broken").Body, "why!");
    EXPECT_THAT(Get(router, "/missing").Body, testing::EndsWith("!"));
}

TEST(RouterTest, ServesNoFileOutsideItsFolder) {
    const TempFolder folder;
    WriteFile(folder / "public/Data/a b.zip", "package");
    WriteFile(folder / "secret", "secret");
    Router router;
    router.AddFiles("/content", folder / "public");

    EXPECT_EQ(Get(router, "/content/Data/a%20b.zip").Body, "package");
    const std::string absolute = Replace((folder / "secret").string(), "/", "%2F").Str();
    for (const std::string& path : std::vector<std::string>{"../secret", "%2e%2e%2fsecret", absolute, "Data", ""}) {
        EXPECT_EQ(Get(router, "/content/" + path).Status, 404) << path;
    }
}

}  // namespace
}  // namespace Brask::DevServer
