#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "core/files.h"
#include "core/json.h"
#include "devserver/dev_server.h"
#include "engine/assets/resources.h"

namespace {

using namespace Brask;

struct Options {
    uint16_t Port = 8642;
    Path DataDir = DataFolder() / "devserver";
    Path ContentDir = Engine::Resources::Folder().parent_path() / "server";
    Path PushFrom;
    bool ServesDebugOperations = false;
};

/// Pushes what each line of the file asks for, so that a game played by hand can be shown fleets and buildings:
/// {"to": subscription, "records": [{"table": name, "content": {...}}, ...]}. A named pipe is read again each time its
/// writer closes it. A line that does not read is reported and skipped.
void PushLinesOf(DevServer::Server& server, const Path& file) {
    do {
        std::ifstream lines(file);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            try {
                const Json push = ParseJson(line);
                std::vector<DevServer::Record> records;
                for (const auto& record : push.at("records"))
                    records.push_back({record.at("table"), record.at("content")});
                server.Push(push.at("to").get<std::string>(), records);
            } catch (const std::exception& error) {
                std::cerr << "brask-devserver: a push line was not pushed: " << error.what() << std::endl;
            }
        }
    } while (std::filesystem::is_fifo(file));
}

/// Holds back the signals that stop the server, in this thread and those it starts, so that they can be waited for.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

/// The dev server sends no e-mail: the player reads the code here.
void PrintSignInCode(const String& email, const String& code) {
    std::cout << "The sign-in code for " << email << " is " << code << std::endl;
}

void Serve(const Options& options) {
    const sigset_t stopSignals = BlockStopSignals();
    CreateDirectories(options.DataDir);
    SetDataFolder(options.DataDir);

    const auto printRequest = [](const DevServer::Server::ReceivedRequest& request) {
        std::cout << request.Summary() << std::endl;
    };
    // Frames carry the session in a header, so only their command and destination are shown.
    const auto printFrame = [](const DevServer::Frame& frame) { std::cout << frame.Summary() << std::endl; };
    DevServer::Server server({.DataDir = options.DataDir,
                              .ContentDir = options.ContentDir,
                              .SendCode = PrintSignInCode,
                              .OnRequest = printRequest,
                              .OnFrame = printFrame,
                              .ServesDebugOperations = options.ServesDebugOperations});
    server.Start(options.Port);
    std::cout << "brask-devserver is listening on " << server.Url()
              << (options.ServesDebugOperations ? ", with its debug operations" : "") << std::endl;
    if (!options.PushFrom.empty())
        std::thread([&server, file = options.PushFrom] { PushLinesOf(server, file); }).detach();

    int signal = 0;
    sigwait(&stopSignals, &signal);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app("A local stand-in for Brask's game and content servers. It listens on loopback only.");
    app.add_option("--port", options.Port, "The port to listen on; 0 picks a free one")->capture_default_str();
    app.add_option("--data-dir", options.DataDir, "Where accounts are kept")->capture_default_str();
    app.add_flag("--debug", options.ServesDebugOperations,
                 "Serve the developer cheats that the in-game tests use to set the stage (never for players)");
    app.add_option("--push-from", options.PushFrom, "A file or named pipe of records to push, one JSON line a push");
    CLI11_PARSE(app, argc, argv);

    try {
        Serve(options);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "brask-devserver: " << error.what() << '\n';
        return 1;
    }
}
