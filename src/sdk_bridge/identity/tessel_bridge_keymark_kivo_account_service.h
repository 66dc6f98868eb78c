#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// The player's account with the maker. Registering an address sends the one-time code to log in with.
class TesselBridge_KeymarkKivoAccountService final : public StatelessBinding<TesselBridge_KeymarkKivoAccountService> {
public:
    enum class State : int32_t { LOGGED_IN, LOGGED_OUT };
    using RequestCallback = Delegate<void(const Json& data, const Ref<TesselBridge_Error>& error)>;

    static State GetState();
    static void LoginWithPasswordEmail(const String& email, const String& password, const RequestCallback& callback);
    static void LoginWithPasswordPhone(const String& phone, const String& regionCode, const String& password,
                                       const RequestCallback& callback);
    static void LoginWithCodeEmail(const String& email, const String& code, const RequestCallback& callback);
    static void LoginWithCodePhone(const String& phone, const String& regionCode, const String& code,
                                   const RequestCallback& callback);
    static void Logout();

    /// `dob` is the birth date as yyyy-MM-dd.
    static void RegisterEmail(const String& email, const String& dob, const String& languageCode,
                              const String& countryCode, const RequestCallback& callback);
    static void RegisterPhone(const String& phone, const String& regionCode, const String& dob,
                              const String& languageCode, const String& countryCode, const RequestCallback& callback);
    static void ResendRegistrationCodeEmail(const String& email, const RequestCallback& callback);
    static void ResendRegistrationCodePhone(const String& phone, const String& regionCode,
                                            const RequestCallback& callback);
};

}  // namespace Brask
