#pragma once

#include "core/object.h"
#include "core/string.h"

namespace Brask {

/// Signs the player into the device's own game account, which the SDK links to its identity.
class IPlatformLogin : public virtual Object {
public:
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual bool IsLoggedIn() const = 0;
    /// And accepted by the SDK's identity service.
    virtual bool IsLoggedInAndAuthenticated() const = 0;

    /// The platform's name.
    virtual String Description() const = 0;
    /// The domain of its errors in the SDK.
    virtual String ErrorDomain() const = 0;
    // Localization ids, or plain texts.
    virtual String AuthFailedMsg() const = 0;
    virtual String SignInFailedMsg() const = 0;
};

}  // namespace Brask
