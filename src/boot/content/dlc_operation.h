#pragma once

#include "foundation/operation.h"

namespace Brask {

/// The base of the content operations. They start as they are made, so one that fails before it has a failure handler
/// keeps the failure for the handler that comes next.
template <class T>
class DlcOperation : public Operation<T> {
protected:
    DlcOperation() { this->KeepUnhandledFailure(); }
};

/// Calls the operation's `Update` in each frame of the application, and keeps it alive, until the result is called.
[[nodiscard]] Action UpdateEachFrame(const Ref<IOperation>& operation);

/// A content operation that drives itself: from `StartPolling` to its end, `Poll` runs once a frame.
template <class T>
class PolledDlcOperation : public DlcOperation<T> {
public:
    bool Update() final {
        if (!this->IsFinished()) Poll();
        return !this->IsFinished();
    }

protected:
    virtual void Poll() = 0;
    void StartPolling() { m_stopPolling = UpdateEachFrame(this); }
    void OnCleanUp() override { std::exchange(m_stopPolling, nullptr)(); }

private:
    Action m_stopPolling;
};

}  // namespace Brask
