/*
 * Holds one global set of frame times that BeginFrame moves on and the getters read back. Scaled
 * and unscaled time are summed separately, so the scale and the cap on long frames touch only the
 * scaled one. The target frame rate is only stored here.
 */
#include "engine/scene/time.h"

#include <algorithm>

#include "core/clock.h"
#include "core/global.h"

namespace Brask::Engine {
namespace {

constexpr int DefaultFrameRate = 60;

struct TimeState {
    double Start = Clock::Monotonic();
    double UnscaledNow = 0;
    double Now = 0;
    float UnscaledDelta = 0;
    float Delta = 0;
    float Scale = 1;
    int Frame = 0;
    int TargetFrameRate = DefaultFrameRate;
};

TimeState& State() {
    return Global<TimeState>::Get();
}

}  // namespace

int Time::FrameNumber() {
    return State().Frame;
}

float Time::DeltaTime() {
    return State().Delta;
}

float Time::UnscaledDeltaTime() {
    return State().UnscaledDelta;
}

float Time::Now() {
    return static_cast<float>(State().Now);
}

double Time::PreciseNow() {
    return State().Now;
}

float Time::UnscaledNow() {
    return static_cast<float>(State().UnscaledNow);
}

float Time::RealTime() {
    const double start = State().Start;
    return static_cast<float>(Clock::Monotonic() - start);
}

float Time::Scale() {
    return State().Scale;
}

void Time::SetScale(float scale) {
    // Written so that NaN, which fails the comparison, also ends up as 0.
    State().Scale = scale > 0 ? scale : 0;
}

int Time::TargetFrameRate() {
    return State().TargetFrameRate;
}

void Time::SetTargetFrameRate(int framesPerSecond) {
    State().TargetFrameRate = framesPerSecond > 0 ? framesPerSecond : DefaultFrameRate;
}

void Time::Restart() {
    // The fresh state reads the clock again for its start; the scale and target frame rate return
    // to their defaults too.
    State() = {};
}

void Time::BeginFrame() {
    TimeState& state = State();
    // Never earlier than the last frame, so no delta is negative.
    const double now = std::max(Clock::Monotonic() - state.Start, state.UnscaledNow);
    state.UnscaledDelta = static_cast<float>(now - std::exchange(state.UnscaledNow, now));
    // The cap comes before the scale: a frame of 0.5 s at scale 2 gives 1/3 * 2, about 0.67 s.
    state.Delta = std::min(state.UnscaledDelta, MaximumDeltaTime) * state.Scale;
    state.Now += state.Delta;
    ++state.Frame;
}

}  // namespace Brask::Engine
