// The dev server under load: 200 players, eight connections that send fleet orders at a steady rate, and one more
// player whose plain requests are timed meanwhile. It prints what it measured and checks only that the orders were
// carried out and every request answered; times depend on the machine, so none is checked. Run it by name:
//
//     devserver_tests --gtest_also_run_disabled_tests --gtest_filter='*LoadProbe*'

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "components/messages.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "foundation/persistence/serializer.h"
#include "raw_connection.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

using Steady = std::chrono::steady_clock;

struct Figures {
    double OrdersPerSecond = 0;
    double MedianMillis = 0;
    double P99Millis = 0;
    double PartsPerOrder = 0;
};

class LoadProbe : public testing::Test {
protected:
    static constexpr int PlayerCount = 200;
    static constexpr int OrderConnections = 8;

    struct Ordering {
        std::string Session;
        std::string Fleet;
    };

    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_game->Mount(m_http.Routes());
        m_http.Start();
        for (int i = 0; i <= PlayerCount; ++i) {
            const auto request = Make<CreateAccountRequestData>();
            request->DisplayName = fmt::format("Probe{}", i);
            request->BraskSecret = fmt::format("secret-{}", i);
            request->Faction = i % 2 ? "Dominion" : "Insurgency";
            const Response created = Answer("POST", "/player/kivo", "", Serializer::Serialize(request).Str());
            const auto session = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
            ASSERT_TRUE(session) << created.Body;
            if (i == PlayerCount) {
                m_watcher = session->Id.Str();
                continue;
            }
            // Each player's fleet of one fighter, which the orders then send between two nodes of its sector.
            const auto player = m_game->Live().FindPlayer(session->PlayerId.Str());
            const auto& nodes = player->HomeSpaceNode->Sector()->SpaceNodes;
            const std::string fighter = i % 2 ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
            const Response launched =
                Answer("PUT", "/fleet/v2/launch/" + nodes.back()->Id.Str(), session->Id.Str(),
                       fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": 1}}}})",
                                   player->Commanders.at(0)->Id, fighter));
            ASSERT_EQ(launched.Status, 200) << launched.Body;
            m_nodes[i % 2] = {nodes.at(nodes.size() - 2)->Id.Str(), nodes.back()->Id.Str()};
            m_players.push_back(
                {session->Id.Str(),
                 Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString().Str()});
        }
    }

    Response Answer(std::string method, std::string target, std::string session, std::string body) {
        Response response;
        m_http.Invoke([&] {
            response = m_http.Routes().Answer(
                {std::move(method), std::move(target), {{"Authorization", session}}, std::move(body), {}});
        });
        return response;
    }

    std::string RequestOf(std::string_view method, std::string_view target, std::string_view session) const {
        return fmt::format("{} {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAuthorization: {}\r\nContent-Length: 0\r\n\r\n",
                           method, target, m_http.Port(), session);
    }

    /// Sends `ordersPerSecond` orders for `seconds`, spread over the order connections, while the watcher asks for
    /// its sector's fleet statistics every 10 ms.
    Figures Run(int ordersPerSecond, int seconds) {
        std::atomic<int64_t> carried{0}, unanswered{0};
        const int64_t writesBefore = m_game->Storage().Writes();
        std::vector<std::thread> senders;
        const auto start = Steady::now();
        const auto end = start + std::chrono::seconds(seconds);
        for (int c = 0; c < OrderConnections; ++c) {
            senders.emplace_back([&, c] {
                RawConnection connection(m_http.Port());
                const auto interval = std::chrono::microseconds(1'000'000 * OrderConnections / ordersPerSecond);
                auto next = start;
                for (int n = c; Steady::now() < end; n += OrderConnections) {
                    const Ordering& player = m_players[static_cast<size_t>(n) % m_players.size()];
                    const size_t index = static_cast<size_t>(n) % m_players.size();
                    const std::string& node = m_nodes[index % 2][(n / m_players.size()) % 2];
                    const int status = connection.Exchange(
                        RequestOf("POST", "/fleet/v2/send/" + player.Fleet + "/" + node, player.Session));
                    if (status == 200) ++carried;
                    if (status == 0) ++unanswered;
                    next += interval;
                    std::this_thread::sleep_until(next);
                }
            });
        }
        std::vector<double> millis;
        {
            RawConnection watcher(m_http.Port());
            while (Steady::now() < end) {
                const auto asked = Steady::now();
                EXPECT_EQ(watcher.Exchange(RequestOf("GET", "/config/client/", m_watcher)), 200);
                millis.push_back(std::chrono::duration<double, std::milli>(Steady::now() - asked).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        for (std::thread& sender : senders) sender.join();
        EXPECT_EQ(unanswered, 0);
        std::ranges::sort(millis);
        const auto at = [&](double share) { return millis.at(static_cast<size_t>(share * (millis.size() - 1))); };
        // Read on the server's thread, where the store is written.
        int64_t writes = 0;
        m_http.Invoke([&] { writes = m_game->Storage().Writes() - writesBefore; });
        return {static_cast<double>(carried) / seconds, at(0.5), at(0.99),
                carried ? static_cast<double>(writes) / static_cast<double>(carried.load()) : 0.0};
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    HttpServer m_http;
    std::vector<Ordering> m_players;
    std::array<std::array<std::string, 2>, 2> m_nodes;
    std::string m_watcher;
};

TEST_F(LoadProbe, DISABLED_OrdersOf200PlayersAndAnotherPlayersRequestTimes) {
    {
        std::map<std::string, std::pair<int, size_t>> sizes;  // by kind of part: how many, and their bytes
        for (const auto& [name, part] : Store(m_folder / "game" / "store.db").All("")) {
            auto& [count, bytes] = sizes[name.substr(0, name.find('/', name.find('/') + 1))];
            ++count;
            bytes += PrintJson(part).Str().size();
        }
        for (const auto& [kind, size] : sizes)
            std::cout << fmt::format("{}: {} parts, {} KiB", kind, size.first, size.second >> 10) << std::endl;
    }
    for (const int rate : {250, 1000}) {
        const Figures figures = Run(rate, 5);
        std::cout << fmt::format(
                         "{} orders a second asked with {} players: {:.0f} carried out a second; another player's "
                         "request took {:.1f} ms at the median and {:.1f} ms at the 99th percentile; {:.1f} parts "
                         "written an order",
                         rate, PlayerCount, figures.OrdersPerSecond, figures.MedianMillis, figures.P99Millis,
                         figures.PartsPerOrder)
                  << std::endl;
        EXPECT_GT(figures.OrdersPerSecond, 0);
    }
}

}  // namespace
}  // namespace Brask::DevServer
