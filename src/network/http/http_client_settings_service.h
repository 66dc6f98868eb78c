#pragma once

#include "core/object.h"

namespace Brask {

/// Sets the proxy of all later requests and sockets.
class IHttpManagerService : public virtual Object {
public:
    /// An empty host clears it.
    virtual void SetProxy(const String& host, int port) = 0;
    /// "" and 0 without one.
    virtual void GetProxy(String& host, int& port) const = 0;
    virtual void ClearProxy() = 0;
};

/// Also sets the time-outs, as it is made. The HTTP client keeps no cookies and logs nothing of its own accord.
class HttpClientSettingsService final : public IHttpManagerService {
public:
    HttpClientSettingsService();

    void SetProxy(const String& host, int port) override;
    void GetProxy(String& host, int& port) const override;
    void ClearProxy() override;
};

}  // namespace Brask
