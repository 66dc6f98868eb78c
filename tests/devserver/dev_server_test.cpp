#include "devserver/dev_server.h"

#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/net/http.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

class DevServerTest : public testing::Test {
protected:
    DevServerTest() { m_server.Start(); }

    Ref<Engine::HttpResponse> Get(std::string_view path) {
        const auto request = Make<Engine::HttpRequest>(m_server.Url(path), Engine::HttpMethod::Get);
        request->Send();
        EXPECT_TRUE(PumpUntil([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
        return request->Response();
    }

    TempFolder m_folder;
    Server m_server{{m_folder.Root(), Engine::Resources::Folder() / "../server"}};
};

TEST_F(DevServerTest, RecordsWhatItReceivedAndAnswersWithInjectedFaultsAsOftenAsAsked) {
    m_server.InjectFault("GET", "/config/client", Response::Text("down", 503), 2);
    m_server.InjectFault("*", "/health", Response::Text("gone", 410));

    EXPECT_EQ(Get("/config/client/")->StatusCode, 503);
    EXPECT_EQ(Get("/config/client/?x=1")->StatusCode, 503);
    const auto recovered = Get("/config/client/");
    EXPECT_EQ(recovered->StatusCode, 200);
    EXPECT_EQ(recovered->GetFirstHeaderValue(PushBroker::MinimumVersionHeader), "0.0.0");
    const auto faulty = Get("/health");
    EXPECT_EQ(faulty->StatusCode, 410);
    EXPECT_EQ(faulty->GetFirstHeaderValue(PushBroker::MinimumVersionHeader), "0.0.0") << "a fault is still an answer";

    const auto received = m_server.Requests();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1].Target, "/config/client/?x=1");
    EXPECT_EQ(received[1].Path(), "/config/client/");
    EXPECT_EQ(received[1].Status, 503);
    EXPECT_EQ(received[2].Status, 200);

    m_server.ClearFaults();
    m_server.ForgetReceived();
    EXPECT_EQ(Get("/health")->StatusCode, 200);
    EXPECT_EQ(m_server.RequestPaths(), std::vector<std::string>{"/health"});

    Get("/assetmanifest/getassetmanifest/0.1.0/Android/the-secret?x=1");
    EXPECT_EQ(m_server.Requests().back().Summary(), "GET /assetmanifest/getassetmanifest/0.1.0/Android/*** 200");
}

// The platform's address answers a look at it, which the client's reachability probe of the platform takes; its
// operations are still POSTs only.
TEST_F(DevServerTest, ThePlatformsAddressAnswersALookAndItsOperationsOnlyAPost) {
    EXPECT_EQ(Get("/platform/")->StatusCode, 200);
    EXPECT_EQ(Get("/platform/persona/get")->StatusCode, 405);
    EXPECT_EQ(Get("/platform")->StatusCode, 404);
}

// A stop whose last save meets a full disk ends the server all the same: what was answered was written before its
// answer.
TEST_F(DevServerTest, AStopOnAFullDiskEndsWithoutAnException) {
    Store::FailWritesAfter(0);
    m_server.AdvanceClock(std::chrono::hours(1));  // the clock that the last save writes
    EXPECT_NO_THROW(m_server.Stop());
    Store::FailWritesAfter(std::nullopt);
}

}  // namespace
}  // namespace Brask::DevServer
