#include "server_api/endpoints/operation.h"

#include "core/error.h"
#include "network/view/i_view_service_basic.h"

namespace Generated::Endpoint {

String EscapeArgument(std::string_view text) {
    std::string escaped;
    for (const unsigned char byte : text) {
        const bool isPlain =
            byte < 0x80 && (std::isalnum(byte) || std::string_view("-._~()*").find(byte) != String::npos);
        if (isPlain) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += byte == ' ' ? "+" : fmt::format("%{:02x}", byte);
        }
    }
    return escaped;
}

String Arguments::HttpPath(std::string_view pattern) const {
    if (Contains(m_path, ".") || Contains(m_path, "..")) {
        throw ArgumentError(fmt::format("\".\" and \"..\" cannot be arguments of {}", pattern));
    }
    return Destination(pattern);
}

String Arguments::Destination(std::string_view pattern) const {
    String path = "";
    size_t position = 0;
    for (const String& argument : m_path) {
        const size_t open = pattern.find('{', position);
        if (open == String::npos) break;
        const size_t end = pattern.find('}', open) + 1;
        if (argument.IsNull())
            throw ArgumentError(fmt::format("{} of {} is null", pattern.substr(open, end - open), pattern));
        path += pattern.substr(position, open - position);
        path += EscapeArgument(argument);
        position = end;
    }
    return path + pattern.substr(position);
}

OnRequestFinishedDelegate Finish(IServiceProvider&, Action callback) {
    return [callback](const Ref<Engine::HttpRequest>&, const Ref<Engine::HttpResponse>&) { callback(); };
}

void RestCall::Send(IServiceProvider& services, OnRequestFinishedDelegate finished, RequestCallback errorCallback,
                    RequestCallback failureCallback) const {
    const auto http = services.GetProvider<IHTTPRequestService>();
    // Always given, or an error status would be read as an answer.
    const auto onError = [errorCallback](const Ref<Engine::HttpRequest>& request, const Ref<Engine::HttpResponse>&) {
        errorCallback(request);
    };
    if (JsonBody) {
        http->SendRequestWithBody(Path, Verb, UrlParams, Headers, finished, onError, failureCallback, *JsonBody);
    } else {
        http->SendRequest(Path, Verb, UrlParams, Headers, finished, onError, failureCallback);
    }
}

void SendFrame(IServiceProvider& services, std::string_view name, std::string_view pattern,
               const Arguments& arguments) {
    const String destination = arguments.Destination(pattern);
    String body;
    if (const auto& json = arguments.JsonBody()) {
        if (json->is_null()) throw ArgumentError(fmt::format("{} needs a request record", name));
        body = PrintJson(*json, JsonStyle::Indented);
    }
    services.GetProvider<IViewServiceBasic>()->StompSend(destination, body, name);
}

void OpenView(IServiceProvider& services, std::string_view name, const String& subscriptionId,
              const String& destination) {
    services.GetProvider<IViewServiceBasic>()->Subscribe(subscriptionId, destination, name);
}

void Unsubscribe::operator()(IServiceProvider& services, const String& subscriptionId) const {
    services.GetProvider<IViewServiceBasic>()->Unsubscribe(subscriptionId, Name);
}

}  // namespace Generated::Endpoint
