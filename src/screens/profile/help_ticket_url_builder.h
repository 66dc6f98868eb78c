#pragma once

#include "core/containers.h"
#include "core/date_time.h"
#include "core/delegate.h"

namespace Brask {

class IServiceContext;

/// Builds the address of the help site's ticket form. The player's and the device's particulars travel in it as one
/// enciphered token, so that the support agent sees them without the player typing them. One builder serves one
/// address: it is started once and raises `OnURLReady` once, when the persona id has arrived.
class HelpTicketUrlBuilder final : public Object {
public:
    static constexpr const char* PLAYERID = "playerID";
    static constexpr const char* PERSONA_ID = "personaID";
    static constexpr const char* CUSTOMER_ID = "customerID";
    static constexpr const char* DAYS_SINCE_INSTALL = "daysSinceInstall";
    static constexpr const char* DEVICE_ID = "deviceId";
    static constexpr const char* DEVICE_NAME = "deviceName";
    static constexpr const char* DEVICE_OS_VERSION = "deviceOSVersion";
    static constexpr const char* LANGUAGE = "language";
    static constexpr const char* HQ_LEVEL = "hqLevel";
    static constexpr const char* CLIENT_VERSION = "clientVersion";
    static constexpr const char* CUSTOMER_AGE = "customerAge";
    static constexpr const char* FRANCHISE_URL = "vantor";
    static constexpr const char* PRODUCT_URL = "vantor-zenk";
    static constexpr const char* GAME_URL = "vantor-zenk";
    /// The token carries the player's ids and age, so the site is only ever reached over TLS.
    static constexpr const char* BASE_HELP_URL = "https://help.vantor.example/mobile";
    /// The client configuration's feature text that replaces the base address.
    static constexpr const char* BASE_URL_FEATURE = "BaseHelpTicketUrl";

    explicit HelpTicketUrlBuilder(IServiceContext& services);

    /// Builds the particulars and asks for the persona id; the address follows through `OnURLReady`.
    void RequestURL();

    static int GetTotalYearsElapsed(DateTime birthday, DateTime now);
    /// "android-phone", "android-tablet", "iphone" or "ipad", by the screen's diagonal.
    static String GetPlatformName();
    static float DeviceDiagonalSizeInInches();
    /// The escaping of the token: form encoding with lower-case hexadecimal digits.
    static String EscapeToken(std::string_view text);

    Event<const String&> OnURLReady;
    /// Raised, with the reason logged, when the address could not be built.
    Event<> OnFailed;

private:
    void RecievedPersonaIdCallback(const String& personaId);
    void FinalizeTicketURL();
    String LanguageCode() const;

    WeakRef<IServiceContext> m_services;
    Map<String, String> m_payload;
};

}  // namespace Brask
