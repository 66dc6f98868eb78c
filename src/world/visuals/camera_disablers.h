#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Camera;
}  // namespace Engine

/// A camera switched off by a `DisableCamerasBase`, with the enabled flag it had.
struct CachedCamera {
    Ref<Engine::Camera> Camera;
    bool WasEnabled = false;
};

/// Switches other scenes' cameras off while it lives, and back on as they were when it is destroyed.
class DisableCamerasBase : public Engine::Component {
public:
    static void Describe(Fields<DisableCamerasBase>& fields);

    virtual void DisableCameras() = 0;
    void DisableCamera(const Ref<Engine::Camera>& camera);

    std::vector<String> CameraNames;

private:
    void OnStart() override;
    void OnDestroy() override;

    std::vector<CachedCamera> m_cameraObjects;
};

/// Every active camera whose object's name is not listed.
class DisableCamerasNotListed final : public DisableCamerasBase {
public:
    void DisableCameras() override;
    bool ShouldDisable(const Ref<Engine::Camera>& camera) const;
};

/// The cameras of the active objects of the listed names.
class DisableListedCameras final : public DisableCamerasBase {
public:
    void DisableCameras() override;
};

}  // namespace Brask
