#include "sdk_bridge/identity/tessel_bridge_keymark_kivo_account_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_KeymarkKivoAccountService::State TesselBridge_KeymarkKivoAccountService::GetState() {
    return Call<State>(TesselBridge_KeymarkKivoAccount_getState);
}

void TesselBridge_KeymarkKivoAccountService::LoginWithPasswordEmail(const String& email, const String& password,
                                                                    const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_loginWithPasswordEmail, email, password, callback);
}

void TesselBridge_KeymarkKivoAccountService::LoginWithPasswordPhone(const String& phone, const String& regionCode,
                                                                    const String& password,
                                                                    const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_loginWithPasswordPhone, phone, regionCode, password, callback);
}

void TesselBridge_KeymarkKivoAccountService::LoginWithCodeEmail(const String& email, const String& code,
                                                                const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_loginWithCodeEmail, email, code, callback);
}

void TesselBridge_KeymarkKivoAccountService::LoginWithCodePhone(const String& phone, const String& regionCode,
                                                                const String& code, const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_loginWithCodePhone, phone, regionCode, code, callback);
}

void TesselBridge_KeymarkKivoAccountService::Logout() {
    Call(TesselBridge_KeymarkKivoAccount_logout);
}

void TesselBridge_KeymarkKivoAccountService::RegisterEmail(const String& email, const String& dob,
                                                           const String& languageCode, const String& countryCode,
                                                           const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_registerEmail, email, dob, languageCode, countryCode, callback);
}

void TesselBridge_KeymarkKivoAccountService::RegisterPhone(const String& phone, const String& regionCode,
                                                           const String& dob, const String& languageCode,
                                                           const String& countryCode, const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_registerPhone, phone, regionCode, dob, languageCode, countryCode, callback);
}

void TesselBridge_KeymarkKivoAccountService::ResendRegistrationCodeEmail(const String& email,
                                                                         const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_resendRegistrationCodeEmail, email, callback);
}

void TesselBridge_KeymarkKivoAccountService::ResendRegistrationCodePhone(const String& phone, const String& regionCode,
                                                                         const RequestCallback& callback) {
    Call(TesselBridge_KeymarkKivoAccount_resendRegistrationCodePhone, phone, regionCode, callback);
}

}  // namespace Brask
