#include "contracts/world/i_camera_wipe_manager.h"

#include "core/global.h"

namespace Brask {
namespace {

// Weak, so that a destroyed wipe camera is not kept alive by it.
WeakRef<ICameraWipeManager>& Current() {
    return Global<WeakRef<ICameraWipeManager>, ICameraWipeManager>::Get();
}

}  // namespace

Ref<ICameraWipeManager> ICameraWipeManager::Instance() {
    return Current().Lock();
}

void ICameraWipeManager::SetInstance(const Ref<ICameraWipeManager>& manager) {
    Current() = manager;
}

}  // namespace Brask
