#include <CLI/CLI.hpp>
#include <iostream>

#include "app/application.h"
#include "core/numbers.h"

namespace {

using namespace Brask;

void ParseSize(const std::string& text, Engine::RuntimeOptions& options) {
    const auto parts = Split(text, "x");
    options.Width = TryParseInt(parts.front()).value_or(0);
    options.Height = TryParseInt(parts.back()).value_or(0);
    if (parts.size() != 2 || std::min(options.Width, options.Height) < 240 ||
        std::max(options.Width, options.Height) > 8192) {
        throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, each from 240 to 8192, as in 1280x720");
    }
}

}  // namespace

int main(int argc, char** argv) {
    ApplicationOptions options;
    std::string server;
    std::vector<std::pair<std::string, std::string>> parameters;
    CLI::App app("Brask, a space strategy game.");
    app.add_option("--server", server, "The game server, as host:port or with http:// or https://");
    app.add_option("--data-dir", options.DataDir, "Where the account and downloads are kept");
    app.add_option_function<std::string>(
           "--size", [&](const std::string& text) { ParseSize(text, options.Runtime); }, "The window's size")
        ->type_name("WxH");
    app.add_option("--param", parameters, "A launch parameter")->type_name("NAME VALUE");
    CLI11_PARSE(app, argc, argv);
    options.Server = server;
    for (const auto& [name, value] : parameters) options.LaunchParameters.Set(name, value);

    try {
        Application application(options);
        application.Runtime().Run();
        return application.Runtime().ExitCode();
    } catch (const std::exception& error) {
        std::cerr << "brask: " << error.what() << '\n';
        return 1;
    }
}
