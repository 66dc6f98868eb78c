/*
 * Checks and adds the headers that requests share, and takes addresses apart to clean, shorten or
 * mask them. `AddStandardHeaders` passes its values through `CheckHeaderValue`, apart from the
 * user agent. The address functions build on `UrlParts`, so that they work on the path while
 * origin and query stay as they were.
 */
#include "network/http/http_request_utils.h"

#include "components/messages/session.h"
#include "core/crypto.h"
#include "engine/net/http.h"
#include "foundation/device/age_compliance.h"
#include "foundation/device/game_version_manager.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/stomp_utils.h"

namespace Brask {

namespace {

/// An address as the three texts that it is joined from.
struct UrlParts {
    explicit UrlParts(std::string_view url) {
        const size_t scheme = url.find("://");
        const size_t path = std::min(url.find_first_of("/?", scheme == url.npos ? 0 : scheme + 3), url.size());
        const size_t query = std::min(url.find('?', path), url.size());
        Origin = url.substr(0, path);
        Path = url.substr(path, query - path);
        Query = url.substr(query);
    }

    String Origin;
    String Path;
    String Query;
};

}  // namespace

// Without a session its three headers are left out. A refused value throws midway, and the headers
// added before it stay on `request`.
void HTTPRequestUtils::AddStandardHeaders(Engine::HttpHeaders& request, const Ref<SessionData>& session,
                                          const UserAgent& userAgent) {
    const auto add = [&](std::string_view name, std::string_view value) {
        CheckHeaderValue(name, value);
        request.AddHeader(name, value);
    };
    if (session) {
        add(StompHeaders::AUTHORIZATION, session->Id);
        add(StompHeaders::ACCEPT_LANGUAGE, session->Locale);
        add(StompHeaders::PLAYER_ID, session->PlayerId);
    }
    add(StompHeaders::CLIENT_VERSION, GameVersionManager::CurrentVersion().ToString());
    add(StompHeaders::REQUEST_ID, NewGuid());
    add(StompHeaders::DATA_VERSION, BraskClientConfig::Instance().DataHash());
    add(StompHeaders::DEVICE_PLATFORM, Platform::GetPlatformForTracking());
    add(StompHeaders::COPPA_COMPLIANT, CoppaCompliance());
    // An odd device name must not lock the player out, so its control characters just become blanks.
    request.AddHeader(UserAgent::HEADER_KEY, userAgent.ToString());
}

bool HTTPRequestUtils::IsValidHeaderValue(std::string_view value) {
    // The length is given because a view made from the literal alone would end before the NUL and
    // never look for it.
    return value.find_first_of(std::string_view("\n\r\0", 3)) == value.npos;
}

void HTTPRequestUtils::CheckHeaderValue(std::string_view name, std::string_view value) {
    // The message names the header but not its value, which may be a session ID and would
    // otherwise get into the log.
    if (!IsValidHeaderValue(value))
        throw ArgumentError(fmt::format("The header \"{}\" holds a line break or NUL", name));
}

String HTTPRequestUtils::CoppaCompliance() {
    return AgeCompliance::IsCompliant() ? "1" : "0";
}

String HTTPRequestUtils::NormalizeUrl(std::string_view url) {
    const UrlParts parts(url);
    // Backslashes are turned first, so that they separate segments too. "/a/./b//../c/" leaves "a"
    // and "c" and becomes "/a/c/"; a ".." with nothing before it is dropped.
    const String path = Replace(parts.Path, "\\", "/");
    std::vector<String> segments;
    for (String& segment : Split(path, "/", SplitOptions::RemoveEmpty)) {
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(std::move(segment));
        }
    }
    // The split has removed the empty last segment, so a closing slash must be put back.
    if (path.EndsWith("/")) segments.emplace_back("");
    return parts.Origin + "/" + Join("/", segments) + parts.Query;
}

String HTTPRequestUtils::LocalPath(std::string_view url) {
    return UrlParts(url).Path;
}

String HTTPRequestUtils::UrlForDisplay(std::string_view url) {
    const UrlParts parts(url);
    if (!parts.Path.Contains("/assetmanifest/getassetmanifest/")) return url;
    return parts.Origin + parts.Path.Substring(0, parts.Path.FindLast("/")) + "/***" + parts.Query;
}

bool HTTPRequestUtils::MayLogFailureToServer(const Engine::HttpRequest& request) {
    return !request.Url().Contains("clientlogger");
}

}  // namespace Brask
