#pragma once

#include "contracts/world/camera_position_types.h"
#include "core/object.h"

namespace Brask {

/// Remembers the last user-controlled camera pose of each scene for the length of the run; nothing is saved. A saved
/// screen feeds its pose back through `RecordCameraData` before its scene opens. Main thread only.
class ICameraService : public virtual Object {
public:
    /// Sets or overwrites the pose of that key, the scene's name.
    virtual void RecordCameraData(const String& key, const CameraPositionData& cameraData) = 0;
    /// Tells whether a pose was recorded, and hands it out.
    virtual bool GetCameraData(const String& key, CameraPositionData& cameraData) const = 0;
    /// Forgets every pose, once the world that they were taken in is gone.
    virtual void ForgetCameraData() = 0;
};

}  // namespace Brask
