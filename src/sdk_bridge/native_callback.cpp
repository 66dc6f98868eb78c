/*
 * Turns a pinned object into callback data through the callback helper, and callback data back
 * into its object. The data is cached in the `Pin`, so asking twice pins the target once.
 */
#include "sdk_bridge/native_callback.h"

#include "sdk_bridge/tessel_bridge_callback_helper.h"

namespace Brask {

Tessel::CallbackData Pin::Data() const {
    if (!m_data) {
        // Only the first request needs the helper.
        const auto helper = TesselBridge_CallbackHelper::Instance();
        if (!helper) throw InvalidOperationError("The SDK cannot call back while the application is not running.");
        m_data = helper->MakeCallbackData(m_target);
    }
    return m_data;
}

Ref<Object> Pin::TargetOf(Tessel::CallbackData data) {
    return TesselBridge_CallbackHelper::GetData(data);
}

void Pin::RunOnMainThread(Tessel::CallbackData data, Action action) {
    TesselBridge_CallbackHelper::RunOnMainThread(data, std::move(action));
}

}  // namespace Brask
