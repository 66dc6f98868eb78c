// The dev server under load: 200 players, eight connections that send fleet orders at a steady rate, and one more
// player whose plain requests are timed meanwhile; one player who sends one fleet a thousand times a second; and what
// a sign-in costs with 200 players and with 5,000. Each prints what it measured and checks only that the orders were
// carried out and every request answered; times depend on the machine, so none is checked. Run them by name:
//
//     devserver_tests --gtest_also_run_disabled_tests --gtest_filter='*LoadProbe*'
//
// BRASK_PROBE_SECONDS sets how long the steady orders run at 250 a second (5 s unless set; the log's size through
// them is printed).

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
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
    /// The largest that the store's log was seen.
    uintmax_t LargestLogBytes = 0;
};

/// The `share` quantile of the sorted times.
double At(const std::vector<double>& sorted, double share) {
    return sorted.at(static_cast<size_t>(share * static_cast<double>(sorted.size() - 1)));
}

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

    /// The times of the watcher's requests, one every 10 ms until `end`, sorted; the largest the log was meanwhile
    /// goes to `largestLog`.
    std::vector<double> Watch(Steady::time_point end, uintmax_t* largestLog = nullptr) {
        std::vector<double> millis;
        RawConnection watcher(m_http.Port());
        const Path log = (m_folder / "game" / "store.db").string() + "-wal";
        while (Steady::now() < end) {
            const auto asked = Steady::now();
            EXPECT_EQ(watcher.Exchange(RequestOf("GET", "/config/client/", m_watcher)), 200);
            millis.push_back(std::chrono::duration<double, std::milli>(Steady::now() - asked).count());
            if (std::error_code error; largestLog)
                *largestLog = std::max(*largestLog, std::filesystem::file_size(log, error) * !error);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ranges::sort(millis);
        return millis;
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
        uintmax_t largestLog = 0;
        const std::vector<double> millis = Watch(end, &largestLog);
        for (std::thread& sender : senders) sender.join();
        EXPECT_EQ(unanswered, 0);
        // Read on the server's thread, where the store is written.
        int64_t writes = 0;
        m_http.Invoke([&] { writes = m_game->Storage().Writes() - writesBefore; });
        return {static_cast<double>(carried) / seconds, At(millis, 0.5), At(millis, 0.99),
                carried ? static_cast<double>(writes) / static_cast<double>(carried.load()) : 0.0, largestLog};
    }

    /// The size of the fleet's record in the store, read on the server's thread.
    size_t RecordSize(const std::string& fleet) {
        size_t size = 0;
        m_http.Invoke(
            [&] { size = PrintJson(m_game->Storage().Get("world/fleet/" + fleet).value_or(Json())).Str().size(); });
        return size;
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
    const char* seconds = std::getenv("BRASK_PROBE_SECONDS");
    for (const int rate : {250, 1000}) {
        const Figures figures = Run(rate, rate == 250 && seconds ? std::max(std::atoi(seconds), 1) : 5);
        std::cout << fmt::format(
                         "{} orders a second asked with {} players: {:.0f} carried out a second; another player's "
                         "request took {:.1f} ms at the median and {:.1f} ms at the 99th percentile; {:.1f} parts "
                         "written an order; the store's log was {:.1f} MB at most",
                         rate, PlayerCount, figures.OrdersPerSecond, figures.MedianMillis, figures.P99Millis,
                         figures.PartsPerOrder, static_cast<double>(figures.LargestLogBytes) / 1e6)
                  << std::endl;
        EXPECT_GT(figures.OrdersPerSecond, 0);
    }
}

// One player sends one fleet back and forth a thousand times a second, over four connections, while another player's
// requests are timed, as they were before without the flood.
TEST_F(LoadProbe, DISABLED_OnePlayerSendingOneFleetAThousandTimesASecond) {
    constexpr int Seconds = 5, Connections = 4, Rate = 1000;
    const std::vector<double> quiet = Watch(Steady::now() + std::chrono::seconds(Seconds));
    const Ordering& flooder = m_players.front();
    const size_t sizeBefore = RecordSize(flooder.Fleet);
    std::atomic<int64_t> carried{0};
    std::vector<std::thread> senders;
    const auto start = Steady::now();
    const auto end = start + std::chrono::seconds(Seconds);
    for (int c = 0; c < Connections; ++c) {
        senders.emplace_back([&, c] {
            RawConnection connection(m_http.Port());
            const auto interval = std::chrono::microseconds(1'000'000 * Connections / Rate);
            auto next = start;
            for (int n = c; Steady::now() < end; n += Connections) {
                const std::string& node = m_nodes[0][static_cast<size_t>(n) % 2];
                carried += connection.Exchange(RequestOf("POST", "/fleet/v2/redirect/" + flooder.Fleet + "/" + node,
                                                         flooder.Session)) == 200;
                next += interval;
                std::this_thread::sleep_until(next);
            }
        });
    }
    const std::vector<double> flooded = Watch(end);
    for (std::thread& sender : senders) sender.join();
    const size_t sizeAfter = RecordSize(flooder.Fleet);
    std::cout << fmt::format(
                     "{} orders a second asked of one fleet: {:.0f} carried out a second; another player's "
                     "request took {:.1f} ms at the 99th percentile, {:.1f} ms without the flood (x{:.2f}); "
                     "the fleet's record was {} bytes before and {} after",
                     Rate, static_cast<double>(carried) / Seconds, At(flooded, 0.99), At(quiet, 0.99),
                     At(flooded, 0.99) / At(quiet, 0.99), sizeBefore, sizeAfter)
              << std::endl;
    EXPECT_GT(carried, 0);
}

/// What a sign-in of an account costs with `PlayerCount` players in the store, and then with 5,000.
class LoadProbeSignIns : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_game->Mount(m_http.Routes());
        m_http.Start();
    }

    static std::string TokenOf(int player) { return fmt::format("{:064x}", player + 1); }

    void CreatePlayersUpTo(int count) {
        m_http.Invoke([&] {
            for (; m_players < count; ++m_players) {
                const auto request = Make<CreateAccountRequestData>();
                request->DisplayName = fmt::format("Probe{}", m_players);
                request->BraskSecret = fmt::format("secret-{}", m_players);
                request->Faction = m_players % 2 ? "Dominion" : "Insurgency";
                request->TesselToken = TokenOf(m_players);
                const Response created =
                    m_http.Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
                ASSERT_EQ(created.Status, 200) << created.Body;
            }
        });
    }

    /// The median time of a sign-in of the players in turn, each answered with a new session.
    double SignInMillis(int signIns) {
        RawConnection connection(m_http.Port());
        std::vector<double> millis;
        for (int i = 0; i < signIns; ++i) {
            const auto asked = Steady::now();
            EXPECT_EQ(connection.Exchange(fmt::format("POST /player/login/kivo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                      "tessel_token: {}\r\nContent-Length: 0\r\n\r\n",
                                                      TokenOf(i * 7919 % m_players))),
                      200);
            millis.push_back(std::chrono::duration<double, std::milli>(Steady::now() - asked).count());
        }
        std::ranges::sort(millis);
        return At(millis, 0.5);
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    HttpServer m_http;
    int m_players = 0;
};

TEST_F(LoadProbeSignIns, DISABLED_ASignInWith200PlayersAndWith5000) {
    CreatePlayersUpTo(200);
    const double few = SignInMillis(2000);
    CreatePlayersUpTo(5000);
    const double many = SignInMillis(2000);
    std::cout << fmt::format(
                     "A sign-in took {:.3f} ms at the median with 200 players and {:.3f} ms with 5,000: x{:.2f}", few,
                     many, many / few)
              << std::endl;
}

}  // namespace
}  // namespace Brask::DevServer
