#pragma once

#include <atomic>
#include <mutex>

#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// The part of `TesselBridge_CallbackHelper` that the SDK's threads touch: the objects behind callback data, and the
/// answers that wait for the main thread. Any thread, but for `RunPending`.
///
/// Callback data are serial numbers, so one that was released resolves to nothing instead of to freed memory.
class CallbackQueue {
public:
    /// Holds `target`, which may be null, until the returned data is released.
    Tessel::CallbackData Add(Ref<Object> target);
    Ref<Object> Find(Tessel::CallbackData data) const;

    /// `action` runs in the next `RunPending`, if `data` is still valid when its turn comes.
    void Post(Tessel::CallbackData data, Action action);
    /// Once this returns, no action of `data` is running on another thread, and none will run.
    void Invalidate(Tessel::CallbackData data);
    /// Lets go of the object behind `data`, after the actions that were posted before.
    void PostRelease(Tessel::CallbackData data);

    /// Runs what was posted before this call. An action that throws is logged and the rest still run.
    void RunPending();
    /// Releases every callback data and drops what is still waiting.
    void Clear();
    /// The callback data that have not been released.
    int Count() const;

private:
    struct Pending {
        Tessel::CallbackData data;
        Action action;
        bool isRelease = false;
    };

    void Enqueue(Pending pending);
    std::vector<Pending> TakePending();
    void Release(Tessel::CallbackData data);

    // The valid-set lock is held while actions run, and is the only one under which another is taken.
    std::recursive_mutex m_validSetLock;
    Set<Tessel::CallbackData> m_validCallbackSet;

    std::mutex m_pendingLock;
    std::vector<Pending> m_pendingCallbacks;
    std::atomic<bool> m_hasPending = false;  ///< Spares an idle frame the lock.

    mutable std::mutex m_targetsLock;
    Map<Tessel::CallbackData, Ref<Object>> m_targets;
};

}  // namespace Brask
