/*
 * Reads and writes the engine's shared HTTP settings, so a change of timeout or proxy reaches
 * beyond this object.
 */
#include "network/http/http_client_settings_service.h"

#include "engine/net/http.h"

namespace Brask {

using Engine::HttpSettings;

HttpClientSettingsService::HttpClientSettingsService() {
    HttpSettings::Instance().ConnectTimeout = TimeSpan::FromSeconds(20);
    HttpSettings::Instance().RequestTimeout = TimeSpan::FromSeconds(60);
}

void HttpClientSettingsService::SetProxy(const String& host, int port) {
    // A null or empty host removes the proxy, whatever the port.
    if (host.IsNullOrEmpty()) return ClearProxy();
    HttpSettings::Instance().Proxy = Engine::HttpProxy{host, port};
}

void HttpClientSettingsService::GetProxy(String& host, int& port) const {
    // Without a proxy, the caller gets an empty host and port 0.
    const auto proxy = HttpSettings::Instance().Proxy.value_or(Engine::HttpProxy{"", 0});
    host = proxy.Host;
    port = proxy.Port;
}

void HttpClientSettingsService::ClearProxy() {
    HttpSettings::Instance().Proxy.reset();
}

}  // namespace Brask
