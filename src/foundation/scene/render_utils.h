#pragma once

#include "engine/render/camera.h"
#include "engine/render/material.h"

namespace Brask::MaterialUtils {

inline void SetKeyword(Engine::Material& material, std::string_view keyword, bool value) {
    material.SetKeyword(keyword, value);
}

}  // namespace Brask::MaterialUtils

namespace Brask::GarbageFreeUtils {

/// Left, right, bottom, top, near, far; all face inwards.
inline void CalculateFrustumPlanes(const Engine::Camera& camera, std::array<Engine::Plane, 6>& planes) {
    planes = camera.GetFrustum().Planes;
}

}  // namespace Brask::GarbageFreeUtils
