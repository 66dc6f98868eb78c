#pragma once

#include "sdk_bridge/identity/tessel_bridge_keymark_persona.h"
#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// The error domain of the identity services and its codes.
struct TesselBridge_KeymarkError {
    static constexpr const char* ERROR_DOMAIN = "KeymarkError";

    enum class Code : int32_t {
        SERVICE_NOT_READY = 100,
        INVALID_SERVER_REQUEST = 101,
        INVALID_SERVER_RESPONSE = 102,
        ACCESS_DENIED = 103,
        DISPLAY_NAME_DUPLICATE = 201,
        DISPLAY_NAME_TOO_LONG = 202,
        DISPLAY_NAME_TOO_SHORT = 203,
        DISPLAY_NAME_NOT_ALLOWED = 204,
        INVALID_ARGUMENT = 301,
        INVALID_DATE_FORMAT = 302,
        INVALID_EMAIL_FORMAT = 303,
        INVALID_DOB = 304,
        USER_UNDERAGE = 305,
        SEND_CODE_FAILED = 306,
        TOO_MANY_ATTEMPTS = 307,
        INVALID_PHONE_NUBER = 308,
        INSUFFICIENT_INFO = 309,
    };
};

/// The credentials with which the identity service presents this application.
class TesselBridge_KeymarkEnvironment {
public:
    static void SetClientId(const String& clientId);
    static void SetClientSecret(const String& clientSecret);
};

/// The player's signed-in identity: its status, access token, authenticators and persona.
class TesselBridge_KeymarkService final : public StatelessBinding<TesselBridge_KeymarkService> {
public:
    struct StatusInfo {
        /// Only `READY` is usable; `AUTHENTICATING` means that another update follows.
        BRASK_NESTED_ENUM(Status, UNAVAILABLE, OFFLINE, AUTHENTICATING, READY);

        Status status = Status::UNAVAILABLE;
        bool hasPersonaConflict = false;
        bool hasPersonaIdChanged = false;
        Ref<TesselBridge_Error> error;  ///< Present, though empty, in every status that comes from the SDK.

        String ToString() const;
    };

    struct StatusUpdateListener final : ListenerHandle {};
    using Personas = Map<String, TesselBridge_KeymarkPersona>;

    using StatusUpdateCallback = Delegate<void(const StatusInfo& statusInfo)>;
    using PersonaCallback =
        Delegate<void(const TesselBridge_KeymarkPersona& persona, const Ref<TesselBridge_Error>& error)>;
    using PersonasCallback = Delegate<void(const Personas& personaMap, const Ref<TesselBridge_Error>& error)>;
    using PersonaListCallback =
        Delegate<void(const std::vector<TesselBridge_KeymarkPersona>& personas, const Ref<TesselBridge_Error>& error)>;
    using PersonaLinksCallback = Delegate<void(const StringList& personaIds, const Ref<TesselBridge_Error>& error)>;
    using DisplayNameCallback = Delegate<void(const String& displayName, const Ref<TesselBridge_Error>& error)>;
    using ServerAuthCodeCallback = Delegate<void(const String& authCode, const Ref<TesselBridge_Error>& error)>;

    static Ref<StatusUpdateListener> AddStatusUpdateListener(const StatusUpdateCallback& callback);
    static void RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener);
    static StatusInfo GetStatusInfo();
    static Set<String> GetLoggedInAuthenticators();
    static String GetAccessToken();

    static TesselBridge_KeymarkPersona GetPersona();
    static void RequestPersona(const PersonaCallback& callback);
    static String GetDisplayName();
    static void SetDisplayName(const String& displayName, const DisplayNameCallback& callback);
    static void RequestServerAuthCode(const String& serverClientId, const String& scope,
                                      const ServerAuthCodeCallback& callback);
    static void ChangeActivePersona(const String& personaId);

    static void RequestPersonaForPersonaIds(const Set<String>& personaIds, const PersonasCallback& callback);
    static void RequestPersonaForFriends(const String& authenticatorType, const Set<String>& friendIds,
                                         const PersonasCallback& callback);
    static void RequestPersonaForDisplayName(const String& searchString, const PersonaListCallback& callback);
    static void RequestPersonaForTagName(const String& searchString, const PersonaCallback& callback);
    static void RequestInactivePersonaLinks(const String& authenticatorType, uint32_t pageNumber, uint32_t pageSize,
                                            const PersonaLinksCallback& callback);
};

}  // namespace Brask
