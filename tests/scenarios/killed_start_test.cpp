#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_login_service.h"
#include "foundation/service_context.h"
#include "network/stomp/i_websocket_service.h"
#include "services/account/auth/brask_account.h"
#include "support/game/game_scenario.h"

extern char** environ;

namespace Brask {
namespace {

using Milliseconds = std::chrono::milliseconds;

/// A cold start that the player kills: a second copy of this program plays one in a data folder of ours, against our
/// server, and is killed at a random moment. The next start in that folder must still reach the game.
///
/// BRASK_KILL_COUNT sets how many kills (1 by default; 50 for a thorough run by hand), BRASK_KILL_SEED the seed of
/// their moments (new each run by default; a failure names it).
class KilledStart : public GameScenario {
protected:
    /// Set in the copy that plays the cold start: our server's address and the data folder to use.
    static constexpr const char* SERVER_VARIABLE = "BRASK_TEST_KILLED_SERVER";
    static constexpr const char* FOLDER_VARIABLE = "BRASK_TEST_KILLED_FOLDER";

    void Configure(ApplicationOptions& options) override {
        if (const char* server = std::getenv(SERVER_VARIABLE)) options.Server = server;
        if (const char* folder = std::getenv(FOLDER_VARIABLE)) options.DataDir = folder;
    }

    Path ClientFolder() const { return m_folder / "client"; }
    Path ColdStartLog() const { return m_folder / "cold_start.log"; }

    /// Starts the copy on a fresh install. Its own temporary files go below our folder, so a kill leaves none behind.
    pid_t SpawnColdStart(const String& name) {
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> arguments = {program, "--gtest_brief=1", "--gtest_repeat=1",
                                              "--gtest_also_run_disabled_tests",
                                              "--gtest_filter=KilledStart.DISABLED_ColdStart"};
        std::vector<std::string> environment = {fmt::format("{}={}", SERVER_VARIABLE, m_server.Url("")),
                                                fmt::format("{}={}", FOLDER_VARIABLE, ClientFolder().string()),
                                                fmt::format("TMPDIR={}", (m_folder / "tmp").string()),
                                                "BRASK_KILLED_NAME=" + name.Str()};
        for (char** each = environ; *each; ++each) {
            const std::string_view entry(*each);
            if (!entry.starts_with("TMPDIR=")) environment.emplace_back(entry);
        }
        CreateDirectories(m_folder / "tmp");
        const auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> list;
            for (auto& text : texts) list.push_back(text.data());
            list.push_back(nullptr);
            return list;
        };
        auto argv = pointers(arguments);
        auto envp = pointers(environment);
        // Its output goes to a file, read when it fails.
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        const std::string log = ColdStartLog().string();
        posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = 0;
        const int failure = posix_spawn(&child, program.c_str(), &output, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&output);
        return failure == 0 ? child : -1;
    }

