// The dev server under the limits that the system sets a process: how large a file it may write, and how many
// descriptors it may hold. Each test runs the server in a child process that sets the limit on itself, so that the
// test program keeps its own.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>

#include "devserver/http_server.h"
#include "player_fixture.h"
#include "raw_connection.h"

namespace Brask::DevServer {
// Defined only in a coverage build: writes the counts of what the process ran.
extern "C" int __llvm_profile_write_file() __attribute__((weak));

namespace {

using namespace std::chrono_literals;

/// Runs `body` in a child process, which ends with 0 when it returns true; what it prints says why it failed.
/// Returns the child's status as `waitpid` gives it.
int InChild(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        bool passed = false;
        try {
            passed = body();
        } catch (const std::exception& error) {
            std::cerr << "the child threw: " << error.what() << std::endl;
        }
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

std::string Described(int status) {
    if (WIFSIGNALED(status))
        return fmt::format("killed by signal {} ({})", WTERMSIG(status), strsignal(WTERMSIG(status)));
    return fmt::format("ended with {}", WEXITSTATUS(status));
}

// A write that would take a file of the store past the process's file-size limit fails as a full disk does: the
// order that met it is answered 503 in the server's words and changes nothing, the server serves on, and once the
// limit is lifted the same order is carried out.
TEST(SystemLimitsTest, AWritePastTheFileSizeLimitIsAnswered503AndTheServerServesOn) {
    const int status = InChild([] {
        TempFolder folder;
        PlatformBackend platform{folder / "platform", nullptr};
        std::optional<GameBackend> game;
        OpenStarterGame(game, folder, platform);
        HttpServer server;
        game->Mount(server.Routes());
        server.Start();
        const auto signUp = [&](const char* name, const char* secret) {
            const auto request = Make<CreateAccountRequestData>();
            request->DisplayName = name;
            request->BraskSecret = secret;
            request->Faction = "Dominion";
            return server.Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        };
        if (signUp("Kestrel", "one").Status != 200) return false;

        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit before = limit;
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        const Response refused = signUp("Corsair", "two");
        const int health = RawConnection(server.Port()).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        setrlimit(RLIMIT_FSIZE, &before);

        bool passed = true;
        const auto check = [&](bool holds, const std::string& what) {
            if (!holds) std::cerr << what << std::endl;
            passed = passed && holds;
        };
        check(refused.Status == 503, fmt::format("the refused sign-up answered {}: {}", refused.Status, refused.Body));
        check(refused.Body.find("The server cannot save now: its file would pass the size that the system lets it "
                                "grow to") != std::string::npos,
              "the refusal said: " + refused.Body);
        check(health == 200, fmt::format("/health answered {} meanwhile", health));
        check(game->Live().PlayerIds().size() == 1, "the refused sign-up left a player in the world");
        const Response again = signUp("Corsair", "two");
        check(again.Status == 200,
              fmt::format("the sign-up after the limit answered {}: {}", again.Status, again.Body));
        check(game->Live().PlayerIds().size() == 2, "the sign-up after the limit made no player");
        server.Stop();
        return passed;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Described(status);
}

// Under a descriptor limit below the places a server would take, connections that sit idle do not lock a newcomer out:
// the places fit the descriptors that are left, and the one that has waited longest makes room. Should an accept find
// no descriptor left all the same, the connection that waited longest is cut.
TEST(SystemLimitsTest, IdleConnectionsUnderADescriptorLimitDoNotLockANewcomerOut) {
    // The limit is set before the server starts, or lowered after it has taken its places.
    for (const bool lowersAfterStart : {false, true}) {
        SCOPED_TRACE(lowersAfterStart ? "lowered after the start" : "set before the start");
        int port[2], stop[2];
        ASSERT_EQ(pipe(port), 0);
        ASSERT_EQ(pipe(stop), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(port[0]);
            close(stop[1]);
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = 96;
            if (!lowersAfterStart) setrlimit(RLIMIT_NOFILE, &limit);
            HttpServer server;
            server.Routes().Add("GET", "/health", [](const Request&) { return Response::Text("ok"); });
            server.Start();
            limit.rlim_cur = 48;
            if (lowersAfterStart) setrlimit(RLIMIT_NOFILE, &limit);
            const uint16_t listening = server.Port();
            if (write(port[1], &listening, sizeof(listening)) != sizeof(listening)) _exit(1);
            char ignored = 0;
            while (read(stop[0], &ignored, 1) > 0) {
            }
            // `_exit` skips what a normal exit writes, such as a coverage build's counts of what this server ran.
            if (__llvm_profile_write_file) __llvm_profile_write_file();
            _exit(0);
        }
        close(port[1]);
        close(stop[0]);
        uint16_t listening = 0;
        ASSERT_EQ(read(port[0], &listening, sizeof(listening)), static_cast<ssize_t>(sizeof(listening)));
        close(port[0]);
        {
            std::vector<std::unique_ptr<RawConnection>> idle;
            for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(listening));
            EXPECT_EQ(RawConnection(listening).StatusOf("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
            // Places that fit the descriptors are given up with a word, as when every place is taken.
            const std::string told = idle.front()->Receive(2s, nullptr, "\r\n\r\n");
            if (!lowersAfterStart)
                EXPECT_TRUE(told.starts_with("HTTP/1.1 503"))
                    << "the oldest idle connection was told: \"" << told << '"';
        }
        close(stop[1]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Described(status);
    }
}

}  // namespace
}  // namespace Brask::DevServer
