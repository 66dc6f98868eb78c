#include "world/cameras/register_types.h"

#include "core/type_registry.h"
#include "world/cameras/camera_bounds.h"
#include "world/cameras/game_camera.h"
#include "world/cameras/touch_camera.h"

namespace Brask {

void RegisterCameraTypes(TypeRegistry& types) {
    types.Add<GameCamera, TouchCamera, FocusCameraInformer, CameraBounds, RectangularDynamicCameraSettings>();
}

}  // namespace Brask
