#pragma once

namespace Brask::Engine {

/// Held while the graphics driver is loaded and started, so that the leak checker does not blame us for the tables that
/// Mesa keeps for good. Does nothing in a build without the address sanitizer.
class DriverLeakGuard {
public:
    DriverLeakGuard();
    ~DriverLeakGuard();
    DriverLeakGuard(const DriverLeakGuard&) = delete;
    DriverLeakGuard& operator=(const DriverLeakGuard&) = delete;
};

}  // namespace Brask::Engine
