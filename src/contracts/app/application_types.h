#pragma once

namespace Brask {

/// The frame rates that the application asks of the engine: while the player plays, and while a screen loads.
inline constexpr int TARGET_GAMEPLAY_FRAMERATE = 30;
inline constexpr int TARGET_LOADING_FRAMERATE = 15;

/// The engine settings that the application state owns for the whole run, which the loading screens change too. Each
/// is handed to the engine only when it differs from the last value handed over, so the first call of a run always
/// reaches it.
struct ApplicationEngineSettings {
    static void SetTargetFrameRate(int framesPerSecond);
    /// The engine's `NeverSleep` or `SystemSleepTimeout`, or seconds.
    static void SetSleepTimeout(int timeout);
};

}  // namespace Brask
