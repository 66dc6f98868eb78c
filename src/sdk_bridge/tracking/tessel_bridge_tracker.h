#pragma once

#include "sdk_bridge/tracking/i_tessel_tracker.h"

namespace Brask {

/// The one hub that receives the tracking module's calls and hands them to every registered tracker, in order. Main
/// thread only.
class TesselBridge_Tracker final : public ITesselTracker {
public:
    enum class FnType : int32_t { ON_LOG_EVENT, ON_SET_ENABLE, ON_SET_POST_ENABLE, ON_SET_CONTEXT_ATTRIB };

    static Ref<TesselBridge_Tracker> Instance();

    /// The first registration connects the hub to the tracking module, for good.
    void registerTracker(const Ref<ITesselTracker>& tracker);
    void unregisterTracker(const Ref<ITesselTracker>& tracker);

    void onSetDefaultEnableState(bool enable, bool postEnable) override;
    void onSetEnable(bool enable) override;
    void onSetPostEnable(bool enable) override;
    void onSetContextAttribute(const String& key, const Json& value) override;
    String onLogEvent(const Json& eventData) override;

private:
    using BridgeEngineTrackerCallback = Tessel::Callback<int32_t, Tessel::Text>;

    static void OnEngineTrackerCallback(int32_t fnType, Tessel::Text data, Tessel::CallbackData callbackData) noexcept;
    void SetEngineCallback(BridgeEngineTrackerCallback callback);
    /// A copy, so that a tracker may unregister while it is being called.
    std::vector<Ref<ITesselTracker>> Trackers() const { return m_trackers; }

    bool m_trackerRegistered = false;
    std::vector<Ref<ITesselTracker>> m_trackers;
};

}  // namespace Brask
