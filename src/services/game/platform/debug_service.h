#pragma once

#include "core/object.h"

namespace Brask {

/// Development switches, fixed off in this client: every getter is false and every setter does nothing, so that code
/// that consults them always takes its normal path.
class DebugService final : public Object {
public:
    bool DefaultTextActive() const { return false; }
    void SetDefaultTextActive(bool) {}
    bool SkipBootflowLogin() const { return false; }
    void SetSkipBootflowLogin(bool) {}
    static bool ForceFleetsToBelongLocalPlayerAlliance() { return false; }
    static void SetForceFleetsToBelongLocalPlayerAlliance(bool) {}
};

}  // namespace Brask
