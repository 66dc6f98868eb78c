#pragma once

#include "core/object.h"

namespace Brask {

class BuildingSlotController;

/// The slots of the base scene. It is registered while that scene is loaded.
class IBuildingSlotManager : public virtual Object {
public:
    /// The scene component of the slot, or null.
    virtual Ref<BuildingSlotController> GetBuildingSlotController(int slotId) const = 0;
};

}  // namespace Brask
