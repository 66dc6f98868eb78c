/*
 * Passes wipe commands to the current wipe manager. Each method asks Manager for it anew, so a
 * scene change between two calls is handled. The result tells whether a manager received the
 * command, not whether the wipe has finished.
 */
#include "services/game/transitions/camera_wipe_service.h"

#include "contracts/world/i_camera_wipe_manager.h"

namespace Brask {

Ref<ICameraWipeManager> CameraWipeService::Manager() const {
    auto manager = m_manager.Lock();
    // A manager that has died or was not found is looked up again at the next call, so a missing
    // one is not remembered.
    if (!manager) m_manager = manager = ICameraWipeManager::Instance();
    return manager;
}

bool CameraWipeService::IsWipePlaying() const {
    const auto manager = Manager();
    return manager && manager->IsPlaying();
}

bool CameraWipeService::SetStyle(const String& styleString) {
    const auto manager = Manager();
    if (manager) manager->SetStyleTemplate(styleString);
    return manager != nullptr;
}

// On false the callback is dropped, so the caller must carry on by itself.
bool CameraWipeService::PlayIn(Action completeCallback) {
    const auto manager = Manager();
    if (manager) manager->PlayIn(std::move(completeCallback));
    return manager != nullptr;
}

bool CameraWipeService::PlayOut(Action completeCallback) {
    const auto manager = Manager();
    if (manager) manager->PlayOut(std::move(completeCallback));
    return manager != nullptr;
}

void CameraWipeService::Hide() {
    if (const auto manager = Manager()) manager->Hide();
}

}  // namespace Brask
