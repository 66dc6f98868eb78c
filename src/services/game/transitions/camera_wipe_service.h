#pragma once

#include "services/game/transitions/i_camera_wipe_service.h"

namespace Brask {

class ICameraWipeManager;

/// Forwards to the scene's wipe manager, which it looks up when first needed and keeps while it lives.
class CameraWipeService final : public ICameraWipeService {
public:
    bool IsWipePlaying() const override;
    bool SetStyle(const String& styleString) override;
    bool PlayIn(Action completeCallback) override;
    bool PlayOut(Action completeCallback) override;
    void Hide() override;

private:
    Ref<ICameraWipeManager> Manager() const;

    mutable WeakRef<ICameraWipeManager> m_manager;
};

}  // namespace Brask
