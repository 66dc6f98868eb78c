#pragma once

// Work of the framework that runs every frame on the game thread, hosted by the engine proxy:
//
//     class GamePerfMonitor : public Taf::RuntimeExecutorBase {
//     public:
//         void Destroy() override {}
//         void Update(int64_t adjusted, int64_t real) override { m_frames++; }
//     };
//     Taf::GlobalSettings::Instance().CustomRuntimeExecutors.push_back([] { return Make<GamePerfMonitor>(); });
//
// Tick deltas are of the monotonic clock (`TicksPerSecond` a second). The adjusted delta leaves out what the
// executors themselves took in the previous frame.

#include <cstdint>

#include "core/object.h"

namespace Brask::Taf {

class RuntimeExecutorBase : public Object {
public:
    static constexpr int64_t TicksPerSecond = 1'000'000'000;

    /// Once, when the engine proxy goes.
    virtual void Destroy() = 0;
    virtual void Update(int64_t /*ticksDeltaAdjusted*/, int64_t /*ticksDeltaReal*/) {}
    /// Around each test that needs the game.
    virtual void BeforeTestStarted() {}
    virtual void AfterTestFinished() {}
};

/// The monotonic clock in ticks.
int64_t TimestampTicks();

}  // namespace Brask::Taf
