#pragma once

#include "core/global.h"
#include "core/object.h"

namespace Brask {

/// Development switches, fixed off in this client: the getters are false and their setters do nothing, so that code
/// that consults them always takes its normal path. Only the fleet switch, which tests set, keeps its value.
class DebugService final : public Object {
public:
    bool DefaultTextActive() const { return false; }
    void SetDefaultTextActive(bool) {}
    bool SkipBootflowLogin() const { return false; }
    void SetSkipBootflowLogin(bool) {}
    /// Whether tests ask that the fleets they see be taken as fleets of the local player's alliance.
    static bool ForceFleetsToBelongLocalPlayerAlliance() { return Global<bool, DebugService>::Get(); }
    static void SetForceFleetsToBelongLocalPlayerAlliance(bool force) { Global<bool, DebugService>::Get() = force; }
};

}  // namespace Brask
