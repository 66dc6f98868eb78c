#pragma once

#include "engine/scene/component.h"
#include "engine/timeline/virtual_camera.h"

namespace Brask {

class ICinematicService;
class IServiceContext;

/// Picks one of its virtual cameras by weight, never the one that it picked last time in this scene, so that looping
/// panoramas and repeated cinematics vary their shots. The cinematic service remembers the last pick.
class CinematicCameraChooser final : public Engine::Component {
public:
    struct CameraChooserData {
        static void Describe(Fields<CameraChooserData>& fields);

        Ref<Engine::VirtualCamera> VirtualCamera;
        float Weight = 1;
    };

    static void Describe(Fields<CinematicCameraChooser>& fields);

    /// Replaces the selection; the new camera is not switched on here.
    void ChooseCamera();
    /// The selected camera, switched on; draws one when none is selected. Null without cameras.
    Ref<Engine::VirtualCamera> VirtualCamera();
    void Deactivate();

    std::vector<CameraChooserData> VirtualCameras;

private:
    void OnWake() override;
    /// The index in `VirtualCameras`; none when every camera was the last one.
    std::optional<size_t> GetRandomCamera() const;

    WeakRef<ICinematicService> m_cinematicService;
    std::optional<size_t> m_selectedCamera;
    String m_sceneName;
    String m_myName;
};

}  // namespace Brask
