// What the dev server writes as its world grows, with its world stepped and saved every step as `make run` does: an
// idle world of 200 players and then of 5,000 (the rows and bytes written a second, the processor's time, what /health
// waits meanwhile and what a sign-up costs at each size), and the size of the store's log through 250 orders a second
// in a world of 1,000 players. Each prints what it measured and checks only that every request was answered; times
// depend on the machine, so none is checked. `make probe-saves` runs them; by name:
//
//     devserver_tests --gtest_also_run_disabled_tests --gtest_filter='SavesProbe*'
//
// BRASK_PROBE_SECONDS sets how long the orders run (180 s unless set), BRASK_PROBE_PLAYERS the larger idle world
// (5,000).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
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

/// The `share` quantile of the sorted times.
double At(const std::vector<double>& sorted, double share) {
    return sorted.empty() ? 0 : sorted.at(static_cast<size_t>(share * static_cast<double>(sorted.size() - 1)));
}

/// The bytes that the process has handed to the system to write, as the system counts them.
int64_t BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string name;
    int64_t value = 0;
    while (io >> name >> value) {
        if (name == "wchar:") return value;
    }
    return 0;
}

/// The processor time of the whole process, in seconds.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Quiet {
    double RowsPerSecond = 0;
    double BytesPerSecond = 0;
    double CoreShare = 0;
    double HealthP50 = 0;
    double HealthP99 = 0;
};

