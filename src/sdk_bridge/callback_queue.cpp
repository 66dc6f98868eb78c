#include "sdk_bridge/callback_queue.h"

#include "core/engine_log.h"
#include "sdk_bridge/tessel_bridge_log.h"

namespace Brask {

Tessel::CallbackData CallbackQueue::Add(Ref<Object> target) {
    static constinit std::atomic<uintptr_t> lastSerial = 0;
    const auto data = reinterpret_cast<Tessel::CallbackData>(++lastSerial);
    std::scoped_lock validSet(m_validSetLock);
    m_validCallbackSet.Add(data);
    std::scoped_lock targets(m_targetsLock);
    m_targets.Add(data, std::move(target));
    return data;
}

Ref<Object> CallbackQueue::Find(Tessel::CallbackData data) const {
    std::scoped_lock lock(m_targetsLock);
    return m_targets.GetOrDefault(data);
}

void CallbackQueue::Post(Tessel::CallbackData data, Action action) {
    Enqueue({data, std::move(action)});
}

void CallbackQueue::Invalidate(Tessel::CallbackData data) {
    std::scoped_lock lock(m_validSetLock);
    m_validCallbackSet.Remove(data);
}

void CallbackQueue::PostRelease(Tessel::CallbackData data) {
    Enqueue({data, nullptr, true});
}

void CallbackQueue::RunPending() {
    if (!m_hasPending) return;
    const auto batch = TakePending();
    std::scoped_lock lock(m_validSetLock);
    for (const Pending& pending : batch) {
        if (pending.isRelease) {
            Release(pending.data);
        } else if (m_validCallbackSet.Contains(pending.data)) {
            CatchAndLog("SDK callback", pending.action);
        }
    }
}

void CallbackQueue::Clear() {
    // What is dropped here may call the SDK as it goes, so it outlives the locks.
    const auto dropped = TakePending();
    decltype(m_targets) released;
    std::scoped_lock validSet(m_validSetLock);
    m_validCallbackSet.Clear();
    std::scoped_lock targets(m_targetsLock);
    std::swap(released, m_targets);
}

int CallbackQueue::Count() const {
    std::scoped_lock lock(m_targetsLock);
    return m_targets.Count();
}

void CallbackQueue::Enqueue(Pending pending) {
    std::scoped_lock lock(m_pendingLock);
    m_pendingCallbacks.push_back(std::move(pending));
    m_hasPending = true;
}

std::vector<CallbackQueue::Pending> CallbackQueue::TakePending() {
    std::scoped_lock lock(m_pendingLock);
    m_hasPending = false;
    return std::exchange(m_pendingCallbacks, {});
}

void CallbackQueue::Release(Tessel::CallbackData data) {
    m_validCallbackSet.Remove(data);
    const Ref<Object> target = Find(data);  // Freed after the lock is gone.
    std::unique_lock lock(m_targetsLock);
    if (!m_targets.Remove(data)) {
        lock.unlock();
        TesselBridge_Log::LOGWS("TesselBridge_CallbackHelper", "DisposeCallbackOnMainThread > Unknown callback data.");
    }
}

}  // namespace Brask
