/*
 * Registers the camera types with the type registry in four groups: world rig, wipe, galaxy map
 * and asteroid field.
 */
#include "world/cameras/register_types.h"

#include "core/type_registry.h"
#include "world/cameras/asteroid_field_visibility.h"
#include "world/cameras/camera_bounds.h"
#include "world/cameras/camera_wipe_manager.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/cameras/game_camera.h"
#include "world/cameras/touch_camera.h"

namespace Brask {

// A type left out of these lists is not registered by this call, even if its Describe exists.
void RegisterCameraTypes(TypeRegistry& types) {
    types.Add<GameCamera, TouchCamera, FocusCameraInformer, CameraBounds, RectangularDynamicCameraSettings>();
    types.Add<CameraWipeManager, WipeQuad, WipeStyleTemplate, CameraWipeMaterial>();
    types.Add<GalaxyMapSettings, GalaxyMapCamera, GalaxyMapRotator, GalaxyMapController>();
    types.Add<AsteroidDebrisPool, AsteroidFiledVisiblity>();
}

}  // namespace Brask
