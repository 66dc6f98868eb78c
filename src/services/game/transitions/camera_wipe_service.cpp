#include "services/game/transitions/camera_wipe_service.h"

namespace Brask {

bool CameraWipeService::FindWipeManager() const {
    // TODO(CameraWipeManager): find the scene's one wipe manager, and keep it once found.
    return false;
}

bool CameraWipeService::IsWipePlaying() const {
    // TODO(CameraWipeManager): whether its wipe is playing.
    return FindWipeManager() && false;
}

bool CameraWipeService::SetStyle(const String&) {
    if (!FindWipeManager()) return false;
    // TODO(CameraWipeManager): set the wipe's style template by that name.
    return true;
}

bool CameraWipeService::PlayIn(Action) {
    if (!FindWipeManager()) return false;
    // TODO(CameraWipeManager): wipe towards covered, and call the callback when done.
    return true;
}

bool CameraWipeService::PlayOut(Action) {
    if (!FindWipeManager()) return false;
    // TODO(CameraWipeManager): wipe towards uncovered, and call the callback when done.
    return true;
}

void CameraWipeService::Hide() {
    if (!FindWipeManager()) return;
    // TODO(CameraWipeManager): hide the wipe.
}

}  // namespace Brask
