#pragma once

#include "app/factories.h"
#include "foundation/service_context.h"

namespace Brask {

/// Tap selection in the world, as the map states drive it: once a frame while a map is active.
class IMapTouchSelection : public virtual Object {
public:
    virtual void OnUpdate(float deltaTime) = 0;
};

/// The world registers "TouchSelection" here.
using MapTouchSelectionFactories = Factories<IMapTouchSelection, IServiceContext&>;

}  // namespace Brask
