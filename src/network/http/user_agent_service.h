#pragma once

#include "core/object.h"
#include "foundation/device/user_agent.h"

namespace Brask {

/// Names the running platform to the server.
namespace Platform {
inline constexpr const char* PLATFORM_UNKNOWN = "unknown";
inline constexpr const char* PLATFORM_IOS = "iOS";
inline constexpr const char* PLATFORM_ANDROID = "android";

String GetPlatformForTracking();
/// The Android SDK level.
String GetPlatformVersion();
}  // namespace Platform

/// The description of the device and the client, as it was at start-up.
class IUserAgentService : public virtual Object {
public:
    virtual const Brask::UserAgent& UserAgent() const = 0;
};

class UserAgentService final : public IUserAgentService {
public:
    UserAgentService();
    const Brask::UserAgent& UserAgent() const override { return m_userAgent; }

private:
    Brask::UserAgent m_userAgent;
};

}  // namespace Brask