    /// Waits for the copy to end, or kills it once `limit` has passed. Returns its exit code, or -SIGKILL.
    static int EndColdStart(pid_t child, Milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(Milliseconds(1));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    /// Plays on from wherever this start finds the install: first-run questions, profile screens, popups, until the
    /// base is shown with a live session.
    void PlayOnToTheGame(const String& name) {
        const auto inGame = [] {
            if (!IsIn("base", "DefaultBase")) return false;
            const auto socket = Services().TryGetServiceProvider<IWebsocketService>();
            const auto login = Services().TryGetServiceProvider<ILoginService>();
            return socket && login && socket->HasWebsocketConnection() && login->IsLoggedIntoGame();
        };
        struct Screen {
            const char* Widget;
            std::function<void()> Answer;
            /// A screen of the base graph, which its answer leaves; the others, boxes and popups, go.
            bool IsState = false;
        };
        const std::vector<Screen> screens = {
            {MessageBoxButton, [&] { Tap(MessageBoxButton); }},
            {PopupButton, [&] { Tap(PopupButton); }},
            {StyledPopupButton, [&] { Tap(StyledPopupButton); }},
            {"CoppaInput/Age/Older", [&] { Tap("CoppaInput/Age/Older"), Tap("CoppaInput/SubmitAge"); }},
            {"LoginLegalMenu/Accept", [&] { Tap("LoginLegalMenu/Accept"); }},
            {"DominionButton", [&] { Tap("DominionButton"); }, true},
            {AvatarNext, [&] { Tap(AvatarNext); }, true},
            {NameField, [&] { ChooseName(name); }, true},
        };
        std::vector<String>& seen = m_answered;
        seen.clear();
        for (int turn = 0; turn < 40 && !inGame(); ++turn) {
            const bool moved = Await([&] {
                return inGame() ||
                       std::ranges::any_of(screens, [](const Screen& screen) { return CanSee(screen.Widget); });
            });
            ASSERT_TRUE(moved) << "stuck in " << StateOf("base") << " after " << Join(", ", seen) << "; " << Log();
            if (inGame()) break;
            const Screen& screen =
                *std::ranges::find_if(screens, [](const Screen& each) { return CanSee(each.Widget); });
            seen.emplace_back(screen.Widget);
            const String state = StateOf("base");
            screen.Answer();
            if (HasFatalFailure()) return;
            // Waits for the answer to take before looking again, so that each screen is answered once. A screen can
            // hide a moment behind the loading screen, so only leaving its state, or a popup, counts.
            const bool isAnswered = Await([&] {
                if (inGame()) return true;
                if (!screen.IsState) return !CanSee(screen.Widget);
                return StateOf("base") != state || CanSee(PopupButton) || CanSee(StyledPopupButton);
            });
            ASSERT_TRUE(isAnswered) << screen.Widget << " stays after an answer; " << Log();
        }
        ASSERT_TRUE(inGame()) << "went through " << Join(", ", seen) << "; " << Log();
        const auto player = Services().GetProvider<ILocalPlayerService>();
        EXPECT_TRUE(Await([&] { return !player->PlayerName().IsNullOrEmpty(); })) << Log();
    }

    /// A cold start in this process, up to the tap on the name screen's "Confirm"; `beforeConfirm` runs just before it.
    void ConfirmName(const String& name, const std::function<void()>& beforeConfirm = {}) {
        Start();
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        Tap("DominionButton");
        Tap(AvatarNext);
        ChooseName(name, beforeConfirm);
    }
    /// The accounts on this device, one to a line, for failure messages.
    static std::string DescribeAccounts() {
        std::vector<String> described;
        for (const auto& account : Services().GetProvider<IAuthService>()->Accounts())
            described.push_back(account->ToString());
        return Join("\n", described).Str();
    }

    void ChooseName(const String& name, const std::function<void()>& beforeConfirm = {}) {
        Type(NameField, name);
        Ui().Press(Engine::Key::Return);
        if (beforeConfirm) beforeConfirm();
        Tap(NameConfirm);
    }

    /// What the last `PlayOnToTheGame` answered, in order.
    std::vector<String> m_answered;

    static constexpr const char* StyledPopupButton =
        "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    static constexpr const char* AvatarNext = "PlayerAvatarSelectMenu/Card/Steps/NextButton";
    static constexpr const char* NameField = "PlayerNameSelectMenu/Card/Name/InputField";
    static constexpr const char* NameConfirm = "PlayerNameSelectMenu/Card/Steps/NextButtonContainer";
};

/// The copy's part: a cold start as a new player plays it, to the base.
TEST_F(KilledStart, DISABLED_ColdStart) {
    if (!std::getenv(SERVER_VARIABLE)) GTEST_SKIP() << "started by KilledStart.NextStartReachesTheGame";
    const char* name = std::getenv("BRASK_KILLED_NAME");
    Start();
    PlayOnToTheGame(name ? name : "Kestrel");
}

std::optional<long> NumberFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    return std::stol(text);
}

TEST_F(KilledStart, NextStartReachesTheGame) {
    const long count = NumberFromEnvironment("BRASK_KILL_COUNT").value_or(1);
    const auto seed = static_cast<uint32_t>(NumberFromEnvironment("BRASK_KILL_SEED").value_or(std::random_device()()));
    std::mt19937 random(seed);
    SCOPED_TRACE(fmt::format("BRASK_KILL_SEED={}", seed));

    // One start that nobody kills measures how long a cold start takes here, so that the kills spread over all of it.
    const auto begun = std::chrono::steady_clock::now();
    const pid_t uncut = SpawnColdStart("Wren");
    ASSERT_GT(uncut, 0);
    ASSERT_EQ(EndColdStart(uncut, Milliseconds(120'000)), 0) << "a cold start with no kill:\n"
                                                             << ReadTextFile(ColdStartLog());
    const auto length = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - begun);

    std::map<std::string, int> firstAnswers;  // what each next start asked first, to show where the kills landed
    for (long round = 0; round < count; ++round) {
        DeleteDirectory(ClientFolder());
        const String name = fmt::format("Pilot{}", round);
        const Milliseconds moment(std::uniform_int_distribution<int64_t>(0, length.count())(random));
        SCOPED_TRACE(fmt::format("kill {} after {} of {} ms", round, moment.count(), length.count()));
        const pid_t child = SpawnColdStart(name);
        ASSERT_GT(child, 0);
        const int outcome = EndColdStart(child, moment);
        ASSERT_TRUE(outcome == 0 || outcome == -SIGKILL) << "the cold start ended with " << outcome;

        const size_t errorsBefore = m_log.Errors().size();
        Start();
        PlayOnToTheGame(name);
        if (HasFatalFailure()) return;
        ++firstAnswers[m_answered.empty() ? "nothing" : m_answered.front().Str()];
        EXPECT_EQ(Services().GetProvider<IAuthService>()->Accounts().size(), 1u) << DescribeAccounts();
        const auto errors = m_log.Errors();
        EXPECT_EQ(std::vector(errors.begin() + static_cast<ptrdiff_t>(errorsBefore), errors.end()),
                  std::vector<String>());
        Close();
    }
    for (const auto& [widget, times] : firstAnswers)
        fmt::print("next starts that first answered {}: {}\n", widget, times);
}

}  // namespace
}  // namespace Brask

namespace Brask {
namespace {

// Killed after "Confirm" saved the new account and before its request reached the server: the next start asks again
// with that account, and leaves no second one behind.
TEST_F(KilledStart, KilledBeforeThePlayerIsMade) {
    ConfirmName("Kestrel", [&] { m_server.Stop(); });
    Close();
    m_server.Start();
    ASSERT_FALSE(Contains(m_server.RequestPaths(), "/player/kivo"));

    Start();
    PlayOnToTheGame("Kestrel");
    const auto accounts = Services().GetProvider<IAuthService>()->Accounts();
    ASSERT_EQ(accounts.size(), 1u) << DescribeAccounts();
    EXPECT_FALSE(accounts[0]->BraskId.IsNullOrEmpty()) << "the account has its player";
}

// Killed once the server had made the player and before the client heard: the next start finds that player.
TEST_F(KilledStart, KilledWhileThePlayerIsMade) {
    ConfirmName("Kestrel");
    const auto isAsked = [&] { return Contains(m_server.RequestPaths(), "/player/kivo"); };
    for (int frame = 0; frame < 500 && !isAsked(); ++frame) Step();
    ASSERT_TRUE(isAsked()) << Log();
    ASSERT_FALSE(Services().GetProvider<ILoginService>()->IsLoggedIntoGame()) << "the answer came too soon";
    Close();
    m_server.ForgetReceived();

    Start();
    PlayOnToTheGame("Kestrel");
    EXPECT_FALSE(Contains(m_server.RequestPaths(), "/player/kivo")) << "the player was found, not made again";
    const auto player = Services().GetProvider<ILocalPlayerService>();
    EXPECT_EQ(player->PlayerName(), "Kestrel");
    const auto accounts = Services().GetProvider<IAuthService>()->Accounts();
    ASSERT_EQ(accounts.size(), 1u) << DescribeAccounts();
    EXPECT_EQ(accounts[0]->BraskId, player->LocalPlayerId().Id()) << "the account learnt its player";
}

}  // namespace
}  // namespace Brask
