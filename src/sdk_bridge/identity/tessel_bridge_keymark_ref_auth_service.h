#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// One account conflict that involves a platform sign-in. The game answers by continuing with it or dropping it.
class TesselBridge_KeymarkRefAuthResolver final : public NativeHandle {
public:
    explicit TesselBridge_KeymarkRefAuthResolver(Tessel::Handle handle);

    StringList GetReferentialPersonaIds() const;
    StringMap GetReferentialLinks() const;
    String GetPlatformAuthenticatorType() const;
    void ContinueWithPlatformAuthenticator();
    void DropPlatformAuthenticator();
};

/// Starts the identity service's anonymous authentication.
class TesselBridge_KeymarkRefAuthService final : public StatelessBinding<TesselBridge_KeymarkRefAuthService> {
public:
    using RefAuthResolverCallback = Delegate<void(const Ref<TesselBridge_KeymarkRefAuthResolver>& resolver)>;

    /// `callback` is called for every later account conflict.
    static Ref<TesselBridge_Error> Initialize(const String& anonymousSecretKey,
                                              const RefAuthResolverCallback& callback);
};

}  // namespace Brask
