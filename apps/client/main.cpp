/*
 * Turns the command line into an `ApplicationOptions`, builds the application from it, runs it and
 * returns its exit code to the shell. The server address and the window size are checked by
 * callbacks while CLI11 parses, so a bad value ends the program before an application exists. What
 * throws later is printed and becomes exit code 1.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/application.h"
#include "core/numbers.h"
#include "core/object.h"

namespace {

using namespace Brask;

// A part that is no number becomes 0, which the lower bound then refuses. "1280x720" gives 1280
// and 720; "800" has one part, so front and back are both 800, and only the count of parts refuses
// it.
void ParseSize(const std::string& text, Engine::RuntimeOptions& options) {
    const auto parts = Split(text, "x");
    options.Width = TryParseInt(parts.front()).value_or(0);
    options.Height = TryParseInt(parts.back()).value_or(0);
    if (parts.size() != 2 || std::min(options.Width, options.Height) < 240 ||
        std::max(options.Width, options.Height) > 8192) {
        throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, each from 240 to 8192, as in 1280x720");
    }
}

/// Accepts "host", "host:port" and the same after "http://" or "https://", with an optional path.
String CheckServer(const std::string& text) {
    std::string_view rest = text;
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (rest.starts_with(scheme)) rest.remove_prefix(scheme.size());
    }
    const std::string_view authority = rest.substr(0, rest.find('/'));
    // Without a colon this is `npos`, and `substr(0, npos)` then takes the whole authority as the
    // host.
    const size_t colon = authority.rfind(':');
    const std::string_view host = authority.substr(0, colon);
    // The port is read only to be checked: the text is returned as it was given, so 80 merely
    // stands for a port left out.
    const auto port = colon == authority.npos ? std::optional<int>(80) : TryParseInt(authority.substr(colon + 1));
    const bool hostIsValid = !host.empty() && std::ranges::all_of(host, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
    if (!hostIsValid || !port || *port < 1 || *port > 65535 || text.find_first_of(" \t\r\n?#") != text.npos) {
        throw CLI::ValidationError("--server",
                                   "expected host:port, or an address with http:// or https://, as in 127.0.0.1:8642");
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    ApplicationOptions options;
    String server;
    std::vector<std::pair<std::string, std::string>> parameters;
    CLI::App app("Brask, a space strategy game.");
    app.add_option_function<std::string>(
           "--server", [&](const std::string& text) { server = CheckServer(text); },
           "The game server, as host:port or with http:// or https://")
        ->type_name("ADDRESS");
    app.add_option("--data-dir", options.DataDir, "Where the account and downloads are kept")->type_name("FOLDER");
    app.add_option_function<std::string>(
           "--size", [&](const std::string& text) { ParseSize(text, options.Runtime); }, "The window's size")
        ->type_name("WxH");
    app.add_option("--param", parameters, "A launch parameter")->type_name("NAME VALUE");
    bool devBoot = false;
    app.add_flag("--dev-boot", devBoot, "Start on the development boot screen: server, galaxy, first session");
    // The option callbacks run inside this macro, which returns from `main` on a parse error or
    // after `--help`. The captured locals are therefore read only below it.
    CLI11_PARSE(app, argc, argv);
    options.Server = server;
    for (const auto& [name, value] : parameters) options.LaunchParameters.Set(name, value);
    if (devBoot) options.LaunchParameters.Set("dev_boot", "true");

    try {
        Application application(options);
        application.Runtime().Run();
        return application.Runtime().ExitCode();
    } catch (const std::exception& error) {
        std::cerr << "brask: " << error.what() << '\n';
        return 1;
    }
}
