/*
 * Carries the SDK's named notifications to the game's listeners. Registering creates the native
 * listener on first use; `OnNotification` then converts the name and payload on the SDK's thread
 * and queues the callback for the main thread. `m_dataPtr` marks whether a native listener exists,
 * and unregistering clears it and disposes the wrapper for good.
 */
#include "sdk_bridge/notifications/tessel_bridge_notification_center.h"

#include "core/numbers.h"
#include "sdk_bridge/native_call.h"
#include "sdk_bridge/tessel_bridge_error.h"
#include "sdk_bridge/tessel_bridge_global.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

using Keys = TesselBridge_Global;

/// The SDK describes an error by its code, reason, domain and cause, or by a bare reason.
Ref<TesselBridge_Error> ErrorFromJson(const Json& json) {
    using Code = TesselBridge_Error::Code;
    // This also ends the recursion: an error without a cause gets an empty error as its cause, not
    // a null one.
    if (json.is_null()) {
        return Make<TesselBridge_Error>();
    }
    if (!json.is_object()) {
        return Make<TesselBridge_Error>(Code::UNKNOWN, MarshalUtility::ScalarText(json));
    }
    const auto member = [&](const char* key) { return json.value(key, Json()); };
    const auto text = [&](const char* key) { return MarshalUtility::ScalarText(member(key)); };
    // The code is read by way of text, and one that does not parse becomes 0.
    const auto code = static_cast<Code>(TryParseInt(text(Keys::DICTIONARY_KEY_ERROR_CODE)).value_or(0));
    return Make<TesselBridge_Error>(code, text(Keys::DICTIONARY_KEY_REASON_STRING),
                                    ErrorFromJson(member(Keys::DICTIONARY_KEY_CAUSE_ERROR)),
                                    text(Keys::DICTIONARY_KEY_ERROR_DOMAIN));
}

// The dictionary's plain form of the error is replaced by a `TesselBridge_Error`, which is what
// callbacks are promised. A missing or null error leaves the entry as converted.
ValueMap ReadPayload(Tessel::Text payload) {
    const auto json = FromNative<Json>(payload, MarshalType::CallbackParam);
    auto userData = MarshalUtility::ConvertJsonToDictionary(json);
    if (const auto error = json.find(Keys::DICTIONARY_KEY_ERROR_OBJECT); error != json.end() && !error->is_null()) {
        userData.Set(Keys::DICTIONARY_KEY_ERROR_OBJECT, Value(ErrorFromJson(*error)));
    }
    return userData;
}

}  // namespace

// The handle starts out null because the native listener needs callback data for this object,
// which `CreateNativeListener` makes later.
TesselBridge_NotificationListener::TesselBridge_NotificationListener(NotificationCallback callback)
    : NativeHandle(nullptr, TesselBridge_NotificationListener_Dispose), m_callback(std::move(callback)) {}

void TesselBridge_NotificationListener::CreateNativeListener() {
    const Pin data(this);
    SetHandle(Call<Tessel::Handle>(TesselBridge_NotificationListener_NotificationListener, &OnNotification, data));
    // Set last, so that if the call above throws, the listener still counts as not created and the
    // next `RegisterListener` tries again.
    m_dataPtr = data.Data();
}

void TesselBridge_NotificationListener::OnNotification(Tessel::Text name, Tessel::Text payload,
                                                       Tessel::CallbackData data) noexcept {
    ContainErrors([&] {
        // Both texts are converted while the captures are built, before the target is looked up.
        // The queued call therefore holds its own values and does not read the SDK's memory later.
        Deliver<TesselBridge_NotificationListener>(
            data, [name = FromNative<String>(name, MarshalType::CallbackParam), userData = ReadPayload(payload)](
                      auto& listener) { listener.m_callback(name, userData, Ref(&listener)); });
    });
}

void TesselBridge_NotificationCenter::RegisterListener(const String& notification,
                                                       const Ref<TesselBridge_NotificationListener>& listener) {
    // A second name reuses the native listener. A disposed one gets no new handle, since nothing
    // would release it; the `Call` below then throws `ObjectDisposedError`.
    if (Required(listener, "listenerWrapper").m_dataPtr == nullptr && !listener->IsDisposed()) {
        listener->CreateNativeListener();
    }
    Call(TesselBridge_NotificationCenter_registerListener, notification, *listener);
}

void TesselBridge_NotificationCenter::UnregisterListener(const Ref<TesselBridge_NotificationListener>& listener) {
    if (Required(listener, "listenerWrapper").m_dataPtr == nullptr) {
        return;
    }
    Call(TesselBridge_NotificationCenter_unregisterListener, *listener);
    // The entry needs the handle, so disposal comes after it. With `m_dataPtr` null, a second
    // unregistration returns early.
    listener->m_dataPtr = nullptr;
    listener->Dispose();
}

String TesselBridge_NotificationCenter::UserDataToString(const ValueMap& userData) {
    // Works on a copy, so the caller's map keeps its error object while the printed one holds the
    // error's text.
    ValueMap printable = userData;
    if (const Value* entry = userData.Find(Keys::DICTIONARY_KEY_ERROR_OBJECT)) {
        if (const auto error = entry->AsObject<TesselBridge_Error>()) {
            printable.Set(Keys::DICTIONARY_KEY_ERROR_OBJECT, error->ToString());
        }
    }
    return PrintJson(MarshalUtility::ConvertDictionaryToJson(printable));
}

}  // namespace Brask
