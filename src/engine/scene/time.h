#pragma once

namespace Brask::Engine {

/// The frame loop's view of the clock, in seconds. All but `RealTime` stand still during a frame.
class Time {
public:
    /// A frame that took longer counts as this long in scaled time, so that a stall does not make things jump.
    static constexpr float MaximumDeltaTime = 1.0f / 3;

    /// 0 before the first frame, 1 during it.
    static int FrameNumber();
    static float DeltaTime();
    static float UnscaledDeltaTime();
    /// The sum of all scaled frame times.
    static float Now();
    static double PreciseNow();
    static float UnscaledNow();
    /// Since the engine started, read from the clock at each call.
    static float RealTime();

    static float Scale();
    /// Takes effect with the next frame. Negative values count as 0.
    static void SetScale(float scale);
    static int TargetFrameRate();
    /// 0 or less asks for the default of 60.
    static void SetTargetFrameRate(int framesPerSecond);

private:
    friend class Runtime;

    static void Restart();
    static void BeginFrame();
};

}  // namespace Brask::Engine
