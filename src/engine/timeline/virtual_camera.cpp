/*
 * Chooses a shot and copies its position, rotation and field of view to the brain's own object.
 * `UpdatePose` does the work: it blends the two cameras of a held override, or else takes the live
 * camera of highest priority. An override is only stored until the next pose, unless its caller
 * asks for one at once.
 */
#include "engine/timeline/virtual_camera.h"

#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {

void VirtualCamera::Describe(Fields<VirtualCamera>& fields) {
    fields.Base<Component>().Add("Priority", &VirtualCamera::Priority).Add("FieldOfView", &VirtualCamera::FieldOfView);
}

void CameraBrain::Describe(Fields<CameraBrain>& fields) {
    fields.Base<Component>();
}

int CameraBrain::SetCameraOverride(int overrideId, const Ref<VirtualCamera>& outgoing,
                                   const Ref<VirtualCamera>& incoming, float weight, float deltaTime) {
    // Only one override is held. A first call with -1 gets 1 and keeps it by passing 1; if another
    // caller then passes -1 it gets 2 and takes over, and id 1 is out of date.
    if (overrideId < 0 || overrideId != m_overrideId) overrideId = m_nextId++;
    m_overrideId = overrideId;
    m_outgoing = outgoing;
    m_incoming = incoming;
    m_weight = std::clamp(weight, 0.0F, 1.0F);
    if (deltaTime < 0) UpdatePose();
    return overrideId;
}

void CameraBrain::ReleaseCameraOverride(int overrideId) {
    // An id that has been replaced must not end the override of its successor.
    if (overrideId != m_overrideId) return;
    m_overrideId = -1;
    m_outgoing = nullptr;
    m_incoming = nullptr;
}

Ref<VirtualCamera> CameraBrain::ActiveVirtualCamera() const {
    Ref<VirtualCamera> best;
    const auto scene = GetSceneObject()->GetScene();
    if (!scene) return best;
    for (const auto& root : std::vector(scene->Roots())) {
        for (const auto& camera : root->GetComponentsInChildren<VirtualCamera>(Include::ActiveOnly)) {
            // The strict comparison lets the first camera found win a tie.
            if (camera->IsLive() && (!best || camera->Priority > best->Priority)) best = camera;
        }
    }
    return best;
}

void CameraBrain::UpdatePose() {
    // The brain does not keep cameras alive; one that is gone yields null and is treated as not
    // given.
    Ref<VirtualCamera> from = m_outgoing.Lock();
    Ref<VirtualCamera> to = m_incoming.Lock();
    float weight = m_weight;
    if (m_overrideId < 0) {
        to = ActiveVirtualCamera();
        from = nullptr;
        weight = 1;
    }
    // With no shot at all the camera stays where it is.
    if (!to && !from) return;
    // Without an incoming camera the outgoing one shows in full, whatever the weight.
    if (!to) {
        to = from;
        weight = 1;
    }
    const auto& target = to->GetSceneObject()->GetTransform();
    Vector3 position = target->Position();
    Quaternion rotation = target->Rotation();
    float fieldOfView = to->FieldOfView;
    // A weight of 0 shows the outgoing shot and 1 the incoming one. At 0.25, fields of view of 60
    // and 40 give 55.
    if (from && weight < 1) {
        const auto& source = from->GetSceneObject()->GetTransform();
        position = glm::mix(source->Position(), position, weight);
        rotation = glm::slerp(source->Rotation(), rotation, weight);
        fieldOfView = glm::mix(from->FieldOfView, fieldOfView, weight);
    }
    const auto& own = GetSceneObject()->GetTransform();
    own->SetPosition(position);
    own->SetRotation(rotation);
    if (const auto camera = GetSceneObject()->GetComponent<Camera>()) camera->FieldOfView = fieldOfView;
}

}  // namespace Brask::Engine
