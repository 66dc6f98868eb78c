#include "sdk_bridge/tracking/tessel_bridge_tracker.h"

#include "core/global.h"
#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

Json Member(const Json& node, const char* name) {
    return node.is_object() ? node.value(name, Json()) : Json();
}

/// What the hub has to do for a call of the tracking module; empty for a kind it does not know.
std::function<void(TesselBridge_Tracker&)> DecodeCall(TesselBridge_Tracker::FnType type, const String& data) {
    using enum TesselBridge_Tracker::FnType;
    switch (type) {
        case ON_LOG_EVENT: return [event = MarshalUtility::ParseJson(data)](auto& hub) { hub.onLogEvent(event); };
        case ON_SET_ENABLE: return [enable = data == "1"](auto& hub) { hub.onSetEnable(enable); };
        case ON_SET_POST_ENABLE: return [enable = data == "1"](auto& hub) { hub.onSetPostEnable(enable); };
        case ON_SET_CONTEXT_ATTRIB:
            return [attribute = MarshalUtility::ParseJson(data)](auto& hub) {
                hub.onSetContextAttribute(MarshalUtility::ScalarText(Member(attribute, "key")),
                                          Member(attribute, "val"));
            };
    }
    return nullptr;
}

}  // namespace

Ref<TesselBridge_Tracker> TesselBridge_Tracker::Instance() {
    return &Global<TesselBridge_Tracker>::Get();
}

void TesselBridge_Tracker::registerTracker(const Ref<ITesselTracker>& tracker) {
    if (!tracker) {
        return;
    }
    SetEngineCallback(&OnEngineTrackerCallback);
    if (!Contains(m_trackers, tracker)) {
        m_trackers.push_back(tracker);
    }
}

void TesselBridge_Tracker::unregisterTracker(const Ref<ITesselTracker>& tracker) {
    std::erase(m_trackers, tracker);
}

void TesselBridge_Tracker::SetEngineCallback(BridgeEngineTrackerCallback callback) {
    if (!m_trackerRegistered) {
        Call(TesselBridge_TrackingService_setEngineCallback, callback, Pin(this));
        m_trackerRegistered = true;
    }
}

void TesselBridge_Tracker::OnEngineTrackerCallback(int32_t fnType, Tessel::Text data,
                                                   Tessel::CallbackData callbackData) noexcept {
    ContainErrors([&] {
        if (auto call = DecodeCall(static_cast<FnType>(fnType), FromNative<String>(data, MarshalType::CallbackParam))) {
            Deliver<TesselBridge_Tracker>(callbackData, std::move(call));
        }
    });
}

void TesselBridge_Tracker::onSetDefaultEnableState(bool enable, bool postEnable) {
    for (const auto& tracker : Trackers()) {
        tracker->onSetDefaultEnableState(enable, postEnable);
    }
}

void TesselBridge_Tracker::onSetEnable(bool enable) {
    for (const auto& tracker : Trackers()) {
        tracker->onSetEnable(enable);
    }
}

void TesselBridge_Tracker::onSetPostEnable(bool enable) {
    for (const auto& tracker : Trackers()) {
        tracker->onSetPostEnable(enable);
    }
}

void TesselBridge_Tracker::onSetContextAttribute(const String& key, const Json& value) {
    for (const auto& tracker : Trackers()) {
        tracker->onSetContextAttribute(key, value);
    }
}

String TesselBridge_Tracker::onLogEvent(const Json& eventData) {
    for (const auto& tracker : Trackers()) {
        tracker->onLogEvent(eventData);
    }
    return "";
}

}  // namespace Brask
