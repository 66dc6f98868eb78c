/*
 * Switches cameras off when the component starts and sets their recorded enabled flags again when
 * it is destroyed. OnStart calls the subclass's DisableCameras, which chooses cameras by
 * CameraNames and passes them to DisableCamera, where each flag is recorded for OnDestroy.
 */
#include "world/visuals/camera_disablers.h"

#include "core/fields.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace Brask {

void DisableCamerasBase::Describe(Fields<DisableCamerasBase>& fields) {
    fields.Base<Component>().Add("CameraNames", &DisableCamerasBase::CameraNames);
}

void DisableCamerasBase::OnStart() {
    m_cameraObjects.clear();
    DisableCameras();
}

void DisableCamerasBase::DisableCamera(const Ref<Engine::Camera>& camera) {
    if (!camera) return;
    // The flag has to be read before the camera goes off, or OnDestroy would find false for it.
    m_cameraObjects.push_back({camera, camera->Enabled()});
    camera->SetEnabled(false);
}

void DisableCamerasBase::OnDestroy() {
    for (const auto& cached : std::exchange(m_cameraObjects, {})) {
        if (cached.Camera && cached.Camera->GetSceneObject()) cached.Camera->SetEnabled(cached.WasEnabled);
    }
}

bool DisableCamerasNotListed::ShouldDisable(const Ref<Engine::Camera>& camera) const {
    return camera && !Contains(CameraNames, camera->GetSceneObject()->Name());
}

void DisableCamerasNotListed::DisableCameras() {
    for (const auto& camera : Engine::Scenes::FindComponents<Engine::Camera>()) {
        // Cameras that are already off are not recorded, so OnDestroy leaves them alone.
        if (camera->Enabled() && ShouldDisable(camera)) DisableCamera(camera);
    }
}

void DisableListedCameras::DisableCameras() {
    for (const String& name : CameraNames) {
        const auto object = Engine::SceneObject::Find(name);
        // Names without an object or a camera are skipped.
        if (const auto camera = object ? object->GetComponent<Engine::Camera>() : nullptr) DisableCamera(camera);
    }
}

}  // namespace Brask
