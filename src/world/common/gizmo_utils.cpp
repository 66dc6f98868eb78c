/*
 * Converts a wanted on-screen size into a world size by measuring how long one world unit appears
 * at the position's depth.
 */
#include "world/common/gizmo_utils.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace Brask {

float GizmoUtils::GetGizmoSize(const Vector3& position, float size) {
    const auto camera = Engine::Camera::Main();
    if (!camera) return size;
    const auto& transform = camera->GetTransform();
    const Vector3 cameraPosition = transform->Position();
    const float z = glm::dot(position - cameraPosition, transform->Forward());
    const Vector3 a = camera->WorldToScreenPoint(cameraPosition + transform->TransformDirection({0, 0, z}));
    const Vector3 b = camera->WorldToScreenPoint(cameraPosition + transform->TransformDirection({1, 0, z}));
    // If one unit spans 50 pixels, a size of 100 gives 2 units. The floor prevents a division by
    // zero.
    return size / std::max(glm::length(a - b), 0.0001f);
}

}  // namespace Brask
