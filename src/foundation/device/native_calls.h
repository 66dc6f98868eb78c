#pragma once

#include "core/global.h"
#include "foundation/device/native_util.h"

namespace Brask {

/// The one way to the device's native utilities.
class NativeCalls {
public:
    static NativeCalls& Instance() { return Global<NativeCalls>::Get(); }

    Ref<INativeUtil> Utils = Make<AndroidNativeUtil>();
};

}  // namespace Brask
