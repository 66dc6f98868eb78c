#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_KeymarkRefAuthResolver::TesselBridge_KeymarkRefAuthResolver(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_KeymarkRefAuthResolver_dispose) {}

StringList TesselBridge_KeymarkRefAuthResolver::GetReferentialPersonaIds() const {
    return Call<StringList>(TesselBridge_KeymarkRefAuthResolver_getReferentialPersonaIds, *this);
}

StringMap TesselBridge_KeymarkRefAuthResolver::GetReferentialLinks() const {
    return Call<StringMap>(TesselBridge_KeymarkRefAuthResolver_getReferentialLinks, *this);
}

String TesselBridge_KeymarkRefAuthResolver::GetPlatformAuthenticatorType() const {
    return Call<String>(TesselBridge_KeymarkRefAuthResolver_getPlatformAuthenticatorType, *this);
}

void TesselBridge_KeymarkRefAuthResolver::ContinueWithPlatformAuthenticator() {
    Call(TesselBridge_KeymarkRefAuthResolver_continueWithPlatformAuthenticator, *this);
}

void TesselBridge_KeymarkRefAuthResolver::DropPlatformAuthenticator() {
    Call(TesselBridge_KeymarkRefAuthResolver_dropPlatformAuthenticator, *this);
}

Ref<TesselBridge_Error> TesselBridge_KeymarkRefAuthService::Initialize(const String& anonymousSecretKey,
                                                                       const RefAuthResolverCallback& callback) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_KeymarkRefAuthService_initialize, anonymousSecretKey, callback);
}

}  // namespace Brask
