#pragma once

namespace Brask::Engine {

/// Held while a graphics or sound driver is loaded and started, so that the leak checker does not blame us for the
/// tables that Mesa and D-Bus keep for good. Does nothing in a build without the address sanitizer.
class DriverLeakGuard {
public:
    DriverLeakGuard();
    ~DriverLeakGuard();
    DriverLeakGuard(const DriverLeakGuard&) = delete;
    DriverLeakGuard& operator=(const DriverLeakGuard&) = delete;
};

}  // namespace Brask::Engine
