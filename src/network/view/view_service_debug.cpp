/*
 * Reaches the shared instance of the debug hooks through Global.
 */
#include "network/view/view_service_debug.h"

#include "core/global.h"

namespace Brask {

ViewServiceDebug& ViewServiceDebug::Instance() {
    return Global<ViewServiceDebug>::Get();
}

}  // namespace Brask
