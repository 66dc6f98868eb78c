#pragma once

#include "core/delegate.h"

namespace Brask::Engine {

/// Loading work that is done at the start of a later frame, highest priority first and then in order of asking. Poll
/// `IsDone` or listen to `Completed`. It runs to its end whether or not anybody keeps it.
class LoadOperation : public Object {
public:
    /// Queues work, which may throw: that is logged, and the operation is done all the same.
    static Ref<LoadOperation> Start(Action work);

    bool IsDone() const { return m_isDone; }

    int Priority = 0;
    Event<> Completed;

protected:
    void Enqueue(Action work);

private:
    friend class LoadQueue;

    Action m_work;
    bool m_isDone = false;
};

/// A `LoadOperation` that produces an object.
template <class T>
class LoadRequest final : public LoadOperation {
public:
    static Ref<LoadRequest> Start(Delegate<Ref<T>()> load) {
        auto request = Make<LoadRequest>();
        request->Enqueue([request, load] { request->m_result = load(); });
        return request;
    }

    /// Null until it is done, and when loading failed.
    const Ref<T>& Result() const { return m_result; }

private:
    Ref<T> m_result;
};

using AssetRequest = LoadRequest<Object>;

/// How much of each frame loading may take: 2, 4, 10 or 50 ms. One operation always runs.
enum class LoadingPriority { Low, BelowNormal, Normal, High };
void SetBackgroundLoadingPriority(LoadingPriority priority);
LoadingPriority BackgroundLoadingPriority();

}  // namespace Brask::Engine
