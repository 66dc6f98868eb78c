#include "devserver/router.h"

#include <gmock/gmock.h>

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
