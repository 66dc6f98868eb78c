#pragma once

#include "core/object.h"
#include "core/string.h"

namespace Brask {

class IServiceContext;

/// Watches the unit-training screen's count for one scripted value. When the count is exactly the target, it locks
/// the count control and records a tutorial history event, which a view-dialogue objective waits for. It runs once a
/// frame from `Start` until then, or until the first session stops (`StopAll`), so that no checker of one session
/// touches the live game's training screen.
class FTUETrainUnitCountChecker final : public Object {
public:
    FTUETrainUnitCountChecker(IServiceContext& services, String endEvent, int32_t targetCount);

    void Start();
    /// One look at the count.
    void Check();
    void Stop();
    bool IsRunning() const { return m_running; }

    /// Stops every checker that is running; the first session calls it when it stops.
    static void StopAll();

private:
    WeakRef<IServiceContext> m_services;
    String m_endEvent;
    int32_t m_targetCount;
    bool m_running = false;
};

}  // namespace Brask
