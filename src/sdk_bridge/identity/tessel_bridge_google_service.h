#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// The error domains of the Google sign-in and its codes.
struct TesselBridge_GoogleError {
    static constexpr const char* TESSEL_GOOGLE_ERROR_DOMAIN = "TesselGoogleError";
    static constexpr const char* GOOGLE_COMMON_STATUS_CODES_ERROR_DOMAIN = "GoogleCommonStatusCodesError";
    static constexpr const char* GOOGLE_GAMES_ACITIVTY_RESULT_CODES_ERROR_DOMAIN =
        "GoogleGamesAcitivytResultCodesError";
    static constexpr const char* GOOGLE_API_CONNECTION_RESULT_ERROR_DOMAIN = "GoogleApiConnectionResultError";

    enum class Code : int32_t {
        ACCOUNT_LOGIN_REQUIRED = 10000,
        ACCOUNT_ALREADY_LOGGED_IN = 10001,
        ACCOUNT_LOGIN_CANCELLED = 10002,
        ACCOUNT_LOGIN_FAILED = 10003,
        INVALID_PLAYER_ID_FROM_GOOGLE = 10010,
        GET_USER_INFO_FAIL = 10011,
        GET_SERVER_AUTH_CODE_FAIL = 10012,
    };
};

/// The SDK's own Google Play Games sign-in.
class TesselBridge_GoogleService final : public StatelessBinding<TesselBridge_GoogleService> {
public:
    enum class State : int32_t { INITIALIZING, DISABLED, LOGGED_IN, LOGGED_OUT };
    using RequestCallback = Delegate<void(const Json& data, const Ref<TesselBridge_Error>& error)>;

    static State GetState();
    static void Login(const StringList& scopes, const RequestCallback& callback);
    static void Logout();
    static void RequestServerAuthCode(const String& serverClientId, const RequestCallback& callback);
    static void RequestUserInfo(const RequestCallback& callback);
};

}  // namespace Brask
