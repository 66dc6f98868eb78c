/*
 * Turns commands, header maps and bodies into STOMP frames, and received bytes back into messages.
 * Building runs Validate first, lets a body that is not empty add its type and length headers, and
 * then writes the frame. Parsing walks through the bytes by index: the command, the headers up to
 * the blank line, then as many body bytes as content-length states. The functions share no state;
 * the Add functions fill header maps that belong to the caller.
 */
#include "network/stomp/stomp_utils.h"

#include <charconv>

#include "components/messages/session.h"
#include "foundation/device/game_version_manager.h"
#include "network/http/http_request_utils.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"

namespace Brask {

namespace {

using namespace StompHeaders;
using StompUtils::Headers;

// As nothing is escaped, a colon in a name would move the place where ParseHeaders splits the
// line. One in a value does no harm, as the split is at the first: destination:/a:b reads back as
// the value /a:b.
bool FitsOnOneLine(const std::pair<String, String>& header) {
    return !header.first.Contains(":") && HTTPRequestUtils::IsValidHeaderValue(header.first) &&
           HTTPRequestUtils::IsValidHeaderValue(header.second);
}

// Copies the headers unchecked, so Validate must have passed them. The body may hold NUL bytes,
// because ParseMessage goes by content-length and not by the closing NUL.
Bytes Write(std::string_view operation, const Headers& headers, ByteSpan body) {
    Bytes frame;
    frame.reserve(StompUtils::DetermineSize(operation, headers, body.size()));
    const auto append = [&](std::string_view text, char terminator) {
        frame.insert(frame.end(), text.begin(), text.end());
        frame.push_back(terminator);
    };
    append(operation, '\n');
    for (const auto& [name, value] : headers) {
        append(name, ':');
        append(value, '\n');
    }
    frame.push_back('\n');
    append(AsText(body), '\0');
    return frame;
}

std::optional<Bytes> BuildWithBody(std::string_view operation, Headers& headers, ByteSpan body,
                                   const char* contentType) {
    // Comes before the map is touched, so a refused frame leaves the caller's headers as they
    // were.
    if (!StompUtils::Validate(operation, headers, !body.empty())) return std::nullopt;
    if (!body.empty()) {
        // TryAdd keeps what is there: a map used for a 5-byte body still says 5 when it is used
        // again for one of 9 bytes, so each frame needs a fresh map.
        headers.TryAdd(CONTENT_TYPE, contentType);
        headers.TryAdd(CONTENT_LENGTH, std::to_string(body.size()));
    }
    return Write(operation, headers, body);
}

int32_t ContentLengthOf(const StompMessage& message) {
    const String text = Trim(message.GetHeader(CONTENT_LENGTH));
    const char* const last = text.CStr() + text.Size();
    int32_t length = 0;
    const auto [end, error] = std::from_chars(text.CStr(), last, length);
    // Empty text, a number too large for 32 bits and trailing characters, as in 12x, end here. A
    // minus sign is accepted, so ParseMessage has to turn negative lengths away.
    if (error != std::errc() || end != last) {
        throw FormatError(
            "Received Stomp message with no content-length header. Client does not presently support this.");
    }
    return length;
}

}  // namespace

std::optional<Bytes> StompUtils::BuildMessage(std::string_view operation, const Headers& headers) {
    if (!Validate(operation, headers, false)) return std::nullopt;
    return Write(operation, headers, {});
}

std::optional<Bytes> StompUtils::BuildMessage(std::string_view operation, Headers& headers, std::string_view body) {
    return BuildWithBody(operation, headers, AsBytes(body), StompContentType::JSON);
}

std::optional<Bytes> StompUtils::BuildMessage(std::string_view operation, Headers& headers, ByteSpan body) {
    return BuildWithBody(operation, headers, body, StompContentType::BINARY);
}

// The headers are checked alike for any command, then each command has its own needs. CONNECT has
// none, and an unknown command gives false.
bool StompUtils::Validate(std::string_view operation, const Headers& headers, bool hasBody) {
    if (!std::all_of(headers.begin(), headers.end(), FitsOnOneLine)) return false;
    if (operation == StompOperation::MESSAGE) return headers.Contains(FTUE);
    if (operation == StompOperation::SUBSCRIBE)
        return !hasBody && headers.Contains(DESTINATION) && headers.Contains(IDENTIFIER);
    if (operation == StompOperation::UNSUBSCRIBE) return !hasBody && headers.Contains(IDENTIFIER);
    if (operation == StompOperation::SEND) return headers.Contains(DESTINATION);
    return operation == StompOperation::CONNECT;
}

size_t StompUtils::DetermineSize(std::string_view operation, const Headers& headers, size_t bodySize) {
    // Counts the LF after the command, the LF of the blank line and the closing NUL. UNSUBSCRIBE
    // with the header id:7 takes 11 + 1 + 0 + 2 = 14 bytes, and the header adds 2 + 1 + 2, which
    // makes 19.
    size_t size = operation.size() + 1 + bodySize + 2;
    for (const auto& [name, value] : headers) size += name.Size() + value.Size() + 2;
    return size;
}

size_t StompUtils::ParseOperationType(ByteSpan bytes, size_t start, String& command) {
    const std::string_view text = AsText(bytes);
    const size_t end = text.find('\n', start);
    if (end == text.npos) throw FormatError("Invalid Stomp frame: expected newline character");
    command = text.substr(start, end - start);
    return end + 1;
}

// Only LF ends a line, so a CR would stay in the value. In a frame of MESSAGE, LF, id:1, LF, LF
// the headers start at 8, the blank line is at 13 and the result is 14, where the body begins.
size_t StompUtils::ParseHeaders(ByteSpan bytes, size_t start, Headers& headers) {
    const std::string_view text = AsText(bytes);
    while (true) {
        const size_t end = text.find('\n', start);
        if (end == text.npos) throw FormatError("Invalid Stomp header: expected newline character");
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) return start;
        const size_t colon = line.find(':');
        if (colon == line.npos) throw FormatError("Invalid Stomp header: expected : seperator");
        headers.TryAdd(line.substr(0, colon), line.substr(colon + 1));
    }
}

