/*
 * Draws one virtual camera by weight, leaving out the one whose name the cinematic service
 * recorded last for this scene and chooser. OnWake switches the cameras off and reads the two
 * names that key the record, ChooseCamera draws and records, and VirtualCamera switches the pick
 * on, drawing first if there is none. Deactivate forgets the pick, so the next use draws again.
 */
#include "cinematics/art/cinematic_camera_chooser.h"

#include "cinematics/cinematic_service.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

String NameOf(const Ref<Engine::VirtualCamera>& camera) {
    return camera && camera->GetSceneObject() ? camera->GetSceneObject()->Name() : String();
}

void SetCameraActive(const Ref<Engine::VirtualCamera>& camera, bool active) {
    if (camera && camera->GetSceneObject()) camera->GetSceneObject()->SetActive(active);
}

}  // namespace

void CinematicCameraChooser::CameraChooserData::Describe(Fields<CameraChooserData>& fields) {
    fields.Add("VirtualCamera", &CameraChooserData::VirtualCamera).Add("Weight", &CameraChooserData::Weight);
}

void CinematicCameraChooser::Describe(Fields<CinematicCameraChooser>& fields) {
    fields.Base<Engine::Component>().Add("VirtualCameras", &CinematicCameraChooser::VirtualCameras);
}

void CinematicCameraChooser::OnWake() {
    if (const auto& services = IServiceContext::Instance()) {
        m_cinematicService = services->TryGetServiceProvider<ICinematicService>();
    }
    const auto scene = GetSceneObject()->GetScene();
    m_sceneName = scene ? scene->Name() : String();
    m_myName = GetSceneObject()->Name();
    for (const auto& camera : VirtualCameras) SetCameraActive(camera.VirtualCamera, false);
}

std::optional<size_t> CinematicCameraChooser::GetRandomCamera() const {
    const auto service = m_cinematicService.Lock();
    const String last = service ? service->GetLastCameraForScene(m_sceneName, m_myName) : String();
    std::vector<size_t> candidates;
    float sum = 0;
    for (size_t i = 0; i < VirtualCameras.size(); ++i) {
        // Cameras are told apart by object name, so two with the same name are left out together.
        // Without a service `last` is empty, which drops entries that have no camera.
        if (NameOf(VirtualCameras[i].VirtualCamera) == last) continue;
        candidates.push_back(i);
        sum += VirtualCameras[i].Weight;
    }
    if (candidates.empty()) return std::nullopt;
    float r = Engine::Random::Range(0.0F, sum);
    for (const size_t candidate : candidates) {
        // With weights 1 and 3 the sum is 4. A draw of 2.5 is above 1, so 1 is taken off, and the
        // remaining 1.5 is within 3: the second camera is chosen.
        if (r <= VirtualCameras[candidate].Weight) return candidate;
        r -= VirtualCameras[candidate].Weight;
    }
    // Reached when rounding leaves a remainder above the last weight; ChooseCamera then draws
    // without weights.
    return std::nullopt;
}

void CinematicCameraChooser::ChooseCamera() {
    if (m_selectedCamera && *m_selectedCamera < VirtualCameras.size()) {
        SetCameraActive(VirtualCameras[*m_selectedCamera].VirtualCamera, false);
    }
    m_selectedCamera = GetRandomCamera();
    // A single camera that was shown last leaves no candidates, so it is picked again here instead
    // of none.
    if (!m_selectedCamera && !VirtualCameras.empty()) {
        m_selectedCamera = static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(VirtualCameras.size())));
    }
    if (const auto service = m_cinematicService.Lock(); service && m_selectedCamera) {
        service->TrackCameraForScene(m_sceneName, NameOf(VirtualCameras[*m_selectedCamera].VirtualCamera), m_myName);
    }
}

Ref<Engine::VirtualCamera> CinematicCameraChooser::VirtualCamera() {
    // A list changed since the draw drops the choice.
    if (!m_selectedCamera || *m_selectedCamera >= VirtualCameras.size()) ChooseCamera();
    if (!m_selectedCamera) return nullptr;
    const auto& camera = VirtualCameras[*m_selectedCamera].VirtualCamera;
    if (camera && camera->GetSceneObject() && !camera->GetSceneObject()->ActiveSelf()) SetCameraActive(camera, true);
    return camera;
}

void CinematicCameraChooser::Deactivate() {
    m_selectedCamera.reset();
    for (const auto& camera : VirtualCameras) SetCameraActive(camera.VirtualCamera, false);
}

}  // namespace Brask
