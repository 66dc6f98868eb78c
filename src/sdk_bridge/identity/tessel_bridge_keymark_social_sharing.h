#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// Share links and install attribution.
class TesselBridge_KeymarkSocialSharing final : public StatelessBinding<TesselBridge_KeymarkSocialSharing> {
public:
    struct AttributionUpdateListener final : ListenerHandle {};
    using AttributionUpdateCallback = Delegate<void(const String& attributionData)>;
    using RequestCallback = Delegate<void(const String& url, const Ref<TesselBridge_Error>& error)>;

    static Ref<AttributionUpdateListener> AddAttributionUpdateListener(const AttributionUpdateCallback& callback);
    static void RemoveAttributionUpdateListener(const Ref<AttributionUpdateListener>& listener);
    static void RequestURL(const String& targetApp, const String& data, const RequestCallback& callback);
    static String GetAttributionData();
    static void ClearAttributionData();
};

}  // namespace Brask
