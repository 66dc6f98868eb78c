#pragma once

#include "components/forward.h"
#include "foundation/network/stomp_message_types.h"

namespace Brask {

// The subset of STOMP 1.2 that the game server speaks. A frame is one binary WebSocket message:
//
//     command LF | (name ":" value LF)... | LF | body | NUL
//
// Nothing is escaped, in either direction.

namespace StompOperation {
inline constexpr const char* SUBSCRIBE = "SUBSCRIBE";
inline constexpr const char* UNSUBSCRIBE = "UNSUBSCRIBE";
inline constexpr const char* MESSAGE = "MESSAGE";
inline constexpr const char* SEND = "SEND";
inline constexpr const char* CONNECT = "CONNECT";
}  // namespace StompOperation

/// REST requests use the same names.
namespace StompHeaders {
inline constexpr const char* CONTENT_LENGTH = "content-length";
inline constexpr const char* CONTENT_TYPE = "content-type";
inline constexpr const char* AUTHORIZATION = "Authorization";
inline constexpr const char* ACCEPT_VERSION = "accept-version";
inline constexpr const char* HOST = "host";
inline constexpr const char* IDENTIFIER = "id";
inline constexpr const char* DESTINATION = "destination";
inline constexpr const char* SUBSCRIPTION = "subscription";
inline constexpr const char* MESSAGE_ID = "message-id";
inline constexpr const char* CLIENT_VERSION = "client-version";
inline constexpr const char* ACCEPT_LANGUAGE = "Accept-Language";
inline constexpr const char* PLAYER_ID = "playerId";
inline constexpr const char* REQUEST_ID = "client-request-id";
inline constexpr const char* DATA_VERSION = "data-version";
inline constexpr const char* SUBSCRIPTION_CONFIRMATION = "subscription-confirmation";
inline constexpr const char* DEVICE_PLATFORM = "device-platform";
inline constexpr const char* COPPA_COMPLIANT = "coppa-compliant";
/// Marks the frames that the offline first session composes for itself.
inline constexpr const char* FTUE = "FTUE";
}  // namespace StompHeaders

namespace StompContentType {
inline constexpr const char* JSON = "application/json;charset=UTF-8";
inline constexpr const char* BINARY = "application/octet-stream";
}  // namespace StompContentType

namespace StompUtils {

using Headers = Map<String, String>;

// These give nothing for a frame that `Validate` refuses. With a body that is not empty, they add its type and length
// to `headers`, unless those are there.
std::optional<Bytes> BuildMessage(std::string_view operation, const Headers& headers);
std::optional<Bytes> BuildMessage(std::string_view operation, Headers& headers, std::string_view body);
std::optional<Bytes> BuildMessage(std::string_view operation, Headers& headers, ByteSpan body);

/// Whether the command is known and has the headers that it needs, and no header could break out of its line.
bool Validate(std::string_view operation, const Headers& headers, bool hasBody);
size_t DetermineSize(std::string_view operation, const Headers& headers, size_t bodySize);

// Both give the index of what follows, and throw `FormatError`. Of two headers with one name the first counts.
size_t ParseOperationType(ByteSpan bytes, size_t start, String& command);
size_t ParseHeaders(ByteSpan bytes, size_t start, Headers& headers);
/// Reads a MESSAGE frame. Throws `FormatError` for any other, and for one that is malformed.
Ref<StompMessage> ParseMessage(ByteSpan data);

/// Adds nothing for a null session.
void AddSessionHeader(Headers& headers, const Ref<SessionData>& session);
void AddVersionHeaders(Headers& headers);
/// The headers of every SEND. Throws `InvalidOperationError` without a session.
void AddStdHeaders(Headers& headers, const String& path, const Ref<SessionData>& session);

}  // namespace StompUtils

}  // namespace Brask