Ref<StompMessage> StompUtils::ParseMessage(ByteSpan data) {
    String command;
    const size_t headersStart = ParseOperationType(data, 0, command);
    if (command != StompOperation::MESSAGE) throw FormatError("Received unknown Stomp operation: " + command.Str());

    auto message = Make<StompMessage>();
    const ByteSpan rest = data.subspan(ParseHeaders(data, headersStart, message->Headers));
    const int32_t length = ContentLengthOf(*message);
    // The rest still includes the closing NUL, and bytes past the stated length are not looked at.
    if (length < 0 || static_cast<size_t>(length) > rest.size()) {
        throw FormatError("Received Stomp message whose content-length does not fit the frame");
    }
    const ByteSpan body = rest.first(length);
    const String contentType = message->GetHeader(CONTENT_TYPE);
    if (contentType == StompContentType::JSON) {
        message->ContentAsString = AsText(body);
    } else if (contentType == StompContentType::BINARY || contentType.IsNullOrEmpty()) {
        message->ContentAsBytes.emplace(body.begin(), body.end());
    } else {
        throw FormatError("Received Stomp message with unsupported content type: " + contentType.Str());
    }
    return message;
}

void StompUtils::AddSessionHeader(Headers& headers, const Ref<SessionData>& session) {
    if (session) headers.Add(AUTHORIZATION, session->Id);
}

void StompUtils::AddVersionHeaders(Headers& headers) {
    headers.Add(CLIENT_VERSION, GameVersionManager::CurrentVersion().ToString());
    headers.Add(DATA_VERSION, BraskClientConfig::Instance().DataHash());
}

void StompUtils::AddStdHeaders(Headers& headers, const String& path, const Ref<SessionData>& session) {
    // AddSessionHeader would silently leave the header out, so a missing session is refused here,
    // before anything is added.
    if (!session) throw InvalidOperationError("Trying to add session header, but there is no session");
    headers.Add(DESTINATION, path);
    AddSessionHeader(headers, session);
    AddVersionHeaders(headers);
    headers.Add(DEVICE_PLATFORM, Platform::GetPlatformForTracking());
    headers.Add(COPPA_COMPLIANT, HTTPRequestUtils::CoppaCompliance());
}

}  // namespace Brask
