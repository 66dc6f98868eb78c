#pragma once

#include "foundation/factories.h"
#include "foundation/service_context.h"

namespace Brask {

namespace Engine {
class SceneObject;
}  // namespace Engine

class TouchSelection;

/// Tap selection in the world, as the map states drive it: once a frame while a map is active.
class IMapTouchSelection : public virtual Object {
public:
    virtual void OnUpdate(float deltaTime) = 0;
    virtual Ref<Brask::TouchSelection> Selection() const = 0;
    virtual void Deselect() = 0;
    /// As a tap on the active object of that name would; false when there is none.
    virtual bool TapSelectableEntryByName(const String& objectName) = 0;
};

/// The world registers "TouchSelection" here.
using MapTouchSelectionFactories = Factories<IMapTouchSelection, IServiceContext&>;

/// The world registers "GalaxyMapContainer": the map root of the loaded galaxy map scene, or null.
using MapObjectLookups = Factories<Engine::SceneObject>;

}  // namespace Brask
