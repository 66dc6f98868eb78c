#pragma once

#include "components/forward.h"
#include "core/object.h"

namespace Brask {

namespace Engine {
class HttpHeaders;
class HttpRequest;
}  // namespace Engine
struct UserAgent;

/// What REST requests and the WebSocket have in common.
namespace HTTPRequestUtils {

/// `session` may be null. Throws `ArgumentError` for a value that no header can carry.
void AddStandardHeaders(Engine::HttpHeaders& request, const Ref<SessionData>& session, const UserAgent& userAgent);
/// False for a text with a line feed, carriage return or NUL, which the server has no way to unescape.
bool IsValidHeaderValue(std::string_view value);
/// Throws `ArgumentError` for such a text.
void CheckHeaderValue(std::string_view name, std::string_view value);
/// "1" when the player is age-compliant, else "0".
String CoppaCompliance();

/// Drops the empty and "." segments of the path and resolves "..". Escapes stay as they are, so an escaped argument
/// remains one segment.
String NormalizeUrl(std::string_view url);
/// The path alone.
String LocalPath(std::string_view url);
/// For error texts and logs: without the secret that the asset manifest's path ends in.
String UrlForDisplay(std::string_view url);
/// False for a client-log upload, whose failure would otherwise cause another upload.
bool MayLogFailureToServer(const Engine::HttpRequest& request);

}  // namespace HTTPRequestUtils

}  // namespace Brask
