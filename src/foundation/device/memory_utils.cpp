/*
 * Counts the engine's low-memory events and relays them to subscribers at a limited rate. One
 * global relay holds the event and the count; it hooks into the engine when first used, so earlier
 * warnings are not counted.
 */
#include "foundation/device/memory_utils.h"

#include "core/clock.h"
#include "core/global.h"
#include "engine/runtime.h"
#include "foundation/threading/locked_event.h"

namespace Brask {
namespace {

class LowMemoryRelay final : public Object {
public:
    LowMemoryRelay() { Engine::Runtime::Events().LowMemory.Add(Bind(this, &LowMemoryRelay::OnLowMemory)); }

    LockedEvent<void()> LowMemory;
    int Warnings = 0;

private:
    void OnLowMemory() {
        ++Warnings;
        const double now = Clock::Monotonic();
        // The exchange moves the limit on every warning, even one held back: of warnings at 0, 10
        // and 20 seconds only the first is raised, and the limit then stands at 35.
        if (now >= std::exchange(m_nextAllowedCallTime, now + MemoryUtils::MinNotificationIntervalSeconds))
            LowMemory.Raise();
    }

    // The lowest double lets the first warning through whatever the clock reads.
    double m_nextAllowedCallTime = std::numeric_limits<double>::lowest();
};

LowMemoryRelay& Relay() {
    return Global<LowMemoryRelay>::Get();
}

}  // namespace

void MemoryUtils::RegisterLowMemoryCallback(Action callback) {
    Relay().LowMemory.Add(std::move(callback));
}

void MemoryUtils::UnRegisterLowMemoryCallback(const Action& callback) {
    Relay().LowMemory.Remove(callback);
}

Action MemoryUtils::Subscribe(Action callback) {
    return Relay().LowMemory.Subscribe(std::move(callback));
}

void MemoryUtils::TriggerLowMemory() {
    // Raises the event directly, so neither the count nor the interval is touched.
    Relay().LowMemory.Raise();
}

int MemoryUtils::NumberOfLowMemoryWarnings() {
    return Relay().Warnings;
}

}  // namespace Brask
