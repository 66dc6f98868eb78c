#pragma once

#include "core/object.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

/// What the galaxy map's navigation states ask of the galaxy map's camera: the selections that the test automation
/// makes as a player's tap would, with the camera's zoom. The camera's scene component implements it; a state finds
/// the first one in the loaded scenes.
class IGalaxyMapCamera : public virtual Object {
public:
    /// Frames the sector of the object, zoomed in, and selects it.
    virtual void SelectSectorByObject(const Ref<Engine::SceneObject>& object) = 0;
    /// Restarts the map's clock and zooms out one step; from a selected sector that lets the sector go.
    virtual void TAFDeselect() = 0;
};

}  // namespace Brask
