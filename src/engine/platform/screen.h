#pragma once

#include "core/delegate.h"
#include "core/vectors.h"

namespace Brask::Engine {

/// The surface that the game is drawn on, in pixels.
class Screen {
public:
    /// Values of the sleep time-out that are not seconds.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSleepTimeout = -2;

    static int Width();
    static int Height();
    static Vector2 Size() { return Vector2(Width(), Height()); }
    /// 0 when the system does not say.
    static float Dpi();

    /// Resizes the window or, without one, the pretended screen.
    static void SetResolution(int width, int height);
    /// The window reports through these, and so can tests.
    static void ReportSize(int width, int height);
    static void ReportDpi(float dpi);

    static int SleepTimeout();
    /// `NeverSleep` holds off the screen saver; anything else leaves it to the system.
    static void SetSleepTimeout(int timeout);
    /// Whether a device may turn between its two landscape orientations. A desktop only remembers it.
    static bool AutoRotation();
    static void SetAutoRotation(bool allowed);
};

}  // namespace Brask::Engine
