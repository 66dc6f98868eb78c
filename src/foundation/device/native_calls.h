#pragma once

#include "core/global.h"
#include "services/account/native_util.h"

namespace Brask {

/// The one way to the device's native utilities.
class NativeCalls {
public:
    static NativeCalls& Instance() { return Global<NativeCalls>::Get(); }

    Ref<INativeUtil> Utils = Make<AndroidNativeUtil>();
};

}  // namespace Brask