class SavesProbe : public testing::Test {
protected:
    static constexpr auto StepInterval = std::chrono::milliseconds(250);

    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_game->Mount(m_http.Routes());
        m_http.Start();
        // As the server steps and saves its world.
        m_http.After(StepInterval, [this] { Tick(); });
    }
    void TearDown() override {
        m_http.Invoke([this] { m_isStopping = true; });
        m_http.Stop();
    }

    void Tick() {
        if (m_isStopping) return;
        if (m_isHeld) {
            m_http.After(StepInterval, [this] { Tick(); });
            return;
        }
        try {
            m_game->Step();
            m_game->SaveStep();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "a step failed: " << error.what();
        }
        m_http.After(StepInterval, [this] { Tick(); });
    }

    static std::string SignUpBody(int player) {
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = fmt::format("Probe{}", player);
        request->BraskSecret = fmt::format("secret-{}", player);
        request->Faction = player % 2 ? "Dominion" : "Insurgency";
        return Serializer::Serialize(request).Str();
    }

    std::string RequestOf(std::string_view method, std::string_view target, std::string_view session,
                          std::string_view body = {}) const {
        return fmt::format(
            "{} {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAuthorization: {}\r\nContent-Type: application/json\r\n"
            "Content-Length: {}\r\n\r\n{}",
            method, target, m_http.Port(), session, body.size(), body);
    }

    /// Signs players up until there are `count`, on the server's thread with the steps held meanwhile.
    void SignUpTo(int count) {
        m_http.Invoke([&] { m_isHeld = true; });
        while (m_players < count) {
            m_http.Invoke([&] {
                for (int chunk = 0; chunk < 100 && m_players < count; ++chunk, ++m_players) {
                    const Response created =
                        m_http.Routes().Answer({"POST", "/player/kivo", {}, SignUpBody(m_players), {}});
                    EXPECT_EQ(created.Status, 200) << created.Body;
                }
            });
        }
        m_http.Invoke([&] { m_isHeld = false; });
    }

    /// What each of `count` more sign-ups cost the server's thread, one at a time between the steps, sorted.
    std::vector<double> SignUpCosts(int count) {
        std::vector<double> millis;
        for (int i = 0; i < count; ++i) {
            m_http.Invoke([&] {
                const auto asked = Steady::now();
                const Response created =
                    m_http.Routes().Answer({"POST", "/player/kivo", {}, SignUpBody(m_players++), {}});
                millis.push_back(std::chrono::duration<double, std::milli>(Steady::now() - asked).count());
                EXPECT_EQ(created.Status, 200) << created.Body;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ranges::sort(millis);
        return millis;
    }

    /// The times of /health, asked every 10 ms until `end`, sorted; the largest the log was meanwhile goes to
    /// `largestLog`.
    std::vector<double> Watch(Steady::time_point end, uintmax_t* largestLog = nullptr) {
        std::vector<double> millis;
        RawConnection watcher(m_http.Port());
        const Path log = (m_folder / "game" / "store.db").string() + "-wal";
        while (Steady::now() < end) {
            const auto asked = Steady::now();
            EXPECT_EQ(watcher.Exchange(RequestOf("GET", "/health", "")), 200);
            millis.push_back(std::chrono::duration<double, std::milli>(Steady::now() - asked).count());
            if (std::error_code error; largestLog)
                *largestLog = std::max(*largestLog, std::filesystem::file_size(log, error) * !error);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ranges::sort(millis);
        return millis;
    }

    int64_t Rows() {
        int64_t rows = 0;
        m_http.Invoke([&] { rows = m_game->Storage().Writes(); });
        return rows;
    }

    /// What the world writes while nothing happens in it for `seconds`, after a few steps to settle what the sign-ups
    /// left.
    Quiet Idle(int seconds) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const int64_t rows = Rows(), bytes = BytesWritten();
        const double processor = ProcessorSeconds();
        const auto start = Steady::now();
        const std::vector<double> health = Watch(start + std::chrono::seconds(seconds));
        const double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
        return {static_cast<double>(Rows() - rows) / elapsed, static_cast<double>(BytesWritten() - bytes) / elapsed,
                (ProcessorSeconds() - processor) / elapsed, At(health, 0.5), At(health, 0.99)};
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    HttpServer m_http;
    int m_players = 0;
    bool m_isStopping = false;
    /// While players are made in bulk the world is not stepped.
    bool m_isHeld = false;
};

TEST_F(SavesProbe, DISABLED_AnIdleWorldOf200PlayersAndOf5000) {
    constexpr int IdleSeconds = 10, Timed = 50;
    struct Size {
        int Players;
        std::vector<double> SignUps;
        Quiet Figures;
    };
    std::vector<Size> sizes;
    const char* many = std::getenv("BRASK_PROBE_PLAYERS");
    for (const int players : {200, many ? std::max(std::atoi(many), 201) : 5000}) {
        SignUpTo(players - Timed);
        const std::vector<double> signUps = SignUpCosts(Timed);
        sizes.push_back({players, signUps, Idle(IdleSeconds)});
    }
    for (const Size& size : sizes) {
        std::cout << fmt::format(
                         "{} players, idle: {:.1f} rows and {:.1f} KB written a second, {:.0f} % of a core; /health "
                         "took {:.2f} ms at the median and {:.2f} ms at the 99th percentile; a sign-up cost the server "
                         "{:.2f} ms at the median",
                         size.Players, size.Figures.RowsPerSecond, size.Figures.BytesPerSecond / 1e3,
                         size.Figures.CoreShare * 100, size.Figures.HealthP50, size.Figures.HealthP99,
                         At(size.SignUps, 0.5))
                  << std::endl;
    }
    const Size &few = sizes.front(), &large = sizes.back();
    std::cout << fmt::format("{} against 200: bytes written x{:.2f}, /health p99 x{:.2f}, a sign-up x{:.2f}",
                             large.Players, large.Figures.BytesPerSecond / std::max(few.Figures.BytesPerSecond, 1.0),
                             large.Figures.HealthP99 / few.Figures.HealthP99,
                             At(large.SignUps, 0.5) / At(few.SignUps, 0.5))
              << std::endl;
}

// 1,000 players, each with a fleet of one fighter, which eight connections send between two nodes of its sector at 250
// orders a second, while the world steps and saves as it does.
TEST_F(SavesProbe, DISABLED_TheLogThrough250OrdersASecondWith1000Players) {
    constexpr int Players = 1000, Rate = 250, Connections = 8;
    const char* setting = std::getenv("BRASK_PROBE_SECONDS");
    const int seconds = setting ? std::max(std::atoi(setting), 1) : 180;
    struct Ordering {
        std::string Session;
        std::string Fleet;
    };
    std::vector<Ordering> players;
    std::array<std::array<std::string, 2>, 2> nodes;
    m_http.Invoke([&] {
        m_isHeld = true;
        for (int i = 0; i < Players; ++i) {
            const Response created = m_http.Routes().Answer({"POST", "/player/kivo", {}, SignUpBody(i), {}});
            const auto session = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
            ASSERT_TRUE(session) << created.Body;
            const auto player = m_game->Live().FindPlayer(session->PlayerId.Str());
            const auto& sector = player->HomeSpaceNode->Sector()->SpaceNodes;
            const std::string fighter = i % 2 ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
            const Response launched = m_http.Routes().Answer(
                {"PUT",
                 "/fleet/v2/launch/" + sector.back()->Id.Str(),
                 {{"Authorization", session->Id.Str()}},
                 fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": 1}}}})",
                             player->Commanders.at(0)->Id, fighter),
                 {}});
            ASSERT_EQ(launched.Status, 200) << launched.Body;
            nodes[i % 2] = {sector.at(sector.size() - 2)->Id.Str(), sector.back()->Id.Str()};
            players.push_back(
                {session->Id.Str(),
                 Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString().Str()});
        }
        m_game->Save();
        m_isHeld = false;
    });
    ASSERT_EQ(players.size(), static_cast<size_t>(Players));
    // What the set-up wrote is copied out of the log first.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::atomic<int64_t> carried{0}, unanswered{0};
    std::vector<std::thread> senders;
    const int64_t rows = Rows();
    std::error_code error;
    const uintmax_t logAtStart = std::filesystem::file_size((m_folder / "game" / "store.db").string() + "-wal", error);
    const auto start = Steady::now();
    const auto end = start + std::chrono::seconds(seconds);
    for (int c = 0; c < Connections; ++c) {
        senders.emplace_back([&, c] {
            RawConnection connection(m_http.Port());
            const auto interval = std::chrono::microseconds(1'000'000 * Connections / Rate);
            auto next = start;
            for (int n = c; Steady::now() < end; n += Connections) {
                const size_t index = static_cast<size_t>(n) % players.size();
                const std::string& node = nodes[index % 2][(static_cast<size_t>(n) / players.size()) % 2];
                const int status = connection.Exchange(
                    RequestOf("POST", "/fleet/v2/send/" + players[index].Fleet + "/" + node, players[index].Session));
                carried += status == 200;
                unanswered += status == 0;
                next += interval;
                std::this_thread::sleep_until(next);
            }
        });
    }
    uintmax_t largestLog = 0;
    const std::vector<double> health = Watch(end, &largestLog);
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(unanswered, 0);
    std::cout << fmt::format(
                     "{} orders a second asked for {} s with {} players: {:.0f} carried out a second, {:.1f} rows "
                     "written an order; /health took {:.2f} ms at the 99th percentile; the store's log was "
                     "{:.1f} MB at most ({:.1f} MB as the orders began)",
                     Rate, seconds, Players, static_cast<double>(carried) / seconds,
                     carried ? static_cast<double>(Rows() - rows) / static_cast<double>(carried.load()) : 0.0,
                     At(health, 0.99), static_cast<double>(largestLog) / 1e6, static_cast<double>(logAtStart) / 1e6)
              << std::endl;
}

}  // namespace
}  // namespace Brask::DevServer
