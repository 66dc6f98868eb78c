#include "sdk_bridge/identity/tessel_bridge_keymark_social_sharing.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

Ref<TesselBridge_KeymarkSocialSharing::AttributionUpdateListener>
TesselBridge_KeymarkSocialSharing::AddAttributionUpdateListener(const AttributionUpdateCallback& callback) {
    return Call<Ref<AttributionUpdateListener>>(TesselBridge_KeymarkSocialSharing_addAttributionUpdateListener,
                                                callback);
}

void TesselBridge_KeymarkSocialSharing::RemoveAttributionUpdateListener(
    const Ref<AttributionUpdateListener>& listener) {
    RemoveListener(TesselBridge_KeymarkSocialSharing_removeAttributionUpdateListener, listener);
}

void TesselBridge_KeymarkSocialSharing::RequestURL(const String& targetApp, const String& data,
                                                   const RequestCallback& callback) {
    Call(TesselBridge_KeymarkSocialSharing_requestURL, targetApp, data, callback);
}

String TesselBridge_KeymarkSocialSharing::GetAttributionData() {
    return Call<String>(TesselBridge_KeymarkSocialSharing_getAttributionData);
}

void TesselBridge_KeymarkSocialSharing::ClearAttributionData() {
    Call(TesselBridge_KeymarkSocialSharing_clearAttributionData);
}

}  // namespace Brask
