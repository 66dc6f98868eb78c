#include "sdk_bridge/identity/tessel_bridge_google_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_GoogleService::State TesselBridge_GoogleService::GetState() {
    return Call<State>(TesselBridge_GoogleService_getState);
}

void TesselBridge_GoogleService::Login(const StringList& scopes, const RequestCallback& callback) {
    Call(TesselBridge_GoogleService_login, scopes, callback);
}

void TesselBridge_GoogleService::Logout() {
    Call(TesselBridge_GoogleService_logout);
}

void TesselBridge_GoogleService::RequestServerAuthCode(const String& serverClientId, const RequestCallback& callback) {
    Call(TesselBridge_GoogleService_requestServerAuthCode, serverClientId, callback);
}

void TesselBridge_GoogleService::RequestUserInfo(const RequestCallback& callback) {
    Call(TesselBridge_GoogleService_requestUserInfo, callback);
}

}  // namespace Brask
