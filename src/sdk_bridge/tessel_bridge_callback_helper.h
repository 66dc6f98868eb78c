#pragma once

#include "engine/scene/component.h"
#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// Carries the SDK's answers to the main thread, where it runs them at the start of each frame.
///
/// A callback data stands for one object and keeps it alive. It is valid until the SDK invalidates it or disposes of
/// it, and only the dispose releases the object. The static operations may be called from any thread.
class TesselBridge_CallbackHelper final : public Engine::Component {
public:
    /// The helper, made on the first call. None while the application is not running. Main thread.
    static Ref<TesselBridge_CallbackHelper> Instance();

    /// Not static, because the SDK must know the helper before it is handed any callback data.
    Tessel::CallbackData MakeCallbackData(Ref<Object> data);
    /// Null for a callback data that has been released.
    static Ref<Object> GetData(Tessel::CallbackData callbackData);
    /// `action` runs at the start of the next frame, if `callbackData` is still valid then.
    static void RunOnMainThread(Tessel::CallbackData callbackData, Action action);

    /// Once this returns, no callback for `callbackData` is running on another thread and none will run.
    static void InvalidateCallback(Tessel::CallbackData callbackData) noexcept;
    /// Releases `callbackData` after the answers that are already queued.
    static void DisposeCallbackOnMainThread(Tessel::CallbackData callbackData) noexcept;

    /// How many callback data have not been released.
    static int PinnedCount();

private:
    void OnWake() override;
    void DeliverAnswers();
    void OnQuitting() override;
    void OnDestroy() override;
};

}  // namespace Brask
