#pragma once

#include "core/object.h"

namespace Brask {

namespace Engine {
class SceneObject;
}
class BuildingSlotController;
class IServiceContext;

/// The slots of the base scene. It is registered while that scene is loaded.
class IBuildingSlotManager : public virtual Object {
public:
    /// The scene component of the slot, or null.
    virtual Ref<BuildingSlotController> GetBuildingSlotController(int slotId) const = 0;

    /// Makes the slots' entities and starts following the base; once, when the base scene is ready.
    virtual void Initialize(IServiceContext& services) = 0;
    /// While on, each slot shows whether the selected building may move there.
    virtual void SetMoveMode(bool movementMode) = 0;
    /// The scene object of each slot, by slot id; an entry may be null.
    virtual int SlotObjectCount() const = 0;
    virtual Ref<Engine::SceneObject> SlotObject(int slotId) const = 0;
};

}  // namespace Brask
