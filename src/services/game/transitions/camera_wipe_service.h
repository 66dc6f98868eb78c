#pragma once

#include "services/game/transitions/i_camera_wipe_service.h"

namespace Brask {

/// Plays the scene's camera wipe, found when first needed.
class CameraWipeService final : public ICameraWipeService {
public:
    bool IsWipePlaying() const override;
    bool SetStyle(const String& styleString) override;
    bool PlayIn(Action completeCallback) override;
    bool PlayOut(Action completeCallback) override;
    void Hide() override;

private:
    /// Whether the scene has a wipe manager.
    bool FindWipeManager() const;
};

}  // namespace Brask
