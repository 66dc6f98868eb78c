#include "sdk_bridge/tessel_bridge_callback_helper.h"

#include "core/global.h"
#include "engine/runtime.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "sdk_bridge/callback_queue.h"
#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

struct HelperState {
    /// The SDK's threads must have ended before the queue goes.
    ~HelperState() {
        CatchAndLog("Stopping the SDK", [] { Call(TesselBridge_notifyApplicationQuit); });
    }

    CallbackQueue queue;
    Ref<TesselBridge_CallbackHelper> instance;
};

/// Null before the first `Get`, when there can be no callback data.
CallbackQueue* ExistingQueue() {
    HelperState* state = Global<HelperState>::TryGet();
    return state ? &state->queue : nullptr;
}

}  // namespace

Ref<TesselBridge_CallbackHelper> TesselBridge_CallbackHelper::Instance() {
    if (!Engine::Runtime::Exists()) return nullptr;
    auto& instance = Global<HelperState>::Get().instance;
    if (!instance.Get()) {
        instance = Engine::SceneObject::Create("TesselCallbackHelper")->AddComponent<TesselBridge_CallbackHelper>();
        Call(TesselBridge_setInvalidateCallback, &InvalidateCallback);
        Call(TesselBridge_setDisposeCallbackOnMainThread, &DisposeCallbackOnMainThread);
    }
    return instance ? instance : nullptr;  // Once destroyed, the application is on its way out.
}

Tessel::CallbackData TesselBridge_CallbackHelper::MakeCallbackData(Ref<Object> data) {
    return Global<HelperState>::Get().queue.Add(std::move(data));
}

Ref<Object> TesselBridge_CallbackHelper::GetData(Tessel::CallbackData callbackData) {
    const CallbackQueue* queue = ExistingQueue();
    return queue ? queue->Find(callbackData) : nullptr;
}

void TesselBridge_CallbackHelper::RunOnMainThread(Tessel::CallbackData callbackData, Action action) {
    if (CallbackQueue* queue = ExistingQueue()) queue->Post(callbackData, std::move(action));
}

void TesselBridge_CallbackHelper::InvalidateCallback(Tessel::CallbackData callbackData) noexcept {
    if (CallbackQueue* queue = ExistingQueue()) queue->Invalidate(callbackData);
}

void TesselBridge_CallbackHelper::DisposeCallbackOnMainThread(Tessel::CallbackData callbackData) noexcept {
    if (CallbackQueue* queue = ExistingQueue()) queue->PostRelease(callbackData);
}

int TesselBridge_CallbackHelper::PinnedCount() {
    const CallbackQueue* queue = ExistingQueue();
    return queue ? queue->Count() : 0;
}

void TesselBridge_CallbackHelper::OnWake() {
    GetSceneObject()->KeepAcrossSceneLoads();
    // Answers are delivered with the engine's own callbacks, before any game code runs its frame step; as a frame
    // hook of its own the helper might run after the step that waits for an answer, which would then see it a frame
    // late.
    Engine::FrameLoop::Attach(Engine::FramePhase::Poll, Bind(this, &TesselBridge_CallbackHelper::DeliverAnswers));
}

void TesselBridge_CallbackHelper::DeliverAnswers() {
    if (CallbackQueue* queue = ExistingQueue()) queue->RunPending();
}

void TesselBridge_CallbackHelper::OnQuitting() {
    Call(TesselBridge_notifyApplicationQuit);
}

void TesselBridge_CallbackHelper::OnDestroy() {
    Engine::FrameLoop::Detach(Engine::FramePhase::Poll, Bind(this, &TesselBridge_CallbackHelper::DeliverAnswers));
    // No frame step follows, so the releases that are still queued would never run.
    if (CallbackQueue* queue = ExistingQueue()) queue->Clear();
}

}  // namespace Brask
