#pragma once

namespace Brask {

class TypeRegistry;

/// Lets content name the world camera rig, its bounds and settings, the wipe camera and the galaxy map camera.
void RegisterCameraTypes(TypeRegistry& types);

}  // namespace Brask
