#pragma once

namespace Brask {

/// The vocabulary of the SDK's notifications and their payloads.
struct TesselBridge_Global {
    static constexpr const char* TESSEL_ID = "Tessel";
    static constexpr const char* TESSEL_DOMAIN = "com.kivo.tessel";

    static constexpr const char* NOTIFICATION_NETWORK_STATUS_CHANGE = "tessel.notification.networkStatusChange";
    static constexpr const char* NOTIFICATION_LANGUAGE_CHANGE = "tessel.notification.languageChange";
    static constexpr const char* NOTIFICATION_LOGIN_STATUS_CHANGE = "tessel.notification.loginStatusChange";

    static constexpr const char* DICTIONARY_KEY_ERROR_CODE = "code";
    static constexpr const char* DICTIONARY_KEY_REASON_STRING = "reason";
    static constexpr const char* DICTIONARY_KEY_ERROR_DOMAIN = "domain";
    static constexpr const char* DICTIONARY_KEY_CAUSE_ERROR = "cause";
    static constexpr const char* DICTIONARY_KEY_RESULT_BOOLEAN = "result";
    static constexpr const char* DICTIONARY_KEY_ERROR_OBJECT = "error";
    static constexpr const char* DICTIONARY_KEY_STATE_STRING = "state";
    static constexpr const char* DICTIONARY_KEY_STATUS_STRING = "status";
    static constexpr const char* DICTIONARY_KEY_MODE_STRING = "mode";
    static constexpr const char* DICTIONARY_VALUE_RESULT_SUCCESS = "1";
    static constexpr const char* DICTIONARY_VALUE_RESULT_FAILURE = "0";

    static constexpr const char* AUTHENTICATOR_ANONYMOUS = "anonymous";
    static constexpr const char* AUTHENTICATOR_FACEBOOK = "facebook";

    static constexpr const char* NOTIFICATION_IDENTITY_AUTHENTICATION_UPDATE =
        "tessel.notification.identity.authentication.update";
    static constexpr const char* NOTIFICATION_IDENTITY_PID_INFO_UPDATE =
        "tessel.notification.identity.authenticator.pid.info.update";
    static constexpr const char* NOTIFICATION_IDENTITY_PERSONA_INFO_UPDATE =
        "tessel.notification.identity.authenticator.persona.info.update";
    static constexpr const char* NOTIFICATION_IDENTITY_USER_INFO_UPDATE =
        "tessel.notification.identity.authenticator.user.info.update";
    static constexpr const char* NOTIFICATION_IDENTITY_MAIN_AUTHENTICATOR_CHANGE =
        "tessel.notification.identity.main.authenticator.change";
    static constexpr const char* IDENTITY_DICTIONARY_KEY_AUTHENTICATOR_ID = "authenticatorId";
    static constexpr const char* IDENTITY_DICTIONARY_KEY_PIDMAP_ID = "pidMapId";
};

}  // namespace Brask
