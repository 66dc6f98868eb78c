#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Brask::DevServer {

/// Header lines in wire order; a name may repeat.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// One HTTP request as the server received it.
struct Request {
    std::string Method;
    /// The path and query exactly as they were on the wire.
    std::string Target;
    HeaderList Headers;
    std::string Body;
    /// The unescaped values of the matched route's "{name}" segments; what a final "*" matched is under "*".
    std::map<std::string, std::string> Parameters;

    /// The target without its query, still escaped.
    std::string_view Path() const;
    /// The unescaped value of a query parameter; empty when absent.
    std::string Query(std::string_view name) const;
    /// Header names are compared without regard to case.
    bool HasHeader(std::string_view name) const;
    /// The first value of a header; empty when absent.
    std::string Header(std::string_view name) const;
};

/// Ways for the server to misbehave, so that tests can see how a client copes.
enum class Fault {
    None,
    Stall,         ///< never answers, and keeps the connection open
    Drop,          ///< closes the connection without answering
    StallMidBody,  ///< announces the whole body, sends half and keeps the connection open
    DropMidBody,   ///< announces the whole body, sends half and closes
};

/// The answer to a `Request`.
struct Response {
    int Status = 200;
    HeaderList Headers = {};
    std::string Body = {};
    /// How long the answer is held back; other connections are served meanwhile.
    std::chrono::milliseconds Delay = {};
    Fault InjectedFault = Fault::None;
    /// A held answer, as for a long poll: until `Delay` has passed it is asked again now and then, on the server's
    /// thread, and the first answer it gives leaves at once; this response leaves when it gives none.
    std::function<std::optional<Response>()> Awaited = {};
    /// The handler left work that must be done before the answer leaves: the router's settling step
    /// (`Router::SetSettle`), which does it once for all the answers that wait for it.
    bool AwaitsSettling = false;

    /// A body that is sent from this file as it is written, a piece at a time, rather than held whole; `Body` is
    /// empty then. `BodyFileSize` is its length when the answer was made.
    std::filesystem::path BodyFile = {};
    uint64_t BodyFileSize = 0;

    static Response Text(std::string body, int status = 200);
    static Response Json(std::string body, int status = 200);
    /// The file's content, or 404: a small file is read whole, a larger one sent from disk (`BodyFile`).
    static Response File(const std::filesystem::path& path);
    /// Files up to this size are read whole into `Body`.
    static constexpr uint64_t MaxHeldFileBytes = 256 << 10;
};

/// Decodes percent escapes; a malformed one stays as it is.
std::string Unescape(std::string_view text);

/// What a caller sent, as a line of the console may show it: control characters, and bytes that are not UTF-8, written
/// as escapes ("\x1b"), and what lies past `most` bytes cut, saying how much. So no text that a caller sends moves the
/// cursor, retitles, clears or colours the terminal, or fills it.
std::string Printable(std::string_view text, size_t most = 120);

}  // namespace Brask::DevServer
