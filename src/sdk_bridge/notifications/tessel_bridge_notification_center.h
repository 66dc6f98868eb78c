#pragma once

#include "sdk_bridge/native_handle.h"

namespace Brask {

class TesselBridge_NotificationListener;

/// In `userData`, "result" is the text "1" on success, and "error", where present, is a `TesselBridge_Error`.
using NotificationCallback = Delegate<void(const String& name, const ValueMap& userData,
                                           const Ref<TesselBridge_NotificationListener>& listener)>;

/// Receives the SDK's named notifications. One listener may be registered for several names; once unregistered it is
/// spent.
class TesselBridge_NotificationListener final : public NativeHandle {
public:
    explicit TesselBridge_NotificationListener(NotificationCallback callback);

    /// Null while the listener is not registered.
    Tessel::CallbackData DataPtr() const { return m_dataPtr; }

private:
    friend class TesselBridge_NotificationCenter;

    static void OnNotification(Tessel::Text name, Tessel::Text payload, Tessel::CallbackData data) noexcept;
    void CreateNativeListener();

    NotificationCallback m_callback;
    Tessel::CallbackData m_dataPtr = nullptr;
};

/// Connects listeners to the notifications that the SDK posts. The SDK keeps a registered listener alive.
class TesselBridge_NotificationCenter {
public:
    static void RegisterListener(const String& notification, const Ref<TesselBridge_NotificationListener>& listener);
    /// Does nothing for a listener that is not registered.
    static void UnregisterListener(const Ref<TesselBridge_NotificationListener>& listener);
    static String UserDataToString(const ValueMap& userData);
};

}  // namespace Brask
