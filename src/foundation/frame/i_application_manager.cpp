/*
 * Fetches the process-wide application manager, giving null while its global slot is not there
 * yet.
 */
#include "foundation/frame/i_application_manager.h"

#include "core/global.h"

namespace Brask {

Ref<IApplicationManager> IApplicationManager::Instance() {
    auto* instance = Global<Ref<IApplicationManager>, IApplicationManager>::TryGet();
    return instance ? *instance : nullptr;
}

}  // namespace Brask
